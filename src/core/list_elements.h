#pragma once
// The elements of a split list, kept compactly: their bytes back to back in one text and where
// each ends. A list of 100,000 short numbers then costs about 15 bytes an element instead of a
// string object (32 bytes, and an allocation of its own past 15 bytes) for each. Elements are
// read as string views, which live as long as the elements do.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

class ListElements {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const ListElements* list, size_t index)
            : m_list(list)
            , m_index(index)
        {
        }
        std::string_view operator*() const { return (*m_list)[m_index]; }
        std::string_view operator[](difference_type n) const { return (*m_list)[m_index + static_cast<size_t>(n)]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_index;
            return was;
        }
        const_iterator& operator--()
        {
            --m_index;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --m_index;
            return was;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_index += static_cast<size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_index -= static_cast<size_t>(n);
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

    private:
        const ListElements* m_list = nullptr;
        size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = size_t;

    ListElements() = default;
    ListElements(std::initializer_list<std::string_view> elements) { append(elements.begin(), elements.end()); }
    template <class It>
    ListElements(It first, It last)
    {
        append(first, last);
    }

    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](size_t i) const
    {
        size_t start = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes.data() + start, m_ends[i] - start);
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }

    void push_back(std::string_view element)
    {
        m_bytes.append(element);
        m_ends.push_back(m_bytes.size());
    }
    void emplace_back(std::string_view element) { push_back(element); }
    template <class It>
    void append(It first, It last)
    {
        for (; first != last; ++first)
            push_back(*first);
    }
    // Room for `count` elements of `bytes` bytes in all.
    void reserve(size_t count, size_t bytes = 0)
    {
        m_ends.reserve(count);
        if (bytes)
            m_bytes.reserve(bytes);
    }
    // Room for the elements of the list `text`: no more bytes than it has, and no more elements
    // than the blanks that could separate them, plus one.
    void reserve_for(std::string_view text)
    {
        size_t blanks = 0;
        for (char c : text)
            blanks += c == ' ' || c == '\n' || c == '\r';
        m_ends.reserve(blanks + 1);
        m_bytes.reserve(text.size());
    }
    // Gives back reserved room when much of it went unused (blanks inside braces, say).
    void trim_reserve()
    {
        if (m_ends.capacity() > m_ends.size() + m_ends.size() / 4 + 16)
            m_ends.shrink_to_fit();
        if (m_bytes.capacity() > m_bytes.size() + m_bytes.size() / 2 + 64)
            m_bytes.shrink_to_fit();
    }
    void clear()
    {
        m_bytes.clear();
        m_ends.clear();
    }
    friend bool operator==(const ListElements& a, const ListElements& b)
    {
        return a.m_ends == b.m_ends && a.m_bytes == b.m_bytes;
    }
    // The elements as separate strings, for code that edits them.
    std::vector<std::string> strings() const { return std::vector<std::string>(begin(), end()); }

private:
    std::string m_bytes;
    std::vector<size_t> m_ends;
};

} // namespace kesta
