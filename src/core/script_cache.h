#pragma once
// Scripts ready to run, and the parse cache that keeps them. The evaluator first turns a text
// into steps: the tokens the parser makes of it, with the decisions that depend on token
// types alone (where a word starts, which word a "{*}" expands, where a command ends) already
// taken. A text run again is found in the cache by its content, so a changed text is never
// served an old parse; only tokens are kept, never substituted values. A text is taken in on
// its second use: a script run once costs nothing.

#include "core/kesta.h"
#include "core/list_cache.h"
#include "core/parser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

class ArithPlan;
struct CommandRecord;
struct Interp;
struct Var;

// The parser's state after one call of next(), with every position an offset from the start
// of the text (kNoPosition for a null pointer). A new Parser field must be added here too.
struct ScriptToken {
    static constexpr std::int32_t kNoPosition = INT32_MIN;
    std::int32_t start;
    std::int32_t end;
    std::int32_t position;
    std::int32_t subscript_start;
    std::int32_t subscript_end;
    std::int32_t subscript_length;
    std::int32_t bracket_nesting;
    std::int8_t type;
    std::int8_t in_quotes;
    std::int8_t has_subscript;
};

enum class StepKind : std::uint8_t {
    Text, // the token's text goes into the word
    Variable, // a variable substitution (the parser state is in `token`)
    Command, // a bracketed script, evaluated
    BracketLiteral, // a bracket that begins with a digit: its text, and the result set to it
    BracketsTooDeep, // a bracket nested beyond the limit: an error when reached
    EndCommand, // the words so far make a command
    End, // the end of the text
    Failed, // the parser reported an error here (its state is in `token`)
};

struct ScriptStep {
    StepKind kind;
    std::uint8_t starts_word; // the token begins a new word
    std::uint8_t expanding; // the word is split into words ("{*}" before it)
    std::uint8_t literal = 0; // Text in a kept script: the token is the whole word, kept ready
    std::uint8_t ready = 0; // the first of a command's words that are all kept ready: how many
    // EndCommand in a kept script: the command is named "lappend", whose result is a copy of a
    // whole list; the evaluator tells it when nobody reads that result (it may then owe it).
    std::uint8_t may_owe = 0;
    std::int32_t start; // the token's text, as an offset and a length
    std::int32_t length;
    std::uint32_t token = 0; // Variable, Failed: index into the parser states; literal Text: its offset in `literals`
    std::uint32_t slot = kNoSlot; // Variable, EndCommand: the lookup slot; Command: the nested script
    static constexpr std::uint32_t kNoSlot = UINT32_MAX;
};

// The last lookup made from a step. A command found in a table stays valid while the table's
// epoch is the same; a variable, while its table's stamp is (both are never reused).
struct CommandSlot {
    std::uint64_t epoch = 0;
    CommandRecord* record = nullptr;
};
struct VariableSlot {
    std::uint64_t stamp = 0;
    Var* var = nullptr;
};

// What is kept with a literal word of a kept script, for the commands that take the word as a
// script or a variable name (see literal_word).
struct LiteralWord {
    std::uint32_t offset = 0; // the word's text in `literals`
    std::uint32_t length = 0;
    mutable bool script_made = false;
    mutable std::shared_ptr<const ParsedScript> script; // the word's own steps, made on first use
    mutable VariableSlot variable;
    // The word as a list (split on first use), and its elements' steps as scripts.
    mutable std::shared_ptr<const ListElements> list;
    mutable std::vector<std::shared_ptr<const ParsedScript>> element_scripts;
};

struct ParsedScript {
    std::string text; // the key (empty for a script compiled only for one run)
    std::int32_t limit = 0; // where the parser stops: the text's first NUL, or its end
    std::vector<ScriptStep> steps; // up to End or Failed
    std::vector<ScriptToken> tokens;
    mutable std::vector<CommandSlot> commands;
    mutable std::vector<VariableSlot> variables;
    // A cached script's bracketed scripts, compiled when first run: their text is part of ours.
    std::uint32_t bracket_count = 0;
    mutable std::vector<std::shared_ptr<const ParsedScript>> brackets;
    // A kept script that is one arithmetic command tree computes it by a plan (made on its first run).
    mutable std::shared_ptr<const ArithPlan> plan;
    mutable bool plan_made = false;
    // The script is one command whose words are all kept ready (a body such as "incr n").
    bool single_ready = false;
    // A kept script's words of one literal token, each NUL-terminated after the 4-byte index of
    // its record: a command receives them as they stand, without a copy per run.
    std::string literals;
    std::vector<LiteralWord> literal_words;
    // Evaluations running it from find_cached_script's pointer: the cache keeps it alive for
    // them if it lets the entry go meanwhile.
    mutable std::uint32_t running = 0;
};

// Turns `text` into steps, replacing what `script` held (its key is left alone).
void compile_script(std::string_view text, ParsedScript& script);

// The cached steps for `text`, or null (caches off, first sight, or too long to keep).
std::shared_ptr<const ParsedScript> cached_script(std::string_view text);
// The same without sharing ownership: valid until the cache next changes, unless the caller
// raises the script's `running` count first (and lowers it when done).
const ParsedScript* find_cached_script(std::string_view text);
// Steps for `text` kept by their owner (a procedure's body, a cached script's bracket), or null
// while the cache is off. The owner keeps its text unchanged while it keeps the steps.
std::shared_ptr<const ParsedScript> owned_script(std::string_view text);
// Evaluates `text` (as hadroEval does) with steps compiled from it.
int eval_parsed(Interp* interp, std::string_view text, const ParsedScript& script);
// The same for a caller that reads nothing of the result and clears it before anything else
// may: the last command may leave it owed (Interp::owed_result), for the caller to settle at once.
int eval_parsed_unseen(Interp* interp, std::string_view text, const ParsedScript& script);
// After eval_parsed_unseen: writes the result the last command left owed when it will be read,
// and forgets it when the next thing done replaces it unread.
void settle_owed_result(Interp* interp, bool read);

// The record kept with `word` when it is a literal word of the command now running (the
// command's handler may ask about its own words at any time while it runs), else null.
inline const LiteralWord* literal_word(Interp* interp, const char* word)
{
    const ParsedScript* script = interp->words_script;
    if (!script)
        return nullptr;
    const char* begin = script->literals.data();
    // Every word has its 4-byte index before it, so a word starts past the first 4 bytes.
    auto at = reinterpret_cast<std::uintptr_t>(word);
    auto first = reinterpret_cast<std::uintptr_t>(begin);
    if (at < first + sizeof(std::uint32_t) || at >= first + script->literals.size())
        return nullptr;
    std::uint32_t index;
    std::memcpy(&index, word - sizeof index, sizeof index);
    // A pointer into the middle of a word reads some other bytes as an index.
    if (index >= script->literal_words.size() || begin + script->literal_words[index].offset != word)
        return nullptr;
    return &script->literal_words[index];
}
// The same for a whole word: null also when `word` is only the start of a ready word.
inline const LiteralWord* literal_word(Interp* interp, std::string_view word)
{
    const LiteralWord* literal = literal_word(interp, word.data());
    return literal && literal->length == word.size() ? literal : nullptr;
}
// The steps kept with such a word (made on first use), or null for any other text.
const std::shared_ptr<const ParsedScript>* word_script(Interp* interp, std::string_view word);
// The elements of such a word as a list, split once and kept with it; for any other text, as
// cached_split_list gives them, kept alive by `holder`.
const ListElements& word_list(Interp* interp, std::string_view word, std::shared_ptr<const ListElements>& holder);
// Evaluates element `index` of word_list(word) as hadroEval does; an element of a ready word
// runs from steps kept with the word.
int eval_word_element(Interp* interp, std::string_view word, size_t index);

// The lookup behind a plain "$name" step: through the step's slot while the frame's variable
// table is the one the slot was filled from, else by name (the slot then keeps the answer).
Var* find_variable(Interp* interp, std::string_view name, VariableSlot* slot);
// The same, answered inline while the slot is current (a name without "::" is looked up in the
// current frame, whose table the slot's stamp names).
inline Var* lookup_variable(Interp* interp, std::string_view name, VariableSlot* slot)
{
    if (slot && interp->frame && slot->stamp == interp->frame->variables.stamp()
        && !(name.size() >= 2 && name[0] == ':' && name[1] == ':'))
        return slot->var;
    return find_variable(interp, name, slot);
}

// Sets `p` to the state the parser was in at `token` over `text` (a copy of the script's text).
void restore_parser_state(Parser& p, const ParsedScript& script, const ScriptToken& token, const char* text);

// Switched off by KESTA_NO_CACHE in the environment; switching clears it.
void set_script_cache(bool enabled);
bool script_cache_enabled();
void clear_script_cache();
struct ScriptCacheStats {
    std::size_t scripts = 0;
    std::size_t bytes = 0;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
};
ScriptCacheStats script_cache_stats();

} // namespace kesta
