#include "core/lists.h"
#include "incw/strings.h"

#include <algorithm>
#include <array>

namespace kesta {

namespace {

bool is_list_blank(char c) { return c == '\t' || c == ' ' || c == '\r' || c == '\n'; }

// Lists are NUL-terminated texts: an embedded NUL ends the list.
std::string_view until_nul(std::string_view text)
{
    size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

void append_join(std::string& out, std::string_view item, bool first)
{
    if (!first)
        out += ' ';
    if (item.empty())
        out += "{}";
    else if (item[0] != '{' && has_blank(item))
        out.append("{").append(item).append("}");
    else
        out.append(item);
}

} // namespace

std::string list_join(const std::vector<std::string>& items, int max)
{
    size_t n = items.size();
    if (max >= 1 && static_cast<size_t>(max) < n)
        n = static_cast<size_t>(max);
    std::string out;
    for (size_t i = 0; i < n; ++i)
        append_join(out, items[i], i == 0);
    return out;
}

std::string list_join(int count, char** items, int max)
{
    if (max >= 1 && max < count)
        count = max;
    std::string out;
    for (int i = 0; i < count; ++i)
        append_join(out, items[i] ? std::string_view(items[i]) : std::string_view(), i == 0);
    return out;
}

namespace {

template <class Out>
int split_plain(std::string_view text, Out& out, bool count_only, bool appending = false)
{
    if (!count_only && !appending && !out.empty())
        return 0; // the holder must come empty
    text = until_nul(text);
    int count = 0;
    std::string element;
    bool quoted = false;
    auto emit = [&] {
        if (!count_only)
            out.push_back(element);
        ++count;
        element.clear();
    };
    size_t i = 0;
    size_t n = text.size();
    while (i < n && is_list_blank(text[i]))
        ++i;
    while (i < n) {
        char c = text[i];
        if (c == '"') {
            ++i;
            if (quoted) {
                quoted = false;
                emit(); // even an empty group; the byte after the quote is examined as it is
            } else {
                quoted = true;
            }
            continue;
        }
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
            if (!element.empty()) // a CRLF splits a quoted group too
                emit();
            i += 2;
            continue;
        }
        if (c == '\n' || c == '\r') {
            ++i; // neither ends nor joins the element
            continue;
        }
        if (c == '\\') {
            element += c;
            if (i + 1 == n)
                break; // a final backslash ends the scan
            element += text[i + 1];
            i += 2;
            continue;
        }
        if (quoted) {
            element += c;
            ++i;
            continue;
        }
        if (c == '{') {
            // Backslashes have no effect inside braces; an unclosed brace takes the rest.
            int depth = 1;
            size_t j = i + 1;
            for (; j < n; ++j) {
                if (text[j] == '{')
                    ++depth;
                else if (text[j] == '}' && --depth == 0)
                    break;
            }
            element.append(text.substr(i + 1, j - i - 1));
            emit();
            i = j + 2; // the byte after the closing brace is taken as a separator
            continue;
        }
        // A bare word runs to the next blank; a backslash keeps the byte after it, and quotes
        // and braces inside it are ordinary bytes.
        while (i < n && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' && text[i] != ' ') {
            if (text[i] == '\\' && i + 1 < n)
                element += text[i++];
            element += text[i++];
        }
        if (!element.empty())
            emit();
        ++i; // the delimiter
    }
    // What is left is an unclosed quoted group or a word cut by a final backslash.
    while (!element.empty() && is_list_blank(element.back()))
        element.pop_back();
    if (!element.empty())
        emit();
    return count;
}

} // namespace

int split_list(std::string_view text, std::vector<std::string>& out, bool count_only)
{
    return split_plain(text, out, count_only);
}

size_t cut_plain_words(std::string_view text, ListElements& out, bool backslash_special)
{
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> special {};
        for (unsigned char c : std::string_view("\"{}\t\r\n\0", 7))
            special[c] = true;
        return special;
    }();
    auto special = [&](char c) { return kSpecial[static_cast<unsigned char>(c)] || (backslash_special && c == '\\'); };
    size_t i = 0;
    size_t n = text.size();
    while (i < n) {
        while (i < n && text[i] == ' ')
            ++i;
        size_t start = i;
        while (i < n && text[i] != ' ') {
            if (special(text[i]))
                return start;
            ++i;
        }
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return n;
}

int split_list(std::string_view text, ListElements& out)
{
    if (!out.empty())
        return 0; // the holder must come empty
    out.reserve_for(text);
    size_t rest = cut_plain_words(text, out, true);
    int count = static_cast<int>(out.size());
    if (rest < text.size())
        count += split_plain(text.substr(rest), out, false, true);
    out.trim_reserve();
    return count;
}

int list_length(std::string_view text)
{
    std::vector<std::string> unused;
    return split_list_ex(text, unused, nullptr, true, true);
}

bool list_length_at_least(std::string_view text, int count)
{
    std::vector<std::string> unused;
    return split_list_ex(text, unused, nullptr, true, true, kEveryElement, count) >= count;
}

namespace {
bool is_special(char c) { return c == '{' || c == '}' || c == '[' || c == ']' || c == '$' || c == '\\'; }
} // namespace

bool has_specials(std::string_view text) { return std::any_of(text.begin(), text.end(), is_special); }

std::string escape_specials(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (is_special(c))
            out += '\\';
        out += c;
    }
    return out;
}

void unescape_controls(std::string& text)
{
    size_t out = 0;
    size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < n) {
            char e = text[++i];
            c = e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
        text[out++] = c;
    }
    text.resize(out);
}

} // namespace kesta
