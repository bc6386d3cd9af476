#pragma once
// The one associative container: text keys to text values, chained, with an MD5-derived
// bucket hash. Walk order (bucket 0 upward, each chain root first, then newest first) is
// what array and dictionary listings show, so it is part of the contract.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

struct hash_node {
    hash_node* next = nullptr;
    int chain_count = 0; // meaningful in a chain's root only
    std::uint32_t fold = 0; // the size-independent part of the bucket hash, kept so resizes need no MD5
    std::string key;
    std::string value;
    bool value_null = false; // a null value (only possible for a chain's first node)
};

class hash_table {
public:
    hash_table(); // 250 buckets, text mode
    explicit hash_table(int size, bool is_binary = false);
    ~hash_table();
    hash_table(const hash_table&) = delete;
    hash_table& operator=(const hash_table&) = delete;

    void destroy();

    // Entry operations. A null value (nullptr) follows the table's null-value rules.
    bool set(std::string_view key, const char* value, bool allow_resize = true);
    bool set(std::string_view key, std::string_view value, bool allow_resize = true);
    // set, giving the node that holds the key (null when it could not be made) and whether the
    // key was there before.
    hash_node* put(std::string_view key, std::string_view value, bool& existed);
    // 1 and the node's value (not a copy; null for a null value) when found.
    bool get(std::string_view key, const std::string** value = nullptr) const;
    hash_node* find_node(std::string_view key) const;
    bool remove(std::string_view key);
    bool clear();

    int size() const { return m_node_count; }
    // Changes with every change of the entries, so a reader can tell that what it saw of them
    // still holds. A caller that changes a node's value itself calls touch().
    std::uint64_t stamp() const { return m_stamp; }
    void touch() { ++m_stamp; }
    hash_node** table_array() const { return m_table; }
    int table_size() const { return m_size; }

    std::vector<std::string> values() const;
    std::vector<std::string> keys() const;
    int keys_and_values(std::vector<std::string>& keys, std::vector<std::string>& values) const;
    // Linear walks; nocase folds ASCII.
    bool find_key(std::string_view key, const std::string** value, bool nocase) const;
    const std::string* find_by_value(std::string_view text, bool nocase, int length, int n) const;
    void trim_values(std::string_view set, int mode);

    // Calls f(node) for every entry in walk order.
    template <typename F> void walk(F&& f) const
    {
        for (int i = 0; i < m_size; ++i)
            for (hash_node* node = m_table ? m_table[i] : nullptr; node; node = node->next)
                f(*node);
    }

    // Diagnostics, printed through the console.
    void statistics() const;
    void dump(int limit, bool html, bool brief) const;
    void describe(int limit) const;

    int resize_advice() const;
    int resize(int direction, int initial_size);

    int used_buckets() const { return m_used_buckets; }
    int total_nodes() const { return m_total_nodes; }
    int max_depth() const { return m_max_depth; }
    bool is_binary() const { return m_is_binary; }
    bool ignore_case() const { return m_ignore_case; }

    static std::uint32_t hash_fold(std::string_view key); // MD5 hex digest folded to 32 bits
    static std::uint32_t hash_key(std::string_view key, int size)
    {
        return hash_fold(key) % static_cast<std::uint32_t>(size);
    }

private:
    using KeyIndex = std::unordered_map<std::string_view, hash_node*>;
    // Keys to nodes, made once the chains grow long (a table that never resizes, such as a
    // dictionary's): lookups stop walking chains while the walk order stays the buckets'.
    void index_if_long();
    hash_node* store(
        std::string_view key, std::string_view value, bool value_null, bool allow_resize, bool* existed);

    hash_node** m_table = nullptr;
    int m_used_buckets = 0;
    int m_total_nodes = 0;
    int m_size = 0;
    int m_node_count = 0;
    int m_max_depth = 0;
    int m_grow_by = 100;
    int m_node_size = 16;
    double m_max_mean_chain = 2.5;
    bool m_ignore_case = true;
    bool m_is_binary = false;
    std::unique_ptr<KeyIndex> m_index;
    std::uint64_t m_stamp = 0;
};

} // namespace kesta
