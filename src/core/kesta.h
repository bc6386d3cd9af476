#pragma once
// The interpreter's public face: return codes, the handler signature, the interpreter record,
// call frames, variable records, the command table and the routines every command calls.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/value.h"

namespace kesta {

class hash_table;
class Stack;

enum Code : int {
    Ok = 0,
    Error = 1,
    Return = 2,
    Break = 3,
    Continue = 4,
    Exit = 5,
    Stop = 6,
    Goto = 7,
    Defined = 8,
};

struct Interp;
struct ParsedScript;
using CommandHandler = int (*)(Interp* interp, int argc, char** argv, void* data);

// One entry of a command family's registration table. The registry checks the word count
// (the command's name included) before the handler runs: a handler only checks what depends
// on the words themselves.
// A command compiled where it stands in a kept script. The compiler sees the command's words as
// written there (literal text, "$name" substitutions, bracketed scripts) once; the compiled form
// then runs in place of the handler on the substituted words, whenever no hook watches commands
// run. It must give exactly what the handler gives, or decline having changed nothing.
struct SitePiece {
    enum class Kind : std::uint8_t { Text, Variable, Command, Other };
    Kind kind = Kind::Other;
    std::string_view text; // Text: as it reaches the command; Variable: the name; Command: the script
};
struct SiteWord {
    std::vector<SitePiece> pieces;
    bool expanding = false; // "{*}" before it
};
class CompiledCommand {
public:
    virtual ~CompiledCommand() = default;
    // The command's code, or kDeclined to let the handler run instead.
    virtual int run(Interp* interp, int argc, char** argv) const = 0;
};
inline constexpr int kDeclined = -1;
// The single literal text of a word, or false.
inline bool literal_word(const SiteWord& word, std::string_view& text)
{
    if (word.expanding || word.pieces.size() != 1 || word.pieces[0].kind != SitePiece::Kind::Text)
        return false;
    text = word.pieces[0].text;
    return true;
}
// An ensemble (`dict`, `string`) whose subcommand is written out where it stands: `find` gives the
// subcommand once, when the place is compiled, and `Run` runs it on every pass.
template <typename Sub, int (*Run)(Interp*, int, char**, const Sub&)>
class CompiledSubcommand final : public CompiledCommand {
public:
    explicit CompiledSubcommand(const Sub& sub)
        : m_sub(sub)
    {
    }
    int run(Interp* interp, int argc, char** argv) const override { return Run(interp, argc, argv, m_sub); }

private:
    const Sub& m_sub;
};
template <typename Sub, int (*Run)(Interp*, int, char**, const Sub&)>
std::unique_ptr<const CompiledCommand> compile_subcommand(
    std::span<const SiteWord> words, const Sub* (*find)(std::string_view))
{
    std::string_view name;
    if (words.size() < 2 || !literal_word(words[1], name))
        return nullptr;
    const Sub* sub = find(name);
    return sub ? std::make_unique<CompiledSubcommand<Sub, Run>>(*sub) : nullptr;
}
// A literal variable name a compiled command may keep a lookup for: no element, substitution,
// quote or blank in it.
inline bool plain_variable_name(std::string_view name)
{
    return !name.empty() && name.find_first_of("()$[]{}\\\" \t") == std::string_view::npos;
}
// Null when the words give the command nothing to compile.
using CommandCompiler = std::unique_ptr<const CompiledCommand> (*)(std::span<const SiteWord> words);

struct CommandEntry {
    const char* name;
    CommandHandler handler;
    int min_words = 0;
    int max_words = -1; // -1: no limit
    CommandCompiler compiler = nullptr;
};

// Read access to a handler's words.
struct Words {
    int argc;
    char** argv;
    std::string_view operator[](int i) const { return argv[i]; }
    int size() const { return argc; }
};

// ---------------------------------------------------------------------------------------------
// Variables

enum VarType : int {
    VarAuto = 0,
    VarConst = 1,
    VarArray = 2,
    VarStruct = 3,
    VarField = 4,
    VarPointer = 5,
    VarVariant = 6,
    VarDictionary = 7,
    VarStack = 8,
    VarUnknown = 9,
    VarList = 10,
};

struct Var {
    Value value;
    std::string name; // without "::"
    int type = VarAuto;
    int size = 0;
    std::uint8_t is_pointer = 0;
    std::uint8_t is_constant = 0;
    std::uint8_t is_protected = 0;
    std::uint8_t ignore_case = 0;
    std::shared_ptr<void> list; // a struct's member layout (structs)
    int level = 0; // level of the frame that made a link
    std::shared_ptr<Var> parent; // link target (upvar, global, static)
    std::shared_ptr<Stack> stack;
    std::shared_ptr<hash_table> table; // array elements or dictionary pairs; shared with links
    std::uint8_t changed = 0;
    std::string subscript; // for a link to one array element
    bool has_subscript = false;
    // A typed variable's text as a plain read gives it, kept by its family while it is current
    // (a dictionary's pairs written out once, then shared by every read until the next change).
    Value text_form;
    bool text_form_current = false;
    // The record's address, or its bytes', was handed out to a script: it is never reused for
    // another variable (a record nothing holds is otherwise kept for the next frame).
    bool exposed = false;
};

// What a typed variable does that a plain one does not: the family that owns a type (dictionaries,
// stacks, structs and their fields) fills in its hooks once, and the evaluator, `set` and the
// arithmetic plans ask here instead of testing types themselves.
struct VarTypeHooks {
    // The text a plain read gives ($name, `set name`); null: the variable's own value.
    int (*read)(Interp* interp, Var* var, std::string& out) = nullptr;
    // A plain assignment (`set name value`); null: refused with the type error.
    int (*write)(Interp* interp, Var* var, std::string_view value) = nullptr;
    // The text a listing shows for the variable; null: its value.
    std::string (*describe)(Interp* interp, Var* var) = nullptr;
    // The read's text as a value to share (kept with the variable); null: only `read` makes it.
    const Value* (*shared)(Interp* interp, Var* var) = nullptr;
};
inline constexpr int kVarTypeCount = VarList + 1;
void set_var_type_hooks(int type, const VarTypeHooks& hooks);
const VarTypeHooks& var_type_hooks(int type);
namespace detail {
extern bool var_type_reads_own_value[kVarTypeCount];
} // namespace detail
// Whether a plain read of a variable of this type is its own value.
inline bool reads_own_value(int type)
{
    return type < 0 || type >= kVarTypeCount || detail::var_type_reads_own_value[type];
}

// A number never handed out before: the epochs of command tables and the stamps of variable
// tables, which lookups cached by the evaluator are checked against.
namespace detail {
inline std::uint64_t lookup_stamps = 0; // constant-initialised: safe for static tables too
} // namespace detail
inline std::uint64_t next_lookup_stamp() { return ++detail::lookup_stamps; }

// A frame's variables: lookup by exact name, listing newest first. A procedure's few locals
// are found by a scan, which is quicker than hashing; a large frame gets an index.
class VarTable {
public:
    VarTable() = default;
    VarTable(const VarTable&) = delete;
    VarTable& operator=(const VarTable&) = delete;
    Var* find(std::string_view name) const;
    // As find, trying `position` first (a place in creation order, as this call leaves it):
    // inline, as every `$name` of a procedure's new frame comes this way.
    Var* find_near(std::string_view name, size_t& position) const
    {
        if (position < m_order.size()) {
            Var* var = m_order[position].get();
            if (var && var->name.size() == name.size() && same_bytes(var->name.data(), name.data(), name.size()))
                return var;
        }
        return find_elsewhere(name, position);
    }
    std::shared_ptr<Var> find_shared(std::string_view name) const;
    Var* insert(std::shared_ptr<Var> var); // the name must be new
    bool remove(Var* var);
    void exchange_names(Var* first, Var* second); // both in this table
    void clear();
    size_t size() const { return m_count; }
    // Newest first, as the frame's list reads.
    template<typename F>
    void for_each(F&& f) const
    {
        for (size_t i = m_order.size(); i-- > 0;)
            if (m_order[i])
                f(*m_order[i]);
    }
    std::vector<Var*> list() const; // newest first
    // Whether a name beginning with `c` may be here (false means certainly not).
    bool may_hold_first_byte(char c) const
    {
        auto b = static_cast<unsigned char>(c);
        return (m_first_bytes[b >> 6] >> (b & 63)) & 1;
    }
    // Whether a name beginning as a number's text does ('-' or a digit) may be here.
    bool may_hold_number_name() const
    {
        constexpr std::uint64_t kNumberFirstBytes = (std::uint64_t(1) << '-') | (std::uint64_t(0x3FF) << '0');
        return (m_first_bytes[0] & kNumberFirstBytes) != 0;
    }
    // Changes whenever a variable leaves the table, and differs between tables: a record found
    // here stays valid while the stamp is the same.
    std::uint64_t stamp() const { return m_stamp; }

private:
    static constexpr size_t kScanned = 12; // more variables than this are indexed
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };
    size_t position_of(std::string_view name) const; // in m_order, or SIZE_MAX
    Var* find_elsewhere(std::string_view name, size_t& position) const; // find_near past `position`
    // Names are short: a loop beats calling the library for the few bytes.
    static bool same_bytes(const char* a, const char* b, size_t n)
    {
        if (n > 16)
            return std::memcmp(a, b, n) == 0;
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    void build_index();
    std::vector<std::shared_ptr<Var>> m_order; // creation order; removed slots are null
    size_t m_count = 0;
    size_t m_holes = 0;
    size_t m_longest = 0; // the longest name ever inserted (since the last clear)
    // The first bytes of the names ever inserted (since the last clear), one bit each: a name
    // whose first byte has no bit (a number or "$x" asked for as a name, say) is not here.
    std::uint64_t m_first_bytes[4] = {};
    void note_first_byte(std::string_view name)
    {
        auto c = static_cast<unsigned char>(name.empty() ? 0 : name[0]);
        m_first_bytes[c >> 6] |= std::uint64_t(1) << (c & 63);
    }
    std::unordered_map<std::string_view, Var*, Hash, std::equal_to<>> m_index; // only past kScanned
    std::uint64_t m_stamp = next_lookup_stamp();
};

struct CallFrame { // frames are reused: kestaDropCallFrame resets every field
    int level = 0;
    int argc = 0;
    char** argv = nullptr;
    VarTable variables;
    CallFrame* parent = nullptr;
    // The text of the word that called the procedure, which outlives the frame (the caller's
    // words stay until its command ends), or a literal.
    std::string_view procedure_name;
    bool has_procedure = false;
};

// ---------------------------------------------------------------------------------------------
// Commands and procedures

struct CommandRecord {
    std::string name;
    CommandHandler handler = nullptr;
    void* data = nullptr;
    int procedure_mark = 0;
    std::shared_ptr<void> owner; // keeps `data` alive (procedure records, aliases share it)
    int min_words = 0; // the word counts the registry lets through to the handler
    int max_words = -1;
    CommandCompiler compiler = nullptr; // set for a registered entry that has one
};

struct FormalArgument {
    int parts = 1;
    std::string name;
    std::string default_value;
};

struct ParsedScript;

struct Procedure {
    std::string arguments;
    std::string body;
    std::vector<FormalArgument> formals;
    size_t last_named = 0; // the last formal with a name (the one that may gather "args")
    bool has_body = true;
    std::shared_ptr<const ParsedScript> compiled; // the body's steps, made on the first call
};

class CommandTable {
public:
    CommandRecord* find(std::string_view name) const;
    int add(CommandRecord record); // 0, or Defined
    bool remove(std::string_view name);
    bool rename(std::string_view old_name, std::string_view new_name);
    // In table order (sorted by name, byte order with a signed first byte).
    const std::vector<CommandRecord*>& sorted() const;
    size_t size() const { return m_index.size(); }
    std::uint64_t epoch() const { return m_epoch; } // changes with every register, remove or rename
    void clear();

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };
    std::unordered_map<std::string_view, std::unique_ptr<CommandRecord>, Hash, std::equal_to<>> m_index;
    mutable std::vector<CommandRecord*> m_sorted;
    mutable bool m_sorted_valid = false;
    std::uint64_t m_epoch = next_lookup_stamp();
};

// ---------------------------------------------------------------------------------------------
// The interpreter record

struct Interp {
    int level = 0; // while above 0, `return` gives "ok"
    CallFrame* frame = nullptr; // current frame
    std::unique_ptr<CallFrame> global_frame;
    CommandTable commands;
    Value result;
    std::uint32_t command_counter = 0;
    bool trace_flag = false;
    std::vector<std::string> traced_names;
    bool watch_flag = false;
    std::vector<std::string> watched_names;
    std::unique_ptr<CallFrame> static_frame; // procedure-lifetime variables made by `static`
    int last_substitution_code = 0;
    int one_command_mode = 0;
    Value one_command_value; // the result that set one_command_mode: only it fills a dictionary
    int expression_error = 0; // the status the expression entry left: 0 ok, else failed
    // The words of the running command and the values behind them (see word_value).
    struct CommandWords {
        int argc = 0;
        char** argv = nullptr;
        const Value* const* values = nullptr;
    } words;
};

// Option settings and other process-wide state (one thread, so no locks).
struct Options {
    int autoexec = 1;
    int escape = 1;
    int flow_eval = 1; // conditions are scripts; 0 makes them expressions
    int preprocessor = 1;
    int verbose = 1;
    int echo = 0;
    int stacktrace = 0;
    int breakpoints = 0;
    int max_depth = 5000;
    int precision = 2;
};

struct ProcessState {
    Interp* interp = nullptr; // the interpreter in use
    Options options;
    int depth = 0; // handler nesting depth
    int eval_depth = 0; // nested evaluations, guarded against exhausting the stack
    int interp_depth = 0; // child interpreters of `interp` alive inside one another
    std::vector<std::string> stack_trace;
    long source_line = 0; // the source-line marker
    int quiet = 0;
    int cgi = 0;
    int debug = 0;
    int step_mode = 0;
    int profiling = 0;
    std::string exe_name;
    int ndebug = 0; // set by the preprocessor's "#define ndebug": `assert` does nothing
    unsigned error_reports = 0; // raised by every error report; `catch` tells fresh messages from stale
    unsigned shown_error_reports = 0; // error_reports when a report was last shown
    std::vector<std::string> error_trace; // the stack trace when `error` last ran, for the runner
    int exit_status = 0; // the code given to `exit`, read when the Exit code reaches the top
    int source_flag = 0; // above 0 while `source` or `load` runs a script file; `stop` then ends it as `exit`
    // Hooks that later subsystems fill in (the debugger's step prompt, profiling).
    int (*step_hook)(Interp*, int argc, char** argv) = nullptr;
    void (*profile_begin)(std::string_view name) = nullptr;
    void (*profile_end)(std::string_view name) = nullptr;
    int constant_folding = 1; // the expression decomposer folds constant prefix text; `explain` turns it off
    std::string prompt_format = "$u@$h$s$k$g"; // the interactive shell's prompt; `prompt` sets it
};

namespace detail {
// Constant-initialised (with clang: made first), so usable before any constructor runs.
extern ProcessState process_state;
} // namespace detail
inline ProcessState& process() { return detail::process_state; }
inline Options& options() { return process().options; }
// Whether something watches commands run (a trace, the stack trace, the step hook, profiling):
// then every command takes the full way, and no shortcut may skip one.
inline bool commands_watched(const Interp* interp)
{
    const ProcessState& ps = process();
    return interp->trace_flag || ps.options.stacktrace || ps.step_mode || ps.profiling;
}

// The interpreter's version, as `tcl_version` and `kesta --version` give it.
inline constexpr const char* kVersion = "1.26";

// The deepest evaluation nesting allowed before an error is reported instead of a crash.
inline constexpr int kMaxEvalDepth = 30000;
// The deepest nesting of `interp` children: each holds a whole interpreter.
inline constexpr int kMaxInterpDepth = 64;
// Brackets nested deeper than this in one command are refused before any of them runs: each
// level would re-scan the text inside it.
inline constexpr int kMaxBracketNesting = 10000;

// ---------------------------------------------------------------------------------------------
// Results and errors

// Replaces `to` with `from`, which may lie inside `to`. A short text that fits is copied in place
// (the library's general assignment is several times slower for the small values loops store).
inline void assign_text(std::string& to, std::string_view from)
{
    const char* begin = to.data();
    bool inside = from.data() >= begin && from.data() <= begin + to.capacity();
    if (!inside && from.size() <= to.capacity()) {
        to.clear();
        to.append(from.data(), from.size());
        return;
    }
    to.assign(from.data(), from.size());
}
inline void set_result(Interp* interp, std::string_view text) { interp->result.assign(text); }
// The result becomes `value` itself, shared rather than copied.
inline void set_result(Interp* interp, const Value& value) { interp->result.hold(value); }
inline void set_result(Interp* interp, const std::string& text) { interp->result.assign(text); }
inline void set_result(Interp* interp, const char* text) { interp->result.assign(std::string_view(text)); }
void set_result_int(Interp* interp, long long value);
void set_result_bool(Interp* interp, bool value);
[[gnu::format(printf, 2, 3)]] void set_result_format(Interp* interp, const char* format, ...);

// The error report: records ::errorMsg, prints unless quiet. Returns Error for `return report_error(...)`.
[[gnu::format(printf, 2, 3)]] int report_error(Interp* interp, const char* format, ...);
int report_error_text(Interp* interp, std::string_view message);
// Shows an error report (prefix, message, the stack trace `trace` with the option on) as the
// error report does, without recording it.
void print_error_report(std::string_view message, const std::vector<std::string>& trace);
// Numbered interpreter error (0..7): prints with the error text, sets ::errorCode and ::errorMsg.
void report_error_code(Interp* interp, int number, const char* text);
const char* return_code_name(Interp* interp, int code);
const char* code_name(int code); // "ok".."defined", or nullptr
int code_from_name(std::string_view name, bool* ok);
// How `exit` and `die -code` end a script: records `value` as the exit status ("" is 0) and
// returns Exit, or reports that it is not an integer and returns Error.
int end_script_with(Interp* interp, const char* command, std::string_view value);
// Prints the argument table and returns Stop.
int wrong_args(Interp* interp, int argc, char** argv);
// Runs a command's handler once its word count is one the command takes (else the report of
// wrong_args).
inline bool takes_word_count(const CommandRecord* command, int argc)
{
    return argc >= command->min_words && (command->max_words < 0 || argc <= command->max_words);
}
inline int invoke_command(const CommandRecord* command, Interp* interp, int argc, char** argv)
{
    if (!takes_word_count(command, argc)) [[unlikely]]
        return wrong_args(interp, argc, argv);
    return command->handler(interp, argc, argv, command->data);
}

// ---------------------------------------------------------------------------------------------
// Evaluation

int hadroEval(Interp* interp, std::string_view text, int substitute_only = 0, int keep_variables = 0);
// Evaluates one of the running command's words as hadroEval does; a word written literally in a
// kept script runs from steps kept with it.
int eval_word(Interp* interp, std::string_view word);
// Runs one command made of ready words, as hadroEval runs a one-command text whose words
// substitute to exactly these (nothing in them is substituted again).
int eval_words(Interp* interp, std::initializer_list<std::string_view> words);
// The same inside a running evaluation, with the result left as it stands when the command
// starts (as the evaluator leaves it: the value of the last bracket substituted).
int run_command_words(Interp* interp, std::initializer_list<std::string_view> words);
// The value behind word `index` of the running command `argv`, shared rather than copied (a
// copy of the text when `argv` is not the running command's words).
inline Value word_value(Interp* interp, int argc, char** argv, int index)
{
    const Interp::CommandWords& w = interp->words;
    if (w.argv == argv && index < w.argc)
        return *w.values[index];
    return index < argc ? Value(argv[index]) : Value();
}
// The same without a copy: null when `argv` is not the running command's words.
inline const Value* word_ref(Interp* interp, char** argv, int index)
{
    const Interp::CommandWords& w = interp->words;
    return w.argv == argv && index < w.argc ? w.values[index] : nullptr;
}
// The value behind `word` when it is one of the running command's words, else null.
const Value* current_word(Interp* interp, std::string_view word);
// Word `index` of `argv` with its length known from its value (no scan for its end).
inline std::string_view word_text(Interp* interp, char** argv, int index)
{
    const Interp::CommandWords& w = interp->words;
    if (w.argv == argv && index < w.argc)
        return *w.values[index];
    return argv[index];
}
// Evaluates with the current frame replaced by `frame` for the duration.
int eval_in_frame(Interp* interp, CallFrame* frame, std::string_view text);
// Backslash escapes: \r \n \t, any other escaped character stands for itself, a final backslash stays.
void unescape_in_place(std::string& text);
std::string unescape(std::string_view text);
// Translates escapes only while the escape option is on.
std::string maybe_unescape(std::string_view text);
// Words joined as the evaluator joins them (single word unchanged; "{}" for empty; braces round a spaced word).
std::string join_words(int count, char** words);
bool is_plain_decimal(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Variables (level -1 = current frame, anything else the global frame)

// A new, empty variable record (records are recycled between procedure calls).
std::shared_ptr<Var> make_var();
Var* kestaGetVar(Interp* interp, std::string_view name, int level = -1);
// kestaGetVar for a name that is one of the running command's words: a literal word of a kept
// script keeps its lookup.
Var* word_variable(Interp* interp, std::string_view name);
Var* kestaGetVarGlob(Interp* interp, std::string_view pattern, bool nocase, int level = -1);
int set_var(Interp* interp, std::string_view name, std::string_view value, int level = -1);
// The same storing `value` itself, shared rather than copied.
int set_var_value(Interp* interp, std::string_view name, const Value& value, int level = -1);
// The store set_var makes once it has found `var` under `name` (reports use the name).
int assign_var(Interp* interp, Var* var, std::string_view name, std::string_view value);
int assign_var_value(Interp* interp, Var* var, std::string_view name, const Value& value);
// Sets the result to what a read of `var` gives, sharing its value.
void set_result_var(Interp* interp, Var* var);
int make_constant(Interp* interp, std::string_view name, std::string_view value, int core_mark, int overwrite);
bool var_exists(Interp* interp, std::string_view name);
CallFrame* frame_by_level(Interp* interp, int level);
const char* var_type_name(int type);
// The value a read sees (links followed).
std::string_view var_value(Interp* interp, Var* var);
Var* resolve_link(Var* var);
// The text a plain read of `var` gives; false for a typed variable (a dictionary, a struct or a
// field), whose text its own reader makes.
inline bool plain_value(Interp* interp, Var* var, std::string_view& text)
{
    Var* target = var->parent ? resolve_link(var) : var;
    if (!reads_own_value(target->type))
        return false;
    text = var->parent ? var_value(interp, var) : std::string_view(var->value);
    return true;
}
// The value a plain read of `var` gives, to share; null where the read makes a text of its own
// (a typed variable, an array element's link, an empty target read from another level).
inline const Value* plain_value_ref(Interp* interp, Var* var)
{
    Var* target = var->parent ? resolve_link(var) : var;
    if (!reads_own_value(target->type)) {
        auto shared = var_type_hooks(target->type).shared;
        return shared ? shared(interp, target) : nullptr;
    }
    if (!var->parent)
        return &var->value;
    if (var->has_subscript || target->has_subscript
        || (target->value.empty() && interp->frame && interp->frame->level != var->level))
        return nullptr;
    return &target->value;
}
// The routine behind `set`: value null reads. The result is set; returns a code.
int get_set_var(Interp* interp, std::string_view name, const Value* value, bool report,
                const char* command = "set");
// An element name's array and subscript as set reads them: the subscript runs from the first
// "(" to the first ")" after it, quotes at its ends dropped. False when there is no such pair.
bool element_name_parts(std::string_view name, std::string_view& array, std::string_view& subscript);
// set's store of an element: `existing` is the array's record as looked up (null when there is
// none); reports as set does, and leaves `value` as the result.
int set_element(Interp* interp, Var* existing, std::string_view array, std::string_view subscript, const Value& value,
                const char* command = "set");
// Appends `text` to the value of `var` (links followed), in place when nothing else holds the
// text; a result sharing the value is let go. Returns the value, or null for a link to an array
// element, which the caller stores the usual way.
Value* append_in_place(Interp* interp, Var* var, std::string_view text);
// Removes a variable record from whichever frame holds it.
bool remove_var(Interp* interp, Var* var);
// The frame that "::name" or "name" refers to, and the name without "::" (inline: every
// variable lookup starts here).
inline CallFrame* frame_for_name(Interp* interp, std::string_view& name, int level = -1)
{
    CallFrame* frame = level == -1 ? interp->frame : interp->global_frame.get();
    if (name.size() >= 2 && name[0] == ':' && name[1] == ':') {
        name.remove_prefix(2);
        frame = interp->global_frame.get();
    }
    return frame;
}
std::string escape_core(std::string_view text); // backslashes doubled, $ [ ] { } escaped

// Arrays
int array_store(Interp* interp, std::string_view name, std::string_view subscript, std::string_view value,
                int core_mark = 0, int nocase = 0);
int array_store_element(Interp* interp, std::string_view element, std::string_view value, int core_mark = 0,
                        int nocase = 0);
bool array_fetch(Interp* interp, std::string_view name, std::string_view subscript, const std::string** value,
                 bool nocase = false);
// array_fetch with the array's record already looked up (null when there is none).
bool array_fetch_in(Var* var, std::string_view subscript, const std::string** value, bool nocase = false);
bool array_fetch_element(Interp* interp, std::string_view element, const std::string** value, bool nocase = false);
Var* array_record(Interp* interp, std::string_view element);
// Splits 'name(subscript)' (an optional leading "$" skipped, nested parentheses balanced).
bool split_element_name(std::string_view element, std::string_view& name, std::string_view& subscript);
int clear_constant(Interp* interp, std::string_view name);
int set_constant_mark(Interp* interp, std::string_view name);
int set_nocase(Interp* interp, std::string_view name);

// ---------------------------------------------------------------------------------------------
// Commands

int register_command(Interp* interp, std::string_view name, CommandHandler handler, void* data = nullptr,
                     int procedure_mark = 0, std::shared_ptr<void> owner = {});
void register_entry(Interp* interp, const CommandEntry& entry);
void register_commands(Interp* interp, std::span<const CommandEntry> table);
CommandRecord* kestaGetCommand(Interp* interp, std::string_view name);
int unregister_command(Interp* interp, std::string_view name);
bool is_active_procedure(Interp* interp, std::string_view name);
int kestaProcCall(Interp* interp, int argc, char** argv, void* data);
// Defines a procedure as `proc` does; returns a code (reports its own errors under `command`).
int define_procedure(Interp* interp, const char* command, std::string_view name, std::string_view arguments,
                     std::string_view body);
// Calls a command by its words; the frame's argc/argv are set as the evaluator sets them.
int call_command(Interp* interp, std::vector<std::string>& words);
void kestaDropCallFrame(Interp* interp);
CallFrame* push_call_frame(Interp* interp);

// ---------------------------------------------------------------------------------------------
// Set-up (every creator of an interpreter runs the three steps)

void interp_init(Interp* interp);
void register_core_commands(Interp* interp, int no_exit);
void set_core_variables(Interp* interp, int argc, char** argv);
void interp_teardown(Interp* interp);

} // namespace kesta
