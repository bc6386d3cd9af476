// System commands: running programs (exec, @, shell, spawn), the environment, rights, the user
// and the process, addresses, and what kind of value a word or a variable holds.
//
// Command lines run through the system's command interpreter; `spawn` starts its words as a
// program directly, with no interpreter between, and collects what it writes on both streams.

#include "commands/system.h"
#include "commands/registry.h"
#include "core/numbers.h"
#include "incw/console.h"
#include "incw/strings.h"
#include "platform/process.h"
#include "platform/sysinfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kesta {

namespace {

// The words from `first` on, joined by single spaces.
std::string joined(Interp* interp, int argc, char** argv, int first)
{
    std::string line;
    for (int i = first; i < argc; ++i) {
        // The space goes in only before the second and later words, so words exec, dir and /w with
        // first at 1 give "dir /w", with no space at either end.
        if (i > first)
            line += ' ';
        line += word_text(interp, argv, i);
    }
    return line;
}

// The program's output and error reach the terminal straight: what the console holds goes first.
void flush_console() { console_flush(); }

// Puts the title back should a child have changed it.
struct TitleKeeper {
    // The title is read when the keeper is built, so it is the one from before the child ran; the
    // destructor runs on every return after that point.
    std::string title = get_title();
    bool changed = false; // set when this program changed it for the child
    ~TitleKeeper()
    {
        // A saved title is written back; when none was read, the title is reset only if this
        // program set one itself, as shell does.
        if (!title.empty())
            set_title(title);
        else if (changed)
            reset_title();
    }
};

// exec command words
// @ command words
// (and any unknown command while autoexec is on: its own name starts the line)
int kestaCommandExec(Interp* interp, int argc, char** argv, void*)
{
    std::string_view name = argv[0];
    // Any name other than exec or @ means the command came in through autoexec, so the line starts
    // at word 0: "dir /w" runs "dir /w", and "exec dir /w" runs the same line.
    bool autoexec = name != "exec" && name != "@";
    std::string line = maybe_unescape(joined(interp, argc, argv, autoexec ? 0 : 1));
    // Emptied first, so when the child does not start and Error is returned with no message, no
    // earlier value is left as the result.
    set_result(interp, "");
    if (autoexec && !platform::shell_can_run(name)) { // a mistyped command must not reach the shell
        std::string n(name);
        return report_error(
            interp, "eval: Command or proc '%.50s' was not found (autoexec is ON)\n", n.c_str());
    }
    flush_console();
    // Declared after the flush and before the child starts, so the title is restored once the
    // child has ended, on the error return as well.
    TitleKeeper title;
    platform::ChildOutcome outcome = platform::run_shell_line(line, platform::ChildStreams::Inherit);
    if (!outcome.started)
        return Error;
    // The child's exit code becomes the result, and the command returns Ok even when that code is
    // not zero.
    set_result_int(interp, outcome.exit_code);
    return Ok;
}

// shell ?command words?: an interactive shell, after running the words when there are any
int kestaCommandShell(Interp* interp, int argc, char** argv, void*)
{
    std::string line = maybe_unescape(joined(interp, argc, argv, 1));
    set_result(interp, "");
    // The banner is shown only when no words were given, since the shell is then entered directly.
    if (argc < 2)
        console_printf("Type EXIT to exit the shell and return to %s\n\n", "Kesta");
    flush_console();
    TitleKeeper title;
    set_title("Command Shell");
    // Marked so that when no earlier title was read, the destructor resets the title rather than
    // leaving "Command Shell".
    title.changed = true;
    platform::ChildOutcome outcome = platform::run_interactive_shell(line);
    if (!outcome.started)
        return Error;
    // The result is always "0", whatever the shell exits with, unlike exec, which reports the exit
    // code.
    set_result(interp, "0");
    return Ok;
}

// spawn varName ?-echo? ?-nowait? command words
int kestaCommandSpawn(Interp* interp, int argc, char** argv, void*)
{
    bool echo = false;
    bool nowait = false;
    int first = 2;
    // Flags are looked for only in words 2 and 3 and stop at the first other word: "spawn out
    // -echo ls -l" runs ls -l with echo on, while "spawn out ls -echo" hands -echo to ls.
    for (; first < 4 && first < argc; ++first) {
        std::string_view word = argv[first];
        if (equal_nocase(word, "-echo"))
            echo = true;
        else if (equal_nocase(word, "-nowait"))
            nowait = true;
        else
            break;
    }
    // Flags with no program after them count as a wrong number of words.
    if (first >= argc)
        return wrong_args(interp, argc, argv);
    std::vector<std::string> words;
    for (int i = first; i < argc; ++i)
        words.push_back(maybe_unescape(word_text(interp, argv, i)));
    std::string collected;
    platform::ChildOutcome outcome;
    flush_console();
    {
        // The keeper sits in its own block so the title is put back before the error message or
        // the variable is written.
        TitleKeeper title;
        if (nowait) {
            // Nothing is collected from a detached child, so `collected` stays empty.
            outcome = platform::start_detached_child(words);
        } else {
            outcome = platform::run_child(
                words, platform::ChildStreams::Merged, [&](platform::ChildStream, std::string_view bytes) {
                    collected.append(bytes);
                    if (echo) {
                        console_write(bytes);
                        console_flush();
                    }
                });
        }
    }
    if (!outcome.started) {
        // The message shows the words as typed, joined again, next to the first unescaped word
        // that failed to start.
        std::string line = joined(interp, argc, argv, first);
        return report_error(interp,
            "%s: Error creating child process for:\n'%s'\nCommand:'%s'\n"
            "%s: Try prefixing the command with: %s\n",
            argv[0], words[0].c_str(), line.c_str(), argv[0], platform::shell_prefix_hint());
    }
    std::string text = escape_core(collected);
    std::string_view name = argv[1];
    // A name starting with '-' asks for the output itself: "spawn - dir" answers with the escaped
    // text instead of storing it.
    if (!name.empty() && name[0] == '-') {
        set_result(interp, text);
        return Ok;
    }
    if (set_var(interp, name, text) != 0)
        return Error;
    // When stored, the result is the length of the escaped text, not of the raw output.
    set_result_int(interp, static_cast<long long>(text.size()));
    return Ok;
}

// getenv name
int kestaCommandGetenv(Interp* interp, int, char** argv, void*)
{
    std::string value;
    // A failed lookup clears `value`, so a missing variable answers empty with Ok status.
    if (!platform::get_environment_variable(word_text(interp, argv, 1), value))
        value.clear();
    set_result(interp, escape_core(value));
    return Ok;
}

// setenv name value
int kestaCommandSetenv(Interp* interp, int, char** argv, void*)
{
    // The result reports whether the platform call succeeded; the command itself returns Ok either
    // way.
    set_result_bool(
        interp, platform::set_environment_variable(word_text(interp, argv, 1), word_text(interp, argv, 2)));
    return Ok;
}

// elevate ?words?: nothing is ever relaunched; the answer says whether the rights are there
int kestaCommandElevate(Interp* interp, int, char**, void*)
{
    set_result_bool(interp, platform::running_as_root());
    return Ok;
}

int kestaCommandIsElevated(Interp* interp, int, char**, void*)
{
    set_result_bool(interp, platform::running_as_root());
    return Ok;
}

// Unlike is_elevated, this asks about the user's standing through platform::user_is_administrator,
// not about the running process.
int kestaCommandIsAdmin(Interp* interp, int, char**, void*)
{
    set_result_bool(interp, platform::user_is_administrator());
    return Ok;
}

// hostname ?adapter?
int kestaCommandHostname(Interp* interp, int argc, char** argv, void*)
{
    char query[] = "hostname";
    // A fresh word list is built so the network query always sees "hostname" as word 0 whatever
    // name this command was called by, and gets the adapter as word 1 only when one was given.
    char* words[] = { query, argc > 1 ? argv[1] : nullptr };
    return answer_network_query(interp, argc > 1 ? 2 : 1, words);
}

int kestaCommandUsername(Interp* interp, int, char** argv, void*)
{
    std::string name;
    if (!platform::user_name(name))
        return report_error(interp, "%s: Failed\n", argv[0]);
    set_result(interp, name);
    return Ok;
}

// getsid accountName
int kestaCommandGetsid(Interp* interp, int, char** argv, void*)
{
    std::string identifier;
    if (!platform::account_identifier(word_text(interp, argv, 1), identifier)) {
        // The result is emptied before the error is reported, so no stale identifier remains.
        set_result(interp, "");
        return report_error(interp, "%s: Failed\n", argv[0]);
    }
    set_result(interp, identifier);
    return Ok;
}

// pid, tid: the name tells them apart
int kestaCommandPid(Interp* interp, int, char** argv, void*)
{
    // Any name other than "pid", as with tid, answers the thread id.
    bool process = std::string_view(argv[0]) == "pid";
    set_result_format(interp, "%lu", process ? platform::process_id() : platform::thread_id());
    return Ok;
}

// mem_used ?pid? ?-ws?
int kestaCommandMemUsed(Interp* interp, int argc, char** argv, void*)
{
    // A -ws anywhere wins over a pid, and its answer is in kilobytes, while the other answer is in
    // bytes.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "-ws") {
            long long kilobytes = platform::private_resident_kilobytes();
            set_result_format(interp, "%lld", kilobytes);
            return Ok;
        }
    }
    // A pid of zero or below is handed on as 0.
    long long pid = argc > 1 ? atol64(argv[1]) : 0;
    set_result_format(interp, "%lld", platform::resident_bytes(pid > 0 ? static_cast<long>(pid) : 0));
    return Ok;
}

// is_active procName: 1 running in this frame, 2 further up the calls, else 0
int kestaCommandIsActive(Interp* interp, int, char** argv, void*)
{
    std::string_view name = word_text(interp, argv, 1);
    int answer = 0;
    CallFrame* frame = interp->frame;
    // At level 0 no procedure is running, so the answer stays 0; a match in the current frame
    // gives 1 and stops the walk up, so 1 wins over 2.
    if (frame && frame->level > 0) {
        if (frame->has_procedure && frame->procedure_name == name)
            answer = 1;
        for (CallFrame* up = frame->parent; !answer && up; up = up->parent)
            if (up->has_procedure && up->procedure_name == name)
                answer = 2;
    }
    set_result_int(interp, answer);
    return Ok;
}

// type word ?-var?
int kestaCommandType(Interp* interp, int argc, char** argv, void*)
{
    std::string_view word = word_text(interp, argv, 1);
    bool var_only = argc > 2 && std::string_view(argv[2]) == "-var";
    std::string_view name = word;
    CallFrame* frame = interp->frame;
    // A leading "::" looks the name up in the global frame: "::x" finds the global x, though
    // value_kind still gets the whole word when nothing is found.
    if (name.substr(0, 2) == "::") {
        name.remove_prefix(2);
        frame = interp->global_frame.get();
    }
    Var* var = frame ? frame->variables.find(name) : nullptr;
    if (!var) {
        set_result(interp, var_only ? "undefined" : value_kind(word));
        return Ok;
    }
    // Links are followed so the target's type is reported, but a const mark on either the link or
    // the target counts.
    Var* target = var->parent ? resolve_link(var) : var;
    // Only types from VarConst to VarStack have a name to report, with "const " put in front when
    // marked.
    if (target->type >= VarConst && target->type <= VarStack) {
        std::string type = var->is_constant || target->is_constant ? "const " : "";
        type += var_type_name(target->type);
        set_result(interp, type);
    } else if (var->is_constant || target->is_constant) {
        set_result(interp, "const");
    } else if (var_only) {
        set_result(interp, "undefined");
    } else {
        set_result(interp, value_kind(var_value(interp, var)));
    }
    return Ok;
}

// long_to_ip number: the four bytes from the highest
int kestaCommandLongToIp(Interp* interp, int, char** argv, void*)
{
    // Only the low 32 bits are kept: 3232235777 gives 192.168.1.1.
    auto address = static_cast<std::uint32_t>(atol64(argv[1]));
    set_result_format(interp, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(address >> 24),
        static_cast<unsigned long>((address >> 16) & 0xFF), static_cast<unsigned long>((address >> 8) & 0xFF),
        static_cast<unsigned long>(address & 0xFF));
    return Ok;
}

// The dotted address as one number; 0 for anything that is not an address.
std::uint32_t read_dotted_address(std::string_view text)
{
    size_t dots = 0;
    for (char c : text)
        dots += c == '.';
    // More than three dots anywhere in the text, even after a space, rejects it at once.
    if (dots > 3)
        return 0;
    std::uint32_t address = 0;
    int shift = 24;
    size_t at = 0;
    while (true) {
        if (shift < 0)
            return 0; // a fifth part
        std::string digits;
        // Characters other than digits inside a part are skipped, and a space ends the whole
        // address.
        while (at < text.size() && text[at] != '.' && text[at] != ' ') {
            if (text[at] >= '0' && text[at] <= '9')
                digits += text[at];
            ++at;
        }
        unsigned long part = 0;
        // A leading zero makes the part octal and allows one more digit: "0377" is 3*64+7*8+7 =
        // 255; an empty part reads as 0.
        bool octal = !digits.empty() && digits[0] == '0';
        if (digits.size() > (octal ? 4u : 3u))
            return 0;
        for (char d : digits) {
            if (octal && d > '7')
                return 0;
            part = part * (octal ? 8 : 10) + static_cast<unsigned long>(d - '0');
        }
        if (part > 255)
            return 0;
        address |= static_cast<std::uint32_t>(part) << shift;
        shift -= 8;
        // Missing parts leave their bytes at zero: "10.1" gives 10<<24 | 1<<16 = 167837696.
        if (at >= text.size() || text[at] == ' ')
            return address;
        ++at; // the dot
    }
}

// ip_to_long address
int kestaCommandIpToLong(Interp* interp, int, char** argv, void*)
{
    set_result_format(
        interp, "%lu", static_cast<unsigned long>(read_dotted_address(word_text(interp, argv, 1))));
    return Ok;
}

// sysfree varName: no system strings exist here, so nothing is released
int kestaCommandSysfree(Interp* interp, int, char** argv, void*)
{
    std::string_view name = word_text(interp, argv, 1);
    // Only the variable's existence is checked: the answer is 1 when it exists, and 0 with Error
    // status when it does not.
    if (!kestaGetVar(interp, name)) {
        std::string n(name);
        report_error(interp, "%s: Invalid variable name '%s'\n", argv[0], n.c_str());
        set_result(interp, "0");
        return Error;
    }
    set_result(interp, "1");
    return Ok;
}

// Empty text passes, so value_kind calls "0x" with nothing after it hexint.
bool only_of(std::string_view text, std::string_view allowed)
{
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

bool is_sci(std::string_view text)
{
    size_t e = text.find_first_of("eE");
    // At least one character must come before and after the e: "1.5e-3" passes, "e5" and "5e" do
    // not.
    if (e == std::string_view::npos || e == 0 || e + 1 >= text.size())
        return false;
    return only_of(text.substr(0, e), "0123456789+-.") && only_of(text.substr(e + 1), "0123456789+-.");
}

// exec and @ share one handler, which tells them from autoexec by argv[0]; pid and tid share one
// likewise.
const CommandEntry kEntries[] = {
    { "exec", kestaCommandExec },
    { "@", kestaCommandExec },
    { "shell", kestaCommandShell },
    { "spawn", kestaCommandSpawn, 3, -1 },
    { "getenv", kestaCommandGetenv, 2, -1 },
    { "setenv", kestaCommandSetenv, 3, -1 },
    { "elevate", kestaCommandElevate },
    { "is_elevated", kestaCommandIsElevated, 1, 1 },
    { "is_admin", kestaCommandIsAdmin, 1, 1 },
    { "hostname", kestaCommandHostname },
    { "username", kestaCommandUsername },
    { "getsid", kestaCommandGetsid, 2, -1 },
    { "pid", kestaCommandPid },
    { "tid", kestaCommandPid },
    { "mem_used", kestaCommandMemUsed },
    { "is_active", kestaCommandIsActive, 2, -1 },
    { "type", kestaCommandType, 2, -1 },
    { "ip_to_long", kestaCommandIpToLong, 2, -1 },
    { "long_to_ip", kestaCommandLongToIp, 2, -1 },
    { "sysfree", kestaCommandSysfree, 2, 2 },
};

} // namespace

const char* value_kind(std::string_view text)
{
    if (text.empty())
        return "empty";
    // The order of checks decides the answer: a float literal is caught first, then the prefixed
    // forms, then decimal, braces and scientific notation, with "string" for anything else.
    if (is_float_literal(text))
        return "float";
    std::string_view head = text.substr(0, 2);
    std::string_view rest = text.substr(text.size() < 2 ? text.size() : 2);
    if ((equal_nocase(head, "0x") || equal_nocase(head, "&h")) && only_of(rest, "0123456789abcdefABCDEF"))
        return "hexint";
    if ((equal_nocase(head, "0b") || equal_nocase(head, "&b")) && only_of(rest, "01"))
        return "binary";
    if (equal_nocase(head, "0o") && only_of(rest, "01234567"))
        return "octal";
    // Leading blanks are skipped only for the decimal check; an all-blank text gives npos, which
    // min clamps to the size, leaving nothing to read.
    std::string_view number = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
    std::string_view digits = number;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
        digits.remove_prefix(1);
    if (!digits.empty() && only_of(digits, "0123456789")) {
        CheckedInteger value = read_checked(number);
        // Digits that read_checked cannot take, or that fall outside 32 bits, answer int64:
        // "3000000000" is int64, "42" is integer, and "12abc" reaches "string".
        return value.ok && value.value >= INT32_MIN && value.value <= INT32_MAX ? "integer" : "int64";
    }
    // Only the first and last characters are checked, so "{a} {b}" also counts as a list.
    if (text.front() == '{' && text.back() == '}')
        return "list";
    if (is_sci(text))
        return "sci";
    return "string";
}

extern const CommandFamily kSystemCommands { kEntries };

} // namespace kesta
