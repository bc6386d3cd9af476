// The evaluator: drives the parser, substitutes variables and bracketed commands, builds the
// words of each command and runs its handler.

#include "core/kesta.h"
#include "core/arith_plan.h"
#include "core/list_form.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "core/parser.h"
#include "core/script_cache.h"
#include "incw/console.h"
#include "incw/hash_table.h"
#include "platform/system.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kesta {

namespace {

// Per-depth scratch: the words of the command being built. Kept between evaluations so a
// loop body does not reallocate its word strings on every pass. A word is built in its value,
// holds the value of a variable that makes the whole word, takes the result of a bracket that
// makes it, or, when a kept script holds it ready, is that script's own value.
struct WordList {
    std::vector<Value> values;
    // The variables' values that make whole words, held while the command runs.
    std::vector<Value> held;
    std::vector<char*> argv; // a ready word's text; null while the word is built in `values`
    std::vector<const Value*> sources; // the value behind each word
    size_t count = 0;
    size_t built = 0; // how many of the words are built (at most; none once a whole command is ready)
    bool name_ready = false;
    std::string_view ready_name; // the first word, when it is ready
    bool may_share = false; // a built word of this command shares another holder's value
    bool any_held = false; // some word of this command is held (the others' `held` are empty)
    char** laid_argv = nullptr; // a ready command's words where its script lays them out
    const Value* const* laid_values = nullptr;

    // A word to build: empty, in a buffer of its own.
    std::string& add()
    {
        Value& word = next_built();
        word.clear();
        return word.edit();
    }
    // A word that is a variable's `value` itself, held (not copied) until the command ends:
    // the variable is alone with it again then, and may change it in place.
    [[gnu::always_inline]] void add_held(const Value& value)
    {
        if (count == values.size()) [[unlikely]]
            grow();
        if (count == 0) {
            name_ready = true;
            built = 0;
        }
        Value& word = held[count];
        word = value;
        if (count == 0)
            ready_name = word;
        sources[count] = &word;
        any_held = true;
        argv[count++] = const_cast<char*>(word.c_str());
    }
    // A word set once the bracket that makes it has run (see share_at).
    void add_pending() { next_built(); }
    // Word `index` becomes `value` itself (a short plain text is copied, see Value::hold).
    void share_at(size_t index, const Value& value)
    {
        values[index].hold(value);
        if (values[index].shared())
            may_share = true;
    }
    void add_ready(const Value& value)
    {
        if (count == values.size()) [[unlikely]]
            grow();
        if (count == 0) {
            name_ready = true;
            ready_name = value;
            built = 0;
        }
        sources[count] = &value;
        argv[count++] = const_cast<char*>(value.c_str()); // handlers read their words and never write them
    }
    // The ready words of a whole command, as the script lays them out (see
    // ParsedScript::ready_words): used where they are until the command ends.
    void take_laid_out_command(const ParsedScript& script, const ScriptStep* step)
    {
        name_ready = true;
        ready_name = script.literal_values[step->token];
        laid_argv = const_cast<char**>(&script.ready_words[step->slot]); // handlers never write argv
        laid_values = &script.ready_values[step->slot];
        count = step->ready;
        built = 0;
    }
    // The ready words of a whole command, from its first step on.
    void add_ready_command(const std::vector<Value>& literals, const ScriptStep* step, size_t n)
    {
        while (values.size() < n) [[unlikely]]
            grow();
        name_ready = true;
        ready_name = literals[step->token];
        for (size_t i = 0; i < n; ++i) {
            const Value& value = literals[step[i].token];
            sources[i] = &value;
            argv[i] = const_cast<char*>(value.c_str());
        }
        count = n;
        built = 0;
    }
    std::string& last() { return count ? values[count - 1].edit() : add(); }
    std::string_view name() const { return name_ready ? ready_name : std::string_view(values[0]); }
    char** build_argv()
    {
        if (laid_argv)
            return laid_argv;
        if (built) { // else every word is ready
            for (size_t i = 0; i < count; ++i) {
                if (!argv[i]) {
                    argv[i] = const_cast<char*>(values[i].c_str());
                    sources[i] = &values[i];
                }
            }
        }
        argv[count] = nullptr;
        return argv.data();
    }
    // Ends the command: words that share a value with something else let it go, so that the
    // holder left alone with it may change it in place.
    [[gnu::always_inline]] void finish()
    {
        if (any_held || may_share)
            let_go();
        count = 0;
        laid_argv = nullptr;
        laid_values = nullptr;
    }
    // The value behind each word (after build_argv).
    const Value* const* word_values() const { return laid_values ? laid_values : sources.data(); }
    [[gnu::noinline]] void let_go()
    {
        if (any_held) {
            for (size_t i = 0; i < count; ++i)
                held[i].reset();
            any_held = false;
        }
        if (may_share) {
            for (size_t i = 0; i < count; ++i)
                if (values[i].shared())
                    values[i].reset();
            may_share = false;
        }
    }
    // The ready words become built ones (for the callers that change words in place).
    void copy_ready()
    {
        for (size_t i = 0; i < count; ++i) {
            if (argv[i]) {
                values[i].assign(std::string_view(*sources[i]));
                argv[i] = nullptr;
            }
        }
        name_ready = false;
        built = count;
    }

private:
    Value& next_built()
    {
        if (count == values.size()) [[unlikely]]
            grow();
        argv[count] = nullptr;
        if (count == 0) {
            name_ready = false;
            built = 0;
        }
        ++built;
        return values[count++];
    }
    void grow()
    {
        auto before = reinterpret_cast<std::uintptr_t>(held.data());
        size_t before_size = held.size();
        values.emplace_back();
        held.emplace_back();
        argv.resize(values.size() + 1);
        sources.resize(values.size() + 1);
        // The words held so far moved with the list.
        for (size_t i = 0; i < count; ++i) {
            auto at = reinterpret_cast<std::uintptr_t>(sources[i]);
            if (at >= before && at < before + before_size * sizeof(Value))
                sources[i] = &held[(at - before) / sizeof(Value)];
        }
    }
};

std::vector<std::unique_ptr<WordList>> word_pool;

[[gnu::noinline]] void grow_word_pool(int depth)
{
    while (static_cast<int>(word_pool.size()) <= depth)
        word_pool.push_back(std::make_unique<WordList>());
}

inline WordList& words_for_depth(int depth)
{
    if (static_cast<size_t>(depth) >= word_pool.size()) [[unlikely]]
        grow_word_pool(depth);
    return *word_pool[static_cast<size_t>(depth)];
}

struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d)
        : depth(d)
    {
        ++depth;
    }
    ~DepthGuard() { --depth; }
};

const std::uint32_t kZeroBlock[5] = {};

bool is_one_word(const ParsedScript& script);
int substitute_word(Interp* interp, std::string_view text, const ParsedScript& script);

// The text around a token, shown after variable failures: up to 30 characters before it with
// white space runs shown as one space, then the word at the token highlighted.
void term_display(const Parser& p)
{
    const char* token = p.start ? p.start : p.position;
    const char* from = token - 30 < p.text ? p.text : token - 30;
    std::string before;
    bool in_space = false;
    for (const char* c = from; c < token; ++c) {
        bool space = *c == ' ' || *c == '\t' || *c == '\r' || *c == '\n';
        if (space) {
            if (!in_space)
                before += ' ';
            in_space = true;
        } else {
            before += *c;
            in_space = false;
        }
    }
    console_write(before);
    std::string word;
    for (const char* c = token; c < p.limit && word.size() < 31; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '"' || *c == 0)
            break;
        word += *c;
    }
    set_text_attr(0xE0);
    console_write(word);
    reset_colour();
}

bool diagnostics_shown()
{
    const ProcessState& ps = process();
    return ps.step_mode || ps.debug || ps.options.verbose;
}

// A word that follows "-password" is a secret: traces and stack traces show it masked.
constexpr char kMaskedWord[] = "******";
bool is_secret_word(int index, char** argv) { return index > 1 && std::string_view(argv[index - 1]) == "-password"; }

std::string traced_words(int argc, char** argv)
{
    std::vector<char*> shown(argv, argv + argc);
    for (int i = 2; i < argc; ++i)
        if (is_secret_word(i, argv))
            shown[i] = const_cast<char*>(kMaskedWord);
    return join_words(argc, shown.data());
}

std::string stack_trace_entry(int argc, char** argv)
{
    std::string entry;
    std::string_view name = argv[0];
    entry.append(name.substr(0, 80));
    entry += ' ';
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            entry += ' ';
        std::string_view arg = is_secret_word(i, argv) ? kMaskedWord : argv[i];
        entry += '{';
        entry.append(arg.substr(0, 80));
        if (arg.size() > 79)
            entry += "...";
        entry += '}';
    }
    return entry;
}

bool is_traced(Interp* interp, std::string_view name)
{
    for (const auto& traced : interp->traced_names)
        if (traced == name || traced == "*")
            return true;
    return false;
}

// Subscript evaluation for '$name(subscript)': the subscript is substituted, then the element fetched.
int subscript_value(Interp* interp, const Parser& p, std::string_view name, std::string& out,
                    VariableSlot* array_slot = nullptr, std::shared_ptr<const ParsedScript>* subscript = nullptr)
{
    if (!p.has_subscript || !p.subscript_start)
        return report_error(interp, "eval: Unknown error parsing array\n");
    std::string_view sub = p.subscript();
    while (!sub.empty() && (sub.front() == ' ' || sub.front() == '\t'))
        sub.remove_prefix(1);
    while (!sub.empty() && (sub.back() == ' ' || sub.back() == '\t'))
        sub.remove_suffix(1);
    auto plain_word = [](std::string_view text) {
        for (char c : text) {
            switch (c) {
            case '$': case '[': case ']': case '{': case '}': case '\\': case '"': case '#': case ';':
            case ' ': case '\t': case '\r': case '\n':
                return false;
            default:
                break;
            }
        }
        return !text.empty();
    };
    // The subscript: one plain word substitutes to itself; else it is the substitution's
    // result, read in place (the fetch leaves the result alone) and cleared after.
    std::string_view key = sub;
    if (!plain_word(sub)) {
        // Substituted where it stands in the script, whose text outlives the command: the
        // script cache then knows the place again from its address. A kept script keeps the
        // subscript's steps with the element, and one word is substituted straight into its text.
        int code;
        if (subscript && !*subscript)
            *subscript = owned_script(sub);
        if (subscript && *subscript && is_one_word(**subscript))
            code = substitute_word(interp, sub, **subscript);
        else
            code = hadroEval(interp, sub, 1, 0);
        if (code != Ok || interp->result.empty()) {
            std::string shown(sub);
            return report_error(interp, "eval: Error parsing array subscript '%s'\n", shown.c_str());
        }
        key = interp->result.text();
    }
    const std::string* value = nullptr;
    bool found = array_slot ? array_fetch_in(lookup_variable(interp, name, array_slot), key, &value)
                            : array_fetch(interp, name, key, &value);
    if (!found) {
        std::string n(name);
        std::string k(key);
        interp->result.clear();
        return report_error(interp, "eval: No array item '%s(%s)' in current scope\n", n.c_str(), k.c_str());
    }
    out = value ? *value : std::string();
    interp->result.clear();
    return Ok;
}

// The plain read of a variable for substitution: fields and dictionaries have their own text.
bool read_variable(Interp* interp, std::string_view name, std::string& out)
{
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return false;
    if (std::string_view text; plain_value(interp, var, text)) {
        out.assign(text);
        return true;
    }
    // The typed readers live with their families; `set` knows them all.
    std::string saved = std::move(interp->result);
    int code = get_set_var(interp, name, nullptr, false);
    out = std::move(interp->result);
    interp->result = std::move(saved);
    return code == Ok;
}

// Two-step indirect lookup: '{name}' is the variable so named, '$x' the variable named by $x.
bool indirect_value(Interp* interp, std::string_view token, std::string& out)
{
    if (token.size() >= 2 && token.front() == '{' && token.back() == '}')
        return read_variable(interp, token.substr(1, token.size() - 2), out);
    if (!token.empty() && token.front() == '$') {
        std::string name;
        if (!indirect_value(interp, token.substr(1), name))
            return false;
        return read_variable(interp, name, out);
    }
    return read_variable(interp, token, out);
}

long frame_level(Interp* interp) { return interp->frame ? interp->frame->level : 0; }

int variable_failure(Interp* interp, const Parser& p, long number, const std::string& name)
{
    report_error(interp, "(%li) eval: No variable '%s' at level %li near term:\n'", number, name.c_str(),
                 frame_level(interp));
    DiagnosticScope diagnostic;
    term_display(p);
    console_write("'\n");
    interp->result.clear();
    return Error;
}

// Substitutes one variable token into `out`. Returns a code.
int substitute_variable(Interp* interp, const Parser& p, int keep_variables, std::string& out, VariableSlot* slot,
                        VariableSlot* array_slot, std::shared_ptr<const ParsedScript>* subscript = nullptr)
{
    std::string_view token = p.token();
    if (keep_variables) {
        out += '$';
        out.append(token);
        if (p.has_subscript) {
            out += '(';
            out.append(p.subscript());
            out += ')';
        }
        return Ok;
    }
    if (!p.has_subscript && token.front() != '$' && token.front() != '{') {
        Var* var = lookup_variable(interp, token, slot);
        if (!var)
            return variable_failure(interp, p, 15128L, std::string(token));
        if (std::string_view text; plain_value(interp, var, text)) {
            out.append(text);
            return Ok;
        }
        std::string value;
        if (!read_variable(interp, token, value))
            return variable_failure(interp, p, 15128L, std::string(token));
        out += value;
        return Ok;
    }
    std::string value;
    if (token.front() == '$' || token.front() == '{') {
        if (!p.has_subscript) {
            if (!indirect_value(interp, token, value)) {
                report_error(interp, "(%li) eval: No variable reference to '%s' at level %li\n", 14834L,
                             std::string(token).c_str(), frame_level(interp));
                interp->result.clear();
                return Error;
            }
        } else {
            size_t dollars = 0;
            while (dollars < token.size() && token[dollars] == '$')
                ++dollars;
            std::string_view base = token.substr(dollars);
            if (base.size() >= 2 && base.front() == '{' && base.back() == '}')
                base = base.substr(1, base.size() - 2);
            if (subscript_value(interp, p, base, value) != Ok) {
                report_error(interp, "(%li) eval: No variable reference to '%s' at level %li\n", 14789L,
                             std::string(token).c_str(), frame_level(interp));
                interp->result.clear();
                return Error;
            }
            for (size_t i = 0; i < dollars; ++i) {
                std::string next;
                if (!read_variable(interp, value, next))
                    return variable_failure(interp, p, 14747L, value);
                value = std::move(next);
            }
        }
        out += value;
        return Ok;
    }
    // A subscripted element: '$name(subscript)'.
    if (subscript_value(interp, p, token, value, array_slot, subscript) != Ok) {
        report_error(interp, "(%li) eval: No variable reference to '%s' at level %li\n", 15015L, std::string(token).c_str(),
                     frame_level(interp));
        interp->result.clear();
        return Error;
    }
    out += value;
    return Ok;
}

void trace_line(int colour, const std::string& text)
{
    set_text_attr(colour);
    console_write(text);
    reset_colour();
    clear_to_eol(0);
    console_write("\n");
    console_flush();
}

// The rest of run_command, for a procedure or while tracing, stack traces, stepping or profiling
// is on.
[[gnu::noinline]] int run_hooked_command(Interp* interp, int argc, char** argv, std::string_view name, bool& proceed,
    CommandRecord* command, CallFrame* saved_frame)
{
    ProcessState& ps = process();
    const bool hooks = commands_watched(interp);
    bool traced = false;
    bool tracing_stack = false;
    std::uint32_t counter_at_exec = interp->command_counter;
    if (hooks) [[unlikely]] {
        traced = interp->trace_flag && is_traced(interp, name);
        if (traced) {
            std::string joined = traced_words(argc, argv);
            char head[64];
            std::snprintf(head, sizeof head, "Exec %lu (%d)> '", static_cast<unsigned long>(interp->command_counter),
                          saved_frame->level);
            trace_line(0x0B, std::string(head) + (joined.empty() ? "{}" : joined) + "'");
        }
    }
    ++interp->command_counter;
    interp->frame->argc = argc;
    interp->frame->argv = argv;
    if (hooks) [[unlikely]] {
        tracing_stack = ps.options.stacktrace != 0;
        if (tracing_stack)
            ps.stack_trace.push_back(stack_trace_entry(argc, argv));
        if (ps.step_mode && ps.step_hook) {
            int step = ps.step_hook(interp, argc, argv);
            if (step != Ok) {
                if (tracing_stack && !ps.stack_trace.empty())
                    ps.stack_trace.pop_back();
                interp->frame = saved_frame;
                return step;
            }
        }
        if (ps.profiling && ps.profile_begin)
            ps.profile_begin(name);
    }
    if (interp->one_command_mode && name != "set")
        interp->one_command_mode = 0;

    // Keep the record alive even if the command removes itself.
    CommandHandler handler = command->handler;
    void* data = command->data;
    bool is_procedure = command->procedure_mark != 0;
    std::shared_ptr<void> owner = is_procedure ? command->owner : nullptr;

    ++ps.depth;
    int code = takes_word_count(command, argc) ? handler(interp, argc, argv, data) : wrong_args(interp, argc, argv);
    --ps.depth;

    if (ps.profiling && ps.profile_end) [[unlikely]] // also when the command itself started profiling
        ps.profile_end(name);
    interp->frame = saved_frame;
    if (hooks) [[unlikely]] {
        if (tracing_stack && !ps.stack_trace.empty())
            ps.stack_trace.pop_back();
        if (traced) {
            char head[64];
            std::snprintf(head, sizeof head, "Retn %lu (%d)> '", static_cast<unsigned long>(counter_at_exec),
                          saved_frame->level);
            trace_line(0x0D,
                       std::string(head) + std::string(name) + "' -> '"
                           + (interp->result.empty() ? std::string("{}") : interp->result.text()) + "'");
        }
    }

    if (code == Ok) {
        proceed = true;
        return Ok;
    }
    if (code != Return)
        return code;
    if (is_procedure) {
        // A procedure's `return` is finished once the call is over, whatever the caller's level.
        proceed = true;
        return Ok;
    }
    return ps.depth == 0 ? Ok : Return;
}

// The rest of run_command for a name that no command has: `exec` runs it while autoexec is on,
// else `unknown` does, else it is an error.
[[gnu::noinline]] int run_missing_command(Interp* interp, int argc, char** argv, std::string_view name, bool& proceed,
    CallFrame* saved_frame)
{
    ProcessState& ps = process();
    int code;
    CommandRecord* exec = ps.options.autoexec ? kestaGetCommand(interp, "exec") : nullptr;
    if (exec) {
        ++interp->command_counter;
        code = exec->handler(interp, argc, argv, const_cast<std::uint32_t*>(kZeroBlock));
        interp->frame = saved_frame;
        if (code != Ok)
            return code;
        proceed = true;
        return Ok;
    }
    CommandRecord* unknown = ps.options.autoexec ? nullptr : kestaGetCommand(interp, "unknown");
    if (unknown) {
        std::vector<std::string> words;
        words.reserve(static_cast<size_t>(argc) + 1);
        words.emplace_back("unknown");
        for (int i = 0; i < argc; ++i)
            words.emplace_back(argv[i]);
        std::vector<char*> unknown_argv;
        for (auto& word : words)
            unknown_argv.push_back(word.data());
        unknown_argv.push_back(nullptr);
        ++interp->command_counter;
        interp->frame->argc = static_cast<int>(words.size());
        interp->frame->argv = unknown_argv.data();
        ++ps.depth;
        code = invoke_command(unknown, interp, static_cast<int>(words.size()), unknown_argv.data());
        --ps.depth;
    } else {
        std::string n(name);
        code = report_error(interp, "eval: Command or proc '%.50s' was not found (autoexec is OFF)\n", n.c_str());
    }
    interp->frame = saved_frame;
    if (code == Return) {
        proceed = true;
        return frame_level(interp) <= 0 ? Ok : Return;
    }
    return code;
}

// Runs the command whose words are in `w`. Returns the code; `proceed` tells whether the
// evaluation goes on with the next command.
// Where a command stands in a kept script: what its compiler reads.
struct CommandSite {
    const ParsedScript& script;
    const ScriptStep& end;
    const char* base; // the script's text
};

// The words of the command that ends at `site.end`, as written.
std::vector<SiteWord> site_words(const CommandSite& site)
{
    const std::vector<ScriptStep>& steps = site.script.steps;
    size_t end = static_cast<size_t>(&site.end - steps.data());
    size_t first = end;
    while (first > 0 && steps[first - 1].kind != StepKind::EndCommand)
        --first;
    std::vector<SiteWord> words;
    for (size_t i = first; i < end; ++i) {
        const ScriptStep& step = steps[i];
        if (step.starts_word || words.empty()) {
            words.emplace_back();
            words.back().expanding = step.expanding;
        }
        SitePiece piece;
        piece.text = std::string_view(site.base + step.start, static_cast<size_t>(step.length));
        switch (step.kind) {
        case StepKind::Text:
            piece.kind = SitePiece::Kind::Text;
            break;
        case StepKind::Variable: // a plain "$name"; an element or an indirect name is Other
            piece.kind = step.slot == ScriptStep::kNoSlot ? SitePiece::Kind::Other : SitePiece::Kind::Variable;
            break;
        case StepKind::Command:
            piece.kind = SitePiece::Kind::Command;
            break;
        default:
            break;
        }
        words.back().pieces.push_back(piece);
    }
    return words;
}

[[gnu::noinline]] void compile_at(const CommandRecord* command, CommandSlot& slot, const CommandSite& site)
{
    slot.compiled = command->compiler(site_words(site));
    slot.compiled_by = command->compiler;
}

// Runs a command through the form compiled at its place (compiled on its first run there), or
// through its handler when the form declines. `plain_name`: the command is not named with "::".
int run_compiled(Interp* interp, const CommandRecord* command, CommandSlot& slot, const CommandSite& site, int argc,
    char** argv, bool plain_name)
{
    if (!site.script.kept || !forms_enabled()) // a script compiled for one run keeps nothing
        return invoke_command(command, interp, argc, argv);
    if (slot.compiled_by != command->compiler) [[unlikely]]
        compile_at(command, slot, site);
    slot.direct = plain_name ? slot.compiled.get() : nullptr;
    if (slot.compiled && takes_word_count(command, argc)) {
        int code = slot.compiled->run(interp, argc, argv);
        if (code != kDeclined)
            return code;
    }
    return invoke_command(command, interp, argc, argv);
}

// What surrounds a built-in command's run while no hook watches commands: its count, the frame's
// words, the one-command mode, the depth, a profile the command itself started, and the code as
// the evaluation goes on with it. `run` runs the command; `saved_frame` is restored after.
template <typename Run>
[[gnu::always_inline]] inline int run_unwatched(
    Interp* interp, int argc, char** argv, std::string_view name, bool& proceed, CallFrame* saved_frame, Run run)
{
    ProcessState& ps = process();
    ++interp->command_counter;
    interp->frame->argc = argc;
    interp->frame->argv = argv;
    if (interp->one_command_mode && name != "set")
        interp->one_command_mode = 0;
    ++ps.depth;
    int code = run();
    --ps.depth;
    if (ps.profiling && ps.profile_end) [[unlikely]] // when the command itself started profiling
        ps.profile_end(name);
    interp->frame = saved_frame;
    proceed = code == Ok;
    if (code == Ok || code != Return)
        return code;
    return ps.depth == 0 ? Ok : Return;
}

[[gnu::always_inline]] inline int run_command(Interp* interp, int argc, char** argv, std::string_view name, bool& proceed,
    CommandSlot* slot,
    const CommandSite* site = nullptr)
{
    proceed = false;
    CallFrame* saved_frame = interp->frame;
    std::string_view lookup_name = name;
    if (name.size() >= 2 && name[0] == ':' && name[1] == ':') {
        interp->frame = interp->global_frame.get(); // for this one command; the word keeps its "::"
        lookup_name = name.substr(2);
    }

    // A command named by a plain word keeps its lookup in the step until the table changes
    // (a slot is filled only by a lookup, so its name is no number).
    CommandRecord* command;
    if (slot && slot->epoch == interp->commands.epoch()) {
        command = slot->record;
    } else {
        if (!name.empty()
            && ((name[0] >= '0' && name[0] <= '9') || name[0] == '.' || name[0] == '+' || name[0] == '-' || name[0] == ' ')
            && is_plain_decimal(name)) {
            set_result(interp, name);
            interp->frame = saved_frame;
            proceed = true;
            return Ok;
        }
        command = kestaGetCommand(interp, lookup_name);
        if (slot && command) {
            slot->epoch = interp->commands.epoch();
            slot->record = command;
            slot->direct = nullptr;
        }
    }
    if (!command) [[unlikely]]
        return run_missing_command(interp, argc, argv, name, proceed, saved_frame);

    // A built-in command with no tracing, stack trace, stepping or profiling on: the short way.
    if (commands_watched(interp) || command->procedure_mark) [[unlikely]]
        return run_hooked_command(interp, argc, argv, name, proceed, command, saved_frame);
    bool plain_name = lookup_name.size() == name.size();
    return run_unwatched(interp, argc, argv, name, proceed, saved_frame, [&] {
        return command->compiler && site ? run_compiled(interp, command, *slot, *site, argc, argv, plain_name)
                                         : invoke_command(command, interp, argc, argv);
    });
}

} // namespace

namespace {
// `plan_tried`: the caller has tried the script's arithmetic plan already.
int evaluate(Interp* interp, std::string_view text, int substitute_only, int keep_variables,
             const ParsedScript* known, bool plan_tried = false);
int run_single_command(Interp* interp, std::string_view text, const ParsedScript& script);
int run_script_plan(Interp* interp, std::string_view text, const ParsedScript& script, bool inside = false);
int guarded_evaluate(Interp* interp, std::string_view text, int substitute_only, int keep_variables,
                     const ParsedScript* known);
} // namespace

Var* find_variable(Interp* interp, std::string_view name, VariableSlot* slot)
{
    if (!slot || !interp->frame)
        return kestaGetVar(interp, name);
    CallFrame* frame = frame_for_name(interp, name);
    std::uint64_t stamp = frame->variables.stamp();
    if (slot->stamp == stamp)
        return slot->var;
    size_t position = slot->position;
    Var* var = frame->variables.find_near(name, position);
    if (var)
        *slot = VariableSlot { stamp, var, position };
    return var;
}

const Value* current_word(Interp* interp, std::string_view word)
{
    const Interp::CommandWords& w = interp->words;
    for (int i = 0; i < w.argc; ++i)
        if (w.argv[i] == word.data())
            return w.values[i]->size() == word.size() ? w.values[i] : nullptr;
    return nullptr;
}


Var* word_variable(Interp* interp, std::string_view name)
{
    if (interp->frame && forms_enabled()) {
        if (const Value* word = current_word(interp, name); word && !word->empty()) {
            NameForm* form = word->form_as<NameForm>();
            if (!form && !word->form()) { // a word that is some other form keeps it
                auto made = std::make_unique<NameForm>();
                form = made.get();
                word->set_form(std::move(made));
            }
            if (form)
                return lookup_variable(interp, name, &form->variable);
        }
    }
    return kestaGetVar(interp, name);
}

int hadroEval(Interp* interp, std::string_view text, int substitute_only, int keep_variables)
{
    if (text.empty())
        return Ok;
    if (process().eval_depth > 0)
        return evaluate(interp, text, substitute_only, keep_variables, nullptr);
    return guarded_evaluate(interp, text, substitute_only, keep_variables, nullptr);
}

const std::shared_ptr<const ParsedScript>* value_script(const Value& value)
{
    if (ScriptForm* form = value.form_as<ScriptForm>())
        return form->script ? &form->script : nullptr;
    if (value.empty() || !forms_enabled())
        return nullptr;
    auto form = std::make_unique<ScriptForm>();
    // A short text that arrives without its form (copied into a word) is found by its text.
    form->script = cached_script(value);
    if (!form->script)
        form->script = owned_script(value);
    ScriptForm* kept = form.get();
    value.set_form(std::move(form));
    return kept->script ? &kept->script : nullptr;
}

const std::shared_ptr<const ParsedScript>* word_script(Interp* interp, std::string_view word)
{
    const Value* value = current_word(interp, word);
    return value ? value_script(*value) : nullptr;
}

const ListElements& word_list(Interp* interp, std::string_view word, std::shared_ptr<const ListElements>& holder)
{
    if (const Value* value = current_word(interp, word))
        return value_list(*value, Splitter::Plain, holder);
    auto elements = std::make_shared<ListElements>();
    split_list(word, *elements);
    holder = std::move(elements);
    return *holder;
}

int eval_word_element(Interp* interp, std::string_view word, size_t index)
{
    const Value* value = current_word(interp, word);
    const ListForm* form = value ? list_form(*value, Splitter::Plain) : nullptr;
    if (form && index < form->elements(Splitter::Plain)->size()) {
        // Held: the element may give the value another form while it runs.
        std::shared_ptr<const ListElements> elements = form->elements(Splitter::Plain);
        if (form->element_scripts.size() != elements->size())
            form->element_scripts.resize(elements->size());
        std::shared_ptr<const ParsedScript> script = form->element_scripts[index];
        std::string_view element = (*elements)[index];
        if (!script) {
            script = owned_script(element);
            form->element_scripts[index] = script;
        }
        if (script)
            return eval_parsed(interp, element, *script);
        return hadroEval(interp, element);
    }
    std::shared_ptr<const ListElements> holder;
    return hadroEval(interp, word_list(interp, word, holder)[index]);
}

int eval_word(Interp* interp, std::string_view word)
{
    if (const std::shared_ptr<const ParsedScript>* script = word_script(interp, word))
        return eval_parsed(interp, word, **script);
    return hadroEval(interp, word);
}

namespace {
// The outermost evaluation guards the rest: an exception (allocation failure or a C++
// exception from a handler) is reported once, the nesting state reset, and passed on.
void exception_reported(Interp* interp)
{
    ProcessState& ps = process();
    {
        DiagnosticScope diagnostic;
        console_printf("Exception in hadroEval after line %li (WinError:%li)\r\n", ps.source_line,
                       static_cast<long>(platform::last_error()));
    }
    console_flush();
    ps.depth = 0;
    ps.stack_trace.clear();
    interp->frame = interp->global_frame.get();
    interp->words = {};
}

int run_words(Interp* interp, std::initializer_list<std::string_view> words, bool keep_result = false)
{
    ProcessState& ps = process();
    if (words.size() == 0)
        return Ok;
    if (ps.eval_depth >= kMaxEvalDepth)
        return report_error(interp, "eval: Nesting too deep (more than %d levels)\n", kMaxEvalDepth);
    DepthGuard depth_guard(ps.eval_depth);
    if (!keep_result)
        interp->result.clear();
    WordList& w = words_for_depth(ps.eval_depth);
    w.finish();
    for (std::string_view word : words)
        w.add().assign(word);
    bool proceed = false;
    char** argv = w.build_argv();
    Interp::CommandWords outer = interp->words;
    interp->words = { static_cast<int>(w.count), argv, w.word_values() };
    int code = run_command(interp, static_cast<int>(w.count), argv, w.name(), proceed, nullptr);
    interp->words = outer;
    w.finish();
    return code;
}
} // namespace

int eval_words(Interp* interp, std::initializer_list<std::string_view> words)
{
    if (process().eval_depth > 0)
        return run_words(interp, words);
    try {
        return run_words(interp, words);
    } catch (...) {
        exception_reported(interp);
        throw;
    }
}

int run_command_words(Interp* interp, std::initializer_list<std::string_view> words)
{
    return run_words(interp, words, true); // inside an evaluation: no guard needed
}

int eval_parsed(Interp* interp, std::string_view text, const ParsedScript& script)
{
    if (text.empty())
        return Ok;
    if (process().eval_depth > 0) {
        if (int code = run_script_plan(interp, text, script); code != kPlanDeclined)
            return code; // an arithmetic script, computed without an evaluation
        if (script.single_ready)
            return run_single_command(interp, text, script);
        return evaluate(interp, text, 0, 0, &script, true);
    }
    return guarded_evaluate(interp, text, 0, 0, &script);
}

namespace {

int guarded_evaluate(Interp* interp, std::string_view text, int substitute_only, int keep_variables,
                     const ParsedScript* known)
{
    try {
        return evaluate(interp, text, substitute_only, keep_variables, known);
    } catch (...) {
        exception_reported(interp);
        throw;
    }
}

// The steps of a text run once live here, one set per nesting depth, reused between runs.
ParsedScript& scratch_for_depth(int depth)
{
    static std::vector<std::unique_ptr<ParsedScript>> pool;
    while (static_cast<int>(pool.size()) <= depth)
        pool.push_back(std::make_unique<ParsedScript>());
    return *pool[depth];
}

int parse_failure(Interp* interp, const ParsedScript& script, const ScriptStep& step, const char* base)
{
    Parser p;
    restore_parser_state(p, script, script.tokens[step.token], base);
    const char* at = p.start ? p.start : p.position;
    if (!at || at < p.text || at > p.limit)
        at = p.position;
    const char* from = at - 30 < p.text ? p.text : at - 30;
    char message[256];
    std::snprintf(message, sizeof message, "eval: Parse error near term:\n'%-.30s'...", from);
    report_error_code(interp, 1, message);
    return Error;
}

// run_command for a command whose slot holds a direct form (see CommandSlot::direct), with no
// hook on: what run_command does on that path, without the checks the slot answers.
[[gnu::always_inline]] inline int run_direct(Interp* interp, const CommandSlot& slot, int argc, char** argv,
    std::string_view name, bool& proceed)
{
    return run_unwatched(interp, argc, argv, name, proceed, interp->frame, [&] {
        int code = takes_word_count(slot.record, argc) ? slot.direct->run(interp, argc, argv) : kDeclined;
        return code == kDeclined ? invoke_command(slot.record, interp, argc, argv) : code;
    });
}

// Runs the command whose words `w` holds, ended at `end` of `script`, and empties the list.
int run_built_command(Interp* interp, WordList& w, const ParsedScript& script, const ScriptStep& end, const char* base,
    bool& proceed)
{
    CommandSlot* slot = end.slot == ScriptStep::kNoSlot ? nullptr : &script.commands[end.slot];
    char** argv = w.build_argv();
    Interp::CommandWords outer = interp->words;
    interp->words = { static_cast<int>(w.count), argv, w.word_values() };
    int code;
    if (slot && slot->direct && slot->epoch == interp->commands.epoch() && !commands_watched(interp)) {
        code = run_direct(interp, *slot, static_cast<int>(w.count), argv, w.name(), proceed);
    } else {
        CommandSite site { script, end, base };
        code = run_command(interp, static_cast<int>(w.count), argv, w.name(), proceed, slot, slot ? &site : nullptr);
    }
    interp->words = outer;
    w.finish();
    return code;
}

// A kept script that is one command of ready words, run as evaluate runs it, without its steps.
int run_single_command(Interp* interp, std::string_view text, const ParsedScript& script)
{
    ProcessState& ps = process();
    if (ps.eval_depth >= kMaxEvalDepth)
        return evaluate(interp, text, 0, 0, &script); // which reports it
    DepthGuard depth_guard(ps.eval_depth);
    interp->result.clear();
    WordList& w = words_for_depth(ps.eval_depth);
    const ScriptStep& first = script.steps[0];
    w.take_laid_out_command(script, &first);
    bool proceed = false;
    return run_built_command(interp, w, script, script.steps[first.ready], text.data(), proceed);
}

// A kept script's arithmetic plan (made on its first run) computes it instead of an evaluation:
// the code with the result set, or kPlanDeclined.
int run_script_plan(Interp* interp, std::string_view text, const ParsedScript& script, bool inside)
{
    if (!script.plan_made) {
        script.plan = make_arith_plan(text, script);
        script.plan_made = true;
    }
    return script.plan ? run_arith_plan(interp, *script.plan, inside) : kPlanDeclined;
}

// A variable step's substitution, appended to `out`.
int variable_step(Interp* interp, const ParsedScript& script, const ScriptStep& step, const char* base,
    int keep_variables, std::string& out)
{
    std::string_view token(base + step.start, static_cast<size_t>(step.length));
    VariableSlot* slot = step.slot == ScriptStep::kNoSlot ? nullptr : &script.variables[step.slot];
    if (slot && !keep_variables && interp->frame) {
        // A plain "$name" holding a plain value; anything else takes the full path below.
        if (Var* var = lookup_variable(interp, token, slot)) {
            std::string_view value;
            if (plain_value(interp, var, value)) {
                out.append(value);
                return Ok;
            }
        }
    }
    Parser p;
    const ScriptToken& token_state = script.tokens[step.token];
    restore_parser_state(p, script, token_state, base);
    VariableSlot* array_slot = token_state.array_slot == UINT32_MAX ? nullptr : &script.variables[token_state.array_slot];
    std::shared_ptr<const ParsedScript>* subscript
        = token_state.subscript_slot < script.brackets.size() ? &script.brackets[token_state.subscript_slot] : nullptr;
    return substitute_variable(interp, p, keep_variables, out, slot, array_slot, subscript);
}

// A bracket step's evaluation (the result is its value): a kept script's bracket keeps its own
// steps, and an arithmetic one is computed by its plan.
int bracket_step(Interp* interp, const ParsedScript& script, const ScriptStep& step, std::string_view token)
{
    if (step.slot < script.brackets.size() && !token.empty()) {
        std::shared_ptr<const ParsedScript>& bracket = script.brackets[step.slot];
        if (!bracket)
            bracket = owned_script(token);
        if (int code = bracket ? run_script_plan(interp, token, *bracket) : kPlanDeclined; code != kPlanDeclined)
            return code; // computed without a nested evaluation
        return bracket ? evaluate(interp, token, 0, 0, bracket.get(), true) : hadroEval(interp, token, 0, 0);
    }
    return hadroEval(interp, token, 0, 0);
}

// Whether a kept script is one word of text, variables and brackets, which substitute_word takes.
bool is_one_word(const ParsedScript& script)
{
    if (script.one_word == 0) {
        bool one = !script.steps.empty() && script.steps[0].starts_word;
        size_t i = 0;
        for (; one && i < script.steps.size(); ++i) {
            const ScriptStep& step = script.steps[i];
            if (step.kind == StepKind::EndCommand || step.kind == StepKind::End)
                break;
            one = !step.expanding && (i == 0 || !step.starts_word)
                && (step.kind == StepKind::Text || step.kind == StepKind::Variable || step.kind == StepKind::Command);
        }
        one = one && i > 0 && i < script.steps.size()
            && (script.steps[i].kind == StepKind::End
                || (i + 1 < script.steps.size() && script.steps[i + 1].kind == StepKind::End));
        script.one_word = one ? 1 : 2;
    }
    return script.one_word == 1;
}

// A kept script of one word substituted as an evaluation in substitution mode substitutes it
// (the result is the word), without the evaluation's word lists.
int substitute_word(Interp* interp, std::string_view text, const ParsedScript& script)
{
    ProcessState& ps = process();
    if (ps.eval_depth >= kMaxEvalDepth)
        return report_error(interp, "eval: Nesting too deep (more than %d levels)\n", kMaxEvalDepth);
    DepthGuard depth_guard(ps.eval_depth);
    interp->result.clear();
    const char* base = text.data();
    std::string word;
    for (const ScriptStep* step = script.steps.data();; ++step) {
        std::string_view token(base + step->start, static_cast<size_t>(step->length));
        switch (step->kind) {
        case StepKind::Text:
            word.append(step->literal ? std::string_view(script.literal_values[step->token]) : token);
            break;
        case StepKind::Variable:
            if (int code = variable_step(interp, script, *step, base, 0, word); code != Ok)
                return code;
            break;
        case StepKind::Command: {
            int code = bracket_step(interp, script, *step, token);
            if (code != Ok && code != Return && code != Break)
                return code;
            interp->last_substitution_code = code;
            word.append(interp->result);
            break;
        }
        default: // the end of the word: its text as it stands, up to a NUL as joined words are
            interp->result.assign(std::string_view(word.c_str()));
            return Ok;
        }
    }
}

int evaluate(Interp* interp, std::string_view text, int substitute_only, int keep_variables,
             const ParsedScript* known, bool plan_tried)
{
    ProcessState& ps = process();
    if (ps.eval_depth >= kMaxEvalDepth)
        return report_error(interp, "eval: Nesting too deep (more than %d levels)\n", kMaxEvalDepth);
    DepthGuard depth_guard(ps.eval_depth);
    interp->result.clear();

    // The text's steps: given by their owner, from the cache when the text was run before, or
    // compiled for this run. The whole text is parsed before its first command runs; a parse
    // error still stops the run where the parser met it, after the commands before it.
    // A script from the cache is pinned while it runs: the cache may let its entry go meanwhile.
    struct Pin {
        const ParsedScript* script = nullptr;
        ~Pin()
        {
            if (script)
                --script->running;
        }
    } pin;
    const ParsedScript* script = known;
    if (!script) {
        script = find_cached_script(text);
        if (script) {
            ++script->running;
            pin.script = script;
        }
    }
    if (!script) {
        ParsedScript& scratch = scratch_for_depth(ps.eval_depth);
        compile_script(text, scratch);
        script = &scratch;
    } else if (!substitute_only && !keep_variables && !plan_tried) {
        if (int code = run_script_plan(interp, text, *script, true); code != kPlanDeclined)
            return code;
    }
    const char* base = text.data();
    WordList& w = words_for_depth(ps.eval_depth);
    w.finish();
    int last_code = Ok;
    std::string piece;

    for (const ScriptStep* step = script->steps.data();; ++step) {
        switch (step->kind) {
        case StepKind::Failed:
            w.finish();
            return parse_failure(interp, *script, *step, base);
        case StepKind::End:
            w.finish();
            return last_code;
        case StepKind::EndCommand: {
            if (w.count == 0)
                continue;
            if (substitute_only && w.count == 1) {
                // One word (a subscript, say): its text as it stands, up to a NUL as joined words are.
                interp->result.assign(std::string_view(w.build_argv()[0]));
                w.finish();
                return Ok;
            }
            if (substitute_only) {
                w.copy_ready();
                for (size_t i = 1; i < w.count; ++i)
                    unescape_in_place(w.values[i].edit());
                std::string joined = join_words(static_cast<int>(w.count), w.build_argv());
                interp->result = std::move(joined);
                w.finish();
                return Ok;
            }
            bool proceed = false;
            last_code = run_built_command(interp, w, *script, *step, base, proceed);
            if (!proceed)
                return last_code;
            continue;
        }
        default:
            break;
        }
        if (step->literal) {
            if (step->ready) { // the whole command, up to its end
                if (substitute_only)
                    w.add_ready_command(script->literal_values, step, step->ready);
                else
                    w.take_laid_out_command(*script, step);
                step += step->ready - 1;
                continue;
            }
            w.add_ready(script->literal_values[step->token]);
            continue;
        }

        bool expanding = step->expanding;
        // A variable or a bracket that makes a whole word gives the word its value itself.
        bool whole = step->whole && !expanding;
        std::string_view token(base + step->start, static_cast<size_t>(step->length));
        if (whole && step->kind == StepKind::Variable && step->slot != ScriptStep::kNoSlot && !keep_variables
            && interp->frame) {
            if (Var* var = lookup_variable(interp, token, &script->variables[step->slot])) {
                if (const Value* value = plain_value_ref(interp, var)) {
                    w.add_held(*value);
                    continue;
                }
            }
        }
        std::string* out = nullptr;
        if (expanding) {
            piece.clear();
            out = &piece;
        } else if (whole && step->kind == StepKind::Command) {
            w.add_pending();
        } else if (step->starts_word) {
            out = &w.add();
        } else {
            out = &w.last();
        }

        switch (step->kind) {
        case StepKind::Variable:
            if (int code = variable_step(interp, *script, *step, base, keep_variables, *out); code != Ok) {
                w.finish();
                return code;
            }
            break;
        case StepKind::BracketsTooDeep:
            w.finish();
            return report_error(interp, "eval: Brackets nested too deep (more than %d levels)\n", kMaxBracketNesting);
        case StepKind::BracketLiteral:
            set_result(interp, token); // a bracket that begins with a digit is a literal
            out->append(token);
            break;
        case StepKind::Command: {
            // The word list of this depth is shared with nothing below, but the output
            // string may move if the nested evaluation grows it: keep its index.
            size_t index = expanding ? SIZE_MAX : w.count - 1;
            int code = bracket_step(interp, *script, *step, token);
            if (code != Ok && code != Return && code != Break) {
                w.finish();
                return code;
            }
            interp->last_substitution_code = code;
            if (expanding)
                piece.append(interp->result);
            else if (whole)
                w.share_at(index, interp->result);
            else
                w.values[index].append(interp->result);
            break;
        }
        default:
            out->append(token);
            break;
        }

        if (expanding) {
            std::vector<std::string> elements;
            split_list(piece, elements);
            for (auto& element : elements) {
                std::string& word = w.add();
                if (element.empty())
                    word = "{}";
                else if (element[0] == '$' || element[0] == '[')
                    word.append("{").append(element).append("}");
                else
                    word = std::move(element);
            }
        }
    }
}

} // namespace

int eval_in_frame(Interp* interp, CallFrame* frame, std::string_view text)
{
    CallFrame* saved = interp->frame;
    interp->frame = frame;
    int code = hadroEval(interp, text);
    interp->frame = saved;
    return code;
}

void unescape_in_place(std::string& text)
{
    size_t n = text.size();
    if (text.find('\\') == std::string::npos)
        return;
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < n) {
            char e = text[++i];
            switch (e) {
            case 'r':
                c = '\r';
                break;
            case 'n':
                c = '\n';
                break;
            case 't':
                c = '\t';
                break;
            default:
                c = e;
                break;
            }
        }
        text[out++] = c;
    }
    text.resize(out);
}

std::string unescape(std::string_view text)
{
    std::string copy(text);
    unescape_in_place(copy);
    return copy;
}

std::string maybe_unescape(std::string_view text)
{
    std::string copy(text);
    if (options().escape)
        unescape_in_place(copy);
    return copy;
}

std::string join_words(int count, char** words)
{
    if (count == 1)
        return words[0];
    std::string joined;
    for (int i = 0; i < count; ++i) {
        if (i)
            joined += ' ';
        std::string_view word = words[i];
        if (word.empty())
            joined += "{}";
        else if (word.find(' ') != std::string_view::npos)
            joined.append("{").append(word).append("}");
        else
            joined.append(word);
    }
    return joined;
}

bool is_plain_decimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    int digits = 0;
    int points = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && points == 0)
            ++points;
        else
            return false;
    }
    return digits > 0;
}

// ---------------------------------------------------------------------------------------------
// Results and reports

void set_result_int(Interp* interp, long long value)
{
    char buffer[24];
    size_t length = write_int(buffer, static_cast<std::int64_t>(value));
    interp->result.assign(std::string_view(buffer, length));
}

void set_result_bool(Interp* interp, bool value)
{
    interp->result.clear();
    interp->result.push_back(value ? '1' : '0');
}

void set_result_format(Interp* interp, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        n = 0;
    if (static_cast<size_t>(n) < sizeof buffer) {
        interp->result.assign(buffer, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    big.resize(static_cast<size_t>(n));
    interp->result = std::move(big);
}

int report_error(Interp* interp, const char* format, ...)
{
    console_init();
    if (!format || !*format)
        return Error;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return report_error_text(interp, buffer);
}

int report_error_text(Interp* interp, std::string_view text)
{
    ProcessState& ps = process();
    std::string message(text.substr(0, 1023));
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
        message.pop_back();
    if (interp && interp->global_frame)
        set_var(interp, "::errorMsg", message);
    ++ps.error_reports;
    if (ps.options.stacktrace)
        ps.error_trace = ps.stack_trace; // for the runner, should the report not be shown
    if (ps.quiet) {
        ps.quiet = 0; // the first report inside catch or try is recorded, not shown
        return Error;
    }
    if (ps.cgi) {
        console_write("<font color=\"grey\">");
        console_write(message);
        console_write("</font><br>");
        return Error;
    }
    if (!diagnostics_shown())
        return Error;
    print_error_report(message, ps.stack_trace);
    return Error;
}

void print_error_report(std::string_view message, const std::vector<std::string>& trace)
{
    ProcessState& ps = process();
    DiagnosticScope diagnostic;
    ps.shown_error_reports = ps.error_reports;
    if (ps.step_mode) {
        set_text_attr(0xE0);
        console_write("Breakpoint ");
    } else if (ps.options.stacktrace) {
        console_write("Error: ");
    }
    console_write(message);
    console_write("\r\n");
    if (ps.options.stacktrace) {
        console_write("\r\n");
        for (size_t i = trace.size(); i-- > 0;) {
            std::string entry = trace[i];
            while (!entry.empty() && (entry.back() == '\r' || entry.back() == '\n' || entry.back() == '\t' || entry.back() == ' '))
                entry.pop_back();
            bool newest = i + 1 == trace.size();
            set_text_attr(newest ? 0x0E : 0x06);
            console_write(newest ? "   At:" : "   In:");
            reset_colour();
            console_printf(" %s\r\n", entry.c_str());
        }
    }
    reset_colour();
}

namespace {
const char* const kInterpErrors[] = { "No error", "Syntax error", "Expected integer", "Stack overflow",
    "Error calling Velement", "Memory allocation", "Can't unset a struct member", "Error" };
const char* const kCodeNames[] = { "ok", "error", "return", "break", "continue", "exit", "stop", "goto", "defined" };
} // namespace

int end_script_with(Interp* interp, const char* command, std::string_view value)
{
    if (value.empty()) {
        process().exit_status = 0;
        return Exit;
    }
    if (!is_integer_text(value))
        return report_error(interp, "%s: Exit code '%.*s' is not an integer\n", command,
                            static_cast<int>(value.size()), value.data());
    process().exit_status = atol32(std::string(value).c_str());
    return Exit;
}

void report_error_code(Interp* interp, int number, const char* text)
{
    bool known = number >= 0 && number <= 7;
    bool shown = (process().debug || options().verbose) && text && known;
    if (shown) {
        DiagnosticScope diagnostic;
        console_printf("%s: %s\r\n", text, kInterpErrors[number]);
    }
    ++process().error_reports;
    if (shown)
        process().shown_error_reports = process().error_reports;
    if (interp && interp->global_frame) {
        set_var(interp, "::errorCode", std::to_string(number));
        if (known)
            set_var(interp, "::errorMsg", kInterpErrors[number]);
    }
}

const char* code_name(int code) { return code >= 0 && code <= 8 ? kCodeNames[code] : nullptr; }

int code_from_name(std::string_view name, bool* ok)
{
    for (int i = 0; i <= 8; ++i) {
        if (name == kCodeNames[i]) {
            *ok = true;
            return i;
        }
    }
    *ok = false;
    return 0;
}

const char* return_code_name(Interp* interp, int code)
{
    if (code < 0 || code > 8)
        return "Unhandled error";
    if (interp && interp->global_frame)
        set_var(interp, "::errorCode", std::to_string(code));
    return kCodeNames[code];
}

int wrong_args(Interp* interp, int argc, char** argv)
{
    reset_colour();
    if (argc >= 2) {
        std::string_view last = argv[argc - 1];
        bool help = last == "/?";
        if (!help && last.size() == 6) {
            std::string lower(last);
            for (auto& c : lower)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            help = lower == "--help";
        }
        if (help) {
            if (CommandRecord* help_command = kestaGetCommand(interp, "help")) {
                std::string word0 = "help";
                std::string word1 = argv[0];
                char* help_argv[] = { word0.data(), word1.data(), nullptr };
                return help_command->handler(interp, 2, help_argv, help_command->data);
            }
        }
    }
    if (argc < 1)
        return Error;
    DiagnosticScope diagnostic;
    console_printf("Wrong number of args (%i) for '%.50s'\n\n", argc, argv[0]);
    console_write("Arg\tValue\n");
    for (int i = 0; i < argc; ++i) {
        if (std::strlen(argv[i]) < 30)
            console_printf("%li:\t%-.50s\n", static_cast<long>(i), argv[i]);
        else
            console_printf("%li:\t%-.50s...\n", static_cast<long>(i), argv[i]);
    }
    console_printf("\nArguments may need enclosing [] {} or \"\". Try: help %s\n", argv[0]);
    ProcessState& ps = process();
    ps.shown_error_reports = ++ps.error_reports;
    if (interp && interp->global_frame) {
        set_var(interp, "::errorCode", "6");
        set_var(interp, "::errorMsg", "Wrong number of arguments");
    }
    return Stop;
}

#if defined(__clang__)
// clang 14 cannot evaluate libstdc++ 12's std::string() at compile time; the state is then
// made before every other static object instead.
[[gnu::init_priority(101)]] ProcessState detail::process_state;
#else
constinit ProcessState detail::process_state;
#endif

} // namespace kesta
