/*
 * Implements two containers. Stack fixes its mode at construction: strings or opaque pointers,
 * each mode with its own vector, and calls for the other mode fail. m_count marks the top, and
 * slots above it are kept and reused by later pushes. PairList keeps its nodes in a std::list in
 * insertion order, so node addresses handed out stay valid. Text and integer keys can sit in the
 * same list, and every lookup walks it linearly. Text keys are compared byte by byte, with
 * optional ASCII case folding and an optional prefix length.
 */
#include "incw/stack.h"

#include "incw/console.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

namespace kesta {

Stack::Stack(int capacity, bool owns_strings)
    : m_owns_strings(owns_strings)
{
    // m_capacity stays 0, so every push meets the full check (m_count >= 0) and is_ready() reports
    // false.
    if (capacity < 1)
        return;
    // Slots are made as items arrive, so a large capacity costs nothing until it is used.
    m_capacity = capacity;
}

void Stack::warn_overflow(std::string_view text) const
{
    if (m_verbose)
        console_printf("Stack(%s)::pushstr(%.*s) Overflow at %li (%li)\n", m_name.c_str(),
            static_cast<int>(text.size()), text.data(), static_cast<long>(m_count),
            static_cast<long>(m_capacity));
}

int Stack::pushstr(std::string_view text)
{
    // Empty text and pointer-mode stacks are turned away before the capacity test, so they never
    // produce an overflow warning.
    if (text.empty() || !m_owns_strings)
        return -1;
    if (m_count >= m_capacity) {
        warn_overflow(text);
        return -1;
    }
    try {
        // Popped slots remain in the vector, so a push below its size reuses a slot by assigning
        // into it; the vector grows only when the count has reached its size.
        if (static_cast<size_t>(m_count) == m_strings.size())
            m_strings.emplace_back(text);
        else
            m_strings[static_cast<size_t>(m_count)].assign(text);
    } catch (const std::bad_alloc&) {
        // The count is unchanged, so the result is the index of the existing top: 2 with three
        // items, -1 when empty.
        return m_count - 1; // nothing pushed
    }
    // Post-increment returns the new item's index: pushing onto two items returns 2 and leaves the
    // count at 3.
    return m_count++;
}

int Stack::push(void* pointer)
{
    // -2 lets a caller tell a wrong-mode call apart from a full stack, which gives -1.
    if (m_owns_strings)
        return -2;
    if (m_count >= m_capacity) {
        warn_overflow("pointer");
        return -1;
    }
    try {
        if (static_cast<size_t>(m_count) == m_pointers.size())
            m_pointers.push_back(pointer);
        else
            m_pointers[static_cast<size_t>(m_count)] = pointer;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return m_count++;
}

std::optional<std::string> Stack::pop()
{
    if (!m_owns_strings || m_count < 1)
        return std::nullopt;
    --m_count;
    // The text is moved out, and the slot is then cleared so it is left empty but still held for
    // reuse.
    std::string text = std::move(m_strings[static_cast<size_t>(m_count)]);
    m_strings[static_cast<size_t>(m_count)].clear();
    return text;
}

std::optional<std::string> Stack::drop() { return pop(); }

void* Stack::pop_pointer()
{
    if (m_owns_strings || m_count < 1)
        return nullptr;
    --m_count;
    // The popped pointer is returned and its slot nulled, so no old pointer is left above the top.
    return std::exchange(m_pointers[static_cast<size_t>(m_count)], nullptr);
}

// On an empty stack this asks for index -1, which at() rejects, so the result is null.
const std::string* Stack::top() const { return at(m_count - 1); }

void* Stack::top_pointer() const { return at_pointer(m_count - 1); }

const std::string* Stack::at(int index) const
{
    // A string request on a pointer-mode stack gets null, the same as an index outside 0..count-1.
    if (!m_owns_strings || index < 0 || index >= m_count)
        return nullptr;
    return &m_strings[static_cast<size_t>(index)];
}

void* Stack::at_pointer(int index) const
{
    if (m_owns_strings || index < 0 || index >= m_count)
        return nullptr;
    return m_pointers[static_cast<size_t>(index)];
}

void Stack::clear()
{
    // Swapping with an empty string frees each string's storage, not only its length; both vectors
    // keep their size, and the capacity is unchanged.
    for (auto& text : m_strings)
        std::string().swap(text);
    std::fill(m_pointers.begin(), m_pointers.end(), nullptr);
    m_count = 0;
}

namespace {

    // Folds only ASCII A–Z, so bytes outside that range must match exactly.
    char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    // strncmp-style comparison of the first n bytes, the end of a text reading as NUL.
    bool prefix_equal(std::string_view a, std::string_view b, size_t n, bool nocase)
    {
        // A position past the end of a text reads as NUL. For a="ab", b="abc", n=3: at i=2, x is
        // NUL and y is 'c', so the result is false.
        for (size_t i = 0; i < n; ++i) {
            char x = i < a.size() ? a[i] : '\0';
            char y = i < b.size() ? b[i] : '\0';
            if (nocase) {
                x = fold(x);
                y = fold(y);
            }
            if (x != y)
                return false;
            // Stops only once both texts have ended, so NUL bytes inside the texts keep being
            // compared; "ab" against "ab" with n=5 returns true at i=2.
            if (x == '\0' && i >= a.size() && i >= b.size())
                return true;
        }
        return true;
    }

} // namespace

bool PairList::keys_equal(std::string_view a, std::string_view b) const
{
    // Requiring equal sizes turns the prefix compare over a's length into full equality.
    return a.size() == b.size() && prefix_equal(a, b, a.size(), m_nocase);
}

PairNode* PairList::find(std::string_view key, int n) const
{
    if (key.empty())
        return nullptr;
    for (auto& node : m_nodes) {
        // Integer keys are skipped, so a text lookup never matches them.
        if (node.key.type != PairValue::Text)
            continue;
        // With n > 0, only the first min(n, key size) bytes are compared. Key "ab" with n=5
        // compares 2 bytes, so node "abc" matches, while node "a" fails at i=1 (NUL against 'b').
        bool matched = n > 0
            ? prefix_equal(node.key.text, key, std::min(static_cast<size_t>(n), key.size()), m_nocase)
            : keys_equal(node.key.text, key);
        if (matched)
            return &node;
    }
    return nullptr;
}

PairNode* PairList::find_int(std::int32_t key) const
{
    for (auto& node : m_nodes)
        if (node.key.type == PairValue::Integer && node.key.number == key)
            return &node;
    return nullptr;
}

PairNode* PairList::add_key(std::string_view key)
{
    if (key.empty())
        return nullptr;
    // An exact lookup, case-folded when nocase is set, so a duplicate text key returns the node it
    // already has instead of adding a second one.
    if (PairNode* node = find(key))
        return node;
    try {
        PairNode& node = m_nodes.emplace_back();
        node.key.type = PairValue::Text;
        node.key.text.assign(key);
        return &node;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

PairNode* PairList::add_int_key(std::int32_t key)
{
    // Unlike add_key, a duplicate integer key yields null rather than the existing node.
    if (find_int(key))
        return nullptr;
    PairNode& node = m_nodes.emplace_back();
    node.key.type = PairValue::Integer;
    node.key.number = key;
    return &node;
}

PairNode* PairList::set_int(std::string_view key, std::int32_t number)
{
    PairNode* node = add_key(key);
    if (!node)
        return nullptr;
    node->value.type = PairValue::Integer;
    node->value.number = number;
    // The old string is cleared so that a node which now holds an integer keeps no text.
    node->value.text.clear();
    return node;
}

PairNode* PairList::set_str(std::string_view key, std::string_view value)
{
    PairNode* node = add_key(key);
    // add_key has already run, so an empty value can still leave a new node behind, its value slot
    // untyped.
    if (!node || value.empty())
        return nullptr;
    node->value.type = PairValue::Text;
    node->value.number = 0;
    node->value.text.assign(value);
    return node;
}

const std::string* PairList::get_str(std::string_view key) const
{
    // Exact match only, with no prefix length.
    PairNode* node = find(key);
    if (!node || node->value.type != PairValue::Text)
        return nullptr;
    return &node->value.text;
}

std::int32_t PairList::get_int(std::string_view key) const
{
    PairNode* node = find(key);
    if (!node || node->value.type != PairValue::Integer)
        return 0;
    return node->value.number;
}

bool PairList::remove(std::string_view key, int n)
{
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it) {
        if (it->key.type != PairValue::Text)
            continue;
        // Here n bytes of both keys are compared. Key "ab" with n=3 fails on node "abc" at i=2
        // ('c' against NUL) but matches node "ab". Only the first match is erased.
        bool matched = n > 0 ? prefix_equal(it->key.text, key, static_cast<size_t>(n), m_nocase)
                             : keys_equal(it->key.text, key);
        if (matched) {
            m_nodes.erase(it);
            return true;
        }
    }
    return false;
}

PairNode* PairList::node_at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    // std::list has no random access, so reaching index k takes k steps.
    auto it = m_nodes.begin();
    std::advance(it, index);
    return &*it;
}

const PairValue* PairList::key_at(int index) const
{
    PairNode* node = node_at(index);
    return node && node->key.type != PairValue::None ? &node->key : nullptr;
}

const PairValue* PairList::value_at(int index) const
{
    PairNode* node = node_at(index);
    return node && node->value.type != PairValue::None ? &node->value : nullptr;
}

void PairList::clear()
{
    m_nodes.clear();
    // Clearing also turns case folding off, so a reused list starts case-sensitive.
    m_nocase = false;
}

void PairList::destroy()
{
    clear();
    // The list is emptied before the flag is set; destroyed() is the only thing that reads the
    // flag.
    m_destroyed = true;
}

} // namespace kesta
