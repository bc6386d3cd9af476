// The parse cache behind the evaluator. Entries are found by the text's content; a small table
// keyed by the text's address and length finds the usual repeat (a body run from the same
// words again) without hashing, and is always checked against the content.

#include "core/script_cache.h"

#include "core/kesta.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace kesta {

namespace {

// Texts over 1 MiB are never cached, and owned_script refuses them as well.
constexpr std::size_t kLongestText = 1 << 20; // longer texts are parsed every time
// Reaching 2048 entries, or going over 4 MiB of footprint estimates, makes room with
// evict_older_half.
constexpr std::size_t kMostScripts = 2048;
constexpr std::size_t kMostBytes = 4 << 20;
// The sightings table: a text is parsed and cached only on its second miss, matched by hash in its
// slot.
constexpr std::size_t kSightings = 4096; // texts seen once, remembered by hash
constexpr std::size_t kRecentSlots = 256;

// Offsets instead of pointers let a snapshot be replayed on another buffer that holds the same
// text; null becomes kNoPosition.
std::int32_t offset_of(const char* pointer, const char* text)
{
    return pointer ? static_cast<std::int32_t>(pointer - text) : ScriptToken::kNoPosition;
}

const char* pointer_at(std::int32_t offset, const char* text)
{
    return offset == ScriptToken::kNoPosition ? nullptr : text + offset;
}

// Records the parser's whole state right after a token, relative to base, so that
// restore_parser_state can rebuild it.
ScriptToken snapshot(const Parser& p, const char* base)
{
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
    return token;
}

// Copies out the words that are one Text token each, so that commands get them in place.
void keep_literal_words(std::string_view text, ParsedScript& script)
{
    std::vector<ScriptStep>& steps = script.steps;
    for (ScriptStep& step : steps) {
        // A whole, non-expanding Text step becomes literal: its token field is reused as an index
        // into literal_values, which holds a copy of the word.
        if (step.kind != StepKind::Text || !step.whole || step.expanding)
            continue;
        step.literal = 1;
        step.token = static_cast<std::uint32_t>(script.literal_values.size());
        script.literal_values.emplace_back(text.substr(static_cast<size_t>(step.start), static_cast<size_t>(step.length)));
    }
    // A command whose words are all ready is marked on its first word: the evaluator takes them
    // at once.
    size_t first = 0;
    // Steps are grouped by command, each group ending at EndCommand, End or Failed. A group ended
    // by EndCommand, with 1 to 255 steps that are all literal, gets its step count in ready on its
    // first step; each literal step is a whole word, so this is also its word count.
    for (size_t i = 0; i < steps.size(); ++i) {
        StepKind kind = steps[i].kind;
        if (kind != StepKind::EndCommand && kind != StepKind::End && kind != StepKind::Failed)
            continue;
        size_t count = i - first;
        bool all_ready = kind == StepKind::EndCommand && count > 0 && count <= UINT8_MAX;
        for (size_t k = first; all_ready && k < i; ++k)
            all_ready = steps[k].literal != 0;
        if (all_ready)
            steps[first].ready = static_cast<std::uint8_t>(count);
        first = i + 1;
    }
    // single_ready means the whole script is one ready command: "set a 1" gives Text, Text, Text,
    // EndCommand, End, so five steps equal ready (3) plus 2.
    script.single_ready = !steps.empty() && steps[0].ready && steps.size() == steps[0].ready + 2u
        && steps.back().kind == StepKind::End;
}

// Lays out the words of the commands that are all ready (once the literal values stay where
// they are).
void lay_out_ready_words(ParsedScript& script)
{
    for (ScriptStep& step : script.steps) {
        if (!step.ready)
            continue;
        // Each ready command gets an argv-like run in ready_words (C strings) and ready_values
        // (the Values), ended by null; slot on its first step is where the run begins. (&step)[k]
        // is the k-th step after it in the same vector.
        step.slot = static_cast<std::uint32_t>(script.ready_words.size());
        for (size_t k = 0; k < step.ready; ++k) {
            const Value& word = script.literal_values[(&step)[k].token];
            script.ready_words.push_back(const_cast<char*>(word.c_str())); // handlers never write their words
            script.ready_values.push_back(&word);
        }
        script.ready_words.push_back(nullptr);
        script.ready_values.push_back(nullptr);
    }
    script.ready_words.shrink_to_fit();
    script.ready_values.shrink_to_fit();
}

std::shared_ptr<ParsedScript> parse_script(std::string_view text)
{
    auto script = std::make_shared<ParsedScript>();
    // The script keeps its own copy of the text, so the literal words and the map key refer to
    // memory that the entry owns.
    script->text.assign(text);
    compile_script(script->text, *script);
    script->kept = true;
    keep_literal_words(script->text, *script);
    // The shrink may move the literal values, so it comes before lay_out_ready_words, which keeps
    // pointers into them.
    script->literal_values.shrink_to_fit();
    lay_out_ready_words(*script);
    // One empty slot for each bracketed command and array subscript that compile_script numbered.
    script->brackets.resize(script->bracket_count);
    script->steps.shrink_to_fit();
    script->tokens.shrink_to_fit();
    script->commands.shrink_to_fit();
    script->variables.shrink_to_fit();
    return script;
}

std::size_t footprint(const ParsedScript& script)
{
    // An estimate: each container counts by capacity, each literal value adds a Value and a
    // ValueRep, and 64 bytes cover the rest.
    return sizeof(ParsedScript) + script.text.capacity() + script.steps.capacity() * sizeof(ScriptStep)
        + script.tokens.capacity() * sizeof(ScriptToken) + script.commands.capacity() * sizeof(CommandSlot)
        + script.variables.capacity() * sizeof(VariableSlot)
        + script.ready_words.capacity() * (sizeof(char*) + sizeof(const Value*))
        + script.brackets.capacity() * sizeof(std::shared_ptr<const ParsedScript>) + script.literal_values.capacity() * (sizeof(Value) + sizeof(ValueRep)) + 64;
}

class ScriptCache {
public:
    // The cache starts switched off when KESTA_NO_CACHE is set in the environment.
    bool enabled = std::getenv("KESTA_NO_CACHE") == nullptr;
    ScriptCacheStats stats;

    // The entry's script, or null; the pointer stays valid until the cache next takes in,
    // evicts or clears (a script pinned by `running` is kept alive through those).
    const std::shared_ptr<const ParsedScript>* find(std::string_view text)
    {
        if (!enabled || text.size() > kLongestText)
            return nullptr;
        Recent& slot = m_recent[recent_index(text)];
        // The fast hit needs the same address and size, a live entry and equal bytes, because a
        // buffer at the same address can hold a new text.
        if (slot.data == text.data() && slot.size == text.size() && slot.entry
            && std::memcmp(slot.entry->script->text.data(), text.data(), text.size()) == 0) {
            slot.entry->last_use = ++m_clock;
            ++stats.hits;
            return &slot.entry->script;
        }
        std::size_t hash = std::hash<std::string_view> {}(text);
        auto it = m_entries.find(text);
        if (it == m_entries.end()) {
            ++stats.misses;
            // The first miss records the text's hash and returns null, and the next miss that
            // finds the same hash in its slot parses and caches the text. So a text that never
            // comes back is never parsed here. Another text whose hash lands in the same slot
            // overwrites it.
            std::size_t& sighting = m_sightings[hash % kSightings];
            if (sighting != hash) {
                sighting = hash;
                return nullptr; // first sight: run from the text
            }
            std::shared_ptr<ParsedScript> parsed = parse_script(text);
            std::size_t size = footprint(*parsed);
            // Room is made before the insert, once there are 2048 entries or the new footprint
            // would take the total past 4 MiB.
            if (m_entries.size() >= kMostScripts || stats.bytes + size > kMostBytes)
                evict_older_half();
            // The key views the entry's own copy of the text, which lives as long as the entry.
            std::string_view key = parsed->text;
            it = m_entries.emplace(key, Entry { std::move(parsed), 0 }).first;
            stats.bytes += size;
            stats.scripts = m_entries.size();
        } else {
            ++stats.hits;
        }
        it->second.last_use = ++m_clock;
        // The recent slot points at the map entry: unordered_map nodes stay put on rehash, and the
        // recent table is wiped whenever entries are erased.
        slot = Recent { text.data(), text.size(), &it->second };
        return &it->second.script;
    }

    void clear()
    {
        // Finished retired scripts are dropped first; entries still running then join the retired
        // list, so they outlive the map.
        release_retired();
        for (auto& [key, entry] : m_entries)
            retire_if_running(entry.script);
        m_entries.clear();
        // Sightings and recent slots are reset along with the entries, and every stat, bytes
        // included, starts again at zero.
        std::fill(std::begin(m_sightings), std::end(m_sightings), 0);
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

    // Mixes the address with the length, multiplies by a fixed odd constant and keeps the top 8
    // bits, 0 to 255; the % kRecentSlots leaves that value unchanged.
    static std::size_t recent_index(std::string_view text)
    {
        auto key
            = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text.data())) * 31 + text.size();
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 56) % kRecentSlots;
    }

    // A script some evaluation runs from the cache's pointer outlives its entry here.
    void retire_if_running(const std::shared_ptr<const ParsedScript>& script)
    {
        // A nonzero running count means an evaluation still uses the script, so a shared_ptr to it
        // is kept in m_retired.
        if (script->running > 0)
            m_retired.push_back(script);
    }
    void release_retired()
    {
        // Retired scripts are released once their running count is back to 0.
        std::erase_if(m_retired, [](const std::shared_ptr<const ParsedScript>& script) { return script->running == 0; });
    }

    // Drops the least recently used half; scripts still running are kept until they finish.
    void evict_older_half()
    {
        release_retired();
        std::vector<std::uint64_t> uses;
        uses.reserve(m_entries.size());
        for (const auto& [key, entry] : m_entries)
            uses.push_back(entry.last_use);
        // The cutoff is the last use at index size / 2 in sorted order. Last uses are distinct, so
        // size / 2 + 1 entries fall at or below it: with uses 1, 2, 3 and 4 the cutoff is 3, and
        // one entry stays.
        auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
        std::nth_element(uses.begin(), middle, uses.end());
        std::uint64_t cutoff = uses.empty() ? 0 : *middle;
        // The recent slots are wiped first, since they may point at entries about to be erased.
        std::fill(std::begin(m_recent), std::end(m_recent), Recent {});
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.last_use <= cutoff) {
                retire_if_running(it->second.script);
                // The byte count is lowered by the entry's footprint but never below zero.
                stats.bytes -= std::min(stats.bytes, footprint(*it->second.script));
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
        stats.scripts = m_entries.size();
    }

    std::unordered_map<std::string_view, Entry, Hash, std::equal_to<>> m_entries;
    std::vector<std::shared_ptr<const ParsedScript>> m_retired; // evicted while running
    std::size_t m_sightings[kSightings] = {}; // hashes of texts seen once; a clash only delays caching
    Recent m_recent[kRecentSlots];
    std::uint64_t m_clock = 0;
};

ScriptCache& cache()
{
    // One cache for the process, made on first use.
    static ScriptCache state;
    return state;
}

} // namespace

void compile_script(std::string_view text, ParsedScript& script)
{
    // Every output is cleared, so the same ParsedScript can be compiled again.
    script.steps.clear();
    script.tokens.clear();
    script.commands.clear();
    script.variables.clear();
    script.bracket_count = 0;
    script.brackets.clear();
    script.literal_values.clear();
    script.ready_words.clear();
    script.ready_values.clear();
    script.single_ready = false;
    script.one_word = 0;
    const char* base = text.data();
    Parser p;
    p.init(text);
    // limit is kept as an offset: the text ends at its first NUL, as Parser::init decides.
    script.limit = static_cast<std::int32_t>(p.limit - base);
    // The evaluator's word rules, which look at token types only: a token after a separator or
    // a line end starts a word, and "{*}" (not followed by a quote) marks the next word.
    int previous = PT_EOL;
    bool expand = false;
    size_t command_start = 0;
    // The step before one that starts a word or ends a command holds a whole word, if it began one.
    auto close_word = [&script] {
        if (!script.steps.empty()) {
            ScriptStep& last = script.steps.back();
            bool ends = last.kind == StepKind::EndCommand || last.kind == StepKind::End || last.kind == StepKind::Failed;
            if (!ends && last.starts_word)
                last.whole = 1;
        }
    };
    for (;;) {
        ScriptStep step {};
        // A parse error ends the compile with a Failed step that holds the parser's state at the
        // error.
        if (p.next() != 0) {
            close_word();
            step.kind = StepKind::Failed;
            step.token = static_cast<std::uint32_t>(script.tokens.size());
            script.tokens.push_back(snapshot(p, base));
            script.steps.push_back(step);
            return;
        }
        int type = p.type;
        // A "{*}" that is not followed by a quote adds no step: it sets expand and counts as a
        // separator, so the next token starts the word to expand. Before a quote it goes on as an
        // empty Text step.
        if (type == PT_EXPAND && !(p.position < p.limit && *p.position == '"')) {
            expand = true;
            previous = PT_SEP;
            continue;
        }
        if (type == PT_EOF) {
            close_word();
            step.kind = StepKind::End;
            script.steps.push_back(step);
            return;
        }
        if (type == PT_SEP) {
            previous = PT_SEP;
            continue;
        }
        if (type == PT_EOL) {
            previous = PT_EOL;
            // A line end with no words since the last command adds no step, so blank lines and
            // ";;" cost nothing.
            if (script.steps.size() == command_start)
                continue; // no words: nothing to run
            close_word();
            step.kind = StepKind::EndCommand;
            const ScriptStep& first = script.steps[command_start];
            // The name is literal when the first word is a single non-expanding Text step; only
            // then does EndCommand get a slot in commands.
            bool literal_name = first.kind == StepKind::Text && !first.expanding
                && (script.steps.size() == command_start + 1 || script.steps[command_start + 1].starts_word);
            if (literal_name) {
                step.slot = static_cast<std::uint32_t>(script.commands.size());
                script.commands.emplace_back();
            }
            script.steps.push_back(step);
            command_start = script.steps.size();
            continue;
        }

        bool starts_word = previous == PT_SEP || previous == PT_EOL;
        previous = type;
        // A bare or quoted word (PT_ESC) after "{*}" cancels it, so only a braced word or a
        // variable or command substitution expands: "{*}$list" expands, "{*}abc" does not.
        if (starts_word && type == PT_ESC)
            expand = false;
        bool expanding = starts_word && expand;
        if (expanding)
            expand = false;
        if (starts_word)
            close_word();
        step.starts_word = starts_word;
        step.expanding = expanding;
        step.start = static_cast<std::int32_t>(p.start - base);
        step.length = static_cast<std::int32_t>(p.end - p.start + 1);
        if (type == PT_VAR) {
            step.kind = StepKind::Variable;
            step.token = static_cast<std::uint32_t>(script.tokens.size());
            script.tokens.push_back(snapshot(p, base));
            char first = *p.start;
            // A plain name gets a variable slot on its step. A plain array name with a subscript
            // gets its slot on the token, plus a subscript slot numbered along with the brackets.
            // A name starting with '$' or '{' gets neither.
            if (!p.has_subscript && first != '$' && first != '{') {
                step.slot = static_cast<std::uint32_t>(script.variables.size());
                script.variables.emplace_back();
            } else if (p.has_subscript && first != '$' && first != '{') {
                script.tokens.back().array_slot = static_cast<std::uint32_t>(script.variables.size());
                script.variables.emplace_back();
                script.tokens.back().subscript_slot = script.bracket_count++;
            }
        } else if (type == PT_CMD) {
            // Nesting past kMaxBracketNesting gives BracketsTooDeep. A command text that starts
            // with a digit, as in "[3]", gives BracketLiteral. Any other command gets a bracket
            // slot.
            if (p.bracket_nesting > kMaxBracketNesting)
                step.kind = StepKind::BracketsTooDeep;
            else if (step.length > 0 && *p.start >= '0' && *p.start <= '9')
                step.kind = StepKind::BracketLiteral;
            else {
                step.kind = StepKind::Command;
                step.slot = script.bracket_count++;
            }
        } else {
            // Braced words, bare and quoted pieces, and a "{*}" before a quote.
            step.kind = StepKind::Text;
        }
        script.steps.push_back(step);
    }
}

std::shared_ptr<const ParsedScript> cached_script(std::string_view text)
{
    // A shared copy, so the script stays alive through later evictions.
    const std::shared_ptr<const ParsedScript>* found = cache().find(text);
    return found ? *found : nullptr;
}

const ParsedScript* find_cached_script(std::string_view text)
{
    // The raw pointer lasts only until the cache next takes in, evicts or clears.
    const std::shared_ptr<const ParsedScript>* found = cache().find(text);
    return found ? found->get() : nullptr;
}

std::shared_ptr<const ParsedScript> owned_script(std::string_view text)
{
    // Parses outside the cache with no sighting needed; null when the cache is off or the text is
    // over 1 MiB.
    if (!cache().enabled || text.size() > kLongestText)
        return nullptr;
    std::shared_ptr<ParsedScript> script = parse_script(text);
    script->text.clear(); // the owner holds the text
    script->text.shrink_to_fit();
    return script;
}

// Rebuilds a parser as it stood right after a snapshotted token, over text, which must hold the
// bytes the script was compiled from; kNoPosition offsets become null.
void restore_parser_state(Parser& p, const ParsedScript& script, const ScriptToken& token, const char* text)
{
    p.text = text;
    p.limit = text + script.limit;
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
    // The flag is mirrored in detail::script_cache_on, and the cache is emptied whether it is
    // switched on or off.
    cache().enabled = enabled;
    detail::script_cache_on = enabled;
    cache().clear();
}

void clear_script_cache() { cache().clear(); }

ScriptCacheStats script_cache_stats() { return cache().stats; }

} // namespace kesta
