// Script loading: `source` (read and run a script file at once), `load` and `run` (the one
// loaded program), `lib` (plug-in libraries that add commands), and `encrypt`/`decrypt`.
//
// Script files are read and prepared as the `kesta` program prepares one. A file whose name ends
// in ".ksx" is an encrypted script (see tools/sealed_text.h): it needs "-password", and a wrong
// password or a changed byte is refused before anything of it runs. A password is copied aside,
// masked in the command's words and wiped from memory after use.

#include "commands/registry.h"
#include "core/lists.h"
#include "incw/console.h"
#include "incw/hash_table.h"
#include "incw/base64.h"
#include "incw/strings.h"
#include "mpp/mpp.h"
#include "platform/dynlib.h"
#include "platform/fs.h"
#include "platform/read_file.h"
#include "tools/debugger.h"
#include "tools/runner.h"
#include "tools/sealed_text.h"
#include "tools/shell.h"

#include <kesta/plugin.h>


#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesta {

namespace {

// Kept in static storage, so the argv slot that points at it after take_password stays valid for
// as long as anything reads the command's words.
constexpr char kMaskedWord[] = "******";

// ---- process-wide state ----------------------------------------------------------------

struct LoadedProgram {
    std::string text;
    std::string name;
    bool loaded = false;
    // Called before every load attempt and by "load -clear". Swapping with a temporary frees the
    // text's buffer, where clear() alone would keep the capacity of a large program.
    void release()
    {
        std::string().swap(text);
        name.clear();
        loaded = false;
    }
};

// find_library matches on key alone. So "a/x.dll" and "b/x.dll" count as the same library, and the
// second is seen as already loaded.
struct Library {
    std::string key; // the file name with its extension
    platform::LibraryHandle handle = nullptr;
    std::string path; // where it was loaded from
};

// The one shared record behind every loading command: the loaded program, the open plug-in
// libraries and the count of plug-in commands running.
struct LoadingState {
    LoadedProgram program;
    std::vector<Library> libraries;
    std::string library_folder; // empty: bare names are looked for in the current folder
    int plugin_calls = 0; // plug-in commands running now: no library may go while one runs
};

// The function-local static is built on first use. Every interpreter in the process shares it, so
// there is one loaded program and one library list.
LoadingState& loading_state()
{
    static LoadingState state;
    return state;
}

// ---- small helpers ---------------------------------------------------------------------

std::string path_word(std::string_view word) { return platform::path_from_script(word); }

// Walks back from the end until it reaches a separator or the drive prefix. "C:\dir\a.dll" gives
// "a.dll", and "C:a.dll" with a drive length of 2 also gives "a.dll". A path with neither comes
// back whole, which lib_command uses to spot a bare name.
std::string_view last_part(std::string_view path)
{
    size_t start = path.size();
    while (start > 0 && !platform::is_separator(path[start - 1]) && start - 1 >= platform::drive_length(path))
        --start;
    return path.substr(start);
}

// The dot may not be the name's first or last character. "lib.so" has an extension, but ".profile"
// and "lib." have none. Only the last part counts, so a dot in a folder name does not.
bool has_extension(std::string_view path)
{
    std::string_view name = last_part(path);
    size_t dot = name.find_last_of('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

// A comma goes before digit i when i > 0 and the digits left from i number a multiple of 3. For
// 1234567 (7 digits) that holds at i=1 (6 left) and i=4 (3 left), giving "1,234,567".
std::string with_commas(size_t number)
{
    std::string digits = std::to_string(number);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Puts an option setting back on every way out of a command.
class OptionGuard {
public:
    // Saves the current setting and applies the new one at once. The referenced int must outlive
    // the guard, so the guard is declared where the setting should hold.
    OptionGuard(int& setting, int value)
        : m_setting(setting)
        , m_saved(setting)
    {
        setting = value;
    }
    ~OptionGuard() { m_setting = m_saved; }
    OptionGuard(const OptionGuard&) = delete;
    OptionGuard& operator=(const OptionGuard&) = delete;

private:
    int& m_setting;
    int m_saved;
};

// The word after argv[index] ("-password") becomes the password: copied aside, and the word
// itself masked so that nothing that lists the command's words shows it afterwards.
SecretText take_password(char** argv, int index)
{
    SecretText password(argv[index + 1]);
    argv[index + 1] = const_cast<char*>(kMaskedWord);
    return password;
}

// Reads a script file, decrypting a ".ksx" one. Returns 0, -1 when it cannot be read, or the
// decryption's failure status.
int read_script_or_sealed(const std::string& path, std::string& text, SecretText& password)
{
    std::string reason;
    if (!is_sealed_script_name(path)) {
        password.wipe();
        return read_script_file(path, text, reason) ? 0 : -1;
    }
    if (!platform::read_whole_file(path, text, reason))
        return -1;
    int status = open_sealed_text(text, password.view());
    password.wipe();
    if (status != SealedOk)
        return status;
    // Decrypted output that looks binary is treated as unreadable (-1), and its text is cleared so
    // none of it is kept.
    if (looks_binary(text)) {
        text.clear();
        return -1;
    }
    return 0;
}

// ---- argv and argc around a nested script ----------------------------------------------

struct SavedVariable {
    bool exists = false;
    bool constant = false;
    std::string value;
    std::vector<std::string> keys, values; // an array's elements
};

Var* global_var(Interp* interp, std::string_view name) { return kestaGetVar(interp, name, 0); }

// A missing variable leaves exists false, which tells restore_global to delete whatever the script
// left under that name. A plain variable's value is copied as text.
SavedVariable save_global(Interp* interp, std::string_view name)
{
    SavedVariable saved;
    Var* var = global_var(interp, name);
    if (!var)
        return saved;
    saved.exists = true;
    saved.constant = var->is_constant != 0;
    if (var->type == VarArray && var->table)
        var->table->keys_and_values(saved.keys, saved.values);
    else
        saved.value.assign(var_value(interp, var));
    return saved;
}

// Sets the global `name` (an array when `keys` are given) whatever its const mark, and marks
// it as `constant` says. The record stays, so links to it (`global argv`) stay good.
void put_global(Interp* interp, std::string_view name, bool constant, std::string_view value,
    const std::vector<std::string>* keys = nullptr, const std::vector<std::string>* values = nullptr)
{
    // The name is qualified with "::" so the stores below reach the global variable even when the
    // command runs inside a procedure.
    std::string global_name = "::" + std::string(name);
    Var* var = global_var(interp, name);
    // The const mark is dropped first so the stores that follow are not refused. The wanted mark
    // is applied again at the end.
    if (var)
        var->is_constant = 0;
    if (keys) {
        // An existing array is emptied in place, so its record and any links to it survive. A
        // variable of another type is removed so that the stores recreate it as an array.
        if (var && var->type == VarArray && var->table)
            var->table->clear();
        else if (var)
            remove_var(interp, var);
        // With no keys the variable is still created, holding an empty value, so "exists" stays
        // true for the script.
        if (keys->empty())
            set_var(interp, global_name, "");
        for (size_t i = 0; i < keys->size(); ++i)
            array_store(interp, global_name, (*keys)[i], (*values)[i], 1, 0);
    } else {
        // An auto or const variable keeps its record and set_var only replaces its value. Any
        // other type is removed first so set_var makes a plain one.
        if (var && var->type != VarAuto && var->type != VarConst) {
            remove_var(interp, var);
        }
        set_var(interp, global_name, value);
    }
    // The variable is looked up again because remove_var may have dropped the record found
    // earlier.
    if (Var* now = global_var(interp, name))
        now->is_constant = constant ? 1 : 0;
}

// An array saved with no elements has no keys and an empty value, so it comes back through the
// plain path as an empty value.
void restore_global(Interp* interp, std::string_view name, const SavedVariable& saved, bool array)
{
    if (!saved.exists) {
        if (Var* var = global_var(interp, name)) {
            var->is_constant = 0;
            remove_var(interp, var);
        }
        return;
    }
    if (array && !saved.keys.empty())
        put_global(interp, name, saved.constant, {}, &saved.keys, &saved.values);
    else
        put_global(interp, name, saved.constant, saved.value);
}

// The script's own argv and argc for as long as it runs; the caller's come back afterwards.
class ScriptArguments {
public:
    ScriptArguments(Interp* interp, const std::vector<std::string>& words)
        : m_interp(interp)
        , m_argv(save_global(interp, "argv"))
        , m_argc(save_global(interp, "argc"))
    {
        // The keys are "0", "1", and so on. For words {"a.tcl", "x"} this gives argv(0)=a.tcl,
        // argv(1)=x and argc=2, each value passed through escape_core first.
        std::vector<std::string> keys, values;
        for (size_t k = 0; k < words.size(); ++k) {
            keys.push_back(std::to_string(k));
            values.push_back(escape_core(words[k]));
        }
        // Both are made constant while the script runs, so the script cannot overwrite its own
        // arguments. The saved const marks return in the destructor.
        put_global(interp, "argv", true, {}, &keys, &values);
        put_global(interp, "argc", true, std::to_string(words.size()));
    }
    ~ScriptArguments()
    {
        restore_global(m_interp, "argv", m_argv, true);
        restore_global(m_interp, "argc", m_argc, false);
    }
    ScriptArguments(const ScriptArguments&) = delete;
    ScriptArguments& operator=(const ScriptArguments&) = delete;

private:
    Interp* m_interp;
    SavedVariable m_argv, m_argc;
};

// A counter rather than a flag, so a script that sources another raises it twice and drops it back
// once per level.
struct SourceFlag {
    SourceFlag() { ++process().source_flag; }
    ~SourceFlag() { --process().source_flag; }
};

// ---- source ----------------------------------------------------------------------------

// source file ?arg ...? ?-password password?
int kestaCommandSource(Interp* interp, int argc, char** argv, void*)
{
    // The preprocessor is forced on for the whole command and put back on each return, error
    // returns included.
    OptionGuard preprocessor(options().preprocessor, 1);
    std::string path = path_word(argv[1]);
    // Checked before the options are read, so a missing file is reported by the word as written.
    if (platform::path_kind(path) == platform::PathKind::Missing)
        return report_error(interp, "%s: File '%s' not found\n", argv[0], argv[1]);
    SecretText password;
    std::vector<std::string> words { argv[1] }; // argv(0) is the file; the password is no argument
    // Only the first "-password" followed by a word is taken. A later one, or a final "-password"
    // with nothing after it, is passed on as a script argument.
    for (int i = 2; i < argc; ++i) {
        if (!password.given() && std::string_view(argv[i]) == "-password" && i + 1 < argc) {
            password = take_password(argv, i);
            ++i;
            continue;
        }
        words.emplace_back(argv[i]);
    }
    std::string text;
    int status = read_script_or_sealed(path, text, password);
    if (status < 0)
        return report_error(interp, "eval: Error reading file '%s'\n", argv[1]);
    if (status > 0)
        return report_error(
            interp, "eval: Failed to decrypt KSX file '%s' (Encryption:%i)\n", argv[1], status);
    // The result is cleared before running, so an empty file or an empty preparation leaves an
    // empty result.
    set_result(interp, "");
    if (text.empty())
        return Ok;
    int prepared = 0;
    switch (prepare_script_text(text, path, prepared)) {
    case Preparation::Failed:
        return report_error(interp, "%s: %s preprocessing file '%s'\n", argv[0], "Error", argv[1]);
    case Preparation::Empty:
        return Ok;
    case Preparation::Ready:
        break;
    }
    int code;
    Value result;
    {
        ScriptArguments arguments(interp, words);
        SourceFlag running;
        code = hadroEval(interp, text);
        result = interp->result;
    }
    set_result(interp, result); // whatever putting argv back left there
    // A `return` at the top of the sourced file ends only that file and counts as Ok. Error, break
    // and the other codes pass to the caller.
    return code == Return ? Ok : code;
}

// ---- load and run ----------------------------------------------------------------------

struct LoadRequest {
    // `command` names the command in messages, and `file` is the word as given. A non-null
    // `variable` sends the prepared text into that variable instead of the loaded program.
    const char* command = "load";
    std::string file; // as given
    bool quiet = false;
    SecretText password;
    const char* variable = nullptr;
};

// Reads and prepares a program into the loaded program (or into a variable). Returns a code.
int load_program(Interp* interp, LoadRequest& request)
{
    LoadedProgram& program = loading_state().program;
    std::string file = path_word(request.file);
    // A name without an extension gets ".tcl": "demo" becomes "demo.tcl", while "demo.ksx" stays
    // sealed and needs its password.
    if (!has_extension(file))
        file += ".tcl";
    // Released before reading, even when the text goes to a variable. After any failure below, no
    // program is loaded.
    program.release();
    std::string text;
    int status = read_script_or_sealed(file, text, request.password);
    if (status < 0)
        return report_error(interp, "%s: Error reading source file '%s'\n", request.command, file.c_str());
    if (status > 0)
        return report_error(interp, "load: Failed to decrypt KSX file '%s' (%i)\n", file.c_str(), status);
    int prepared = 0;
    Preparation preparation;
    {
        // Escape processing is on only while the text is prepared. The guard's block ends before
        // the outcome is examined.
        OptionGuard escape(options().escape, 1);
        preparation = prepare_script_text(text, file, prepared);
    }
    // Unlike `source`, which returns Ok on an empty preparation, load reports an empty file as an
    // error. It resets the console colour first.
    if (preparation == Preparation::Failed || prepared == PreprocessEmpty) {
        reset_colour();
        if (prepared == PreprocessEmpty)
            return report_error(
                interp, "%s: %s File '%s' is empty\n", request.command, "Error", file.c_str());
        return report_error(
            interp, "%s: %s preprocessing file '%s'\n", request.command, "Error", file.c_str());
    }
    // Surrounding blanks are trimmed: "\n puts x \n" keeps "puts x", and text that is all
    // whitespace becomes empty. The byte count printed is taken after trimming.
    size_t begin = text.find_first_not_of("\r\n\t ");
    if (begin == std::string::npos)
        text.clear();
    else
        text = text.substr(begin, text.find_last_not_of("\r\n\t ") - begin + 1);
    if (!request.quiet)
        console_printf("Loaded %s OK %s byte(s)\n", file.c_str(), with_commas(text.size()).c_str());
    if (request.variable)
        return set_var(interp, request.variable, text) == 0 ? Ok : Error;
    program.text = std::move(text);
    program.name = file;
    program.loaded = true;
    // Only the first 80 characters of the path go into the console title.
    set_title("Kesta - " + file.substr(0, 80));
    return Ok;
}

// load ?file? ?-clear? ?-quiet? ?-password password? ?variable?
int kestaCommandLoad(Interp* interp, int argc, char** argv, void*)
{
    LoadedProgram& program = loading_state().program;
    // With no words, load only reports what is loaded and always succeeds.
    if (argc == 1) {
        if (program.loaded)
            console_printf(
                "%s - %s byte(s)\n", program.name.c_str(), with_commas(program.text.size()).c_str());
        else
            console_printf("No script loaded\n");
        return Ok;
    }
    // "-clear" is recognised case-insensitively and only as the first word, where it releases the
    // program instead of naming a file.
    if (equal_nocase(argv[1], "-clear")) {
        program.release();
        return Ok;
    }
    LoadRequest request;
    request.command = argv[0];
    request.file = argv[1];
    // The first word that does not start with '-' becomes the variable name and ends parsing. Dash
    // words other than -quiet and -password are passed over. A repeated "-password" still skips
    // its following word, so that word is never read as a variable name.
    for (int i = 2; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "-quiet") {
            request.quiet = true;
        } else if (word == "-password") {
            if (i + 1 < argc && !request.password.given())
                request.password = take_password(argv, i);
            ++i;
        } else if (!word.starts_with('-')) {
            request.variable = argv[i];
            break;
        }
    }
    return load_program(interp, request);
}

// Removes every global variable: `clear` first where it is registered (it knows how each type
// goes), then whatever it left, so that the core variables can be made anew.
int clear_globals(Interp* interp)
{
    // Only at the global level. From inside a procedure this returns Error and touches nothing.
    if (interp->frame != interp->global_frame.get())
        return Error;
    // A failing `clear` returns its code and leaves every variable in place. Only on success is
    // the frame's table emptied directly.
    if (kestaGetCommand(interp, "clear"))
        if (int code = eval_words(interp, { "clear" }); code != Ok)
            return code;
    interp->global_frame->variables.clear();
    return Ok;
}

// run ?file? ?-password password? ?arg ...?
int kestaCommandRun(Interp* interp, int argc, char** argv, void*)
{
    LoadedProgram& program = loading_state().program;
    // Script arguments start after the file word, or after "file -password pw" when the password
    // comes right after the file. "run prog -password pw a b" passes a and b.
    int first_argument = 2;
    if (argc > 1) {
        LoadRequest request;
        // The load is quiet and uses "load" in its messages. A failure's own message is then
        // replaced by the one set below.
        request.command = "load";
        request.file = argv[1];
        request.quiet = true;
        if (argc > 3 && std::string_view(argv[2]) == "-password") {
            request.password = take_password(argv, 2);
            first_argument = 4;
        }
        if (load_program(interp, request) != Ok) {
            set_result(interp, "run: load program failed");
            return Error;
        }
    }
    if (!program.loaded || program.text.empty()) {
        console_printf("No script loaded\n");
        return Error;
    }
    // `store clear` runs only when a `store` command is registered, and its result is not checked.
    if (kestaGetCommand(interp, "store"))
        eval_words(interp, { "store", "clear" });
    // The globals go first and the core variables come back afterwards, with argv and argc
    // naming the program and its arguments: a program starts as a fresh script does.
    if (clear_globals(interp) != Ok)
        return report_error(interp, "%s: Failed to clear variable(s)\n", argv[0]);
    std::vector<std::string> words { "kesta", program.name };
    for (int i = first_argument; i < argc; ++i)
        words.emplace_back(argv[i]);
    // set_core_variables receives a null-terminated array, as main's argv is. The pointers point
    // into `words`, which outlives the call.
    std::vector<char*> core_argv;
    for (std::string& word : words)
        core_argv.push_back(word.data());
    core_argv.push_back(nullptr);
    set_core_variables(interp, static_cast<int>(words.size()), core_argv.data());
    // Blanked so that no error left by an earlier run shows up in this one.
    for (const char* name : { "::errorCode", "::errorInfo", "::errorLine", "::errorMsg" })
        set_var(interp, name, "");
    std::string text = program.text; // the program may load another while it runs
    set_script_text(text); // what `dump` shows
    set_script_file_name(program.name); // what the console title names
    int code;
    {
        // Autoexec is off and escape is on only while the program runs.
        OptionGuard autoexec(options().autoexec, 0);
        OptionGuard escape(options().escape, 1);
        SourceFlag running;
        code = hadroEval(interp, text);
    }
    // A normal end and `exit` print nothing. Any other code prints the result, or ::errorMsg when
    // an error left the result empty. run itself returns Ok whatever the program did.
    if (code != Ok && code != Exit) {
        std::string shown = interp->result.text();
        if (shown.empty() && code == Error) // `error` leaves its message in ::errorMsg only
            if (Var* message = kestaGetVar(interp, "errorMsg", 0))
                shown = var_value(interp, message);
        console_printf("%s\n", shown.c_str());
    }
    return Ok;
}

// ---- encrypt and decrypt ---------------------------------------------------------------

// False for anything but well-formed Base64 (RFC 4648 alphabet, "=" padding at the end only).
bool base64_decode(std::string_view text, std::string& out)
{
    if (text.empty() || text.size() % 4 != 0)
        return false;
    size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=')
        ++padding;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!(std::isalnum(c) || c == '+' || c == '/'))
            return false;
    }
    if (!base64_decode_groups(text, out))
        return false;
    out.resize(out.size() - padding);
    return true;
}

// The value a word stands for: a plain variable's value, else the word itself. Null after
// reporting a variable of another type.
bool value_of_word(Interp* interp, char** argv, const char* verb, std::string& value)
{
    Var* var = kestaGetVar(interp, argv[1]);
    if (!var) {
        value = argv[1];
        return true;
    }
    Var* target = resolve_link(var);
    if (target->type != VarAuto && target->type != VarConst) {
        report_error(interp, "%s: Can't %s type '%s'\n", argv[0], verb, var_type_name(target->type));
        return false;
    }
    value.assign(var_value(interp, var));
    return true;
}

// encrypt value key
int kestaCommandEncrypt(Interp* interp, int, char** argv, void*)
{
    std::string value;
    if (!value_of_word(interp, argv, "encrypt", value))
        return Error;
    // An empty key is refused before anything is sealed.
    SecretText key(argv[2]);
    if (key.view().empty())
        return report_error(interp, "%s: Key is empty\n", argv[0]);
    std::string sealed;
    if (!seal_text(value, key.view(), sealed))
        return report_error(interp, "%s: Encryption failed\n", argv[0]);
    // The sealed bytes are returned as Base64 so the result is printable text. decrypt expects
    // that form back.
    set_result(interp, base64_encode(sealed));
    return Ok;
}

// decrypt value key
int kestaCommandDecrypt(Interp* interp, int, char** argv, void*)
{
    std::string value;
    if (!value_of_word(interp, argv, "decrypt", value))
        return Error;
    SecretText key(argv[2]);
    if (key.view().empty())
        return report_error(interp, "%s: Key is empty\n", argv[0]);
    std::string text;
    // Input that is not well-formed Base64 gives an empty result and Ok, not an error. A wrong key
    // or an altered text, once decoded, is an error.
    if (!base64_decode(value, text)) {
        set_result(interp, "");
        return Ok;
    }
    int status = open_sealed_text(text, key.view());
    if (status != SealedOk)
        return report_error(interp, "%s: Wrong key or changed text (%i)\n", argv[0], status);
    set_result(interp, text);
    return Ok;
}

// ---- the routines handed to plug-ins ---------------------------------------------------

Interp* from_plugin(kesta_interp* interp) { return reinterpret_cast<Interp*>(interp); }

// "name(subscript)" is read as an array element using the whole name. Anything else is read as a
// plain variable. Null means the variable or element is missing, or the variable has no plain
// value.
const char* plugin_get_var(kesta_interp* plugin_interp, const char* name)
{
    Interp* interp = from_plugin(plugin_interp);
    std::string_view array, subscript;
    if (split_element_name(name, array, subscript)) {
        const std::string* value = nullptr;
        return array_fetch_element(interp, name, &value) && value ? value->c_str() : nullptr;
    }
    Var* var = kestaGetVar(interp, name);
    const Value* value = var ? plain_value_ref(interp, var) : nullptr;
    return value ? value->c_str() : nullptr;
}

// set_var returns 0 on success, mapped here to the interpreter's Ok.
int plugin_set_var(kesta_interp* interp, const char* name, const char* value)
{
    return set_var(from_plugin(interp), name, value) == 0 ? Ok : Error;
}

// A negative length means the text is NUL-terminated. Growth takes the larger of double the
// capacity and the exact need. With capacity 16 and length 10, appending 10 bytes needs 21 and
// gets 32. The text stays NUL-terminated, and on a failed realloc this returns 1 with the string
// unchanged.
int plugin_dstr_append(kesta_dstr* dstr, const char* text, long length)
{
    size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    if (dstr->length + size + 1 > dstr->capacity) {
        size_t capacity = std::max(dstr->capacity * 2, dstr->length + size + 1);
        char* grown = static_cast<char*>(std::realloc(dstr->text, capacity));
        if (!grown)
            return 1;
        dstr->text = grown;
        dstr->capacity = capacity;
    }
    std::memcpy(dstr->text + dstr->length, text, size);
    dstr->length += size;
    dstr->text[dstr->length] = '\0';
    return 0;
}

// Frees the buffer and zeroes the record, so the same kesta_dstr can be appended to again from
// empty.
void plugin_dstr_free(kesta_dstr* dstr)
{
    std::free(dstr->text);
    *dstr = kesta_dstr {};
}

kesta_frame* plugin_frame_by_level(kesta_interp* interp, int level)
{
    return reinterpret_cast<kesta_frame*>(frame_by_level(from_plugin(interp), level));
}

// Returns the command's position in the interpreter's sorted command list, found by a linear scan,
// or -1 when no command has that name.
long plugin_find_command(kesta_interp* interp, const char* name)
{
    const auto& sorted = from_plugin(interp)->commands.sorted();
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i]->name == name)
            return static_cast<long>(i);
    return -1;
}

kesta_command_record* plugin_get_command(kesta_interp* interp, const char* name)
{
    return reinterpret_cast<kesta_command_record*>(kestaGetCommand(from_plugin(interp), name));
}

// Frees `count` strings and then the array itself. A null array is accepted and does nothing.
void plugin_vector_free(char** elements, int count)
{
    if (!elements)
        return;
    for (int i = 0; i < count; ++i)
        std::free(elements[i]);
    std::free(elements);
}

// The array grows by one slot on each append. If copying the text fails after the array has grown,
// *count is not raised, so plugin_vector_free still frees only the strings stored.
int plugin_vector_append(char*** elements, int* count, const char* text)
{
    char** grown
        = static_cast<char**>(std::realloc(*elements, sizeof(char*) * (static_cast<size_t>(*count) + 1)));
    if (!grown)
        return 1;
    *elements = grown;
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    if (!copy)
        return 1;
    std::strcpy(copy, text);
    grown[(*count)++] = copy;
    return 0;
}

// On failure, whatever was built is freed and the outputs are left null and 0, so the plug-in has
// nothing to free.
int plugin_split_list(const char* list, int* count, char*** elements)
{
    *elements = nullptr;
    *count = 0;
    std::vector<std::string> items;
    split_list(list, items);
    for (const std::string& item : items) {
        if (plugin_vector_append(elements, count, item.c_str()) != 0) {
            plugin_vector_free(*elements, *count);
            *elements = nullptr;
            *count = 0;
            return Error;
        }
    }
    return Ok;
}

// A null text sets an empty result.
void plugin_set_result(kesta_interp* interp, const char* text)
{
    set_result(from_plugin(interp), text ? text : "");
}

// Plug-ins free blocks made here, such as the vectors from plugin_split_list, with the same
// malloc/free pair that made them.
void* plugin_alloc(size_t size) { return std::malloc(size); }
void plugin_free(void* block) { std::free(block); }

// Null when the element is missing.
const char* plugin_get_element(kesta_interp* interp, const char* array, const char* subscript)
{
    const std::string* value = nullptr;
    return array_fetch(from_plugin(interp), array, subscript, &value) && value ? value->c_str() : nullptr;
}

// array_store returns 0 on success, mapped to Ok.
int plugin_set_element(kesta_interp* interp, const char* array, const char* subscript, const char* value)
{
    return array_store(from_plugin(interp), array, subscript, value) == 0 ? Ok : Error;
}

// Refuses a missing or constant variable. Otherwise the outcome is whatever remove_var reports.
int plugin_unset_var(kesta_interp* plugin_interp, const char* name)
{
    Interp* interp = from_plugin(plugin_interp);
    Var* var = kestaGetVar(interp, name);
    if (!var || var->is_constant)
        return Error;
    return remove_var(interp, var) ? Ok : Error;
}

// A null value reads the variable. Any other value is wrapped as a Value and set.
int plugin_get_set_var(kesta_interp* interp, const char* name, const char* value)
{
    if (!value)
        return get_set_var(from_plugin(interp), name, nullptr, true);
    Value given { std::string_view(value) };
    return get_set_var(from_plugin(interp), name, &given, true);
}

// ---- lib -------------------------------------------------------------------------------

using CountExport = int (*)();
using ListExport = const char** (*)();
using TextExport = const char* (*)();
using CleanupExport = int (*)(int);
using ExportRoutines = decltype(&_export_common_routines);

// What a command registered from a plug-in calls: the library's function, given data 0.
struct PluginCommand {
    kesta_command function;
    platform::LibraryHandle library;
};

// plugin_calls is raised for the length of the call. lib_unload refuses to unload any library
// while it is above zero.
int kestaPluginCommand(Interp* interp, int argc, char** argv, void* data)
{
    auto* command = static_cast<PluginCommand*>(data);
    ++loading_state().plugin_calls;
    int code = command->function(reinterpret_cast<kesta_interp*>(interp), argc, argv, nullptr);
    --loading_state().plugin_calls;
    return code;
}

// Whether the command of that name was registered from this library.
bool command_from(Interp* interp, std::string_view name, platform::LibraryHandle library)
{
    // Only a command whose handler is kestaPluginCommand and whose data names this library counts.
    // A command with the same name from elsewhere is left alone.
    CommandRecord* record = kestaGetCommand(interp, name);
    return record && record->handler == kestaPluginCommand
        && static_cast<PluginCommand*>(record->data)->library == library;
}

// Null when the library lacks the symbol. Every caller tests the result before calling it.
template <typename T> T library_export(platform::LibraryHandle library, const char* name)
{
    return reinterpret_cast<T>(platform::library_symbol(library, name));
}

// Filled by lib_command's flag table. `name` is the first word that does not start with '-'.
struct LibOptions {
    bool list = false, nocomplain = false, verbose = false, unload = false, replace = false;
    bool info = false, modules = false, commands = false, description = false, loaded = false;
    const char* name = nullptr;
};

// `count` applies to both arrays: commands[i] is registered to the function named functions[i].
struct LibraryLists {
    int count = 0;
    const char** commands = nullptr;
    const char** functions = nullptr;
    bool exported = false; // the three list exports exist
};

// All three exports must exist. Otherwise `exported` stays false and count stays 0, so callers
// register and remove nothing.
LibraryLists library_lists(platform::LibraryHandle library)
{
    LibraryLists lists;
    auto count = library_export<CountExport>(library, "_get_export_count");
    auto commands = library_export<ListExport>(library, "_get_command_list");
    auto functions = library_export<ListExport>(library, "_get_function_list");
    if (!count || !commands || !functions)
        return lists;
    lists.exported = true;
    lists.count = count();
    lists.commands = commands();
    lists.functions = functions();
    return lists;
}

std::vector<Library>::iterator find_library(std::string_view key)
{
    auto& libraries = loading_state().libraries;
    return std::find_if(libraries.begin(), libraries.end(), [key](const Library& l) { return l.key == key; });
}

// A failure that "-nocomplain" keeps quiet; the code stays.
template <typename... Args>
int lib_failure(Interp* interp, const LibOptions& o, int code, const char* format, Args... args)
{
    if (o.nocomplain)
        return code;
    report_error(interp, format, args...);
    return code;
}

// Removes the library's commands (only those it registered itself); returns how many.
long remove_library_commands(Interp* interp, platform::LibraryHandle library)
{
    // Walks the library's own command list and unregisters only the names command_from ties to
    // this library. Each nonzero result of unregister_command counts as one removal.
    LibraryLists lists = library_lists(library);
    long removed = 0;
    for (int i = 0; lists.exported && lists.commands && i < lists.count; ++i) {
        const char* name = lists.commands[i];
        if (name && command_from(interp, name, library) && unregister_command(interp, name) != 0)
            ++removed;
    }
    return removed;
}

// The iterator is invalid once erased. When the last library goes, shrink_to_fit frees the
// vector's storage.
void release_library(std::vector<Library>::iterator entry)
{
    platform::close_library(entry->handle);
    auto& libraries = loading_state().libraries;
    libraries.erase(entry);
    if (libraries.empty())
        libraries.shrink_to_fit();
}

// Commands are removed before the cleanup export runs and the library closes, so no registered
// command is left pointing into unloaded code. The result is the number of commands removed.
int lib_unload(Interp* interp, const LibOptions& o, const std::string& key, char** argv)
{
    auto entry = find_library(key);
    if (entry == loading_state().libraries.end() || loading_state().plugin_calls > 0)
        return lib_failure(interp, o, Error, "%s: Can't find or unload library '%s'\n", argv[0], o.name);
    long removed = remove_library_commands(interp, entry->handle);
    if (auto cleanup = library_export<CleanupExport>(entry->handle, "_lib_cleanup"))
        cleanup(0);
    release_library(entry);
    if (o.verbose)
        console_printf("%s: Unloaded '%s'\n", argv[0], key.c_str());
    set_result_int(interp, removed);
    return Ok;
}

// -commands is answered first, then -info. Anything else, which lib_command sends only for
// -description, returns the library's comment or an empty text.
int lib_query(Interp* interp, const LibOptions& o, const Library& library, char** argv)
{
    if (o.commands) {
        LibraryLists lists = library_lists(library.handle);
        if (!lists.exported)
            return lib_failure(
                interp, o, Error, "%s: Failed to link to exports in '%s'\n", argv[0], library.key.c_str());
        std::string names;
        for (int i = 0; lists.commands && i < lists.count; ++i) {
            if (!lists.commands[i])
                continue;
            if (!names.empty())
                names += ' ';
            names += lists.commands[i];
        }
        set_result(interp, names);
        return Ok;
    }
    if (o.info) {
        auto version = library_export<CountExport>(library.handle, "_get_dll_version");
        auto date = library_export<TextExport>(library.handle, "_get_dll_date");
        const char* date_text = date ? date() : nullptr;
        // The version export counts hundredths: 123 shows as "1.23", and a missing export shows
        // "0.00". The date and the handle in hex follow.
        set_result_format(interp, "%.2f %s 0x%llx", (version ? version() : 0) * 0.01,
            date_text ? date_text : "",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(library.handle)));
        return Ok;
    }
    auto comment = library_export<TextExport>(library.handle, "_get_dll_comment");
    const char* text = comment ? comment() : nullptr;
    set_result(interp, text ? text : "");
    return Ok;
}

// Registers the library's commands; returns how many were registered, their names in `names`.
long register_library_commands(
    Interp* interp, const LibOptions& o, const Library& library, char** argv, std::vector<std::string>& names)
{
    LibraryLists lists = library_lists(library.handle);
    if (!lists.exported)
        return 0;
    // The library exports the lists, but either list is null: this is reported, and no command is
    // registered.
    if (!lists.commands || !lists.functions) {
        lib_failure(interp, o, Error, "%s: No exported functions found\n", argv[0]);
        return 0;
    }
    long registered = 0;
    // A pair with a missing name, a missing function or a failed registration is reported (unless
    // "-nocomplain") and skipped, and the remaining pairs are still tried.
    for (int i = 0; i < lists.count; ++i) {
        const char* name = lists.commands[i];
        const char* function_name = lists.functions[i];
        if (!name || !function_name)
            continue;
        void* function = platform::library_symbol(library.handle, function_name);
        if (!function) {
            lib_failure(interp, o, Error, "%s: No exported DLL function '%s' in library %s\n", argv[0],
                function_name, library.key.c_str());
            continue;
        }
        // With "-replace", an existing command of the same name is unregistered first, whatever
        // registered it.
        if (o.replace && kestaGetCommand(interp, name))
            unregister_command(interp, name);
        // command.get() is the data kestaPluginCommand receives. The shared pointer is passed
        // along with it in the same registration.
        auto command = std::make_shared<PluginCommand>(
            PluginCommand { reinterpret_cast<kesta_command>(function), library.handle });
        int result = register_command(interp, name, kestaPluginCommand, command.get(), 0, command);
        if (result == Defined) {
            lib_failure(interp, o, Error, "lib: Command '%s' already defined\n", name);
            continue;
        }
        if (result != 0) {
            lib_failure(interp, o, Error, "%s: Failed to register command '%s' -> '%s'\n", argv[0], name,
                function_name);
            continue;
        }
        ++registered;
        names.emplace_back(name);
        if (o.verbose)
            console_printf("%s: Loaded command '%s'\n", argv[0], name);
    }
    return registered;
}

int lib_load(
    Interp* interp, const LibOptions& o, const std::string& path, const std::string& key, char** argv)
{
    // A library already in the list, which lib_command lets through only with "-replace", is not
    // opened again. Its commands are registered anew, and _lib_init runs only on a fresh open.
    auto& libraries = loading_state().libraries;
    auto entry = find_library(key);
    bool fresh = entry == libraries.end();
    if (fresh) {
        std::string reason;
        platform::LibraryHandle handle = platform::open_library(path, reason);
        if (!handle) {
            if (o.verbose && !o.nocomplain)
                console_printf("%s\n", reason.c_str());
            return lib_failure(interp, o, Error, "%s: Failed to link to library %s\n", argv[0], path.c_str());
        }
        libraries.push_back(Library { key, handle, path });
        // The entry is taken after push_back, since pushing can move the vector's elements.
        entry = libraries.end() - 1;
        if (auto init = library_export<CountExport>(handle, "_lib_init"))
            init();
    }
    // Copied by value because release_library below may erase the entry this refers to.
    Library library = *entry;
    std::vector<std::string> names;
    long registered = register_library_commands(interp, o, library, argv, names);
    if (o.verbose)
        console_printf("%s: Loaded %s - %li command(s)'\n", argv[0], key.c_str(), registered);
    if (auto routines = library_export<ExportRoutines>(library.handle, "_export_common_routines")) {
        int accepted = routines(plugin_get_var, plugin_set_var, plugin_dstr_append, plugin_dstr_free,
            plugin_frame_by_level, plugin_find_command, plugin_get_command, plugin_split_list,
            plugin_vector_free, plugin_set_result, plugin_alloc, plugin_free, plugin_get_element,
            plugin_set_element, plugin_vector_append, plugin_unset_var, plugin_get_set_var);
        // The plug-in must accept exactly KESTA_PLUGIN_ROUTINE_COUNT routines. Otherwise its
        // commands are removed, and a library opened by this call is closed, while one loaded
        // earlier stays open. A library without this export is accepted as it is.
        if (accepted != KESTA_PLUGIN_ROUTINE_COUNT) {
            remove_library_commands(interp, library.handle);
            if (fresh)
                release_library(find_library(key));
            return lib_failure(interp, o, Error,
                "lib: Error exporting common functions for '%s'. Check library version (%li export(s))\n",
                key.c_str(), static_cast<long>(accepted));
        }
    }
    // "-list" returns the registered names separated by spaces. Otherwise the result is how many
    // were registered.
    if (o.list) {
        std::string list;
        for (const std::string& name : names) {
            if (!list.empty())
                list += ' ';
            list += name;
        }
        set_result(interp, list);
    } else {
        set_result_int(interp, registered);
    }
    return Ok;
}

int lib_command(Interp* interp, int argc, char** argv)
{
    LibOptions o;
    struct Flag {
        const char* word;
        bool LibOptions::*flag;
    };
    static constexpr Flag kFlags[] = {
        { "-list", &LibOptions::list },
        { "-nocomplain", &LibOptions::nocomplain },
        { "-verbose", &LibOptions::verbose },
        { "-unload", &LibOptions::unload },
        { "-replace", &LibOptions::replace },
        { "-info", &LibOptions::info },
        { "-modules", &LibOptions::modules },
        { "-commands", &LibOptions::commands },
        { "-description", &LibOptions::description },
        { "-loaded", &LibOptions::loaded },
    };
    // Flags match case-insensitively. A second word without a dash, or any unknown dash word, is
    // an error.
    for (int i = 1; i < argc; ++i) {
        const Flag* found = nullptr;
        for (const Flag& flag : kFlags)
            if (equal_nocase(argv[i], flag.word))
                found = &flag;
        if (found)
            o.*(found->flag) = true;
        else if (!o.name && argv[i][0] != '-')
            o.name = argv[i];
        else
            return report_error(interp, "%s: Unknown option '%s'\n", argv[0], argv[i]);
    }
    auto& libraries = loading_state().libraries;
    // -modules needs no name. It returns the loaded keys separated by spaces, or "{}" when none is
    // loaded.
    if (o.modules) {
        std::string keys;
        for (const Library& library : libraries) {
            if (!keys.empty())
                keys += ' ';
            keys += library.key;
        }
        set_result(interp, keys.empty() ? "{}" : keys);
        return Ok;
    }
    if (!o.name)
        return wrong_args(interp, argc, argv);
    std::string path = path_word(o.name);
    // A bare name, with no separator or drive, is looked for in the library folder, or in the
    // current folder when none is set.
    if (last_part(path).size() == path.size()) { // a bare name: from the library folder
        std::string folder = loading_state().library_folder;
        path = platform::join_path(folder.empty() ? platform::current_directory() : folder, path);
    }
    path = platform::absolute_path(path);
    // With no extension the platform's library suffix is added, so "mylib" becomes "mylib" plus
    // that suffix.
    if (!has_extension(path))
        path += platform::library_suffix();
    std::string key(last_part(path));
    auto entry = find_library(key);
    bool loaded = entry != libraries.end();
    // The checks run in a fixed order: -loaded, then -unload, then the queries, then the
    // already-loaded case, and only then a load.
    if (o.loaded) {
        set_result(interp, loaded ? "1" : "0");
        return Ok;
    }
    if (o.unload)
        return lib_unload(interp, o, key, argv);
    if (loaded && o.verbose)
        console_printf("lib: Module %s already loaded\n", key.c_str());
    if (o.commands || o.info || o.description) {
        if (!loaded)
            return lib_failure(interp, o, Error, "%s: Module '%s' is not loaded\n", argv[0], o.name);
        return lib_query(interp, o, *entry, argv);
    }
    // With "-nocomplain" an already-loaded library returns Ok silently rather than an error.
    if (loaded && !o.replace)
        return lib_failure(
            interp, o, o.nocomplain ? Ok : Error, "%s: Library '%s' already loaded\n", argv[0], key.c_str());
    return lib_load(interp, o, path, key, argv);
}

// lib name ?options?, lib -modules, lib -loaded name
int kestaCommandLib(Interp* interp, int argc, char** argv, void*)
{
    // Any exception from loading or registering becomes an ordinary command error rather than
    // leaving the command.
    try {
        return lib_command(interp, argc, argv);
    } catch (...) {
        return report_error(interp, "%s: Unhandled exception\n", argv[0]);
    }
}

// The numbers after each handler bound the command's word count, command name included. encrypt
// and decrypt read argv[2] without checking argc.
const CommandEntry kEntries[] = {
    { "source", kestaCommandSource, 2, -1 },
    { "load", kestaCommandLoad, 1, -1 },
    { "run", kestaCommandRun, 1, -1 },
    { "lib", kestaCommandLib, 2, -1 },
    { "encrypt", kestaCommandEncrypt, 3, 3 },
    { "decrypt", kestaCommandDecrypt, 3, 3 },
};

} // namespace

// Defined outside the anonymous namespace with extern, so it has external linkage and other files
// can refer to this family of commands.
extern const CommandFamily kLoadingCommands { kEntries };

} // namespace kesta
