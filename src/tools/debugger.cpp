// The debugger behind the evaluator's hooks: the single-step prompt, the profiler, the variable
// listing shared by `vars` and the prompt, the value-kind test and the highlighting printer.

#include "tools/debugger.h"

#include "commands/system.h"

#include "core/numbers.h"
#include "incw/console.h"
#include "incw/strings.h"
#include "platform/clock.h"
#include "platform/terminal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kesta {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Letters, digits and underscore: the characters that continue a name, used by the highlighter to
// tell whether a number or keyword starts a fresh word.
bool is_word_char(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// The explicit '\0' test matters because strchr also finds a set's terminator, so without it the
// end-of-text '\0' would count as a member of every set.
bool one_of(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// -----------------------------------------------------------------------------------------
// The step prompt

void show_watches(Interp* interp)
{
    // Each watched name is looked up again in the current scope at every prompt. A name with no
    // variable, or whose shown text is empty, is reported out of scope, so an empty value looks
    // the same as a missing one.
    for (const std::string& name : interp->watched_names) {
        set_text_attr(0xE0);
        console_write("Watch:");
        reset_colour();
        console_write(" ");
        Var* var = kestaGetVar(interp, name);
        std::string value = var ? shown_value(interp, var) : std::string();
        if (value.empty()) {
            set_text_attr(0x4F);
            console_printf("'%s' is out of scope ", name.c_str());
        } else {
            set_text_attr(0x3E);
            // Names are cut to 30 characters. A value under 39 characters is shown whole; a longer
            // one shows its first 34 and "...", e.g. a 50-character value.
            console_printf("'%-.30s'->", name.c_str());
            if (value.size() < 39)
                console_printf("'%-.38s'", value.c_str());
            else
                console_printf("'%-.34s'...", value.c_str());
        }
        reset_colour();
        console_write("\n");
    }
}

void show_prompt(Interp* interp, std::string_view name)
{
    // Watches are printed above the prompt only while the watch toggle is on and at least one name
    // is watched.
    if (interp->watch_flag && !interp->watched_names.empty())
        show_watches(interp);
    set_text_attr(0xE0);
    console_printf("(%lu): Next ", static_cast<unsigned long>(interp->command_counter));
    set_text_attr(0x1F);
    // The name is printed with an explicit length because a string_view need not end in '\0'.
    console_printf("[%.*s]", static_cast<int>(name.size()), name.data());
    set_text_attr(0xE0);
    // "(ON) " carries a trailing space so both states are five characters wide and the prompt
    // keeps its length.
    console_printf("  Info Next Trace Resume Vars Watch%s Quit ", interp->watch_flag ? "(ON) " : "(OFF)");
    reset_colour();
    // The prompt has no newline and the next step blocks on a key, so it must be flushed to be
    // seen.
    console_flush();
}

// One key, folded to lower case; an extended key (cursor block, function keys) is -1.
int prompt_key()
{
    int key = read_key();
    // These lead codes are followed by a second code naming the key. That code is read and
    // dropped, so no cursor or function key can trigger a prompt command.
    if (key == platform::keys::Function || key == platform::keys::Extended) {
        read_key();
        return -1;
    }
    return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
}

// -----------------------------------------------------------------------------------------
// The profiler

struct CommandStats {
    // Counts every entry, recursive ones included.
    std::uint64_t calls = 0;
    // Wall time of the outermost calls only, with the commands they ran.
    std::uint64_t total_us = 0;
    // Time spent in this command minus the time of the commands it ran.
    std::uint64_t own_us = 0;
    int active = 0; // calls of it running now: a recursive call's time is counted once
};
struct RunningCommand {
    // Points into the profiler's map, whose values stay in place as it grows.
    CommandStats* stats;
    std::uint64_t start;
    std::uint64_t inner_us; // time of the commands it ran
};
struct Profiler {
    std::unordered_map<std::string, CommandStats> stats; // references stay valid as it grows
    std::vector<RunningCommand> running;
};
// One profiler for the whole process, made on first use.
Profiler& profiler()
{
    static Profiler p;
    return p;
}

// Finds or creates the entry for the name, counts the call and pushes a frame stamped with the
// current time. Each frame is closed by the next profile_end in last-in-first-out order.
void profile_begin(std::string_view name)
{
    Profiler& p = profiler();
    auto found = p.stats.find(std::string(name));
    if (found == p.stats.end())
        found = p.stats.emplace(std::string(name), CommandStats {}).first;
    CommandStats& stats = found->second;
    ++stats.calls;
    ++stats.active;
    p.running.push_back({ &stats, platform::monotonic_microseconds(), 0 });
}

// Also called for a command that switched profiling on, which has no beginning: then
// nothing is running.
void profile_end(std::string_view)
{
    Profiler& p = profiler();
    if (p.running.empty())
        return;
    // The innermost running command is the one ending. The name argument is ignored, so the stack
    // order alone decides which entry is closed.
    RunningCommand done = p.running.back();
    p.running.pop_back();
    std::uint64_t now = platform::monotonic_microseconds();
    // A clock that did not advance gives 0 rather than wrapping the unsigned subtraction.
    std::uint64_t elapsed = now > done.start ? now - done.start : 0;
    // Only the outermost of nested calls to one command adds to total_us. For example, f running
    // 10 ms and calling f for 4 ms gives total 10, not 14, because the inner end leaves active at
    // 1.
    if (--done.stats->active == 0)
        done.stats->total_us += elapsed;
    // Own time excludes nested commands: in the example, the outer f has elapsed 10 and inner 4,
    // so own 6; the inner f adds 4.
    done.stats->own_us += elapsed > done.inner_us ? elapsed - done.inner_us : 0;
    // The parent's inner time grows by the whole elapsed time of this child, so the child's time
    // leaves the parent's own time.
    if (!p.running.empty())
        p.running.back().inner_us += elapsed;
}

// -----------------------------------------------------------------------------------------
// The highlighting printer's state, kept from one line to the next.

struct HighlightState {
    bool in_string = false;
    bool in_comment = false;
};
HighlightState& highlight_state()
{
    static HighlightState state;
    return state;
}

// Names over 20 characters become their first 18 plus "..", 20 in all. For example, a 25-character
// name loses its last 7 characters. Wide listings never cut.
std::string cut_name(std::string_view name, bool wide)
{
    if (wide || name.size() <= 20)
        return std::string(name);
    return std::string(name.substr(0, 18)) + ".."; // the column keeps its width
}

// Pads a value with dots to 48 characters. A value of 48 or more becomes its first 46 plus "..".
// For example, "12" becomes "12" and 46 dots.
std::string dotted_value(std::string value)
{
    if (value.size() >= 48)
        return value.substr(0, 46) + "..";
    value.append(48 - value.size(), '.');
    return value;
}

// Colours the kind column. Any kind not named here, "stack" among them, gets 0x07.
int kind_colour(std::string_view kind)
{
    if (kind == "struct")
        return 0x0C;
    if (kind == "array")
        return 0x0B;
    if (kind == "integer")
        return 0x0A;
    if (kind == "int64")
        return 0x0D;
    if (kind == "float")
        return 0x0E;
    if (kind == "list")
        return 0x09;
    return 0x07;
}

std::string script_being_run;
// Set once any text is recorded, so a recorded empty script can be told apart from none.
bool script_recorded = false;

} // namespace

// ---------------------------------------------------------------------------------------------

void install_debugger()
{
    // The hooks are stored in the process state, and the evaluator calls them from there.
    ProcessState& ps = process();
    ps.step_hook = step_prompt;
    ps.profile_begin = profile_begin;
    ps.profile_end = profile_end;
    set_highlight_printer(highlight_line);
}

// Shows the prompt again after each key that neither lets the command run nor stops the script.
// argv[0] is the command about to run; argc is not used.
int step_prompt(Interp* interp, int, char** argv)
{
    ProcessState& ps = process();
    std::string_view name = argv[0];
    while (true) {
        show_prompt(interp, name);
        int key = prompt_key();
        // In a window the prompt line is erased with carriage returns, so the command's own output
        // takes its place.
        if (window_visible()) {
            console_write("\r");
            clear_to_eol(' ');
            console_write("\r");
        } else {
            console_write("\n"); // plain output cannot take the prompt back: it keeps its own line
        }
        switch (key) {
        // Prints "stack:" through report_error and then prompts again; 't' does the same but lets
        // the command run.
        case 'i':
            report_error(interp, "stack:\n");
            break;
        case 'n':
        case ' ':
            return Ok;
        case 't':
            report_error(interp, "stack:\n");
            return Ok;
        // Clearing step mode lets this and every later command run without a prompt.
        case 'r':
            ps.step_mode = 0;
            return Ok;
        case 'v':
            list_variables(interp, VarsListing {}, "vars");
            break;
        case 'w':
            interp->watch_flag = !interp->watch_flag;
            break;
        // Quit also clears step mode, so the prompt does not return once the script is stopped.
        // Extended keys arrive as -1 and fall to the default case.
        case 'q':
        case 3: // Ctrl-C
        case platform::keys::Escape: // also the end of piped input
            ps.step_mode = 0;
            reset_colour();
            return Stop;
        default:
            break;
        }
        // The colour is reset before the prompt is drawn again.
        reset_colour();
    }
}

// Tries three sources in order: the plain value text, then the read hook of the link target's
// type, and finally var_value of the variable itself.
std::string shown_value(Interp* interp, Var* var)
{
    if (std::string_view text; plain_value(interp, var, text))
        return std::string(text);
    Var* target = resolve_link(var);
    const VarTypeHooks& hooks = var_type_hooks(target->type);
    std::string out;
    if (hooks.read && hooks.read(interp, target, out) == Ok)
        return out;
    return std::string(var_value(interp, var));
}

// Collects first and prints after, so the returned vector is the same whether or not anything is
// printed.
std::vector<Var*> list_variables(Interp* interp, const VarsListing& listing, const char* command)
{
    // When the interpreter has no frame either, the header reports level 0 and nothing is listed.
    CallFrame* frame = listing.frame ? listing.frame : interp->frame;
    const bool print = !listing.quiet && !listing.names;
    if (print) {
        console_write("\nDefined ");
        // The header says "constants" only when constants are asked for and plain variables are
        // not.
        console_write(listing.constants && !listing.plain ? "constants " : "variables ");
        if (listing.has_pattern)
            console_printf("matching '%s' ", listing.pattern.c_str());
        console_printf("at level %i\n", frame ? frame->level : 0);
        console_write(std::string(75, '-') + "\n");
    }
    std::vector<Var*> shown;
    if (frame) {
        frame->variables.for_each([&](Var& var) {
            // Unnamed variables are skipped. Constants are kept only when listing.constants is
            // set, and the other variables only when listing.plain is set.
            if (var.name.empty() || !(var.is_constant ? listing.constants : listing.plain))
                return;
            if (listing.has_pattern && !wildcard_match(var.name, listing.pattern, true))
                return;
            shown.push_back(&var);
        });
    }
    if (!print)
        return shown;
    for (Var* var : shown) {
        Var* target = resolve_link(var);
        std::string value;
        std::string kind;
        // Tags such as "<struct>" and "<empty>" are printed as they are; real values are padded
        // with dots.
        bool placeholder = true; // shown as it is, not filled with dots
        switch (target->type) {
        case VarStruct:
            kind = "struct";
            value = "<struct>";
            break;
        case VarArray:
            kind = "array";
            value = "<array>";
            break;
        case VarStack:
            kind = "stack";
            value = "<stack>";
            break;
        default: {
            const VarTypeHooks& hooks = var_type_hooks(target->type);
            // The type's describe hook is preferred. The kind column is then derived from the text
            // shown, not from the type.
            value = hooks.describe ? hooks.describe(interp, target) : shown_value(interp, var);
            kind = value_kind(value);
            placeholder = value.empty();
            if (value.empty())
                value = "<empty>";
        }
        }
        set_text_attr(kind_colour(kind));
        // The kind column is exactly 8 wide: shorter kinds are padded, longer ones cut.
        console_printf("%-8.8s", kind.c_str());
        reset_colour();
        console_write(var->is_pointer ? "* " : "  ");
        if (listing.wide)
            console_printf("%s ", var->name.c_str());
        else
            console_printf("%-20.20s ", cut_name(var->name, false).c_str());
        console_write(placeholder ? value : dotted_value(value));
        console_write("\n");
    }
    // The hint repeats the calling command's name with -const when constants were not asked for.
    if (shown.empty()) {
        console_write("<no matches found>");
        if (!listing.constants)
            console_printf(" (try: %s -const)", command);
        console_write("\n");
    }
    return shown;
}

// ---------------------------------------------------------------------------------------------

void profiling_on() { process().profiling = 1; }

void profiling_off()
{
    // Commands still running lose their frames, so a later profile_end finds nothing to close.
    // Their calls stay counted but their time is lost. Active counts are zeroed so a later
    // session's outermost calls add to the totals again.
    process().profiling = 0;
    Profiler& p = profiler();
    for (RunningCommand& r : p.running)
        r.stats->active = 0;
    p.running.clear(); // they end unseen
}

void profile_clear()
{
    Profiler& p = profiler();
    // Running frames point into the map's values, so they are dropped along with the map.
    p.running.clear();
    p.stats.clear();
}

std::vector<ProfileEntry> profile_entries()
{
    std::vector<ProfileEntry> entries;
    for (const auto& [name, stats] : profiler().stats)
        entries.push_back({ name, stats.calls, stats.total_us, stats.own_us });
    std::sort(entries.begin(), entries.end(), [](const ProfileEntry& a, const ProfileEntry& b) {
        // Ties in total time fall back to name order, so the report order is stable.
        return a.total_us != b.total_us ? a.total_us > b.total_us : a.name < b.name;
    });
    return entries;
}

void print_profile_report()
{
    std::vector<ProfileEntry> entries = profile_entries();
    // The header sums own times, not totals. Nested commands' own times do not overlap, so each
    // microsecond is counted once.
    std::uint64_t calls = 0, own = 0;
    for (const ProfileEntry& e : entries) {
        calls += e.calls;
        own += e.own_us;
    }
    console_printf("Profile: %zu command(s), %llu call(s), %.3f ms\n", entries.size(),
        static_cast<unsigned long long>(calls), static_cast<double>(own) / 1000.0);
    console_printf("%-24s %10s %12s %12s %10s\n", "Command", "Calls", "Total ms", "Own ms", "Avg us");
    console_write(std::string(72, '-') + "\n");
    for (const ProfileEntry& e : entries) {
        // Divides the outermost-only total by all calls. For example, two recursive calls of f
        // with total 10 ms give 5000 us.
        double average = e.calls ? static_cast<double>(e.total_us) / static_cast<double>(e.calls) : 0.0;
        console_printf("%-24.24s %10llu %12.3f %12.3f %10.1f\n", e.name.c_str(),
            static_cast<unsigned long long>(e.calls), static_cast<double>(e.total_us) / 1000.0,
            static_cast<double>(e.own_us) / 1000.0, average);
    }
}

void set_script_text(std::string_view text)
{
    script_being_run.assign(text);
    script_recorded = true;
}

// Null until a script is recorded; after that it always points at the latest text.
const std::string* script_text() { return script_recorded ? &script_being_run : nullptr; }

// ---------------------------------------------------------------------------------------------
// The highlighting line printer

void highlight_line(bool reset, const std::vector<std::string>& keywords, std::string_view text,
    bool mark_line_ends, int keyword_attribute, int background, int string_attribute)
{
    HighlightState& state = highlight_state();
    // A reset clears the carried string and comment state and prints nothing.
    if (reset) {
        state = HighlightState {};
        return;
    }
    auto put = [](std::string_view piece) { console_write(piece); };
    const size_t n = text.size();
    // A string left open on the previous line takes its colour again from this line's first
    // character.
    if (n > 0 && state.in_string)
        set_text_attr(string_attribute);
    char previous = '\0';
    // A backslash following a backslash records '\0', so a quote after an escaped backslash still
    // closes the string. For example, "a\\" ends at its last quote, while in "a\"" that quote
    // stays inside.
    auto remember = [&previous](char c) { previous = c == '\\' && previous == '\\' ? '\0' : c; };
    size_t i = 0;
    while (i < n) {
        char c = text[i];
        char next = i + 1 < n ? text[i + 1] : '\0';
        if (state.in_comment) {
            set_text_attr(2);
            if (c == '*' && next == '/') {
                put("*/");
                i += 2;
                state.in_comment = false;
                reset_colour();
                previous = '/';
                continue;
            }
            put(text.substr(i, 1));
            remember(c);
            ++i;
            continue;
        }
        // Outside a string, '#' starts a comment that runs to the next '\r' or the end of the
        // text; a '\n' right after that '\r' is swallowed with it.
        if (!state.in_string && c == '#') {
            set_text_attr(2);
            size_t end = text.find('\r', i);
            put(text.substr(i, end == std::string_view::npos ? n - i : end - i));
            i = end == std::string_view::npos ? n : end + 1;
            if (i < n && text[i] == '\n')
                ++i;
            reset_colour();
            previous = '\0';
            continue;
        }
        if (!state.in_string && c == '/' && next == '*') {
            set_text_attr(2);
            put("/*");
            i += 2;
            state.in_comment = true;
            previous = '*';
            continue;
        }
        // A number starts at a digit or '.' that does not continue a word. It then takes hex
        // digits, '.', 'x', 'o' and 'b', so "0x1F" and "3.14" are each coloured whole.
        if (!state.in_string && !is_word_char(previous) && one_of(c, "01234567890.")) {
            set_text_attr(6);
            size_t start = i;
            while (i < n && one_of(text[i], "0123456789abcdefABCDEF.xob"))
                ++i;
            put(text.substr(start, i - start));
            reset_colour();
            previous = text[i - 1];
            continue;
        }
        if (!state.in_string && one_of(c, "[]{}();")) {
            set_text_attr(15);
            put(text.substr(i, 1));
            reset_colour();
            remember(c);
            ++i;
            continue;
        }
        // A variable takes name characters, '$', ':' and '.', so "$a:b.c" is coloured whole. A '{'
        // opens a region taken up to its matching '}' or the line's end, e.g. "${a b}".
        if (!state.in_string && c == '$') {
            set_text_attr(10);
            size_t start = i++;
            int depth = 0;
            while (i < n) {
                char v = text[i];
                if (depth > 0) {
                    if (v == '\r' || v == '\n')
                        break;
                    depth += v == '{' ? 1 : v == '}' ? -1 : 0;
                    ++i;
                    continue;
                }
                if (v == '{') {
                    ++depth;
                    ++i;
                    continue;
                }
                if (v == '}' || !(is_word_char(v) || one_of(v, "$:.")))
                    break;
                ++i;
            }
            put(text.substr(start, i - start));
            reset_colour();
            // i is past start here, so text[i - 1] is the variable's last character.
            previous = text[i - 1];
            continue;
        }
        // An opening quote starts a string and an unescaped quote ends it. An escaped quote is
        // printed in the string's colour, which is still set.
        if (c == '"') {
            if (!state.in_string) {
                state.in_string = true;
                set_text_attr(string_attribute);
                put("\"");
            } else if (previous != '\\') {
                set_text_attr(string_attribute);
                put("\"");
                state.in_string = false;
                reset_colour();
            } else {
                put("\"");
            }
            remember(c);
            ++i;
            continue;
        }
        if (state.in_string) {
            put(text.substr(i, 1));
            remember(c);
            ++i;
            continue;
        }
        if (one_of(c, "+-*/%^~!<>=?")) {
            set_text_attr(background | 11);
            put(text.substr(i, 1));
            reset_colour();
            remember(c);
            ++i;
            continue;
        }
        // Keywords are tried only where a word starts, in list order, and the first match wins. A
        // leading '#' marks an exact-case keyword drawn in colour 13; others match in any case.
        if (!is_word_char(previous)) {
            bool matched = false;
            for (const std::string& entry : keywords) {
                bool exact = !entry.empty() && entry[0] == '#';
                std::string_view word = exact ? std::string_view(entry).substr(1) : std::string_view(entry);
                // n - i cannot underflow because i < n inside the loop.
                if (word.empty() || word.size() > n - i)
                    continue;
                std::string_view here = text.substr(i, word.size());
                if (exact ? here != word : !equal_nocase(here, word))
                    continue;
                char after = i + word.size() < n ? text[i + word.size()] : '\0';
                // A keyword that does not begin with an operator must end the word. For example,
                // "set" matches neither "settle" nor "set.x".
                if (!one_of(word[0], "+-/*%!~&|^<>?=") && (is_word_char(after) || after == '.'))
                    continue;
                set_text_attr(exact ? (background | 13) : (keyword_attribute | background));
                put(here);
                reset_colour();
                i += word.size();
                previous = here.back();
                matched = true;
                break;
            }
            if (matched)
                continue;
        }
        put(text.substr(i, 1));
        remember(c);
        ++i;
    }
    if (mark_line_ends) {
        set_text_attr(15);
        put("\xE2\x97\x84" + platform::cp437_to_utf8(0xD9)); // the console's glyphs 0x11 and 0xD9
    }
    reset_colour();
    put("\n");
}

} // namespace kesta
