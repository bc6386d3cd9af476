/*
 * Exercises kesta::hash_table through its public calls: how a key's fold picks a bucket, how a
 * chain orders its nodes (root first, then newest first), how set, put, get, remove and the change
 * stamp behave, when the bucket array grows or is resized, and what the case-blind and value
 * searches return. Printed output from describe, dump and statistics is collected by
 * capture_output. It attaches a console whose sink appends to a string and whose key input never
 * reports a key, then flushes and detaches. without_addresses masks pointer values so that printed
 * text can be compared exactly, and each test builds its own tables.
 */
#include "incw/hash_table.h"

#include "incw/console.h"
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>

using kesta::hash_table;

namespace {

// No key is ever waiting, so a dump always runs to its end.
class NoKeys : public kesta::platform::KeyInput {
public:
    int read(int) override { return -1; }
};

// Runs f on a console of its own and returns what it printed.
std::string capture_output(const std::function<void()>& f)
{
    // The sink lambda captures text by reference, so the console is detached before text goes out
    // of scope and is returned.
    std::string text;
    kesta::ConsoleTarget target;
    target.width = 200;
    target.sink = [&text](std::string_view bytes) {
        text += bytes;
        return true;
    };
    target.keys = std::make_unique<NoKeys>();
    kesta::console_attach(std::move(target));
    f();
    // The flush comes before the detach, so output the console still holds reaches this sink while
    // it is attached.
    kesta::console_flush();
    kesta::console_detach();
    return text;
}

// Replaces every non-zero "0x" hex number by 0xADDR, since addresses differ from run to run.
std::string without_addresses(const std::string& text)
{
    // A zero value keeps its digits ("0x0" stays "0x0", as for an empty root in describe). A bare
    // "0x" with no digits also stays unchanged, because an empty digit string counts as zero. Any
    // other run, such as "0x7ffd12", becomes "0xADDR".
    std::string result;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "0x") == 0) {
            size_t end = i + 2;
            while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])))
                ++end;
            std::string digits = text.substr(i + 2, end - i - 2);
            bool zero = digits.find_first_not_of('0') == std::string::npos;
            result += zero ? "0x" + digits : "0xADDR";
            i = end;
        } else {
            result += text[i++];
        }
    }
    return result;
}

// Three outcomes are kept apart: "<missing>" when get fails, "<null>" when the key exists but its
// value pointer is null, otherwise the value itself.
std::string value_of(const hash_table& table, std::string_view key)
{
    const std::string* value = nullptr;
    if (!table.get(key, &value))
        return "<missing>";
    return value ? *value : "<null>";
}

} // namespace

TEST(HashTable, FoldOfTheHexDigest)
{
    struct Case {
        std::string_view key;
        std::uint32_t fold;
    };
    constexpr Case kCases[] = {
        { "", 3728067171u },
        { "a", 276387269u },
        { "abc", 3155677900u },
        { "ABC", 3988370504u },
        { "hello", 1544993116u },
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(hash_table::hash_fold(c.key), c.fold) << c.key;
        // hash_key is the fold taken modulo the table size. For example, "ABC" gives 3988370504 %
        // 250 = 4, which is the bucket the walk-order test relies on.
        EXPECT_EQ(hash_table::hash_key(c.key, 250), c.fold % 250) << c.key;
    }
}

// Folds of short keys are remembered: many keys (more than the memory holds, so slots are taken
// over), keys that differ only in length, and long keys all fold the same the second time.
TEST(HashTable, RememberedFoldsStayTrue)
{
    // The list includes "abc" followed by a NUL, which must fold differently from "abc"; the check
    // just below asserts that.
    std::vector<std::string> keys = { "", "a", "abc", "ABC", "hello", std::string("abc\0", 4), std::string(22, 'k'),
        std::string(23, 'k'), std::string(100, 'k') };
    for (int i = 0; i < 40000; ++i)
        keys.push_back("key" + std::to_string(i * 7919));
    std::vector<std::uint32_t> first;
    for (const std::string& key : keys)
        first.push_back(hash_table::hash_fold(key));
    EXPECT_EQ(first[2], 3155677900u);
    EXPECT_NE(first[2], first[5]);
    // The folds are checked again in reverse order, after all 40000 keys have passed through the
    // remembered slots. ASSERT stops at the first mismatch instead of reporting thousands.
    for (size_t i = keys.size(); i-- > 0;)
        ASSERT_EQ(hash_table::hash_fold(keys[i]), first[i]) << keys[i];
    EXPECT_EQ(hash_table::hash_fold("abc"), 3155677900u);
}

TEST(HashTable, FreshDefaultTable)
{
    hash_table table;
    EXPECT_EQ(table.table_size(), 250);
    EXPECT_EQ(table.size(), 0);
    EXPECT_TRUE(table.ignore_case());
    EXPECT_FALSE(table.is_binary());
    // Here the argument 2 goes with two root-node lines, for buckets 0 and 1.
    std::string text = capture_output([&] { table.describe(2); });
    EXPECT_EQ(without_addresses(text),
        "table array:\t0xADDR\n"
        "table size:\t250\n"
        "bucket_count:\t0\n"
        "total nodes:\t0\n"
        "max_depth:\t0\n"
        "is_binary:\tFalse\n"
        "ignore_case:\tTrue\n"
        "root node: 0->0x0 ''\n"
        "root node: 1->0x0 ''\n");

    hash_table small(0);
    EXPECT_EQ(small.table_size(), 250); // a size below 1 means the default
}

TEST(HashTable, SetReplaceGetRemove)
{
    hash_table table(100);
    EXPECT_TRUE(table.set("colour", "red"));
    EXPECT_TRUE(table.set("colour", "blue"));
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(value_of(table, "colour"), "blue");
    EXPECT_EQ(value_of(table, "Colour"), "<missing>");
    // An empty value and, below, an empty key are both stored and read back like any other.
    EXPECT_TRUE(table.set(std::string_view("empty"), std::string_view()));
    EXPECT_EQ(value_of(table, "empty"), "");
    EXPECT_TRUE(table.set("", "empty key"));
    EXPECT_EQ(value_of(table, ""), "empty key");

    const std::string unchanged;
    // The pointer starts out non-null, so the expectation below proves that a miss clears it.
    const std::string* value = &unchanged; // a miss must set it to null
    EXPECT_FALSE(table.get("nothing", &value));
    EXPECT_EQ(value, nullptr);
    EXPECT_TRUE(table.get("colour"));

    // Removal matches the exact case, and removing a key a second time returns false. The two
    // entries left are "empty" and "".
    EXPECT_FALSE(table.remove("COLOUR"));
    EXPECT_TRUE(table.remove("colour"));
    EXPECT_FALSE(table.remove("colour"));
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.total_nodes(), 2);
}

TEST(HashTable, PutTellsWhetherTheKeyWasThere)
{
    hash_table table(100);
    bool existed = true;
    // existed starts as true, so the expectation that follows proves put writes false for a new
    // key. On replacement, put returns the same node and updates its value in place.
    kesta::hash_node* node = table.put("colour", "red", existed);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(existed);
    EXPECT_EQ(node->value, "red");
    EXPECT_EQ(table.put("colour", "blue", existed), node);
    EXPECT_TRUE(existed);
    EXPECT_EQ(value_of(table, "colour"), "blue");
    EXPECT_EQ(table.size(), 1);
}

// A reader that kept the stamp can tell whether the entries are still the ones it saw.
TEST(HashTable, StampMovesWithEveryChange)
{
    // moved compares the stamp with the last one seen and then records the new one. Each
    // expectation therefore covers only the calls made since the previous check.
    hash_table table(100);
    bool existed = false;
    std::uint64_t seen = table.stamp();
    auto moved = [&] {
        bool changed = table.stamp() != seen;
        seen = table.stamp();
        return changed;
    };
    table.set("a", "1");
    EXPECT_TRUE(moved());
    table.put("a", "2", existed);
    EXPECT_TRUE(moved());
    table.get("a");
    table.find_node("a");
    EXPECT_FALSE(moved()); // reading changes nothing
    table.find_node("a")->value = "3";
    table.touch(); // a node changed in place says so
    EXPECT_TRUE(moved());
    table.remove("a");
    EXPECT_TRUE(moved());
    table.set("b", "1");
    table.trim_values("1", 0);
    EXPECT_TRUE(moved());
    table.clear();
    EXPECT_TRUE(moved());
}

TEST(HashTable, NullValueOnlyInAChainRoot)
{
    // A null value is kept only for the node that starts a chain. A later key in the same chain,
    // or a replacement of the root, stores "" instead; dump shows a null value as [null].
    hash_table table(1); // one bucket: every key shares the chain
    EXPECT_TRUE(table.set("first", nullptr));
    EXPECT_TRUE(table.set("second", nullptr));
    EXPECT_EQ(value_of(table, "first"), "<null>");
    EXPECT_EQ(value_of(table, "second"), "");
    EXPECT_TRUE(table.set("first", nullptr)); // replacing gives an empty value
    EXPECT_EQ(value_of(table, "first"), "");

    hash_table other(1);
    other.set("k", nullptr);
    std::string text = capture_output([&] { other.dump(0, false, false); });
    EXPECT_NE(text.find("key:'k' => '[null]'\n"), std::string::npos) << text;
}

TEST(HashTable, ChainReadsRootThenNewestFirst)
{
    hash_table table(1);
    for (const char* key : { "a", "b", "c", "d" })
        table.set(key, key);
    // The root stays first and each new key goes in just after it, so a, b, c, d are walked as a,
    // d, c, b. The chain's count is held on the root node.
    EXPECT_EQ(table.keys(), (std::vector<std::string> { "a", "d", "c", "b" }));
    EXPECT_EQ(table.values(), table.keys());
    EXPECT_EQ(table.table_array()[0]->chain_count, 4);
    EXPECT_EQ(table.max_depth(), 4);

    // When the root is removed, the next node becomes the root and takes over its count minus one
    // (4 to 3). max_depth keeps the highest count reached.
    EXPECT_TRUE(table.remove("a")); // the next node inherits the root's count
    EXPECT_EQ(table.keys(), (std::vector<std::string> { "d", "c", "b" }));
    EXPECT_EQ(table.table_array()[0]->chain_count, 3);
    EXPECT_TRUE(table.remove("c"));
    EXPECT_EQ(table.table_array()[0]->chain_count, 2);
    EXPECT_EQ(table.max_depth(), 4); // remove never lowers it
    EXPECT_EQ(table.used_buckets(), 1);
    table.remove("d");
    table.remove("b");
    EXPECT_EQ(table.used_buckets(), 0);
    EXPECT_EQ(table.table_array()[0], nullptr);
}

TEST(HashTable, WalkOrderIsBucketOrder)
{
    // The buckets follow from the folds in FoldOfTheHexDigest: for example, 276387269 % 250 = 19
    // for "a", and 3155677900 % 250 = 150 for "abc".
    hash_table table(250);
    // "ABC" lands in bucket 4, "a" in 19, "hello" in 116, "abc" in 150.
    for (const char* key : { "abc", "hello", "a", "ABC" })
        table.set(key, "v");
    EXPECT_EQ(table.keys(), (std::vector<std::string> { "ABC", "a", "hello", "abc" }));
    std::vector<std::string> keys, values;
    EXPECT_EQ(table.keys_and_values(keys, values), 4);
    EXPECT_EQ(keys, table.keys());
    // With keys and values already filled, keys_and_values returns 0.
    EXPECT_EQ(table.keys_and_values(keys, values), 0); // refuses filled outputs
}

TEST(HashTable, SmallTablesNeverGrow)
{
    // Growth needs more than 100 used buckets, as the growth test below spells out. A table of 100
    // buckets can never have more than 100 in use, so it keeps its size however long its chains
    // get.
    hash_table table(100);
    for (int i = 0; i < 2000; ++i)
        table.set("key" + std::to_string(i), "v");
    EXPECT_EQ(table.table_size(), 100);
    EXPECT_EQ(table.size(), 2000);
    EXPECT_EQ(table.resize_advice(), 0);
}

// Long chains get a key index: lookups, replacements and removals agree with a table that
// walks its chains, and the walk order stays the buckets'.
TEST(HashTable, LongChainsKeepTheirWalkOrder)
{
    // indexed ends up with the same 200 keys as reference. Equal key lists show that the index
    // does not change the walk order.
    hash_table indexed(50), reference(50);
    for (int i = 0; i < 200; ++i)
        reference.set("k" + std::to_string(i), std::to_string(i)); // below the index's threshold
    for (int i = 0; i < 2000; ++i)
        indexed.set("k" + std::to_string(i), std::to_string(i));
    for (int i = 200; i < 2000; ++i)
        ASSERT_TRUE(indexed.remove("k" + std::to_string(i)));
    EXPECT_EQ(indexed.keys(), reference.keys());
    EXPECT_FALSE(indexed.remove("k1999"));
    for (int i = 0; i < 2000; ++i)
        indexed.set("k" + std::to_string(i), "again");
    const std::string* value = nullptr;
    EXPECT_TRUE(indexed.get("k7", &value));
    EXPECT_EQ(*value, "again");
    EXPECT_FALSE(indexed.get("k2000"));
    EXPECT_EQ(indexed.size(), 2000);
    indexed.clear();
    EXPECT_FALSE(indexed.get("k7"));
    indexed.set("k7", "x");
    EXPECT_TRUE(indexed.get("k7", &value));
    EXPECT_EQ(*value, "x");
}

TEST(HashTable, GrowsByOneHundredWhenChainsLengthen)
{
    hash_table table(200);
    int grown_at = -1;
    for (int i = 0; i < 2000 && grown_at < 0; ++i) {
        int used_before = table.used_buckets();
        int total_before = table.total_nodes();
        // The prediction uses the counts taken before the insert. For example, 101 used buckets
        // holding 253 nodes gives a ratio of 2.505, which is above 2.5, so that set must grow the
        // table.
        bool expect_growth = used_before > 100 && double(total_before) / used_before > 2.5;
        table.set("item" + std::to_string(i), std::to_string(i));
        if (table.table_size() != 200) {
            EXPECT_TRUE(expect_growth) << i;
            grown_at = i;
            EXPECT_EQ(table.table_size(), 300);
        } else {
            EXPECT_FALSE(expect_growth) << i;
        }
    }
    ASSERT_GT(grown_at, 0);
    EXPECT_EQ(table.size(), grown_at + 1);
    EXPECT_EQ(table.total_nodes(), grown_at + 1);
    for (int i = 0; i <= grown_at; ++i)
        EXPECT_EQ(value_of(table, "item" + std::to_string(i)), std::to_string(i));
    // Every entry is still walked exactly once, in bucket order of the new size.
    auto keys = table.keys();
    ASSERT_EQ(keys.size(), size_t(grown_at + 1));
    // After growth, keys come out in non-decreasing bucket order for size 300, so every node was
    // placed again under the new size.
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_LE(hash_table::hash_key(keys[i - 1], 300), hash_table::hash_key(keys[i], 300));
}

TEST(HashTable, ResizeSizes)
{
    struct Case {
        int size;
        int direction;
        int expected;
    };
    // A shrink halves the size, but 150 gives 100 rather than 75. A growth adds 100. Direction 0
    // returns 0 and keeps the size, while a resize returns 1 and keeps every entry reachable.
    constexpr Case kCases[] = {
        { 250, -1, 125 },
        { 300, -1, 150 },
        { 150, -1, 100 },
        { 250, 1, 350 },
        { 250, 0, 250 },
    };
    for (const auto& c : kCases) {
        hash_table table(c.size);
        table.set("x", "1");
        EXPECT_EQ(table.resize(c.direction, 0), c.direction == 0 ? 0 : 1);
        EXPECT_EQ(table.table_size(), c.expected) << c.size << " " << c.direction;
        EXPECT_EQ(value_of(table, "x"), "1");
    }
}

TEST(HashTable, ResizeLeavesUsedBucketsAlone)
{
    hash_table table(1);
    for (int i = 0; i < 50; ++i)
        table.set("k" + std::to_string(i), "v");
    // After resize(1, 0), all 50 keys are still counted in one used bucket. Clearing afterwards
    // empties the buckets and resets max_depth, but keeps the 101-bucket array.
    table.resize(1, 0);
    EXPECT_EQ(table.table_size(), 101);
    EXPECT_EQ(table.used_buckets(), 1);
    EXPECT_EQ(table.size(), 50);
    int deepest = 0;
    table.walk([&](const kesta::hash_node& node) { deepest = std::max(deepest, node.chain_count); });
    EXPECT_EQ(table.max_depth(), deepest);
    EXPECT_TRUE(table.clear());
    EXPECT_EQ(table.used_buckets(), 0);
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(table.max_depth(), 0);
    EXPECT_EQ(table.table_size(), 101);
    EXPECT_TRUE(table.keys().empty());
}

TEST(HashTable, CaseBlindSearches)
{
    hash_table table;
    table.set("abc", "lower");
    table.set("ABC", "upper");
    EXPECT_EQ(table.size(), 2);
    const std::string* value = nullptr;
    // The search is case-blind, so both keys match "Abc". "ABC" (bucket 4) is walked before "abc"
    // (bucket 150), so its value is returned.
    EXPECT_TRUE(table.find_key("Abc", &value, true));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, "upper"); // the first in walk order
    EXPECT_FALSE(table.find_key("Abc", &value, false));
    EXPECT_TRUE(table.find_key("abc", &value, false));
    EXPECT_EQ(*value, "lower");
    EXPECT_FALSE(table.find_key("", &value, true));
}

TEST(HashTable, FindByValue)
{
    hash_table table(1);
    table.set("k1", "Apple pie");
    table.set("k2", "apple");
    table.set("k3", "apricot");
    // Walk order: k1, k3, k2.
    struct Case {
        std::string_view text;
        bool nocase;
        int length;
        int n;
        const char* key;
    };
    // length 0 compares whole values; length 2 compares only the first two bytes. With the case
    // ignored, "ap" matches k1, k3 and k2 in walk order: n = 0 and 1 pick k1, 2 picks k3, 3 picks
    // k2, and 4 finds nothing.
    const Case kCases[] = {
        { "apple", false, 0, 0, "k2" },
        { "APPLE", true, 0, 0, "k2" },
        { "APPLE", false, 0, 0, nullptr },
        { "ap", false, 2, 0, "k3" },
        { "ap", true, 2, 0, "k1" },
        { "ap", true, 2, 2, "k3" },
        { "ap", true, 2, 3, "k2" },
        { "ap", true, 2, 4, nullptr },
        { "", false, 0, 0, nullptr },
    };
    for (const auto& c : kCases) {
        const std::string* key = table.find_by_value(c.text, c.nocase, c.length, c.n);
        if (c.key) {
            ASSERT_NE(key, nullptr) << c.text << " " << c.n;
            EXPECT_EQ(*key, c.key) << c.text << " " << c.n;
        } else {
            EXPECT_EQ(key, nullptr) << c.text << " " << c.n;
        }
    }
}

TEST(HashTable, TrimValues)
{
    struct Case {
        std::string_view set;
        int mode;
        const char* expected;
    };
    // With an empty set, blanks and tabs are trimmed. Mode 0 trims both ends, mode 1 the left end
    // and mode 2 the right end. With the set "x\t " in mode 2, trimming from the right removes
    // tab, blank, x, x and blank, which leaves " \txx a". A value made only of blanks ends up ""
    // in every row.
    constexpr Case kCases[] = {
        { "", 0, "xx a xx" },
        { "", 1, "xx a xx \t" },
        { "", 2, " \txx a xx" },
        { "x \t", 0, "a" },
        { "x\t ", 2, " \txx a" },
    };
    for (const auto& c : kCases) {
        hash_table table;
        table.set("k", " \txx a xx \t");
        table.set("blank", "   ");
        table.trim_values(c.set, c.mode);
        EXPECT_EQ(value_of(table, "k"), c.expected) << c.set << " " << c.mode;
        EXPECT_EQ(value_of(table, "blank"), "");
    }
}

// After destroy, writes, reads and removals all return false and the size reads 0. describe prints
// NULL, and dump prints only the pre tags.
TEST(HashTable, DestroyedTableRefusesEverything)
{
    hash_table table;
    table.set("a", "1");
    table.destroy();
    EXPECT_FALSE(table.set("a", "1"));
    EXPECT_FALSE(table.get("a"));
    EXPECT_FALSE(table.remove("a"));
    EXPECT_EQ(table.table_size(), 0);
    EXPECT_EQ(capture_output([&] { table.describe(5); }), "table:\t\tNULL\ntable size:\t0\n");
    EXPECT_EQ(capture_output([&] { table.dump(0, true, false); }), "<pre>\n</pre>\n");
}

TEST(HashTable, StatisticsOfAnEmptyTable)
{
    hash_table table;
    std::string expected = "0 entries in table, 250 bucket(s) (0.00% use)\n"
                           "Buckets with  0 or more entries: 250\t(Total: 0)\n";
    // One line is printed for each threshold from 1 to 10, and single-digit counts are padded with
    // a blank to line up with "10".
    for (int i = 1; i <= 10; ++i)
        expected += "Buckets with " + std::string(i < 10 ? " " : "") + std::to_string(i)
            + " or more entries: 0\t(Total: 0)\n";
    expected += "Mean search distance per entry: 0.00\n";
    EXPECT_EQ(capture_output([&] { table.statistics(); }), expected);
}

TEST(HashTable, StatisticsHistogram)
{
    hash_table table(2);
    for (int i = 0; i < 14; ++i)
        table.set("n" + std::to_string(i), "v");
    // With two buckets the chains split 14 entries between them.
    int first = table.table_array()[0] ? table.table_array()[0]->chain_count : 0;
    int second = table.table_array()[1] ? table.table_array()[1]->chain_count : 0;
    ASSERT_EQ(first + second, 14);
    std::string text = capture_output([&] { table.statistics(); });
    EXPECT_NE(text.find("14 entries in table, 2 bucket(s) (100.00% use)\n"), std::string::npos) << text;
    if (first >= 10 || second >= 10) {
        int small = std::min(first, second);
        EXPECT_NE(
            text.find("Buckets with 10 or more entries: 1\t(Total: " + std::to_string(14 - small) + ")\n"),
            std::string::npos)
            << text;
    }
    // 7.00 equals 14 entries over 2 used buckets, whatever the split between them.
    EXPECT_NE(text.find("Mean search distance per entry: 7.00\n"), std::string::npos) << text;
}

TEST(HashTable, DumpTexts)
{
    hash_table table(1);
    table.set("short", "twenty characters!!!");
    table.set("medium", "abcdefghijklmnopqrstuvwxy");
    table.set("long", "0123456789012345678901234567890123456789");
    std::string text = capture_output([&] { table.dump(0, false, false); });
    std::string rule(70, '-');
    // A value of 20 characters is shown in full. The 25-character value is shown whole but
    // followed by "...". The 40-character value is cut to its first 30 characters plus "...".
    // Nodes are listed root first, then newest first.
    EXPECT_EQ(without_addresses(text),
        rule + "\nhash_table object:0xADDR size:1\n" + rule
            + "\n"
              "Bucket(0) Node: 0xADDR chained nodes:3\n"
              "   1: 0xADDR key:'short' => 'twenty characters!!!'\n"
              "   2: 0xADDR key:'long' => '012345678901234567890123456789...'\n"
              "   3: 0xADDR key:'medium' => 'abcdefghijklmnopqrstuvwxy...'\n"
              "\nHash Table Statistics:\n"
              "Root size:1 Occupation:1 (100.00%) Max depth:3 Nodes:3\n"
            + rule + "\n");

    // With both flags set, each entry is one "key value" line with the value in full, wrapped in
    // pre tags, and no header or statistics.
    std::string brief = capture_output([&] { table.dump(0, true, true); });
    EXPECT_EQ(brief,
        "<pre>\n"
        "short twenty characters!!!\n"
        "long 0123456789012345678901234567890123456789\n"
        "medium abcdefghijklmnopqrstuvwxy\n"
        "</pre>\n");
}

TEST(HashTable, DumpLimit)
{
    hash_table table(250);
    table.set("ABC", "in bucket 4");
    table.set("a", "in bucket 19");
    // With a limit of 10, only "ABC" from bucket 4 is printed, while "a" in bucket 19 is not; with
    // 1000, both are printed.
    EXPECT_EQ(capture_output([&] { table.dump(10, false, true); }), "ABC in bucket 4\n");
    EXPECT_EQ(capture_output([&] { table.dump(1000, false, true); }), "ABC in bucket 4\na in bucket 19\n");
    std::string text = capture_output([&] { table.dump(1000, false, false); });
    // Two used buckets out of 250 is 0.80% occupation.
    EXPECT_NE(text.find("Root size:250 Occupation:2 (0.80%) Max depth:0 Nodes:2\n"), std::string::npos)
        << text;
}
