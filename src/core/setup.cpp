// Interpreter set-up and tear-down: the three steps every creator runs, the core variables,
// and the configuration file behind `option ... reset`.

#include "core/address_space.h"
#include "core/config.h"
#include "incw/strings.h"
#include "core/kesta.h"
#include "incw/hash_table.h"
#include "platform/fs.h"
#include "platform/read_file.h"
#include "platform/system.h"

#include <cstdio>

namespace kesta {

// Resets the interpreter to a fresh state: a new global frame becomes both the owned global frame
// and the current frame, the level is zero, and the command table, result and trace and watch
// lists start empty.
void interp_init(Interp* interp)
{
    interp->level = 0;
    interp->global_frame = std::make_unique<CallFrame>();
    interp->frame = interp->global_frame.get();
    interp->commands.clear();
    interp->result.clear();
    interp->command_counter = 0;
    interp->trace_flag = false;
    interp->traced_names.clear();
    interp->watch_flag = false;
    interp->watched_names.clear();
    interp->last_substitution_code = 0;
    interp->one_command_mode = 0;
    // The process state now names this interpreter; interp_teardown clears that pointer only while
    // it still names this one.
    process().interp = interp;
}

// The script's own arguments start at argv[1]: for {"prog", "a", "b"}, argv0 is "a", argc is "2",
// argv(0) is "a" and argv(1) is "b".
void set_core_variables(Interp* interp, int argc, char** argv)
{
    ProcessState& ps = process();
    // The executable path is looked up once per process and reused by every later interpreter.
    if (ps.exe_name.empty())
        ps.exe_name = platform::executable_path();
    make_constant(interp, "exe_name", escape_core(ps.exe_name), 1, 0);
    // With nothing past argv[0], argc is "0", argv0 is empty and no argv array is made.
    if (!argv || argc < 2) {
        make_constant(interp, "argc", "0", 1, 0);
        make_constant(interp, "argv0", "", 1, 0);
    } else {
        make_constant(interp, "argv0", escape_core(argv[1]), 1, 0);
        make_constant(interp, "argc", std::to_string(argc - 1), 1, 0);
        for (int i = 1; i < argc; ++i)
            array_store(interp, "argv", std::to_string(i - 1), escape_core(argv[i]), 1, 0);
        // The array is marked only after all of its elements are stored.
        set_constant_mark(interp, "argv");
    }
    for (const std::string& entry : platform::environment()) {
        // Only the first '=' splits an entry, so "A=b=c" stores env(A) as "b=c"; entries with no
        // '=' or an empty name are skipped.
        size_t equals = entry.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        array_store(interp, "env", std::string_view(entry).substr(0, equals),
                    escape_core(std::string_view(entry).substr(equals + 1)), 1, 0);
    }
    make_constant(interp, "tcl_precision", std::to_string(ps.options.precision), 1, 0);
    make_constant(interp, "tcl_version", kVersion, 1, 0);
    // tcl_config is defined only when a configuration file was found.
    std::string config = config_file_path();
    if (!config.empty())
        make_constant(interp, "tcl_config", escape_core(config), 1, 0);
    make_constant(interp, "tcl_threaded", "0", 1, 0);
    make_constant(interp, "tcl_cli", "0", 1, 1);
    make_constant(interp, "tcl_date", "2019/12/10@19:56:13", 1, 0);
    make_constant(interp, "win64", sizeof(void*) == 8 ? "True" : "False", 1, 0);
    make_constant(interp, "NAN", "-1.#IND00000000000", 1, 0);
    make_constant(interp, "pi", "3.14159265358979323", 1, 0);
    make_constant(interp, "qbf", "The quick brown fox jumps over the lazy dog", 1, 0);
    make_constant(interp, "eof", "-1", 1, 0);
    make_constant(interp, "true", "1", 1, 0);
    make_constant(interp, "false", "0", 1, 0);
    // These two are plain variables, not constants.
    set_var(interp, "autoexec_ran", "0");
    set_var(interp, "tcl_cgi", "0");
}

// Frames above the global one are dropped first, one by one, and the global variables are cleared
// before the global frame itself is released.
void interp_teardown(Interp* interp)
{
    if (interp->global_frame) {
        while (interp->frame && interp->frame != interp->global_frame.get())
            kestaDropCallFrame(interp);
        interp->global_frame->variables.clear();
    }
    interp->global_frame.reset();
    interp->frame = nullptr;
    release_blocks_of(interp); // what `malloc` handed out and was never freed
    interp->commands.clear();
    interp->result.clear();
    interp->traced_names.clear();
    interp->watched_names.clear();
    if (process().interp == interp)
        process().interp = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Configuration file: kesta.ini beside the program, else in the user's configuration folder.

std::string config_file_path()
{
    // The answer is worked out on the first call only and reused after that, even when it is
    // empty, so a file created later is not seen.
    static std::string cached;
    static bool looked = false;
    if (looked)
        return cached;
    looked = true;
    std::string exe = platform::executable_path();
    std::string folder, name;
    platform::split_path(exe, folder, name);
    // A file beside the executable wins over the one in the user's configuration folder.
    if (!folder.empty()) {
        std::string beside = platform::join_path(folder, "kesta.ini");
        if (platform::file_exists(beside))
            return cached = beside;
    }
    std::string dir = platform::user_config_dir();
    if (!dir.empty()) {
        std::string user = dir + "/kesta/kesta.ini";
        if (platform::file_exists(user))
            return cached = user;
    }
    return cached;
}

namespace {

std::string strip_config_value(std::string value)
{
    // Only the two ends are stripped, so inner spaces and quotes stay: ' "on"; ' becomes 'on'.
    auto strip = [](char c) { return c == ';' || c == ' ' || c == '\t' || c == '"' || c == '\r' || c == '\n'; };
    while (!value.empty() && strip(value.front()))
        value.erase(value.begin());
    while (!value.empty() && strip(value.back()))
        value.pop_back();
    return value;
}

} // namespace

// The file is read again on each call, and the first line in the section whose key matches without
// regard to case wins; a missing file, a failed read or no match returns false and leaves `value`
// untouched.
bool config_read(std::string_view section, std::string_view key, std::string& value)
{
    std::string path = config_file_path();
    if (path.empty())
        return false;
    std::string text;
    std::string reason;
    if (!platform::read_whole_file(path, text, reason))
        return false;
    bool in_section = false;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        std::string trimmed = strip_config_value(line);
        // A section name is the text between '[' and the first ']', so "[Config]" gives "Config";
        // a header with no ']' ends the current section, and a repeated header starts the same
        // section again.
        if (!trimmed.empty() && trimmed.front() == '[') {
            size_t close = trimmed.find(']');
            in_section = close != std::string::npos && equal_nocase(std::string_view(trimmed).substr(1, close - 1), section);
            continue;
        }
        if (!in_section)
            continue;
        // The key and value are split at the first '=' of the raw line, and each part is stripped
        // afterwards.
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        if (equal_nocase(strip_config_value(line.substr(0, equals)), key)) {
            value = strip_config_value(line.substr(equals + 1));
            return true;
        }
    }
    return false;
}

// Any value other than "1", "true", "on" or "yes" (case ignored) sets 0; a missing key returns
// false and leaves `flag` as it was.
bool config_flag(std::string_view key, int& flag)
{
    std::string value;
    if (!config_read("Config", key, value))
        return false;
    flag = (value == "1" || equal_nocase(value, "true") || equal_nocase(value, "on") || equal_nocase(value, "yes")) ? 1 : 0;
    return true;
}

} // namespace kesta
