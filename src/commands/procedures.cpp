// Procedure and command-table commands.

#include "commands/registry.h"
#include "core/lists.h"
#include "expression/expression.h"
#include "incw/console.h"
#include "incw/strings.h"

#include <cstdio>
#include <random>

namespace kesta {

namespace {

// The table fixes proc at exactly four words, so argv[3] always exists.
int kestaCommandProc(Interp* interp, int, char** argv, void*)
{
    return define_procedure(interp, argv[0], argv[1], argv[2], argv[3]);
}

int kestaCommandSub(Interp* interp, int, char** argv, void*)
{
    // sub defines a routine with no parameters, as "proc name {} body" would; an empty name is
    // refused before anything is registered.
    if (argv[1][0] == '\0')
        return report_error(interp, "sub: Name may not be empty\n");
    // Any failure from define_procedure is replaced by this one message.
    if (define_procedure(interp, "proc", argv[1], "", argv[2]) != Ok)
        return report_error(interp, "sub: Failed to register local routine %s\n", argv[1]);
    return Ok;
}

int kestaCommandGosub(Interp* interp, int, char** argv, void*)
{
    CommandRecord* record = kestaGetCommand(interp, argv[1]);
    // Only records marked as procedures may be run; the call passes the name alone, so the routine
    // receives no arguments.
    if (!record || !record->procedure_mark)
        return report_error(interp, "%s: %s not found or is not a proc\n", argv[0], argv[1]);
    std::vector<std::string> words { argv[1] };
    int code = call_command(interp, words);
    // Return from the routine becomes Ok so that a return ends only the routine; every other code
    // passes up unchanged.
    return code == Return ? Ok : code;
}

int kestaCommandReturn(Interp* interp, int argc, char** argv, void*)
{
    // At top level (level 0) the default code is Return; inside a procedure it is Ok.
    int code = interp->level > 0 ? Ok : Return;
    // value is the index of the last non-option word, 0 when there is none; "return a b" gives
    // value 2 and result "b".
    int value = 0; // the word returned, shared rather than copied
    for (int i = 1; i < argc; ++i) {
        std::string_view word = word_text(interp, argv, i);
        // "-code" takes the next word as a name through code_from_name or else as a decimal
        // integer; a "-code" with nothing after it falls through and becomes the value.
        if (word == "-code" && i + 1 < argc) {
            std::string_view given = argv[++i];
            bool known = false;
            code = code_from_name(given, &known);
            if (!known) {
                char* end = nullptr;
                long number = std::strtol(argv[i], &end, 10);
                // strtol must consume the whole word: "3" gives code 3, while "3x" or an empty
                // word is refused.
                if (end == argv[i] || *end)
                    return report_error(interp, "%s: Unknown error code %s\n", argv[0], argv[i]);
                code = static_cast<int>(number);
            }
            continue;
        }
        value = i;
    }
    // word_ref yields the word's shared Value when there is one; otherwise the raw text is copied
    // into the result.
    if (const Value* shared = value ? word_ref(interp, argv, value) : nullptr)
        set_result(interp, *shared);
    else if (value)
        set_result(interp, std::string_view(argv[value]));
    else
        interp->result.clear();
    return code;
}

// `return` or `return VALUE` (a lone "-code" is a value too): the value is shared as the handler
// shares it, without reading the words for options.
class CompiledReturn final : public CompiledCommand {
public:
    int run(Interp* interp, int argc, char** argv) const override
    {
        const Interp::CommandWords& w = interp->words;
        // Declines when more than one argument is given or when the interpreter's current word
        // record does not describe this same argv, since w.values would then belong to other
        // words.
        if (argc > 2 || w.argv != argv || w.argc != argc)
            return kDeclined;
        if (argc == 2)
            set_result(interp, *w.values[1]);
        else
            interp->result.clear();
        // Same code rule as kestaCommandReturn: Return at top level, Ok inside a procedure.
        return interp->level > 0 ? Ok : Return;
    }
};

std::unique_ptr<const CompiledCommand> compile_return(std::span<const SiteWord> words)
{
    // A compiled form is made only for zero or one argument, and not when that argument is an
    // expanding word whose count is known only at run time.
    if (words.size() > 2 || (words.size() == 2 && words[1].expanding))
        return nullptr;
    return std::make_unique<CompiledReturn>();
}

int kestaCommandCall(Interp* interp, int argc, char** argv, void*)
{
    CommandRecord* record = kestaGetCommand(interp, argv[1]);
    // Procedures are called directly with the words as given; anything else is rejoined with
    // single spaces and evaluated as a script.
    if (record && record->procedure_mark) {
        std::vector<std::string> words(argv + 1, argv + argc);
        int code = call_command(interp, words);
        // For a procedure every code but Error, including Return, becomes Ok.
        return code == Error ? Error : Ok;
    }
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            joined += ' ';
        joined += argv[i];
    }
    // The join adds no quoting, so a word holding spaces splits into several words when evaluated.
    int code = hadroEval(interp, joined);
    // Only Error is replaced by a generic message; other codes are returned as they are.
    if (code == Error)
        return report_error(interp, "call: Error calling command\n");
    return code;
}

std::string make_guid()
{
    // Seeded once from random_device on first use and kept for later calls.
    static std::mt19937_64 generator { std::random_device {}() };
    std::uint64_t a = generator(), b = generator();
    char buffer[40];
    // Two 64-bit draws fill 8-4-4-4-12 hex groups: a gives the first three (its top 32, middle 16
    // and low 16 bits), and b's eight bytes, high byte first, give the last two. That is 32 digits
    // plus 4 dashes, 36 characters, within the 40-byte buffer.
    std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(a >> 32), static_cast<unsigned>((a >> 16) & 0xFFFF),
                  static_cast<unsigned>(a & 0xFFFF), static_cast<unsigned>(b >> 56), static_cast<unsigned>((b >> 48) & 0xFF),
                  static_cast<unsigned>((b >> 40) & 0xFF), static_cast<unsigned>((b >> 32) & 0xFF),
                  static_cast<unsigned>((b >> 24) & 0xFF), static_cast<unsigned>((b >> 16) & 0xFF),
                  static_cast<unsigned>((b >> 8) & 0xFF), static_cast<unsigned>(b & 0xFF));
    return buffer;
}

int kestaCommandApply(Interp* interp, int argc, char** argv, void*)
{
    std::vector<std::string> parts;
    // The first argument must split into parameters and body, with an optional namespace as a
    // third item.
    int count = split_list_ex(argv[1], parts);
    if (count < 2 || count > 3)
        return report_error(interp, "apply: 1st argument must be a list pair ?namespace?\n");
    // The GUID name keeps the temporary procedure apart from existing commands; with a namespace
    // it becomes "ns::GUID".
    std::string name = make_guid();
    if (count == 3)
        name = parts[2] + "::" + name;
    if (define_procedure(interp, "proc", name, parts[0], parts[1]) != Ok)
        return Error;
    std::vector<std::string> words;
    words.push_back(name);
    for (int i = 2; i < argc; ++i)
        words.emplace_back(argv[i]);
    int code = call_command(interp, words);
    if (code == Return)
        code = Ok;
    // The body's result is saved before the temporary procedure is removed and put back after, so
    // the caller sees the body's result.
    std::string result = interp->result;
    // If the removal fails, the body's code is dropped and Error returned.
    if (!unregister_command(interp, name)) {
        report_error(interp, "apply: Failed to undefine temporary proc %s\n", name.c_str());
        return Error;
    }
    interp->result = std::move(result);
    return code;
}

int kestaCommandArgs(Interp* interp, int argc, char** argv, void*)
{
    // Each argument becomes one list element, quoted as list_join requires.
    set_result(interp, list_join(argc - 1, argv + 1));
    return Ok;
}

int kestaCommandK(Interp* interp, int, char** argv, void*)
{
    // Only the first argument is returned; further words are accepted and ignored.
    set_result(interp, argv[1]);
    return Ok;
}

int kestaCommandResult(Interp* interp, int argc, char** argv, void*)
{
    // With no arguments the result is the name of the last substitution's code; a code without a
    // name is an error.
    if (argc == 1) {
        int code = interp->last_substitution_code;
        const char* name = code_name(code);
        if (!name)
            return report_error(interp, "%s: Unknown error code %li\n", argv[0], static_cast<long>(code));
        set_result(interp, name);
        return Ok;
    }
    if (std::string_view(argv[1]) != "-code")
        return report_error(interp, "%s: Unknown option '%s'\n", argv[0], argv[1]);
    if (argc != 3)
        return wrong_args(interp, argc, argv);
    bool known = false;
    int code = code_from_name(argv[2], &known);
    if (!known) {
        char* end = nullptr;
        long number = std::strtol(argv[2], &end, 10);
        // Numeric codes must lie from 0 to 8, so "9" or "-1" is refused; names known to
        // code_from_name skip this range check.
        if (end == argv[2] || *end || number < 0 || number > 8)
            return report_error(interp, "%s: Unknown error code %s\n", argv[0], argv[2]);
        code = static_cast<int>(number);
    }
    set_result(interp, code_name(code));
    return Ok;
}

// Renames or removes a command, refusing active procedures. Returns a code; `nocomplain`
// silences the not-found line.
int rename_command(Interp* interp, const char* command, std::string_view old_name, std::string_view new_name,
                   bool nocomplain)
{
    // o is a NUL-terminated copy of old_name for the %s messages.
    std::string o(old_name);
    // The current frame's own procedure is refused first, then any procedure is_active_procedure
    // reports as still active.
    if (interp->frame->has_procedure && interp->frame->procedure_name == old_name)
        return report_error(interp, "%s: Can't rename the active proc '%s'\n", command, o.c_str());
    if (is_active_procedure(interp, old_name))
        return report_error(interp, "%s: Can't rename active proc's parent: '%s'\n", command, o.c_str());
    bool done = false;
    // old_name must exist and new_name must not; an empty new name deletes old_name instead of
    // renaming it.
    if (kestaGetCommand(interp, old_name) && !kestaGetCommand(interp, new_name)) {
        if (!new_name.empty())
            done = interp->commands.rename(old_name, new_name);
        else
            done = unregister_command(interp, old_name) != 0;
    }
    // Success sets "1" and Ok; failure sets "0" and Error, printing a line only in debug or
    // verbose mode without -nocomplain.
    if (done) {
        set_result(interp, "1");
        return Ok;
    }
    if ((process().debug || options().verbose) && !nocomplain)
        console_printf("%s: Command %s not found\n", command, o.c_str());
    set_result(interp, "0");
    return Error;
}

int kestaCommandRename(Interp* interp, int argc, char** argv, void*)
{
    bool nocomplain = false;
    // Options are looked for only from the fourth word on, case-insensitively.
    for (int i = 3; i < argc; ++i)
        if (equal_nocase(argv[i], "-nocomplain"))
            nocomplain = true;
    return rename_command(interp, argv[0], argv[1], argv[2], nocomplain);
}

int kestaCommandClearProcs(Interp* interp, int argc, char** argv, void*)
{
    std::string pattern = "*";
    // The first argument is the pattern unless it starts with '-'; the default "*" matches every
    // procedure. -nocomplain counts only as the last word.
    if (argc >= 2 && argv[1][0] != '-')
        pattern = argv[1];
    bool nocomplain = argc >= 2 && std::string_view(argv[argc - 1]) == "-nocomplain";
    // Names are gathered first and removed afterwards, so the table is not changed while its
    // sorted list is walked.
    std::vector<std::string> names;
    for (CommandRecord* record : interp->commands.sorted())
        if (record->procedure_mark && wildcard_match(record->name, pattern, true))
            names.push_back(record->name);
    long removed = 0;
    for (const std::string& name : names)
        if (rename_command(interp, "rename", name, "", nocomplain) == Ok)
            ++removed;
    set_result_int(interp, removed);
    return Ok;
}

int list_commands(Interp* interp, int argc, char** argv, bool procs_only)
{
    if (argc > 2)
        return wrong_args(interp, argc, argv);
    std::string out;
    for (CommandRecord* record : interp->commands.sorted()) {
        if (procs_only && !record->procedure_mark)
            continue;
        if (argc == 2 && !wildcard_match(record->name, argv[1], false))
            continue;
        // Each sorted name is followed by a space, so "a" and "b" give "a b " with a trailing
        // space.
        out += record->name;
        out += ' ';
    }
    set_result(interp, out);
    return Ok;
}

int kestaCommandProcs(Interp* interp, int argc, char** argv, void*) { return list_commands(interp, argc, argv, true); }

int kestaCommandCommands(Interp* interp, int argc, char** argv, void*) { return list_commands(interp, argc, argv, false); }

int kestaCommandFunctions(Interp* interp, int, char**, void*)
{
    std::string out;
    // function_name is asked for 0, 1, 2 and so on until it returns null.
    for (size_t i = 0; const char* name = function_name(i); ++i) {
        out += name;
        out += ' ';
    }
    set_result(interp, out);
    return Ok;
}

int kestaCommandIsProc(Interp* interp, int, char** argv, void*)
{
    CommandRecord* record = kestaGetCommand(interp, argv[1]);
    set_result_bool(interp, record && record->procedure_mark);
    return Ok;
}

int kestaCommandIsCommand(Interp* interp, int, char** argv, void*)
{
    set_result_bool(interp, kestaGetCommand(interp, argv[1]) != nullptr);
    return Ok;
}

int kestaCommandAlias(Interp* interp, int, char** argv, void*)
{
    if (kestaGetCommand(interp, argv[1]))
        return report_error(interp, "alias: Alias '%s' already exists\n", argv[1]);
    CommandRecord* existing = kestaGetCommand(interp, argv[2]);
    if (!existing)
        return report_error(interp, "%s: Command '%s' not found\n", argv[0], argv[2]);
    // The alias copies the handler, data, procedure mark and owner of the existing record.
    if (register_command(interp, argv[1], existing->handler, existing->data, existing->procedure_mark, existing->owner)
        != Ok)
        return report_error(interp, "alias: Failed to register '%s' as alias for '%s'\n", argv[1], argv[2]);
    // Word limits are not among register_command's arguments, so they are copied onto the new
    // record afterwards, giving the alias the same argument checks.
    if (CommandRecord* made = kestaGetCommand(interp, argv[1])) {
        made->min_words = existing->min_words;
        made->max_words = existing->max_words;
    }
    return Ok;
}

const CommandEntry kEntries[] = {
    { "proc", kestaCommandProc, 4, 4 },
    { "return", kestaCommandReturn, 1, 4, compile_return },
    { "alias", kestaCommandAlias, 3, 3 },
    { "apply", kestaCommandApply, 2, -1 },
    { "args", kestaCommandArgs },
    { "commands", kestaCommandCommands },
    { "rename", kestaCommandRename, 3, -1 },
    { "call", kestaCommandCall, 2, -1 },
    { "clearprocs", kestaCommandClearProcs },
    { "functions", kestaCommandFunctions, 1, 1 },
    { "gosub", kestaCommandGosub, 2, 2 },
    { "sub", kestaCommandSub, 3, 3 },
    { "K", kestaCommandK, 2, -1 },
    { "is_command", kestaCommandIsCommand, 2, 2 },
    { "is_proc", kestaCommandIsProc, 2, 2 },
    { "procs", kestaCommandProcs },
    { "result", kestaCommandResult },
};

} // namespace

extern const CommandFamily kProcedureCommands { kEntries };

} // namespace kesta
