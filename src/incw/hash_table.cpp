/*
 * Maps text keys to text values in chained buckets: a key's MD5 hex digest is folded into 32 bits,
 * and that fold, kept in the node, modulo the bucket count picks the bucket, so a resize rehashes
 * without any digest. Each chain's root stays put and holds the chain's length; newcomers go
 * directly behind it. store serves every insert: it lets resize_advice and resize grow or shrink
 * the array first, then finds the key through the optional key index or the chain. Once a table
 * holds many entries in long chains, index_if_long builds that index, which store and remove keep
 * in step and lookups prefer. Each mutating method bumps m_stamp; statistics, dump and describe
 * print through the console.
 */
#include "incw/hash_table.h"
#include "incw/strings.h"

#include "incw/console.h"
#include "incw/md5.h"
#include "platform/terminal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kesta {

namespace {

    // These are the values destroy restores; kMinimumSizeForGrowth is the bucket count below which
    // resize_advice never advises a change.
    constexpr int kDefaultSize = 250;
    constexpr int kDefaultGrowBy = 100;
    constexpr double kDefaultMaxMeanChain = 2.5;
    constexpr int kDefaultNodeSize = 16;
    constexpr int kMinimumSizeForGrowth = 200;

    constexpr int kAttributeDefault = 7;
    constexpr int kAttributeBucket = 11;
    constexpr int kAttributeHeading = 14;
    constexpr int kKeyEscape = 27;

    // With nocase the comparison goes to equal_nocase; otherwise the bytes must match exactly,
    // length included.
    bool equal_keys(std::string_view a, std::string_view b, bool nocase)
    {
        return nocase ? equal_nocase(a, b) : a == b;
    }

    // Pointers print as the diagnostics always showed them, in hex after "0x".
    unsigned long address_of(const void* pointer)
    {
        return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pointer));
    }

    // Only a key typed at a terminal interrupts a dump: piped input is the script's, and its end
    // would read as an endless Escape.
    bool escape_pressed()
    {
        return platform::stdin_is_terminal() && key_waiting() && read_key() == kKeyEscape;
    }

    void print_rule()
    {
        console_write(std::string(70, '-'));
        console_write("\n");
    }

    // Mode 0 strips characters of set from both ends, 1 only leading ones, 2 only trailing ones;
    // any other mode returns text unchanged. For "  ab  " with set " ", mode 1 gives "ab  " and
    // mode 2 gives "  ab"; text made only of set characters becomes empty because npos maps to a
    // zero-length result.
    std::string_view trimmed(std::string_view text, std::string_view set, int mode)
    {
        if (mode == 0 || mode == 1) {
            size_t start = text.find_first_not_of(set);
            text.remove_prefix(start == std::string_view::npos ? text.size() : start);
        }
        if (mode == 0 || mode == 2) {
            size_t end = text.find_last_not_of(set);
            text = text.substr(0, end == std::string_view::npos ? 0 : end + 1);
        }
        return text;
    }

} // namespace

hash_table::hash_table()
    : hash_table(kDefaultSize, false)
{
}

// resize runs with m_size still 0, so it takes the initial-size branch: size becomes the bucket
// count, and a size below 1 falls back to 250 buckets.
hash_table::hash_table(int size, bool is_binary)
    : m_is_binary(is_binary)
{
    m_node_size = kDefaultNodeSize;
    resize(1, size);
}

hash_table::~hash_table() { destroy(); }

// After this m_table is null, so store returns null (set gives false) and lookups find nothing
// until resize is called again.
void hash_table::destroy()
{
    ++m_stamp;
    if (m_table) {
        for (int i = 0; i < m_size; ++i) {
            hash_node* node = m_table[i];
            while (node) {
                hash_node* next = node->next;
                delete node;
                node = next;
            }
        }
        delete[] m_table;
    }
    m_index.reset();
    m_table = nullptr;
    m_size = 0;
    m_used_buckets = 0;
    m_total_nodes = 0;
    m_node_count = 0;
    m_max_depth = 0;
    m_grow_by = kDefaultGrowBy;
    m_max_mean_chain = kDefaultMaxMeanChain;
    m_node_size = 0;
}

namespace {

// The folds of recently hashed short keys, so that a loop over the same elements does not work
// out their digests again: two slots per cheap hash (a pair of keys that share it, as some of a
// few thousand keys do, would otherwise push each other out on every use), each slot holding
// its key to check; the newer key takes the first slot.
class FoldMemo {
public:
    // Longest key the memo holds; longer keys bypass it, so a copy always fits the slot's key
    // array, which is one byte longer.
    static constexpr size_t kLongestKey = 22;
    bool find(std::string_view key, size_t& index, std::uint32_t& fold) const
    {
        // Masking with kSlots - 2 clears bit 0 and keeps the index below 65535, so index is even
        // and index and index+1 are the key's two slots; a hash ending in 0x2345 gives 0x2344.
        // index is set even on a miss so that keep can reuse it.
        index = slot_hash(key) & (kSlots - 2);
        // A failed calloc leaves no slots: every lookup misses and keep does nothing, so each
        // short key is digested every time.
        if (!m_slots)
            return false;
        for (size_t way = 0; way < 2; ++way) {
            const Slot& slot = m_slots[index + way];
            // Comparing length plus one means an empty slot (length 0) never matches, while an
            // empty key (stored length 1) can still be kept.
            if (slot.length == key.size() + 1 && same_bytes(slot.key, key)) {
                fold = slot.fold;
                return true;
            }
        }
        return false;
    }
    void keep(size_t index, std::string_view key, std::uint32_t fold)
    {
        if (!m_slots)
            return;
        // The older entry moves to the second way, dropping what was there; keep follows a miss in
        // find, so the key is in neither way.
        m_slots[index + 1] = m_slots[index];
        Slot& slot = m_slots[index];
        slot.length = static_cast<std::uint8_t>(key.size() + 1);
        std::memcpy(slot.key, key.data(), key.size());
        slot.fold = fold;
    }

private:
    static constexpr size_t kSlots = 65536;
    // Which slots a key may take: FNV-1a, inline, as cheap as the few bytes of a short key allow.
    static size_t slot_hash(std::string_view key)
    {
        std::uint64_t h = 14695981039346656037ULL;
        for (char c : key) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        // Folding the high bits down lets every byte of the key bear on the low 16 bits that the
        // mask keeps.
        return static_cast<size_t>(h ^ (h >> 29));
    }
    static bool same_bytes(const char* kept, std::string_view key)
    {
        for (size_t i = 0; i < key.size(); ++i)
            if (kept[i] != key[i])
                return false;
        return true;
    }
    struct Slot {
        std::uint8_t length; // the key's length plus one; 0 for an empty slot
        char key[kLongestKey + 1];
        std::uint32_t fold;
    };
    // Zeroed pages from the system: a slot costs memory only once it is used.
    Slot* m_slots = static_cast<Slot*>(std::calloc(kSlots, sizeof(Slot)));
};

FoldMemo& fold_memo()
{
    static FoldMemo& memo = *new FoldMemo; // never destroyed: tables may hash during exit
    return memo;
}

// Folds the 32 lowercase hex characters of the digest, high nibble first: each step doubles h and
// XORs in the character's ASCII code. For a first byte 0xab, h becomes 97 ('a'), then 194 ^ 98 =
// 160. Bits of the earliest characters shift out past bit 31.
std::uint32_t digest_fold(std::string_view key)
{
    Md5Digest digest = md5(key);
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint32_t h = 0;
    for (size_t i = 0; i < digest.size(); ++i) {
        h = (h * 2u) ^ static_cast<std::uint32_t>(kHex[digest[i] >> 4]);
        h = (h * 2u) ^ static_cast<std::uint32_t>(kHex[digest[i] & 0x0f]);
    }
    return h;
}

} // namespace

// Keys up to 22 bytes go through the memo; a miss digests the key and keeps it in the slot pair
// that find chose. Longer keys are digested on every call.
std::uint32_t hash_table::hash_fold(std::string_view key)
{
    if (key.size() > FoldMemo::kLongestKey)
        return digest_fold(key);
    FoldMemo& memo = fold_memo();
    size_t index = 0;
    std::uint32_t fold = 0;
    if (memo.find(key, index, fold))
        return fold;
    fold = digest_fold(key);
    memo.keep(index, key, fold);
    return fold;
}

// nullptr becomes an empty view with value_null set; the result is true only when store returned a
// node.
bool hash_table::set(std::string_view key, const char* value, bool allow_resize)
{
    return store(key, value ? std::string_view(value) : std::string_view(), value == nullptr, allow_resize, nullptr);
}

bool hash_table::set(std::string_view key, std::string_view value, bool allow_resize)
{
    return store(key, value, false, allow_resize, nullptr);
}

// put always allows a resize.
hash_node* hash_table::put(std::string_view key, std::string_view value, bool& existed)
{
    return store(key, value, false, true, &existed);
}

hash_node* hash_table::store(std::string_view key, std::string_view value, bool value_null, bool allow_resize,
                             bool* existed)
{
    // The stamp moves even when the call fails or only overwrites a value.
    ++m_stamp;
    // existed starts true and turns false only once a new node is made, so a failure also leaves
    // it true.
    if (existed)
        *existed = true;
    if (!m_table)
        return nullptr;
    // Resizing before hashing matters: the bucket below is chosen with the new m_size. An advice
    // of 0 makes resize return at once.
    if (allow_resize)
        resize(resize_advice(), 0);

    // With an index, an existing key is found without hashing and without walking a chain.
    if (m_index) {
        if (auto it = m_index->find(key); it != m_index->end()) {
            it->second->value.assign(value); // a null value replacing a value becomes empty
            it->second->value_null = false;
            return it->second;
        }
    }
    std::uint32_t fold = hash_fold(key);
    hash_node*& root = m_table[fold % static_cast<std::uint32_t>(m_size)];
    // With an index, the lookup above has already shown that the key is absent, so the chain walk
    // is skipped.
    for (hash_node* node = m_index ? nullptr : root; node; node = node->next) {
        if (node->key == key) {
            node->value.assign(value); // a null value replacing a value becomes empty
            node->value_null = false;
            return node;
        }
    }

    // nothrow new and the catch below turn allocation failure into a null result and leave the
    // table unchanged.
    hash_node* node = new (std::nothrow) hash_node;
    if (!node)
        return nullptr;
    try {
        node->key.assign(key);
        node->value.assign(value);
    } catch (const std::bad_alloc&) {
        delete node;
        return nullptr;
    }
    if (existed)
        *existed = false;
    node->fold = fold;
    if (root) {
        // The root never moves: newcomers go directly behind it.
        node->next = root->next;
        // If R is the root and A and then B were added, the chain reads R, B, A; adding C makes it
        // R, C, B, A.
        root->next = node;
        // m_max_depth tracks the longest chain grown since the last resize or clear.
        ++root->chain_count;
        if (root->chain_count > m_max_depth)
            m_max_depth = root->chain_count;
    } else {
        node->chain_count = 1;
        node->value_null = value_null; // only a chain's first node keeps a null value
        root = node;
        ++m_used_buckets;
    }
    // Both counters take the new entry; resize recounts only m_node_count.
    ++m_total_nodes;
    ++m_node_count;
    if (m_index) {
        try {
            // The index key is a view of node->key, which lives as long as the node.
            m_index->emplace(node->key, node);
        } catch (const std::bad_alloc&) {
            m_index.reset(); // lookups walk the chains again
        }
    } else {
        // Without an index, each insert checks whether one is now worth building.
        index_if_long();
    }
    return node;
}

void hash_table::index_if_long()
{
    constexpr int kIndexFrom = 256; // entries; below this, or with short chains, walking is cheaper
    // Both must hold: at least 256 entries and a mean of 8 or more per bucket. A 250-bucket table
    // gets its index at its 2000th entry, a 20-bucket one at its 256th.
    if (m_node_count < kIndexFrom || m_node_count < 8 * m_size)
        return;
    try {
        auto index = std::make_unique<KeyIndex>();
        // Twice the entry count leaves room for later inserts before the map rehashes.
        index->reserve(static_cast<size_t>(m_node_count) * 2);
        walk([&](hash_node& node) { index->emplace(node.key, &node); });
        // The index is installed only once complete, so a failed build leaves lookups walking
        // chains.
        m_index = std::move(index);
    } catch (const std::bad_alloc&) {
        m_index.reset();
    }
}

// Returns the node even when its value is null; get tells the two apart.
hash_node* hash_table::find_node(std::string_view key) const
{
    if (!m_table || m_size < 1)
        return nullptr;
    if (m_index) {
        auto it = m_index->find(key);
        return it == m_index->end() ? nullptr : it->second;
    }
    // Keys hash case-sensitively, so matching inside a chain is exact too: a case-blind
    // match there would depend on which keys happen to share a bucket.
    for (hash_node* node = m_table[hash_key(key, m_size)]; node; node = node->next)
        if (node->key == key)
            return node;
    return nullptr;
}

// True for any present key. *value is null both for a missing key and for a null value, so only
// the return value tells them apart.
bool hash_table::get(std::string_view key, const std::string** value) const
{
    hash_node* node = find_node(key);
    if (value)
        *value = (node && !node->value_null) ? &node->value : nullptr;
    return node != nullptr;
}

// Always walks the chain, even with an index, because unlinking needs the predecessor.
bool hash_table::remove(std::string_view key)
{
    ++m_stamp;
    if (!m_table || m_size < 1)
        return false;
    hash_node** slot = &m_table[hash_key(key, m_size)];
    hash_node* root = *slot;
    hash_node* previous = nullptr;
    for (hash_node* node = root; node; previous = node, node = node->next) {
        if (node->key != key)
            continue;
        // The index entry goes first, while the string_view it holds still points into the live
        // node.
        if (m_index)
            m_index->erase(node->key);
        // Removing the root promotes the next node, which inherits the count less one: a chain of
        // 3 leaves a new root with count 2. An emptied bucket lowers m_used_buckets.
        if (!previous) {
            *slot = node->next;
            if (node->next) {
                node->next->chain_count = node->chain_count - 1;
            } else {
                --m_used_buckets;
            }
        } else {
            previous->next = node->next;
            // Removing a later node only shortens the count held on the root.
            --root->chain_count;
        }
        delete node;
        --m_total_nodes;
        --m_node_count;
        return true;
    }
    return false;
}

// Unlike destroy, keeps the bucket array, its size and the tuning values, so the table is usable
// at once; a new index is built only when later inserts meet index_if_long's thresholds again.
bool hash_table::clear()
{
    ++m_stamp;
    m_index.reset();
    if (m_table) {
        for (int i = 0; i < m_size; ++i) {
            hash_node* node = m_table[i];
            while (node) {
                hash_node* next = node->next;
                delete node;
                node = next;
            }
            m_table[i] = nullptr;
        }
    }
    m_used_buckets = 0;
    m_total_nodes = 0;
    m_node_count = 0;
    m_max_depth = 0;
    return true;
}

// Binary tables list nothing here; otherwise values come in walk order, aligned with keys(), and a
// null value appears as an empty string.
std::vector<std::string> hash_table::values() const
{
    std::vector<std::string> result;
    if (m_is_binary)
        return result;
    result.reserve(static_cast<size_t>(m_node_count > 0 ? m_node_count : 0));
    walk([&](const hash_node& node) { result.push_back(node.value); });
    return result;
}

std::vector<std::string> hash_table::keys() const
{
    std::vector<std::string> result;
    if (m_is_binary)
        return result;
    result.reserve(static_cast<size_t>(m_node_count > 0 ? m_node_count : 0));
    walk([&](const hash_node& node) { result.push_back(node.key); });
    return result;
}

// Returns 0 without touching the outputs when the table is binary or either vector already holds
// items; otherwise appends pairs in walk order and returns their count.
int hash_table::keys_and_values(std::vector<std::string>& keys, std::vector<std::string>& values) const
{
    if (m_is_binary || !keys.empty() || !values.empty())
        return 0;
    walk([&](const hash_node& node) {
        keys.push_back(node.key);
        values.push_back(node.value);
    });
    return static_cast<int>(keys.size());
}

// Walks every bucket instead of hashing, so nocase can match a key stored in any case; the first
// match in walk order wins. An empty key never matches.
bool hash_table::find_key(std::string_view key, const std::string** value, bool nocase) const
{
    if (value)
        *value = nullptr;
    if (m_is_binary || key.empty() || !m_table)
        return false;
    for (int i = 0; i < m_size; ++i) {
        for (hash_node* node = m_table[i]; node; node = node->next) {
            if (equal_keys(node->key, key, nocase)) {
                if (value)
                    *value = node->value_null ? nullptr : &node->value;
                return true;
            }
        }
    }
    return false;
}

// Returns the key of a node whose value matches text. n counts matches in walk order: 0 or less
// takes the first, 2 the second; fewer matches than n give null.
const std::string* hash_table::find_by_value(std::string_view text, bool nocase, int length, int n) const
{
    if (m_is_binary || text.empty() || !m_table)
        return nullptr;
    int matches = 0;
    for (int i = 0; i < m_size; ++i) {
        for (hash_node* node = m_table[i]; node; node = node->next) {
            std::string_view value = node->value;
            bool matched;
            if (length < 1) {
                matched = equal_keys(value, text, nocase);
            } else {
                // Only the first length bytes count, as a bounded C comparison would.
                size_t limit = static_cast<size_t>(length);
                // With length 3, values "abcdef" and "abc" both match the text "abcxyz".
                matched = equal_keys(value.substr(0, limit), text.substr(0, limit), nocase);
            }
            if (!matched)
                continue;
            if (n <= 0 || ++matches == n)
                return &node->key;
        }
    }
    return nullptr;
}

// An empty set means tab and space; mode follows trimmed. Null values keep their flag and are not
// touched.
void hash_table::trim_values(std::string_view set, int mode)
{
    ++m_stamp;
    if (m_is_binary)
        return;
    if (set.empty())
        set = "\t ";
    walk([&](hash_node& node) {
        if (!node.value_null)
            node.value = std::string(trimmed(node.value, set, mode));
    });
}

// Returns 1 to grow, -1 to shrink, 0 to stay. Tables under 200 buckets, or with fewer than half
// their buckets in use, stay. With 300 buckets, 200 used and 600 nodes, the mean of 3 exceeds 2.5,
// so the advice is to grow.
int hash_table::resize_advice() const
{
    if (m_size < kMinimumSizeForGrowth || !m_table || m_size < 1)
        return 0;
    if (m_used_buckets < 1 || m_size >= 2 * m_used_buckets)
        return 0;
    double mean = static_cast<double>(m_total_nodes) / static_cast<double>(m_used_buckets);
    if (mean > m_max_mean_chain)
        return 1;
    if (mean < 1.0)
        return -1;
    return 0;
}

// Returns 0 only for direction 0; every other path returns 1, including a failed allocation, which
// leaves the table as it was.
int hash_table::resize(int direction, int initial_size)
{
    if (direction == 0)
        return 0;
    ++m_stamp;
    int new_size;
    // Shrinking takes the larger of m_grow_by and half the size (400 buckets become 200, 150
    // become 100); growing adds m_grow_by (300 become 400), or doubles the size when m_grow_by is
    // below 1.
    if (direction < 0)
        new_size = m_grow_by > m_size / 2 ? m_grow_by : m_size / 2;
    else if (m_size == 0)
        new_size = initial_size < 1 ? kDefaultSize : initial_size;
    else
        new_size = m_grow_by < 1 ? 2 * m_size : m_size + m_grow_by;
    if (new_size < 1)
        return 1;

    // Value-initialised, so every new bucket starts empty.
    hash_node** new_table = new (std::nothrow) hash_node*[static_cast<size_t>(new_size)]();
    if (!new_table)
        return 1;

    hash_node** old_table = m_table;
    int old_size = m_size;
    m_table = new_table;
    m_size = new_size;
    // The entry count and depth are rebuilt during relinking.
    m_node_count = 0;
    m_max_depth = 0;
    // used_buckets and total_nodes are left alone: only set, remove and clear count them.
    for (int i = 0; old_table && i < old_size; ++i) {
        hash_node* node = old_table[i];
        while (node) {
            hash_node* next = node->next;
            // The stored fold means no key is digested again; only the modulus changes.
            hash_node*& root = m_table[node->fold % static_cast<std::uint32_t>(m_size)];
            // Nodes are relinked in the old walk order by store's rule (first is root, the rest go
            // behind it), so the new chain order can differ from the old.
            if (!root) {
                node->chain_count = 1;
                node->next = nullptr;
                root = node;
            } else {
                // Non-root counts are zeroed, since only a root's count is read.
                node->chain_count = 0;
                node->next = root->next;
                root->next = node;
                ++root->chain_count;
            }
            ++m_node_count;
            if (root->chain_count > m_max_depth)
                m_max_depth = root->chain_count;
            node = next;
        }
    }
    // The nodes themselves are reused, so the key index and hash_node pointers held elsewhere
    // still point at live nodes; only the old array is freed.
    delete[] old_table;
    return 1;
}

// Counts used buckets by scanning rather than reading m_used_buckets. The histogram is indexed by
// the root's chain_count clamped to 0..10, so row 10 gathers every chain of 10 or more.
void hash_table::statistics() const
{
    console_init();
    int used = 0;
    for (int i = 0; m_table && i < m_size; ++i)
        if (m_table[i])
            ++used;
    double percentage = used > 0 ? static_cast<double>(used) / m_size * 100.0 : 0.0;
    console_printf("%li entries in table, %li bucket(s) (%.2f%% use)\n", static_cast<long>(m_node_count),
        static_cast<long>(m_size), percentage);

    long histogram[11] = {};
    long total = 0;
    for (int i = 0; m_table && i < m_size; ++i) {
        hash_node* root = m_table[i];
        if (!root) {
            ++histogram[0];
            continue;
        }
        int count = root->chain_count;
        ++histogram[count < 10 ? (count < 0 ? 0 : count) : 10];
        total += count;
    }
    long sum = 0;
    for (long i = 0; i <= 10; ++i) {
        console_printf("Buckets with %2li or more entries: %li\t", i, histogram[i]);
        // Rows below 10 total i times their bucket count; row 10 gets what remains of all nodes,
        // so a total of 40 with 25 in shorter chains gives 15.
        long products = i < 10 ? i * histogram[i] : total - sum;
        sum += i < 10 ? products : 0;
        console_printf("(Total: %li)\n", products);
    }
    // Nodes over used buckets: chains of 1, 1 and 3 give 5 / 3 = 1.67.
    console_printf(
        "Mean search distance per entry: %.2f\n", used > 0 ? static_cast<double>(total) / used : 0.0);
}

// Lists occupied buckets up to limit (all of them when limit is 0 or less, or not below the size),
// checking before each bucket for Escape typed at a terminal. brief prints only key and value per
// node, with no headings or statistics; html wraps the output in pre tags.
void hash_table::dump(int limit, bool html, bool brief) const
{
    console_init();
    if (html)
        console_write("<pre>\n");
    if (!m_table) {
        if (html)
            console_write("</pre>\n");
        return;
    }
    if (!brief) {
        set_text_attr(kAttributeHeading);
        print_rule();
        console_printf("hash_table object:0x%lx size:%li\n", address_of(m_table), static_cast<long>(m_size));
        print_rule();
        set_text_attr(kAttributeDefault);
    }

    int end = (limit > 0 && limit < m_size) ? limit : m_size;
    long used = 0;
    for (int i = 0; i < end; ++i) {
        if (escape_pressed())
            break;
        hash_node* root = m_table[i];
        if (!root || root->chain_count <= 0)
            continue;
        ++used;
        if (!brief) {
            set_text_attr(kAttributeBucket);
            console_printf("Bucket(%li) Node: 0x%lx chained nodes:%li\n", static_cast<long>(i),
                address_of(root), static_cast<long>(root->chain_count));
            set_text_attr(kAttributeDefault);
        }
        long number = 1;
        for (hash_node* node = root; node; node = node->next, ++number) {
            if (brief) {
                console_printf(
                    "%.30s %.40s\n", node->key.c_str(), node->value_null ? "" : node->value.c_str());
                continue;
            }
            console_printf("   %li: 0x%lx key:'%s' => '", number, address_of(node), node->key.c_str());
            if (m_is_binary) {
                // Binary values print as their leading decimal integer, parsed by strtol.
                console_printf("%li\n", std::strtol(node->value.c_str(), nullptr, 10));
                continue;
            }
            // Values up to 20 bytes print whole; longer ones print at most 30 bytes followed by
            // "...".
            if (node->value_null)
                console_write("[null]");
            else if (node->value.size() <= 20)
                console_printf("%-.30s", node->value.c_str());
            else
                console_printf("%-.30s...", node->value.c_str());
            console_write("'\n");
        }
    }

    if (!brief) {
        set_text_attr(kAttributeHeading);
        console_write("\nHash Table Statistics:\n");
        double percentage = m_size > 0 ? static_cast<double>(used) / m_size * 100.0 : 0.0;
        // Occupation counts only the buckets visited before limit or Escape, while its percentage
        // is taken of the whole size.
        console_printf("Root size:%li Occupation:%li (%.2f%%) Max depth:%li Nodes:%li\n",
            static_cast<long>(m_size), used, percentage, static_cast<long>(m_max_depth),
            static_cast<long>(m_node_count));
        print_rule();
        set_text_attr(kAttributeDefault);
    }
    if (html)
        console_write("</pre>\n");
}

// Prints the table's fields, then the first limit roots with keys cut to 40 bytes; a limit of 0 or
// less prints no roots, and an empty bucket shows a zero address and an empty key.
void hash_table::describe(int limit) const
{
    console_init();
    if (!m_table) {
        console_write("table:\t\tNULL\n");
        console_printf("table size:\t%li\n", static_cast<long>(m_size));
        return;
    }
    console_printf("table array:\t0x%lx\n", address_of(m_table));
    console_printf("table size:\t%li\n", static_cast<long>(m_size));
    console_printf("bucket_count:\t%li\n", static_cast<long>(m_node_count));
    console_printf("total nodes:\t%li\n", static_cast<long>(m_total_nodes));
    console_printf("max_depth:\t%li\n", static_cast<long>(m_max_depth));
    console_printf("is_binary:\t%s\n", m_is_binary ? "True" : "False");
    console_printf("ignore_case:\t%s\n", m_ignore_case ? "True" : "False");
    for (int i = 0; i < m_size && i < limit; ++i) {
        hash_node* root = m_table[i];
        console_printf("root node: %i->0x%lx '%.40s'\n", i, address_of(root), root ? root->key.c_str() : "");
    }
}

} // namespace kesta
