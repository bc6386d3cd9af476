// The `string` ensemble: one command, many subcommands. Subcommand names are compared ignoring
// case; several subcommands run the separate command of the same name with the subcommand as
// word 0.

#include "commands/list.h"
#include "commands/string.h"
#include "core/numbers.h"
#include "incw/strings.h"

#include <algorithm>
#include <cctype>

namespace kesta {

namespace {

    // Tells run_subcommand where a "-var" flag may stand for each subcommand. When the flag is
    // found, the handler gets the named variable's value and the Var itself, and changed_text
    // writes the result back into that variable.
    enum class VarForm {
        None, // the value is always the third word
        FirstWord, // "-var" as the third word, the name as the fourth (tolower)
        LastWord4, // "-var" as the last word of at least four
        LastWord5, // "-var" as the last word of at least five
    };

    struct Subcommand;
    using SubcommandHandler
        = int (*)(Interp* interp, int argc, char** argv, std::string_view value, Var* var);

    // One row of kSubcommands, where every row sets exactly one of handler and command. Rows with
    // a command ignore form, because run_subcommand hands them on before looking at it.
    struct Subcommand {
        std::string_view name;
        VarForm form;
        SubcommandHandler handler; // null: the separate command runs with the words shifted by one
        CommandHandler command;
    };

    // Names both the command and the subcommand word in the message, and returns report_error's
    // code so handlers can return it directly.
    int invalid_argument(Interp* interp, char** argv)
    {
        return report_error(interp, "%s %s: Invalid argument\n", argv[0], argv[1]);
    }

    // Gives the result, and with "-var" also stores it into the variable it came from.
    int changed_text(Interp* interp, char** argv, Var* var, std::string text)
    {
        // A constant variable is not written back, yet still gets the changed text as the result.
        if (var && !var->is_constant) {
            // With FirstWord the name follows "-var", so "string tolower -var s" takes argv[3]
            // "s". With the LastWord forms the name is the value word itself, so "string toupper s
            // -var" takes argv[2] "s".
            std::string_view name = std::string_view(argv[2]) == "-var" ? argv[3] : argv[2];
            // A failed store returns its code before the result is set.
            if (int code = replace_value(interp, var, name, text); code != Ok)
                return code;
        }
        interp->result = std::move(text);
        return Ok;
    }

    int string_case(Interp* interp, char** argv, std::string_view value, Var* var, bool upper)
    {
        // Every byte of a copy is mapped on its own, and the copy goes through changed_text so the
        // "-var" forms store it too.
        std::string text(value);
        for (char& c : text)
            c = upper ? upper_char(c) : lower_char(c);
        return changed_text(interp, argv, var, std::move(text));
    }

    int subcommandToLower(Interp* interp, int, char** argv, std::string_view value, Var* var)
    {
        return string_case(interp, argv, value, var, false);
    }

    int subcommandToUpper(Interp* interp, int, char** argv, std::string_view value, Var* var)
    {
        return string_case(interp, argv, value, var, true);
    }

    int subcommandIsEmpty(Interp* interp, int, char**, std::string_view value, Var*)
    {
        set_result_bool(interp, value.empty());
        return Ok;
    }

    int subcommandLength(Interp* interp, int, char**, std::string_view value, Var*)
    {
        // The length is the size of the string_view, a count of bytes rather than characters.
        set_result_int(interp, static_cast<long long>(value.size()));
        return Ok;
    }

    enum class Ends { Both, Left, Right };

    int string_trim(Interp* interp, int argc, char** argv, std::string_view value, Var* var, Ends ends)
    {
        // The set is the word after the value, unless that is the trailing "-var" or empty.
        std::string_view set = " ";
        // "string trim xxhixx x" has four words and argv[3] "x", giving "hi". "string trim s -var"
        // also has four words, but argv[3] is the flag, so the set stays " ". "string trim s x
        // -var" has five words and uses "x".
        if (argc > 3 && !(argc == 4 && std::string_view(argv[3]) == "-var") && *argv[3])
            set = argv[3];
        std::string text(value);
        // The left side is stripped for Both and Left, the right for Both and Right, each removing
        // every byte found in the set.
        if (ends != Ends::Right)
            trim_left_set(text, set);
        if (ends != Ends::Left)
            trim_right_set(text, set);
        return changed_text(interp, argv, var, std::move(text));
    }

    int subcommandTrim(Interp* interp, int argc, char** argv, std::string_view value, Var* var)
    {
        return string_trim(interp, argc, argv, value, var, Ends::Both);
    }

    int subcommandTrimLeft(Interp* interp, int argc, char** argv, std::string_view value, Var* var)
    {
        return string_trim(interp, argc, argv, value, var, Ends::Left);
    }

    int subcommandTrimRight(Interp* interp, int argc, char** argv, std::string_view value, Var* var)
    {
        return string_trim(interp, argc, argv, value, var, Ends::Right);
    }

    int subcommandToTitle(Interp* interp, int, char** argv, std::string_view value, Var* var)
    {
        std::string text(value);
        // Lowercases the whole copy first, then uppercases only the first byte that is not white
        // space: "  hELLO wORLD" becomes "  Hello world".
        for (char& c : text)
            c = lower_char(c);
        for (char& c : text) {
            if (!std::isspace(static_cast<unsigned char>(c))) {
                c = upper_char(c);
                break;
            }
        }
        return changed_text(interp, argv, var, std::move(text));
    }

    int subcommandInitCaps(Interp* interp, int, char** argv, std::string_view value, Var* var)
    {
        std::string text(value);
        for (size_t i = 0; i < text.size(); ++i) {
            // A byte starts a word at the beginning or after any white-space byte. It is
            // uppercased and every other byte lowercased, so "hELLO wORLD" becomes "Hello World".
            bool starts_word = i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1]));
            text[i] = starts_word ? upper_char(text[i]) : lower_char(text[i]);
        }
        return changed_text(interp, argv, var, std::move(text));
    }

    int subcommandIsAlpha(Interp* interp, int, char**, std::string_view value, Var*)
    {
        set_result_bool(interp, all_alpha(value)); // true for the empty text, unlike is_alpha
        return Ok;
    }

    int subcommandIsAlnum(Interp* interp, int, char**, std::string_view value, Var*)
    {
        set_result_bool(interp, all_alnum(value));
        return Ok;
    }

    int subcommandRepeat(Interp* interp, int argc, char** argv, std::string_view value, Var*)
    {
        // The fourth word is the count: clamped at 0 when negative, and 1 when absent. "string
        // repeat ab 3" gives "aaa", because only the first byte is repeated.
        long long count = argc > 3 ? std::max<long long>(read_checked(argv[3]).value, 0) : 1;
        // The first byte of the text is what is repeated; a failed allocation gives "" too.
        std::string text;
        // An empty text or a zero count also leaves the result empty.
        if (!value.empty() && count > 0 && fill_text(text, count, value[0]))
            interp->result = std::move(text);
        else
            interp->result.clear();
        return Ok;
    }

    int subcommandReverse(Interp* interp, int, char** argv, std::string_view value, Var* var)
    {
        // Built from reverse iterators, so the bytes are reversed one by one: "abc" becomes "cba".
        std::string text(value.rbegin(), value.rend());
        return changed_text(interp, argv, var, std::move(text));
    }

    int subcommandEqual(Interp* interp, int argc, char** argv, std::string_view value, Var*)
    {
        if (argc < 4)
            return invalid_argument(interp, argv);
        // A case-sensitive byte comparison with the fourth word. Under LastWord5, "string equal s
        // abc -var" compares the value of s with "abc".
        set_result_bool(interp, value == argv[3]);
        return Ok;
    }

    int subcommandToWchar(Interp* interp, int argc, char** argv, std::string_view value, Var*)
    {
        if (argc < 4)
            return invalid_argument(interp, argv);
        // The fourth word names the variable that receives the text as 16-bit units through
        // store_wide_text. Fewer than four words store nothing.
        std::string text(value_or_word(interp, value));
        return store_wide_text(interp, argv[3], text);
    }

    int subcommandIndex(Interp* interp, int argc, char** argv, std::string_view value, Var*)
    {
        if (argc < 4)
            return invalid_argument(interp, argv);
        long long n = atol64(argv[3]);
        // Positions count from 0 in bytes: for "abc", 1 gives "b", while 3 or -1 are invalid
        // arguments.
        if (n < 0 || n >= static_cast<long long>(value.size()))
            return invalid_argument(interp, argv);
        set_result(interp, value.substr(static_cast<size_t>(n), 1));
        return Ok;
    }

    int subcommandToArray(Interp* interp, int argc, char** argv, std::string_view value, Var*)
    {
        if (argc < 4)
            return invalid_argument(interp, argv);
        std::string_view name = argv[3];
        // An existing variable of the array's name is refused, so no elements are ever added to
        // it.
        if (kestaGetVar(interp, name))
            return report_error(interp, "%s %s: Array '%s' exists\n", argv[0], argv[1], argv[3]);
        StringVector lines;
        split_at_text(value, lines, "\n", true);
        // 24 bytes hold any long long written in decimal with its sign.
        char number[24];
        long long stored = 0;
        for (const std::string& line : lines) {
            // Subscripts are the decimal counts 0, 1, 2 and on, so two lines are stored under 0
            // and 1 and the result is 2.
            std::string_view subscript(number, write_int(number, stored));
            // A failed store stops with its code; elements stored before it are not removed here.
            if (int code = array_store(interp, name, subscript, line); code != Ok)
                return code;
            ++stored;
        }
        set_result_int(interp, stored);
        return Ok;
    }

    // The fourth and fifth words are the search text and its replacement; run_subcommand has
    // already refused fewer than five words. The result is never stored back, since the form is
    // None.
    int subcommandReplace(Interp* interp, int argc, char** argv, std::string_view value, Var*)
    {
        std::string text(value);
        // A glob replacement is not defined: with "-glob" the text comes back as it was.
        if (!(argc > 5 && std::string_view(argv[5]) == "-glob"))
            replaces_all_dynamic(text, argv[3], argv[4]);
        interp->result = std::move(text);
        return Ok;
    }

    int subcommandRange(Interp* interp, int, char** argv, std::string_view value, Var*)
    {
        // Both bounds exist because run_subcommand refuses range with fewer than five words.
        std::string_view first_text = argv[3], last_text = argv[4];
        long long first = atol64(first_text);
        // A negative start is refused with an error that names only the command word.
        if (first < 0)
            return report_error(interp, "%s: Invalid argument '%s'\n", argv[0], argv[3]);
        auto end = static_cast<long long>(value.size()) - 1;
        // "end", in any case, means the last byte, and any other end is clipped to it. For
        // "hello": 1 3 gives "ell", 2 end gives "llo", 3 99 gives "lo".
        long long last = equal_nocase(last_text, "end") ? end : std::min<long long>(atol64(last_text), end);
        // Anything else leaves the result empty, such as 4 2, or any range on an empty value,
        // where end is -1.
        if (first <= last && last >= 0 && first <= end)
            set_result(
                interp, value.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)));
        else
            interp->result.clear();
        return Ok;
    }

    // find_subcommand scans this table in order, and every name appears once, so a lookup never
    // has two matches.
    const Subcommand kSubcommands[] = {
        { "tolower", VarForm::FirstWord, subcommandToLower, nullptr },
        { "isempty", VarForm::LastWord4, subcommandIsEmpty, nullptr },
        { "toupper", VarForm::LastWord4, subcommandToUpper, nullptr },
        { "length", VarForm::LastWord4, subcommandLength, nullptr },
        { "trim", VarForm::LastWord4, subcommandTrim, nullptr },
        { "trimleft", VarForm::LastWord4, subcommandTrimLeft, nullptr },
        { "trimright", VarForm::LastWord4, subcommandTrimRight, nullptr },
        { "totitle", VarForm::LastWord4, subcommandToTitle, nullptr },
        { "initcaps", VarForm::LastWord4, subcommandInitCaps, nullptr },
        { "is_alpha", VarForm::LastWord4, subcommandIsAlpha, nullptr },
        { "is_alnum", VarForm::LastWord4, subcommandIsAlnum, nullptr },
        { "repeat", VarForm::None, subcommandRepeat, nullptr },
        { "reverse", VarForm::LastWord4, subcommandReverse, nullptr },
        { "equal", VarForm::LastWord5, subcommandEqual, nullptr },
        { "to_wchar", VarForm::None, subcommandToWchar, nullptr },
        { "slice", VarForm::None, nullptr, kestaCommandSlice },
        { "index", VarForm::LastWord5, subcommandIndex, nullptr },
        { "left", VarForm::None, nullptr, kestaCommandLeft },
        { "mids", VarForm::None, nullptr, kestaCommandMids },
        { "match", VarForm::None, nullptr, kestaCommandMatch },
        { "right", VarForm::None, nullptr, kestaCommandRight },
        { "map", VarForm::None, nullptr, kestaCommandMap },
        { "toarray", VarForm::None, subcommandToArray, nullptr },
        { "replace", VarForm::None, subcommandReplace, nullptr },
        { "range", VarForm::None, subcommandRange, nullptr },
    };

} // namespace

namespace {

    const Subcommand* find_subcommand(std::string_view name)
    {
        // Linear, case-insensitive search: "ToUpper" finds the "toupper" row, and an unknown name
        // gives null.
        for (const Subcommand& sub : kSubcommands)
            if (equal_nocase(sub.name, name))
                return &sub;
        return nullptr;
    }

    int run_subcommand(Interp* interp, int argc, char** argv, const Subcommand& found)
    {
        // Drops word 0, so the subcommand becomes the separate command's own word 0: "string left
        // abc 2" runs left with the words "left abc 2".
        if (found.command)
            return found.command(interp, argc - 1, argv + 1, nullptr);
        // found.name comes from the table, so this test holds whatever case was typed. Both
        // handlers read words 3 and 4 without checking.
        if ((found.name == "replace" || found.name == "range") && argc < 5)
            return wrong_args(interp, argc, argv);

        std::string_view value = word_text(interp, argv, 2);
        bool last_is_var = word_text(interp, argv, argc - 1) == "-var";
        bool use_var = false;
        std::string_view var_name = value; // the word's length is known: a long text is not scanned
        switch (found.form) {
        case VarForm::FirstWord:
            // Under FirstWord, "-var" must be word 2 itself. With fewer than four words the name
            // is empty, which is refused below as an invalid argument.
            use_var = value == "-var";
            var_name = argc >= 4 ? argv[3] : "";
            break;
        case VarForm::LastWord4:
            // "string toupper s -var" has four words and qualifies. With three words, a value that
            // is literally "-var" is taken as text, giving "-VAR".
            use_var = argc >= 4 && last_is_var;
            break;
        case VarForm::LastWord5:
            // Five words are needed because these subcommands take one more word, e.g. "string
            // index s 2 -var".
            use_var = argc >= 5 && last_is_var;
            break;
        case VarForm::None:
            break;
        }
        if (use_var) {
            // Only VarAuto variables qualify. A missing variable, an empty name or any other type
            // is an invalid argument.
            Var* var = var_name.empty() ? nullptr : kestaGetVar(interp, var_name);
            if (!var || var->type != VarAuto)
                return invalid_argument(interp, argv);
            // Held while the handler runs, which may replace the value it reads.
            const Value* shared = plain_value_ref(interp, var);
            Value held = shared ? *shared : Value(var_value(interp, var));
            return found.handler(interp, argc, argv, held, var);
        }
        // Without the flag the handler sees the word itself and a null Var, so changed_text only
        // sets the result.
        return found.handler(interp, argc, argv, value, nullptr);
    }

} // namespace

// Shares find_subcommand and run_subcommand with kestaCommandString, so a compiled call dispatches
// as a direct one does.
std::unique_ptr<const CompiledCommand> compile_string(std::span<const SiteWord> words)
{
    return compile_subcommand<Subcommand, run_subcommand>(words, find_subcommand);
}

int kestaCommandString(Interp* interp, int argc, char** argv, void*)
{
    const Subcommand* found = find_subcommand(word_text(interp, argv, 1));
    // No match ends with an error naming the command and the unknown subcommand word.
    if (!found)
        return report_error(interp, "%s %s: Unhandled command\n", argv[0], argv[1]);
    return run_subcommand(interp, argc, argv, *found);
}

} // namespace kesta
