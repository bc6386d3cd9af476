// Interpreter-level commands: options, evaluation helpers, substitution and child interpreters.

#include "commands/registry.h"
#include "core/config.h"
#include "incw/console.h"
#include "tools/shell.h"

#include <cctype>

namespace kesta {

namespace {

// Returns a lower-cased copy, byte by byte; the cast through unsigned char keeps std::tolower
// defined for bytes above 127.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// With one argument, "on" in any case turns autoexec on and every other word turns it off. With no
// argument, the current state is printed and the result is left alone. Both paths return Ok.
int kestaCommandAutoexec(Interp*, int argc, char** argv, void*)
{
    Options& o = options();
    if (argc == 2) {
        if (lower(argv[1]) == "on") {
            o.autoexec = 1;
        } else {
            o.autoexec = 0;
            // Turning autoexec off also reloads the escape option from the BackslashEscapes
            // setting. This is the counterpart of "option escape on", which turns autoexec off.
            config_flag("BackslashEscapes", o.escape);
        }
        return Ok;
    }
    console_write(o.autoexec ? "Autoexec is ON\n" : "Autoexec is OFF\n");
    return Ok;
}

// Answers the interpreter's command counter as an integer. "-reset" zeroes it first, so the answer
// is then 0. Any other argument is an error that leaves the counter as it was.
int kestaCommandCmdCount(Interp* interp, int argc, char** argv, void*)
{
    if (argc == 2) {
        if (std::string_view(argv[1]) != "-reset")
            return report_error(interp, "%s: Unknown option '%s'\n", argv[0], argv[1]);
        interp->command_counter = 0;
    }
    set_result_int(interp, interp->command_counter);
    return Ok;
}

// Builds one script from all arguments joined by single spaces and evaluates it in the same
// interpreter, so its result and return code become this command's. For example, eval {set a 1} b
// gives the script "set a 1 b".
int kestaCommandEval(Interp* interp, int argc, char** argv, void*)
{
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        // Only one pair of outer braces is taken off, and only when the word both starts and ends
        // with one. "{}" becomes empty but still gets its separating space, while "{a}b" stays as
        // written.
        if (word.size() >= 2 && word.front() == '{' && word.back() == '}')
            word = word.substr(1, word.size() - 2);
        if (i > 1)
            script += ' ';
        script.append(word);
    }
    // With no arguments, or a single empty word, the result is cleared instead of evaluating an
    // empty script.
    if (script.empty()) {
        interp->result.clear();
        return Ok;
    }
    return hadroEval(interp, script);
}

// Evaluates argv[1] with "{*}" written in front of it, as one script. argc is not read here, so
// argv[1] must be present.
int kestaCommandExpand(Interp* interp, int, char** argv, void*)
{
    std::string script = "{*}";
    script += argv[1];
    return hadroEval(interp, script);
}

int kestaCommandEscape(Interp* interp, int, char** argv, void*)
{
    // escape and unescape both always return Ok and read argv[1] without looking at argc.
    set_result(interp, escape_core(argv[1]));
    return Ok;
}

int kestaCommandUnescape(Interp* interp, int, char** argv, void*)
{
    set_result(interp, unescape(argv[1]));
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// option

struct SavedOptions {
    // False until the first option command copies the live options in. From then on the copies
    // change only through push.
    bool filled = false;
    // One saved copy per setting. expression holds the raw flow_eval flag, the inverse of what the
    // option reports, and verbose is saved and restored together with echo.
    int autoexec, echo, verbose, escape, expression, preprocessor, stacktrace, breakpoint;
};

SavedOptions& saved_options()
{
    // A function-local static, so a single snapshot is shared by every call and every interpreter
    // of the process, built on first use.
    static SavedOptions saved;
    return saved;
}

void print_options()
{
    const Options& o = options();
    // Maps a flag to "on" or "off" for the %3s columns, which right-align both words in three
    // characters.
    auto state = [](int on) { return on ? "on" : "off"; };
    console_printf("Option Settings:\n\n");
    console_printf("Subcommand    Arg  Comment\n");
    console_printf("%s\n", std::string(75, '-').c_str());
    console_printf("autoexec      %3s: Autoexec unknown (disables CLI C-like escapes if ON)\n", state(o.autoexec));
    console_printf("echo          %3s: Echo command and error results\n", state(o.echo));
    console_printf("escape        %3s: C-like escapes. (Disabled in CLI by autoexec ON)\n", state(o.escape));
    // The expression row shows "on" when flow_eval is 0, that is when flow control goes through
    // [expr]. The same inversion is used when kestaCommandOption answers a query.
    console_printf("expression    %3s: Flow control uses %s\n", state(!o.flow_eval), o.flow_eval ? "[eval]" : "[expr]");
    console_printf("preprocessor  %3s: Macro preprocessor\n", state(o.preprocessor));
    console_printf("stacktrace    %3s: Debug stack trace\n", state(o.stacktrace));
    console_printf("breakpoint    %3s: Debugging Breakpoints\n", state(o.breakpoints));
}

// option names a setting, then any number of action words applied left to right; the setting and
// the actions are both case-insensitive. Without arguments the table is printed, and with only a
// setting name the result is ON or OFF.
int kestaCommandOption(Interp* interp, int argc, char** argv, void*)
{
    Options& o = options();
    SavedOptions& saved = saved_options();
    // The snapshot is taken on the first call of any kind. A pop before any push therefore
    // restores the value the setting had at that first call, not anything from configuration.
    if (!saved.filled) {
        saved = { true, o.autoexec, o.echo, o.verbose, o.escape, o.flow_eval, o.preprocessor, o.stacktrace,
            o.breakpoints };
    }
    if (argc == 1) {
        print_options();
        return Ok;
    }
    std::string setting = lower(argv[1]);
    static const char* const kSettings[] = { "autoexec", "echo", "escape", "expression", "preprocessor",
        "stacktrace", "breakpoint" };
    bool known = false;
    // The setting name is checked against the whole table before any action runs, so an unknown
    // setting changes nothing.
    for (const char* name : kSettings)
        known = known || setting == name;
    // An unknown setting is both reported and left as the result, so a script catching the error
    // sees the same message. The command returns Error.
    if (!known) {
        std::string message = std::string(argv[0]) + ": Unknown option " + argv[1] + "\n";
        report_error_text(interp, message);
        set_result(interp, message);
        return Error;
    }
    // Words run in order: "option echo push off" saves echo and verbose, then turns both off, and
    // a later "option echo pop" brings them back. A word that is none of on, off, push, pop or
    // reset does nothing.
    for (int i = 2; i < argc; ++i) {
        std::string word = lower(argv[i]);
        bool on = word == "on", off = word == "off", push = word == "push", pop = word == "pop",
             reset = word == "reset";
        if (setting == "autoexec") {
            if (on || off)
                o.autoexec = on;
            else if (push)
                saved.autoexec = o.autoexec;
            else if (pop)
                o.autoexec = saved.autoexec;
            else if (reset)
                config_flag("AutoExec", o.autoexec);
        } else if (setting == "echo") {
            // on and off set echo and verbose together, while reset reads each from its own
            // setting.
            if (on || off)
                o.echo = o.verbose = on;
            else if (push) {
                saved.echo = o.echo;
                saved.verbose = o.verbose;
            } else if (pop) {
                o.echo = saved.echo;
                o.verbose = saved.verbose;
            } else if (reset) {
                config_flag("ConsoleEcho", o.echo);
                config_flag("Verbose", o.verbose);
            }
        } else if (setting == "escape") {
            // Turning escapes on forces autoexec off, and so does a reset that reads escapes as
            // on. Turning escapes off leaves autoexec alone.
            if (on) {
                o.escape = 1;
                o.autoexec = 0;
            } else if (off)
                o.escape = 0;
            else if (push)
                saved.escape = o.escape;
            else if (pop)
                o.escape = saved.escape;
            else if (reset) {
                config_flag("BackslashEscapes", o.escape);
                if (o.escape)
                    o.autoexec = 0;
            }
        } else if (setting == "expression") {
            // The setting is stored inverted: "expression on" clears flow_eval so flow control
            // uses [expr], and "off" sets it so flow control uses [eval].
            if (on || off)
                o.flow_eval = off;
            else if (push)
                saved.expression = o.flow_eval;
            else if (pop)
                o.flow_eval = saved.expression;
            else if (reset) {
                // The configuration names the non-inverted sense, so the current state is passed
                // in that sense and converted back. flow_eval changes only when config_flag
                // returns true.
                int uses_expression = !o.flow_eval;
                if (config_flag("FlowControlUsesExpression", uses_expression))
                    o.flow_eval = !uses_expression;
            }
        } else if (setting == "preprocessor") {
            if (on || off)
                o.preprocessor = on;
            else if (push)
                saved.preprocessor = o.preprocessor;
            else if (pop)
                o.preprocessor = saved.preprocessor;
            else if (reset)
                config_flag("EnablePreprocessor", o.preprocessor);
        } else if (setting == "stacktrace") {
            if (on || off)
                o.stacktrace = on;
            else if (push)
                saved.stacktrace = o.stacktrace;
            else if (pop)
                o.stacktrace = saved.stacktrace;
            else if (reset)
                config_flag("StackTrace", o.stacktrace);
        } else if (setting == "breakpoint") {
            if (on || off)
                o.breakpoints = on;
            else if (push)
                saved.breakpoint = o.breakpoints;
            else if (pop)
                o.breakpoints = saved.breakpoint;
            else if (reset)
                o.breakpoints = 1;
            // After each word on this setting, while breakpoints are on, echo and stacktrace are
            // forced on as well. Verbose is not touched, and turning breakpoints off does not undo
            // the other two.
            if (o.breakpoints) {
                o.echo = 1;
                o.stacktrace = 1;
            }
        }
    }
    // With a setting name only, the result answers its state in upper case. When action words were
    // given, the result is left as it was.
    if (argc == 2) {
        int state = 0;
        if (setting == "autoexec")
            state = o.autoexec;
        else if (setting == "echo")
            state = o.echo;
        else if (setting == "escape")
            state = o.escape;
        else if (setting == "expression")
            state = !o.flow_eval;
        else if (setting == "preprocessor")
            state = o.preprocessor;
        else if (setting == "stacktrace")
            state = o.stacktrace;
        else
            state = o.breakpoints;
        set_result(interp, state ? "ON" : "OFF");
    }
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// subst

size_t matching(std::string_view text, size_t open, char open_char, char close_char)
{
    // Returns the position of the close_char that balances the open_char at `open`, counting
    // nesting, or npos when the text ends first. No escapes or quotes are considered. For example,
    // "{a{b}c}d" from 0 gives 6.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == open_char)
            ++depth;
        else if (text[i] == close_char && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// Bytes that may continue a variable name after '$' are letters, digits and : & _ . ( ). Inside
// parentheses spaces and tabs are accepted too, so "$a(x y) z" names "a(x y)" and stops before "
// z".
bool subst_name_char(char c, bool in_parentheses)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '&' || c == '_' || c == '.' || c == '('
        || c == ')' || (in_parentheses && (c == ' ' || c == '\t'));
}

// Options may come anywhere and match in any case; the last word that is not an option is the
// text. Only variable values are unescaped: the text's own bytes, backslashes included, are copied
// as they stand. A failed lookup or command leaves an empty result and still returns Ok.
int kestaCommandSubst(Interp* interp, int argc, char** argv, void*)
{
    bool backslashes = true, commands = true, variables = true;
    std::string_view text;
    for (int i = 1; i < argc; ++i) {
        std::string word = lower(argv[i]);
        if (word == "-nobackslashes")
            backslashes = false;
        else if (word == "-nocommands")
            commands = false;
        else if (word == "-novariables")
            variables = false;
        else
            text = argv[i];
    }
    std::string out;
    // Looks a name up as `set` would and appends its value; false when it is missing.
    auto append_variable = [&](std::string_view name) {
        // The lookup leaves the variable's value in interp->result. The result held before it is
        // therefore set aside, the value taken out, and the old result put back.
        std::string saved = std::move(interp->result);
        int code = get_set_var(interp, name, nullptr, false, "subst");
        std::string value = std::move(interp->result);
        interp->result = std::move(saved);
        if (code != Ok) {
            std::string n(name);
            report_error(interp, "%s: Variable '%s' not found\n", "subst", n.c_str());
            return false;
        }
        // With -nobackslashes the value is appended raw.
        if (backslashes)
            unescape_in_place(value);
        out += value;
        return true;
    };
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '$' && variables) {
            // "${name}" takes everything up to the balancing brace, spaces and nested braces
            // included, and "${}" adds nothing. An unbalanced "${" falls through to the plain-name
            // scan, where '{' ends the name at once, so the '$' is copied and the brace follows as
            // text.
            if (i + 1 < text.size() && text[i + 1] == '{') {
                size_t close = matching(text, i + 1, '{', '}');
                if (close != std::string_view::npos) {
                    std::string_view name = text.substr(i + 2, close - i - 2);
                    if (!name.empty() && !append_variable(name)) {
                        interp->result.clear();
                        return Ok;
                    }
                    i = close + 1;
                    continue;
                }
            }
            size_t j = i + 1;
            int parentheses = 0;
            while (j < text.size() && subst_name_char(text[j], parentheses > 0)) {
                if (text[j] == '(')
                    ++parentheses;
                else if (text[j] == ')')
                    --parentheses;
                ++j;
            }
            std::string_view name = text.substr(i + 1, j - i - 1);
            // A '$' followed by no name byte, as in "5$" or "$ ", is copied unchanged.
            if (name.empty()) {
                out += c;
                ++i;
                continue;
            }
            if (!append_variable(name)) {
                interp->result.clear();
                return Ok;
            }
            i = j;
            continue;
        }
        // A '[' right after a backslash is copied literally, and the backslash stays with it since
        // text bytes are not unescaped. An unbalanced '[' is also copied as text.
        if (c == '[' && commands && !(i > 0 && text[i - 1] == '\\')) {
            size_t close = matching(text, i, '[', ']');
            if (close != std::string_view::npos) {
                std::string script(text.substr(i + 1, close - i - 1));
                int code = hadroEval(interp, script);
                // Return and Continue count as success, and the result they leave is substituted.
                // Error, Break or any other code abandons the whole substitution with an empty
                // result.
                if (code != Ok && code != Return && code != Continue) {
                    interp->result.clear();
                    return Ok;
                }
                out += interp->result;
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    // The result is only set here, so the command substitutions above may overwrite interp->result
    // freely on the way.
    interp->result = std::move(out);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// interp

int kestaCommandInterp(Interp* interp, int argc, char** argv, void*)
{
    // Each "-var NAME" pair copies NAME's current value from this interpreter into the child. Any
    // other word becomes the script, the last one winning, and a trailing "-var" with no name is
    // taken as the script.
    std::string script;
    std::vector<std::pair<std::string, std::string>> passed;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "-var" && i + 1 < argc) {
            std::string name = argv[++i];
            Var* var = kestaGetVar(interp, name);
            if (!var)
                return report_error(interp, "%s: Variable '%s' not found\n", argv[0], name.c_str());
            passed.emplace_back(name, std::string(var_value(interp, var)));
            continue;
        }
        script = word;
    }
    ProcessState& ps = process();
    // The depth is checked before anything is built, so a refused child leaves no state behind.
    if (ps.interp_depth >= kMaxInterpDepth)
        return report_error(interp, "%s: Nesting too deep (more than %d interpreters)\n", argv[0], kMaxInterpDepth);
    // The struct increments the depth in its constructor and decrements it in its destructor.
    // Every return below, the error returns included, therefore releases this child's slot.
    struct Nesting { // counts this child while it lives, however the evaluation ends
        int& depth;
        explicit Nesting(int& d) : depth(++d) { }
        ~Nesting() { --depth; }
    } nesting(ps.interp_depth);
    // Each return after the child is created sets ps.interp back to this value.
    Interp* parent = ps.interp;
    auto child = std::make_unique<Interp>();
    interp_init(child.get());
    // The child gets the core commands and variables first, so a passed variable with a core
    // variable's name overwrites it.
    register_core_commands(child.get(), 0);
    set_core_variables(child.get(), 0, nullptr);
    for (const auto& [name, value] : passed) {
        if (set_var(child.get(), name, value) != 0) {
            // A failed assignment tears the child down before the error is reported in this
            // interpreter.
            interp_teardown(child.get());
            ps.interp = parent;
            return report_error(interp, "%s: Failed to set variable '%s'\n", argv[0], name.c_str());
        }
    }
    int code = hadroEval(child.get(), script);
    if (code == Error) // a report in the child is the caller's to catch
        if (Var* message = kestaGetVar(child.get(), "::errorMsg"))
            set_var(interp, "::errorMsg", var_value(child.get(), message));
    // Exit closes the child and returns Ok, while Error, Break and Return come back as they are.
    // Every other code, including Ok, hands the child to an interactive shell and returns Ok once
    // the shell ends.
    if (code == Exit) {
        code = Ok;
    } else if (code != Error && code != Break && code != Return) {
        // Any other ending (a script that simply ends, too) leaves the child to the shell.
        run_shell(child.get(), shell_host_name(), ps.prompt_format);
        code = Ok;
    }
    // The child's result is copied out before teardown and becomes this command's result, whatever
    // the code.
    std::string result = child->result;
    interp_teardown(child.get());
    ps.interp = parent;
    interp->result = std::move(result);
    return code;
}

const CommandEntry kEntries[] = {
    { "autoexec", kestaCommandAutoexec, 1, 2 },
    { "cmdcount", kestaCommandCmdCount, 1, 2 },
    { "eval", kestaCommandEval },
    { "expand", kestaCommandExpand, 2, 2 },
    { "option", kestaCommandOption },
    { "subst", kestaCommandSubst, 2, -1 },
    { "unescape", kestaCommandUnescape, 2, 2 },
    { "escape", kestaCommandEscape, 2, 2 },
    { "interp", kestaCommandInterp },
};

} // namespace

extern const CommandFamily kInterpCommands { kEntries };

} // namespace kesta
