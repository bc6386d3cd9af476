#pragma once
// Scripts ready to run, and the parse cache that keeps them. The evaluator first turns a text
// into steps: the tokens the parser makes of it, with the decisions that depend on token
// types alone (where a word starts, which word a "{*}" expands, where a command ends) already
// taken. A text run again is found in the cache by its content, so a changed text is never
// served an old parse; only tokens are kept, never substituted values. A text is taken in on
// its second use: a script run once costs nothing.

#include "core/kesta.h"
#include "core/list_form.h"
#include "core/parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    // An element "$name(...)" with a plain name: the slot (in `variables`) of its array's lookup.
    std::uint32_t array_slot = UINT32_MAX;
    // Its subscript's steps, kept among the script's brackets (their slot), once it has run.
    std::uint32_t subscript_slot = UINT32_MAX;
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
    std::uint8_t whole = 0; // the token is the whole word (no text glued before or after it)
    std::int32_t start; // the token's text, as an offset and a length
    std::int32_t length;
    std::uint32_t token = 0; // Variable, Failed: index into the parser states; literal Text: index into `literal_values`
    std::uint32_t slot = kNoSlot; // Variable, EndCommand: the lookup slot; Command: the nested script;
                                  // the first step of a ready command: its words in `ready_words`
    static constexpr std::uint32_t kNoSlot = UINT32_MAX;
};

// The last lookup made from a step. A command found in a table stays valid while the table's
// epoch is the same; a variable, while its table's stamp is (both are never reused).
struct CommandSlot {
    std::uint64_t epoch = 0;
    CommandRecord* record = nullptr;
    // The command compiled here, by the compiler named (null: not compiled yet).
    CommandCompiler compiled_by = nullptr;
    std::shared_ptr<const CompiledCommand> compiled;
    // `compiled`, while the command may run through it without the evaluator's other checks:
    // a built-in named without "::" in a kept script, with the caches on (set by the evaluator,
    // valid while `epoch` is).
    const CompiledCommand* direct = nullptr;
};
struct VariableSlot {
    std::uint64_t stamp = 0;
    Var* var = nullptr;
    // Where the name stood in its table when last found: a procedure makes its variables in
    // the same order on every call, so a new frame finds the name there with one comparison.
    std::size_t position = SIZE_MAX;
};

// A value's form as a script: its steps (null while the caches are off or the text is too long
// to keep).
struct ScriptForm : Form {
    static constexpr FormKind kKind = FormKind::Script;
    ScriptForm()
        : Form(kKind)
    {
    }
    std::shared_ptr<const ParsedScript> script;
};

// A value's form as a variable name: the lookup last made with it.
struct NameForm : Form {
    static constexpr FormKind kKind = FormKind::Name;
    NameForm()
        : Form(kKind)
    {
    }
    VariableSlot variable;
};

struct ParsedScript {
    ParsedScript() = default;
    // Never copied: `ready_words` and `ready_values` point into this script's own values.
    ParsedScript(const ParsedScript&) = delete;
    ParsedScript& operator=(const ParsedScript&) = delete;
    std::string text; // the key (empty for a script compiled only for one run)
    bool kept = false; // kept by the cache or an owner, not compiled for one run
    std::int32_t limit = 0; // where the parser stops: the text's first NUL, or its end
    std::vector<ScriptStep> steps; // up to End or Failed
    std::vector<ScriptToken> tokens;
    mutable std::vector<CommandSlot> commands;
    mutable std::vector<VariableSlot> variables;
    // A cached script's bracketed scripts and element subscripts, compiled when first run: their
    // text is part of ours.
    std::uint32_t bracket_count = 0;
    mutable std::vector<std::shared_ptr<const ParsedScript>> brackets;
    // Whether the script is one word of text, variables and brackets: 0 not known yet, 1 yes, 2 no.
    mutable std::uint8_t one_word = 0;
    // A kept script that is one arithmetic command tree computes it by a plan (made on its first run).
    mutable std::shared_ptr<const ArithPlan> plan;
    mutable bool plan_made = false;
    // The script is one command whose words are all kept ready (a body such as "incr n").
    bool single_ready = false;
    // A kept script's words of one literal token: a command receives them as they stand,
    // without a copy per run, and the forms they take (a body's steps, a list's elements, a
    // name's lookup) stay with the script.
    std::vector<Value> literal_values;
    // The words of each command whose words are all ready, laid out as the command receives
    // them: their texts, then a null (`ready_words`), and their values (`ready_values`). The
    // first step of such a command holds where its words begin in `slot`.
    std::vector<char*> ready_words;
    std::vector<const Value*> ready_values;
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

// The steps kept with `word`, one of the running command's words (made on first use), or null
// for any other text.
const std::shared_ptr<const ParsedScript>* word_script(Interp* interp, std::string_view word);
// The steps kept with a value as its form (made on first use), or null.
const std::shared_ptr<const ParsedScript>* value_script(const Value& value);
// The elements of `word` as a list (split_list's), kept with the word's value when it is one
// of the running command's words; `holder` keeps them alive.
const ListElements& word_list(Interp* interp, std::string_view word, std::shared_ptr<const ListElements>& holder);
// Evaluates element `index` of word_list(word) as hadroEval does; the element's steps are kept
// with the list.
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
namespace detail {
// Mirrors the cache's switch for the callers that ask on every procedure call.
inline bool script_cache_on = std::getenv("KESTA_NO_CACHE") == nullptr;
} // namespace detail
inline bool script_cache_enabled() { return detail::script_cache_on; }
void clear_script_cache();
struct ScriptCacheStats {
    std::size_t scripts = 0;
    std::size_t bytes = 0;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
};
ScriptCacheStats script_cache_stats();

} // namespace kesta
