#pragma once
// Two small shared containers: Stack, a fixed-capacity stack of strings (or of opaque
// pointers), and PairList, an insertion-ordered list of key/value pairs whose keys and values
// are either a 32-bit integer or a string.

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

class Stack {
public:
    // owns_strings selects string mode (pushstr/pop/top/at); otherwise pointer mode
    // (push/pop_pointer/top_pointer/at_pointer). A capacity below 1 leaves the stack unusable.
    Stack(int capacity, bool owns_strings);
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    bool is_ready() const { return m_capacity > 0; }

    // String mode. -1 for an empty text, a pointer-mode stack or a full one; else the index
    // of the new top.
    int pushstr(std::string_view text);
    std::optional<std::string> pop();
    // Like pop; kept apart because some callers go on using the top's text afterwards.
    std::optional<std::string> drop();
    const std::string* top() const;
    const std::string* at(int index) const; // from the bottom at 0

    // Pointer mode: -1 when full, -2 on a string-mode stack; else the new top's index.
    int push(void* pointer);
    void* pop_pointer();
    void* top_pointer() const;
    void* at_pointer(int index) const;

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    bool is_empty() const { return m_count < 1; }
    bool owns_strings() const { return m_owns_strings; }
    void clear();

    // Overflow warnings on standard output; off unless the owner asks.
    void set_verbose(bool verbose) { m_verbose = verbose; }
    bool verbose() const { return m_verbose; }
    // A name shown in the overflow warning.
    void set_name(std::string_view name) { m_name = name; }

private:
    void warn_overflow(std::string_view text) const;

    std::vector<std::string> m_strings;
    std::vector<void*> m_pointers;
    std::string m_name;
    int m_capacity = 0;
    int m_count = 0;
    bool m_owns_strings = false;
    bool m_verbose = false;
};

// One tagged slot of a pair: a 32-bit integer or a string; a fresh value slot has no type.
struct PairValue {
    enum Type : std::uint16_t {
        None = 0,
        Integer = 3,
        Text = 30,
    };
    Type type = None;
    std::int32_t number = 0;
    std::string text;
};

struct PairNode {
    PairValue key;
    PairValue value;
};

class PairList {
public:
    // Lookups walk from the first pair in insertion order; the first match wins.
    PairNode* add_key(std::string_view key); // the existing node, or a new one at the end
    PairNode* add_int_key(std::int32_t key); // null when that integer key exists
    PairNode* set_int(std::string_view key, std::int32_t number);
    // Null for an empty value, which leaves the (possibly new) node's value as it was.
    PairNode* set_str(std::string_view key, std::string_view value);
    const std::string* get_str(std::string_view key) const; // null unless the value is a string
    std::int32_t get_int(std::string_view key) const; // 0 when absent or not an integer

    // n > 0 compares only the first min(n, key length) bytes: a prefix search.
    PairNode* find(std::string_view key, int n = 0) const;
    PairNode* find_int(std::int32_t key) const;
    // n > 0 compares the first n bytes of both keys, as strncmp does.
    bool remove(std::string_view key, int n = 0);

    PairNode* node_at(int index) const;
    const PairValue* key_at(int index) const; // null beyond the end or for an untyped slot
    const PairValue* value_at(int index) const;

    int count() const { return static_cast<int>(m_nodes.size()); }
    bool nocase() const { return m_nocase; }
    void set_nocase(bool nocase) { m_nocase = nocase; }
    void clear();
    void destroy();
    bool destroyed() const { return m_destroyed; }

    auto begin() const { return m_nodes.begin(); }
    auto end() const { return m_nodes.end(); }

private:
    bool keys_equal(std::string_view a, std::string_view b) const;

    mutable std::list<PairNode> m_nodes; // stable addresses for the nodes handed out
    bool m_nocase = false;
    bool m_destroyed = false;
};

} // namespace kesta
