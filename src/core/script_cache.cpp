// The parse cache behind the evaluator. Entries are found by the text's content; a small table
// keyed by the text's address and length finds the usual repeat (a body run from the same
// words again) without hashing, and is always checked against the content.

#include "core/script_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace kesta {

namespace {

constexpr std::size_t kLongestText = 1 << 20; // longer texts are parsed every time
constexpr std::size_t kMostScripts = 2048;
constexpr std::size_t kMostBytes = 4 << 20;
constexpr std::size_t kMostSightings = 4096; // texts seen once, remembered by hash
constexpr std::size_t kRecentSlots = 256;

std::int32_t offset_of(const char* pointer, const char* text)
{
    return pointer ? static_cast<std::int32_t>(pointer - text) : ScriptToken::kNoPosition;
}

const char* pointer_at(std::int32_t offset, const char* text)
{
    return offset == ScriptToken::kNoPosition ? nullptr : text + offset;
}

std::shared_ptr<ParsedScript> parse_script(std::string_view text)
{
    auto script = std::make_shared<ParsedScript>();
    script->text.assign(text);
    const char* base = script->text.data();
    Parser p;
    p.init(script->text);
    script->limit = static_cast<std::int32_t>(p.limit - base);
    for (;;) {
        int failed = p.next();
        ScriptToken token;
        token.start = offset_of(p.start, base);
        token.end = offset_of(p.end, base);
        token.position = offset_of(p.position, base);
        token.subscript_start = offset_of(p.subscript_start, base);
        token.subscript_end = offset_of(p.subscript_end, base);
        token.subscript_length = p.subscript_length;
        token.bracket_nesting = p.bracket_nesting;
        token.type = static_cast<std::int8_t>(p.type);
        token.in_quotes = static_cast<std::int8_t>(p.in_quotes);
        token.has_subscript = static_cast<std::int8_t>(p.has_subscript);
        token.failed = static_cast<std::int8_t>(failed != 0);
        token.full = static_cast<std::int8_t>(failed != 0 || p.type == PT_VAR || p.type == PT_CMD
                                              || p.type == PT_EXPAND || !p.start);
        script->tokens.push_back(token);
        if (failed || p.type == PT_EOF)
            break;
    }
    script->tokens.shrink_to_fit();
    return script;
}

std::size_t footprint(const ParsedScript& script)
{
    return sizeof(ParsedScript) + script.text.capacity() + script.tokens.capacity() * sizeof(ScriptToken) + 64;
}

class ScriptCache {
public:
    bool enabled = std::getenv("KESTA_NO_CACHE") == nullptr;
    ScriptCacheStats stats;

    std::shared_ptr<const ParsedScript> find(std::string_view text)
    {
        if (!enabled || text.size() > kLongestText)
            return nullptr;
        Recent& slot = m_recent[recent_index(text)];
        if (slot.data == text.data() && slot.size == text.size() && slot.entry
            && std::memcmp(slot.entry->script->text.data(), text.data(), text.size()) == 0) {
            slot.entry->last_use = ++m_clock;
            ++stats.hits;
            return slot.entry->script;
        }
        std::size_t hash = std::hash<std::string_view> {}(text);
        auto it = m_entries.find(text);
        if (it == m_entries.end()) {
            ++stats.misses;
            if (m_sightings.insert(hash).second) {
                if (m_sightings.size() > kMostSightings) {
                    m_sightings.clear();
                    m_sightings.insert(hash);
                }
                return nullptr; // first sight: run from the text
            }
            std::shared_ptr<ParsedScript> parsed = parse_script(text);
            std::size_t size = footprint(*parsed);
            if (m_entries.size() >= kMostScripts || stats.bytes + size > kMostBytes)
                evict_older_half();
            std::string_view key = parsed->text;
            it = m_entries.emplace(key, Entry { std::move(parsed), 0 }).first;
            stats.bytes += size;
            stats.scripts = m_entries.size();
        } else {
            ++stats.hits;
        }
        it->second.last_use = ++m_clock;
        slot = Recent { text.data(), text.size(), &it->second };
        return it->second.script;
    }

    void clear()
    {
        m_entries.clear();
        m_sightings.clear();
        std::fill(std::begin(m_recent), std::end(m_recent), Recent {});
        stats = {};
    }

private:
    struct Entry {
        std::shared_ptr<const ParsedScript> script;
        std::uint64_t last_use;
    };
    struct Recent {
        const char* data = nullptr;
        std::size_t size = 0;
        Entry* entry = nullptr;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };

    static std::size_t recent_index(std::string_view text)
    {
        auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text.data())) * 31 + text.size();
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 56) % kRecentSlots;
    }

    // Drops the least recently used half; scripts still running keep their own reference.
    void evict_older_half()
    {
        std::vector<std::uint64_t> uses;
        uses.reserve(m_entries.size());
        for (const auto& [key, entry] : m_entries)
            uses.push_back(entry.last_use);
        auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
        std::nth_element(uses.begin(), middle, uses.end());
        std::uint64_t cutoff = uses.empty() ? 0 : *middle;
        std::fill(std::begin(m_recent), std::end(m_recent), Recent {});
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.last_use <= cutoff) {
                stats.bytes -= std::min(stats.bytes, footprint(*it->second.script));
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
        stats.scripts = m_entries.size();
    }

    std::unordered_map<std::string_view, Entry, Hash, std::equal_to<>> m_entries;
    std::unordered_set<std::size_t> m_sightings;
    Recent m_recent[kRecentSlots];
    std::uint64_t m_clock = 0;
};

ScriptCache& cache()
{
    static ScriptCache state;
    return state;
}

} // namespace

std::shared_ptr<const ParsedScript> cached_script(std::string_view text) { return cache().find(text); }

void init_from_cache(Parser& p, const ParsedScript& script, const char* text)
{
    p.text = text;
    p.position = text;
    p.limit = text + script.limit;
    p.start = p.end = nullptr;
    p.type = PT_EOL;
    p.in_quotes = 0;
    p.has_subscript = 0;
    p.subscript_start = p.subscript_end = nullptr;
    p.subscript_length = 0;
    p.bracket_nesting = 0;
}

void restore_parser_state(Parser& p, const ScriptToken& token, const char* text)
{
    p.start = pointer_at(token.start, text);
    p.end = pointer_at(token.end, text);
    p.position = pointer_at(token.position, text);
    p.subscript_start = pointer_at(token.subscript_start, text);
    p.subscript_end = pointer_at(token.subscript_end, text);
    p.subscript_length = token.subscript_length;
    p.bracket_nesting = token.bracket_nesting;
    p.type = token.type;
    p.in_quotes = token.in_quotes;
    p.has_subscript = token.has_subscript;
}

void set_script_cache(bool enabled)
{
    cache().enabled = enabled;
    cache().clear();
}

bool script_cache_enabled() { return cache().enabled; }

void clear_script_cache() { cache().clear(); }

ScriptCacheStats script_cache_stats() { return cache().stats; }

} // namespace kesta
