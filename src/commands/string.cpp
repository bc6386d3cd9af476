// String commands: searching, cutting, trimming, converting and testing text. Positions are
// 1-based with 0 for "not found" unless a command says it takes a 0-based index. The `string`
// ensemble lives in string_cmd.cpp and reuses several of these handlers.

#include "commands/string.h"

#include "commands/list.h"
#include "commands/registry.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "core/random.h"
#include "incw/hash_table.h"
#include "incw/stack.h"
#include "incw/strings.h"
#include "platform/fs.h"
#include "platform/read_file.h"


#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <new>

namespace kesta {

// A word naming a plain (VarAuto) variable gives that variable's value. A missing name, or a
// variable of any other type, gives the word itself.
std::string_view value_or_word(Interp* interp, std::string_view word)
{
    Var* var = kestaGetVar(interp, word);
    if (var && var->type == VarAuto)
        return var_value(interp, var);
    return word;
}

// Fails, instead of throwing, both for sizes outside 0..INT_MAX and when the allocation throws
// bad_alloc.
bool reserve_text(std::string& out, long long count)
{
    try {
        if (count < 0 || count > INT_MAX) // a variable's size is an int: no text is longer
            return false;
        // The range check above makes this cast lossless.
        out.reserve(static_cast<size_t>(count));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// out is cleared first, so on failure it is left empty rather than holding old text.
bool fill_text(std::string& out, long long count, char fill)
{
    out.clear();
    if (!reserve_text(out, count))
        return false;
    out.assign(static_cast<size_t>(count), fill);
    return true;
}

int report_no_memory(Interp* interp, char** argv, long long count)
{
    return report_error(interp, "%s: Can't allocate %lli bytes\n", argv[0], count);
}

// Checks words from index `from` onward for an exact, case-sensitive match; has_word_nocase below
// ignores letter case.
bool has_word(int argc, char** argv, int from, std::string_view word)
{
    for (int i = from; i < argc; ++i)
        if (word == argv[i])
            return true;
    return false;
}

bool has_word_nocase(int argc, char** argv, int from, std::string_view word)
{
    for (int i = from; i < argc; ++i)
        if (equal_nocase(word, argv[i]))
            return true;
    return false;
}

int report_not_found(Interp* interp, char** argv, std::string_view name)
{
    std::string n(name);
    return report_error(interp, "%s: Variable '%s' not found\n", argv[0], n.c_str());
}

// Differs from value_or_word in one way: a missing variable is reported and gives false. A
// variable of another type still yields the name itself.
bool required_value(Interp* interp, char** argv, std::string_view name, std::string_view& out)
{
    Var* var = kestaGetVar(interp, name);
    if (!var) {
        report_not_found(interp, argv, name);
        return false;
    }
    out = var->type == VarAuto ? var_value(interp, var) : name;
    return true;
}

namespace {

    // Space, tab, carriage return and line feed: the blanks that trim and chomp remove.
    constexpr std::string_view kWhiteSpace = " \t\r\n";

    // Text made only of set bytes, or empty text, gives an empty view. For "  ab " with the blank
    // set, first is 2 and last is 3, giving "ab".
    std::string_view trim_view(std::string_view text, std::string_view set)
    {
        size_t first = text.find_first_not_of(set);
        if (first == std::string_view::npos)
            return {};
        size_t last = text.find_last_not_of(set);
        return text.substr(first, last - first + 1);
    }

    // Wrappers with char-to-char signatures so std::transform can take either one through the same
    // conditional.
    char ascii_lower(char c) { return lower_char(c); }
    char ascii_upper(char c) { return upper_char(c); }

    // The string is moved straight into the result, skipping set_result.
    void set_result_text(Interp* interp, std::string text) { interp->result = std::move(text); }

    // A plain variable (not a constant) that an in-place command may change, or null after its
    // error report.
    Var* changeable_variable(Interp* interp, char** argv, std::string_view name)
    {
        Var* var = kestaGetVar(interp, name);
        std::string n(name);
        if (!var) {
            report_error(interp, "%s: Variable '%s' not found\n", argv[0], n.c_str());
            return nullptr;
        }
        // A constant is named "const" in the message whatever its type; otherwise the type's name
        // is shown.
        if (var->type != VarAuto || var->is_constant) {
            report_error(interp, "%s: Cannot assign to variable %s of type %s\n", argv[0], n.c_str(),
                var->is_constant ? "const" : var_type_name(var->type));
            return nullptr;
        }
        return var;
    }

    // ---------------------------------------------------------------------------------------------
    // Small ones

    int kestaCommandLen(Interp* interp, int, char** argv, void*)
    {
        // The length is in bytes, so a multibyte character counts as more than one.
        set_result_int(interp, static_cast<long long>(std::string_view(argv[1]).size()));
        return Ok;
    }

    int kestaCommandIndex(Interp* interp, int argc, char** argv, void*)
    {
        // "-var" is honoured only as the fourth word. The index argv[2] is 0-based: `index abc 1`
        // gives "b".
        std::string_view text = argc > 3 && std::string_view(argv[3]) == "-var"
            ? value_or_word(interp, argv[1])
            : std::string_view(argv[1]);
        // Past the end the result is empty, not an error.
        long long n = std::max<long long>(atol64(argv[2]), 0); // negative counts as 0
        set_result(
            interp, n < static_cast<long long>(text.size()) ? text.substr(static_cast<size_t>(n), 1) : "");
        return Ok;
    }

    int kestaCommandLastChar(Interp* interp, int, char** argv, void*)
    {
        std::string_view text = argv[1];
        // The last byte; empty text gives empty text.
        set_result(interp, text.empty() ? text : text.substr(text.size() - 1));
        return Ok;
    }

    int kestaCommandAsc(Interp* interp, int, char** argv, void*)
    {
        // The first byte as 0..255. Empty text reads the terminating NUL and so answers 0.
        set_result_int(interp, static_cast<unsigned char>(argv[1][0]));
        return Ok;
    }

    int kestaCommandChr(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view code_text = argv[1];
        std::int64_t code;
        // A leading "0x", "0b" or "0o" (any case) selects the base. A lone "0" is too short to
        // carry a prefix and is read as decimal.
        char prefix = code_text.size() >= 2 && code_text[0] == '0' ? lower_char(code_text[1]) : 0;
        if (prefix == 'x')
            code = read_hex(code_text);
        else if (prefix == 'b')
            code = read_binary(code_text);
        else if (prefix == 'o')
            code = read_octal(code_text);
        else
            code = read_checked(code_text).value; // a word past 64 bits overflows anyway
        // The optional offset is added to the code. For example, "0x41" with offset 1 gives 66,
        // one byte "B".
        std::int64_t offset = argc > 2 ? read_checked(argv[2]).value : 0;
        // Below 0 there is no byte either.
        if (__builtin_add_overflow(code, offset, &code) || code > 255 || code < 0)
            return report_error(interp, "%s: Overflow in '%s'\n", "chr", argv[1]);
        // The checks above keep code within 0..255, so it fits in one byte.
        char byte = static_cast<char>(code);
        // Code 0 yields an empty result rather than a NUL byte.
        set_result(interp, code == 0 ? std::string_view() : std::string_view(&byte, 1));
        return Ok;
    }

    int kestaCommandTab(Interp* interp, int argc, char** argv, void*)
    {
        // The count defaults to 1 and is never below 1, so `tab 0` and `tab -3` both give one
        // space.
        long long n = std::max<long long>(argc > 1 ? read_checked(argv[1]).value : 1, 1);
        std::string text;
        if (!fill_text(text, n, ' '))
            return report_no_memory(interp, argv, n);
        set_result_text(interp, std::move(text));
        return Ok;
    }

    int kestaCommandEmpty(Interp* interp, int, char**, void*)
    {
        interp->result.clear();
        return Ok;
    }

    int kestaCommandCase(Interp* interp, int, char** argv, void*)
    {
        std::string text = argv[1];
        // The command name picks the direction: "toupper" upper-cases, any other name that reaches
        // here lower-cases.
        bool upper = std::string_view(argv[0]) == "toupper";
        std::transform(text.begin(), text.end(), text.begin(), upper ? ascii_upper : ascii_lower);
        set_result_text(interp, std::move(text));
        return Ok;
    }

    // Each word loses its outer spaces and tabs, and words are joined by single spaces. An empty
    // word still adds its separator: " a ", "", "b" gives "a  b".
    int kestaCommandConcat(Interp* interp, int argc, char** argv, void*)
    {
        std::string out;
        for (int i = 1; i < argc; ++i) {
            if (i > 1)
                out += ' ';
            out += trim_view(argv[i], " \t");
        }
        set_result_text(interp, std::move(out));
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Searching

    int kestaCommandInstr(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view text = argv[1];
        bool nocase = false;
        long long start = 1;
        // After the search word, "-nocase" sets the flag and any other word is read as the start
        // position; the last such word wins.
        for (int i = 3; i < argc; ++i) {
            if (std::string_view(argv[i]) == "-nocase")
                nocase = true;
            else
                start = atol64(argv[i]);
        }
        // Starts below 1 count as 1. A start past the end answers 0 without searching.
        start = std::max<long long>(start, 1);
        if (start > static_cast<long long>(text.size())) {
            set_result(interp, "0");
            return Ok;
        }
        // The position is counted from the start byte.
        std::string_view from = text.substr(static_cast<size_t>(start - 1));
        set_result_int(interp, nocase ? instr_nocase(from, argv[2]) : instr(from, argv[2]));
        return Ok;
    }

    // Shared by strstr, rinstr and strstrr; `last` selects the search from the end.
    int search_text(Interp* interp, int argc, char** argv, bool last)
    {
        if (argc < 3)
            return wrong_args(interp, argc, argv);
        bool nocase = has_word(argc, argv, 3, "-nocase");
        std::string_view text = argv[1], sub = argv[2];
        // With "-var", both argv[1] and argv[2] name variables; either one missing is reported and
        // fails.
        if (has_word(argc, argv, 3, "-var")) {
            std::string_view a, b;
            if (!required_value(interp, argv, argv[1], a) || !required_value(interp, argv, argv[2], b))
                return Error;
            text = a;
            sub = b;
        }
        int position;
        if (last)
            position = nocase ? rinstr_nocase(text, sub) : rinstr(text, sub);
        else
            position = nocase ? instr_nocase(text, sub) : instr(text, sub);
        set_result_int(interp, position);
        return Ok;
    }

    int kestaCommandStrStr(Interp* interp, int argc, char** argv, void*)
    {
        return search_text(interp, argc, argv, false);
    }

    int kestaCommandRInstr(Interp* interp, int argc, char** argv, void*)
    {
        return search_text(interp, argc, argv, true);
    }

    int kestaCommandStrChr(Interp* interp, int argc, char** argv, void*)
    {
        char c = argv[2][0]; // an empty char is never found
        bool nocase = has_word(argc, argv, 3, "-nocase");
        set_result_int(
            interp, c == 0 ? 0 : (nocase ? strchr_pos_nocase(argv[1], c) : strchr_pos(argv[1], c)));
        return Ok;
    }

    int kestaCommandCharCount(Interp* interp, int argc, char** argv, void*)
    {
        bool nocase = has_word(argc, argv, 3, "-nocase");
        set_result_int(
            interp, nocase ? count_in_set_nocase(argv[1], argv[2]) : count_in_set(argv[1], argv[2]));
        return Ok;
    }

    // Shared by strto, which searches for the first byte of text found in chars, and strtor, which
    // searches for the last.
    int cut_at_set(Interp* interp, int argc, char** argv, bool from_right)
    {
        if (argc < 3)
            return wrong_args(interp, argc, argv);
        bool nocase = has_word(argc, argv, 3, "-nocase");
        bool other_side = has_word(argc, argv, 3, from_right ? "-left" : "-right");
        std::string_view text = argv[1];
        if (has_word(argc, argv, 3, "-var") && !required_value(interp, argv, argv[1], text))
            return Error;
        std::string_view chars = argv[2];
        // An empty set matches nothing and leaves the text whole; a set with no byte in the text
        // gives an empty result below.
        if (chars.empty()) {
            set_result(interp, text);
            return Ok;
        }
        int p;
        if (from_right)
            p = nocase ? last_of_nocase(text, chars) : last_of(text, chars);
        else
            p = nocase ? first_of_nocase(text, chars) : first_of(text, chars);
        if (p == 0) {
            set_result(interp, "");
            return Ok;
        }
        // The position is 1-based. For "key=val" with "=", p is 4: the text before it is substr(0,
        // 3) = "key", the text after it is substr(4) = "val".
        auto at = static_cast<size_t>(p);
        // strto keeps what comes before the byte unless told -right; strtor what comes after it
        // unless told -left.
        bool before = from_right ? other_side : !other_side;
        set_result(interp, before ? text.substr(0, at - 1) : text.substr(at));
        return Ok;
    }

    int kestaCommandStrTo(Interp* interp, int argc, char** argv, void*)
    {
        return cut_at_set(interp, argc, argv, false);
    }

    int kestaCommandStrToR(Interp* interp, int argc, char** argv, void*)
    {
        return cut_at_set(interp, argc, argv, true);
    }

} // namespace

// ---------------------------------------------------------------------------------------------
// Cutting (some are subcommands of `string` too)

int kestaCommandLeft(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    // "-var" may appear anywhere from the fourth word on.
    std::string_view text = has_word(argc, argv, 3, "-var") ? value_or_word(interp, argv[1]) : argv[1];
    long long n = atol64(argv[2]);
    // Counts below 1 give nothing; counts past the end give the whole text, as substr clamps.
    // `left hello 2` gives "he".
    set_result(interp, n < 1 ? std::string_view() : text.substr(0, static_cast<size_t>(n)));
    return Ok;
}

int kestaCommandRight(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    std::string_view text = has_word(argc, argv, 3, "-var") ? value_or_word(interp, argv[1]) : argv[1];
    long long n = atol64(argv[2]);
    if (n < 1) {
        set_result(interp, "");
        return Ok;
    }
    // The count is capped at the length, so `right hello 10` gives "hello".
    size_t keep = std::min(static_cast<size_t>(n), text.size());
    set_result(interp, text.substr(text.size() - keep));
    return Ok;
}

int kestaCommandMids(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    // Here "-var" is searched from the third word on.
    bool use_var = has_word(argc, argv, 2, "-var");
    std::string_view text = use_var ? value_or_word(interp, argv[1]) : argv[1];
    // Empty text is refused as an error rather than giving an empty result.
    if (text.empty())
        return report_error(interp, "%s %s: Invalid argument\n", argv[0], argv[1]);
    auto length = static_cast<long long>(text.size());
    long long start = atol64(argv[2]);
    // Start 0 is taken as 1. Starts still below 1, or past the length, are errors.
    if (start == 0)
        start = 1;
    if (start < 1 || start > length)
        return report_error(interp, "%s: Start position %i is < 1 or > string length of %li\n", argv[0],
            static_cast<int>(start), static_cast<long>(length));
    long long rest = length - start + 1;
    long long count = rest;
    // The count is read only when the fourth word isn't "-var", and is kept within 0..rest. `mids
    // hello 2 3` gives "ell" (rest is 4).
    if (argc > 3 && std::string_view(argv[3]) != "-var")
        count = std::clamp<long long>(atol64(argv[3]), 0, rest);
    set_result(interp, text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
    return Ok;
}

int kestaCommandMatch(Interp* interp, int argc, char** argv, void*)
{
    bool nocase = false;
    int i = 1;
    // Every leading word starting with '-' is consumed as an option, but only -nocase has an
    // effect.
    for (; i < argc && argv[i][0] == '-'; ++i)
        if (equal_nocase(argv[i], "-nocase"))
            nocase = true;
    // Two words must follow the options; they are passed to wildcard_match in reverse order.
    if (i + 1 >= argc)
        return wrong_args(interp, argc, argv);
    set_result_bool(interp, wildcard_match(argv[i + 1], argv[i], nocase));
    return Ok;
}

// The text is read line by line in fixed columns: each stop closes a field at its column.
int kestaCommandSlice(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 2)
        return wrong_args(interp, argc, argv);
    std::string_view text = argv[1];
    std::vector<long long> stops;
    // Stops must not decrease: `slice text 5 3` fails on 3. Equal stops are allowed.
    for (int i = 2; i < argc; ++i) {
        long long stop = atol64(argv[i]);
        if (!stops.empty() && stop < stops.back())
            return report_error(interp, "%s: stop value %lli out of sequence\n", argv[0], stop);
        stops.push_back(stop);
    }
    // With no stops the text comes back unchanged.
    if (stops.empty()) {
        set_result(interp, text);
        return Ok;
    }
    std::string out, field;
    // A field loses its trailing spaces. An empty field is written as "{}"; a field containing
    // blanks is wrapped in braces. Each field is followed by one space.
    auto add_field = [&] {
        std::string_view f = field;
        while (!f.empty() && f.back() == ' ')
            f.remove_suffix(1);
        if (f.empty()) {
            out += "{} ";
        } else if (has_blank(f)) {
            out += '{';
            out += f;
            out += "} ";
        } else {
            out += f;
            out += ' ';
        }
        field.clear();
    };
    long long column = 0;
    size_t next_stop = 0;
    for (char c : text) {
        // Carriage returns are dropped entirely and do not advance the column.
        if (c == '\r')
            continue;
        // A line feed closes any pending field and restarts both column and stop counting for the
        // next line.
        if (c == '\n') {
            if (!field.empty())
                add_field();
            column = 0;
            next_stop = 0;
            continue;
        }
        ++column;
        // Blanks before the first byte of a field are skipped, though they still advance the
        // column.
        if (!(field.empty() && (c == ' ' || c == '\t')))
            field += c;
        // Reaching a stop closes the field. The inner loop passes every stop at or below this
        // column, so repeated stops close only one field. "ab  cd" with stops 4 6 closes "ab  " at
        // column 4 and "cd" at column 6, giving "ab cd".
        if (next_stop < stops.size() && column >= stops[next_stop]) {
            add_field();
            while (next_stop < stops.size() && column >= stops[next_stop])
                ++next_stop;
        }
    }
    // At the end of the text, a pending field is added only while stops remain.
    if (!field.empty() && next_stop < stops.size())
        add_field();
    // The space written after the last field is removed.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    set_result_text(interp, std::move(out));
    return Ok;
}

namespace {

    int kestaCommandMid(Interp* interp, int argc, char** argv, void*)
    {
        // Only a plain, non-constant variable can be written.
        Var* var = changeable_variable(interp, argv, argv[1]);
        if (!var)
            return Error;
        std::string value(var_value(interp, var));
        std::string_view text = argv[2];
        // Positions below 1 count as 1. A position past the end is an error, so an empty value
        // refuses every position.
        long long position = std::max<long long>(atol64(argv[3]), 1);
        auto length = static_cast<long long>(value.size());
        if (position > length)
            return report_error(interp, "%s: Bounds error. Insert position %li in string length %li\n",
                argv[0], static_cast<long>(position), static_cast<long>(length));
        // The count defaults to the new text's length, is kept within 0..that length, and is then
        // cut so the write stays inside the value. For "hello": `mid v XY 4` gives "helXY" (count
        // 2); at 5 it gives "hellX" (count 1). The result is the count.
        long long count = argc > 4 ? atol64(argv[4]) : static_cast<long long>(text.size());
        count = std::clamp<long long>(count, 0, static_cast<long long>(text.size()));
        count = std::min(count, length - position + 1); // the value never grows
        value.replace(static_cast<size_t>(position - 1), static_cast<size_t>(count),
            text.substr(0, static_cast<size_t>(count)));
        if (int code = replace_value(interp, var, argv[1], value); code != Ok)
            return code;
        set_result_int(interp, count);
        return Ok;
    }

    int kestaCommandSetAt(Interp* interp, int, char** argv, void*)
    {
        std::string_view name = argv[1], text = argv[2];
        auto length = static_cast<long long>(text.size());
        // Start is kept within 1..length (1 for empty text). Count is cut to what remains from
        // there, and below 1 selects nothing. `setat v hello 2 3` stores and answers "ell".
        long long start = std::clamp<long long>(atol64(argv[3]), 1, std::max<long long>(length, 1));
        long long count = std::min<long long>(atol64(argv[4]), length - start + 1);
        std::string_view slice = count < 1
            ? std::string_view()
            : text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
        int code;
        // A name containing "(" stores into an array element; anything else goes through set_var.
        if (name.find('(') != std::string_view::npos)
            code = array_store_element(interp, name, slice);
        else
            code = set_var(interp, name, slice) == 0 ? Ok : Error;
        if (code != Ok)
            return code;
        set_result(interp, slice);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Trimming

    int kestaCommandTrim(Interp* interp, int argc, char** argv, void*)
    {
        // With "-var", argv[1] names the variable. A variable that isn't plain is treated as if
        // -var were absent: its name is trimmed and nothing is written back.
        bool use_var = has_word(argc, argv, 2, "-var");
        Var* var = nullptr;
        std::string text = argv[1];
        if (use_var) {
            var = kestaGetVar(interp, argv[1]);
            if (!var)
                return report_not_found(interp, argv, argv[1]);
            if (var->type == VarAuto)
                text = var_value(interp, var);
            else
                var = nullptr;
        }
        // A non-empty third word other than "-var" is a set given to trim_set, which runs before
        // the blank trim.
        if (argc > 2 && std::string_view(argv[2]) != "-var" && *argv[2])
            trim_set(text, argv[2]);
        text = std::string(trim_view(text, kWhiteSpace));
        // A constant still gets a trimmed result, but its value is left untouched.
        if (var && !var->is_constant) {
            if (int code = replace_value(interp, var, argv[1], text); code != Ok)
                return code;
        }
        set_result_text(interp, std::move(text));
        return Ok;
    }

    int trim_end(Interp* interp, int argc, char** argv, bool prefix)
    {
        if (argc < 3)
            return wrong_args(interp, argc, argv);
        // Shared by trimprefix and trimsuffix; the variable must exist, be plain and not be
        // constant.
        Var* var = kestaGetVar(interp, argv[1]);
        if (!var)
            return report_error(interp, "%s: %s not found\n", argv[0], argv[1]);
        if (var->type != VarAuto || var->is_constant)
            return report_error(interp, "%s: Cannot assign to variable %s of type %s\n", argv[0], argv[1],
                var->is_constant ? "const" : var_type_name(var->type));
        bool nocase = has_word(argc, argv, 3, "-nocase");
        std::string value(var_value(interp, var));
        std::string_view piece = argv[2];
        bool found = false;
        // An empty piece, or one longer than the value, can't match, and nothing changes.
        if (!piece.empty() && piece.size() <= value.size()) {
            std::string_view end = prefix ? std::string_view(value).substr(0, piece.size())
                                          : std::string_view(value).substr(value.size() - piece.size());
            found = nocase ? equal_nocase(end, piece) : end == piece;
        }
        // The variable is written only when the piece matched.
        if (found) {
            if (prefix)
                value.erase(0, piece.size());
            else
                value.resize(value.size() - piece.size());
            if (int code = replace_value(interp, var, argv[1], value); code != Ok)
                return code;
        }
        // trimprefix answers the prefix's length (0 when nothing went), trimsuffix the new length.
        if (prefix)
            set_result_int(interp, found ? static_cast<long long>(piece.size()) : 0);
        else
            set_result_int(interp, static_cast<long long>(value.size()));
        return Ok;
    }

    int kestaCommandTrimPrefix(Interp* interp, int argc, char** argv, void*)
    {
        return trim_end(interp, argc, argv, true);
    }

    int kestaCommandTrimSuffix(Interp* interp, int argc, char** argv, void*)
    {
        return trim_end(interp, argc, argv, false);
    }

    int kestaCommandUnwrap(Interp* interp, int, char** argv, void*)
    {
        // Outer spaces and tabs are ignored when looking for the braces. " {a b} " gives "a b";
        // text that isn't braced comes back exactly as given, blanks included.
        std::string_view text = trim_view(argv[1], " \t");
        if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
            set_result(interp, text.substr(1, text.size() - 2));
        else
            set_result(interp, argv[1]);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Tests

    int kestaCommandIsEmpty(Interp* interp, int, char** argv, void*)
    {
        std::string_view name = argv[1];
        bool empty;
        // An empty name, a missing variable, and a missing array element all count as empty, not
        // as errors.
        if (name.empty()) {
            empty = true;
        } else if (name.find('(') != std::string_view::npos) {
            const std::string* value = nullptr;
            empty = !array_fetch_element(interp, name, &value) || !value || value->empty();
        } else if (Var* var = kestaGetVar(interp, name); !var) {
            empty = true;
        } else {
            // Links are followed before the type test. Arrays and dictionaries are empty with no
            // table or no entries; a stack is empty with no Stack or no items.
            Var* target = resolve_link(var);
            if (target->type == VarArray || target->type == VarDictionary)
                empty = !target->table || target->table->size() == 0;
            else if (target->type == VarStack)
                empty = !target->stack || target->stack->is_empty();
            else
                empty = var_value(interp, var).empty();
        }
        set_result_bool(interp, empty);
        return Ok;
    }

    using ClassTest = int (*)(int);

    // Maps each is_* command name to its <cctype> test, which depends on the C locale.
    ClassTest class_test(std::string_view name)
    {
        struct Entry {
            std::string_view name;
            ClassTest test;
        };
        static const Entry kClasses[] = {
            { "is_alpha", [](int c) { return std::isalpha(c); } },
            { "is_alnum", [](int c) { return std::isalnum(c); } },
            { "is_digit", [](int c) { return std::isdigit(c); } },
            { "is_lower", [](int c) { return std::islower(c); } },
            { "is_punct", [](int c) { return std::ispunct(c); } },
            { "is_space", [](int c) { return std::isspace(c); } },
            { "is_upper", [](int c) { return std::isupper(c); } },
            { "is_xdigit", [](int c) { return std::isxdigit(c); } },
        };
        for (const Entry& entry : kClasses)
            if (entry.name == name)
                return entry.test;
        return nullptr;
    }

    int kestaCommandIsClass(Interp* interp, int argc, char** argv, void*)
    {
        ClassTest test = class_test(argv[0]);
        // Reached only if a name in the command table has no entry here.
        if (!test)
            return report_error(interp, "Unknown command %s\n", argv[0]);
        std::string_view text = argv[1];
        // "-var" is honoured only as the third word. A missing variable leaves the word itself as
        // the text to test.
        if (argc > 2 && std::string_view(argv[2]) == "-var") {
            if (Var* var = kestaGetVar(interp, argv[1])) {
                if (var->type != VarAuto)
                    return Error; // silently, as it always has
                text = var_value(interp, var);
            }
        }
        // Empty text fails every class. Bytes are passed as unsigned char, as <cctype> requires.
        bool passes = !text.empty();
        for (char c : text)
            if (passes && !test(static_cast<unsigned char>(c)))
                passes = false;
        set_result_bool(interp, passes);
        return Ok;
    }

    int kestaCommandIn(Interp* interp, int argc, char** argv, void*)
    {
        // Both options are read from the third word on, without regard to letter case. "ni"
        // inverts the answer of "in".
        bool glob = has_word_nocase(argc, argv, 3, "-glob");
        bool nocase = has_word_nocase(argc, argv, 3, "-nocase");
        // The search runs on the list and the value directly, so a value beginning with "-" is
        // looked for like any other.
        bool found = list_contains(argv[1], argv[2], glob, nocase);
        set_result_bool(interp, std::string_view(argv[0]) == "ni" ? !found : found);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Making text

    int kestaCommandMakeStr(Interp* interp, int argc, char** argv, void*)
    {
        if (argc < 2)
            return wrong_args(interp, argc, argv);
        // The length is at least 1.
        long long n = std::max<long long>(read_checked(argv[1]).value, 1);
        char fill = ' ';
        if (argc > 2) {
            std::string_view word = argv[2];
            // "NUL" (any case) selects a zero fill, which skips building the text, so the text
            // stays empty. "--" or an empty word keeps the space fill.
            if (equal_nocase(word, "NUL"))
                fill = 0;
            else if (word != "--" && !word.empty())
                fill = word[0];
        }
        std::string text;
        if (fill && !fill_text(text, n, fill))
            return report_no_memory(interp, argv, n);
        // With a fourth word the text is stored in that variable and the result is cleared
        // instead.
        if (argc > 3) {
            if (set_var(interp, argv[3], text) != 0)
                return Error;
            interp->result.clear();
            return Ok;
        }
        set_result_text(interp, std::move(text));
        return Ok;
    }

    // Each byte of set is equally likely, given an even draw over indexes 0..size-1.
    char pick(std::string_view set)
    {
        return set[static_cast<size_t>(random_in_range(0, static_cast<std::int32_t>(set.size()) - 1))];
    }

    char draw_char(char lo, char hi)
    {
        return static_cast<char>(
            random_in_range(static_cast<unsigned char>(lo), static_cast<unsigned char>(hi)));
    }

    // One character of randomstr's mode; 0 ends the text (only mode 5 draws it).
    char random_char(int mode)
    {
        switch (mode) {
        case 0: {
            char c = draw_char('A', 'Z');
            // A random capital letter, lower-cased half the time.
            return random_in_range(0, 1) ? lower_char(c) : c;
        }
        case 1:
            return draw_char('a', 'z');
        case 2:
            return draw_char('A', 'Z');
        case 3:
            return draw_char('0', '9');
        case 5:
            return static_cast<char>(random_in_range(0, 255));
        case 6:
            return pick("0123456789ABCDEF");
        case 7:
            return draw_char('0', '1');
        case 8:
            // The upper bound is itself drawn first as '0' or '1', so '0' comes out three times in
            // four and '1' once.
            return draw_char('0', draw_char('0', '1'));
        case 9:
            return draw_char('1', draw_char('0', '1'));
        case 10:
            return pick("0123456789abcdef");
        case 11: {
            char c;
            do
                c = draw_char('!', '~');
            while (c == '`');
            return c;
        }
        case 12: {
            char c = pick("0123456789ABCDEF");
            return random_in_range(0, 1) ? lower_char(c) : c;
        }
        case 13:
            return draw_char('0', '7');
        case 14:
            // The four punctuation marks appear three times each, so each is drawn three times as
            // often as a letter or digit.
            return pick("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:#.-:#.-:#");
        case 15:
            return pick("abcdefghijkmnopqrstuvwxyzACDEFGHIJKLMNPRSTUVWXYZ0123456789");
        case 16:
            return pick("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        default: // 4 and the negative modes
            // A class is chosen first, then a byte within it, so digits make up about a third of
            // the output despite being only ten bytes.
            switch (random_in_range(0, 2)) {
            case 0:
                return draw_char('A', 'Z');
            case 1:
                return draw_char('a', 'z');
            default:
                return draw_char('0', '9');
            }
        }
    }

    int kestaCommandRandomStr(Interp* interp, int argc, char** argv, void*)
    {
        if (argc < 2)
            return wrong_args(interp, argc, argv);
        long long length = read_checked(argv[1]).value;
        // The mode is narrowed to 16 bits and capped at 16; the default is mode 0.
        int mode = argc > 2 ? static_cast<std::int16_t>(atol32(argv[2])) : 0;
        mode = std::min(mode, 16);
        // "-nocomplain" lets -var overwrite an existing variable. When -var appears more than
        // once, the last name wins.
        bool nocomplain = has_word(argc, argv, 2, "-nocomplain");
        const char* name = nullptr;
        for (int i = 2; i + 1 < argc; ++i)
            if (std::string_view(argv[i]) == "-var")
                name = argv[i + 1];
        if (name && !nocomplain && kestaGetVar(interp, name))
            return report_error(interp, "%s: Variable '%s' exists\n", argv[0], name);
        std::string text;
        // Lengths of 0 or less give empty text without reserving.
        if (length > 0 && !reserve_text(text, length))
            return report_no_memory(interp, argv, length);
        for (long long i = 0; i < length; ++i) {
            char c = random_char(mode);
            // Only mode 5 can draw 0, which ends the text early, so its output may be shorter than
            // asked.
            if (c == 0)
                break;
            text += c;
        }
        if (!name) {
            set_result_text(interp, std::move(text));
            return Ok;
        }
        // With -var the text goes to the variable and the result is "1", or "0" with an error if
        // the store fails.
        if (set_var(interp, name, text) != 0) {
            set_result(interp, "0");
            return report_error(interp, "%s: Failed to set '%s'\n", argv[0], name);
        }
        set_result(interp, "1");
        return Ok;
    }

    // The platform's own separator is added; a path already ending in a separator of either kind
    // is left alone.

    int kestaCommandAddSlash(Interp* interp, int argc, char** argv, void*)
    {
        // With "-var", a missing or non-plain variable gives an empty path, and an empty path gets
        // no separator.
        bool use_var = has_word(argc, argv, 2, "-var");
        std::string path = argv[1];
        if (use_var) {
            Var* var = kestaGetVar(interp, argv[1]);
            path = var && var->type == VarAuto ? std::string(var_value(interp, var)) : std::string();
        }
        if (!path.empty() && path.back() != '/' && path.back() != '\\')
            path += platform::preferred_separator();
        if (use_var && set_var(interp, argv[1], path) != 0)
            return Error;
        set_result_text(interp, std::move(path));
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Changing variables in place

    // 'name(subscript)' split as assignments split it: the first ")" ends the subscript and double
    // quotes round the subscript go. False when the ")" does not come two bytes after the "(".
    bool element_parts(std::string_view element, std::string_view& array, std::string_view& subscript)
    {
        // Example: `a("k")` gives array "a" and subscript "k". `a()` gives false, since the ")"
        // must come at least two bytes after the "(".
        size_t open = element.find('(');
        size_t close = element.find(')', open);
        if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2)
            return false;
        array = element.substr(0, open);
        subscript = element.substr(open + 1, close - open - 1);
        while (!subscript.empty() && subscript.front() == '"')
            subscript.remove_prefix(1);
        while (!subscript.empty() && subscript.back() == '"')
            subscript.remove_suffix(1);
        return true;
    }

    int kestaCommandAppend(Interp* interp, int argc, char** argv, void*)
    {
        int last = argc;
        // "-return" counts only as the last word; it is then not appended, and the variable's new
        // value becomes the result.
        bool give_value = std::string_view(argv[argc - 1]) == "-return";
        if (give_value)
            --last;
        std::string_view name = argv[1];
        if (name.find('(') != std::string_view::npos) {
            std::string_view array, subscript;
            if (!element_parts(name, array, subscript))
                return report_error(interp, "%s: Exception\n", argv[0]);
            Var* var = kestaGetVar(interp, array);
            Var* target = var ? resolve_link(var) : nullptr;
            // The array part may name a plain variable, an array, or a link to an array.
            if (!var || (var->type != VarAuto && var->type != VarArray && target->type != VarArray)) {
                std::string a(array);
                return report_error(interp, "%s: Variable '%s' can't store an array\n", argv[0], a.c_str());
            }
            const std::string* old = nullptr;
            if (!target->table || !target->table->get(subscript, &old))
                return Error; // no such element: refused without a message, as it always was
            // An element with no value starts from empty text.
            std::string value = old ? *old : std::string();
            for (int i = 2; i < last; ++i)
                value += argv[i];
            // The joined text replaces the element through array_store, whose code is returned.
            return array_store(interp, array, subscript, value);
        }
        Var* var = word_variable(interp, name); // a lookup kept with the word
        if (!var) {
            // A missing variable is created empty first. If that fails the result is cleared and
            // Error returned.
            if (set_var(interp, name, "") != 0 || !(var = kestaGetVar(interp, name))) {
                interp->result.clear();
                return Error;
            }
        }
        if (var->type != VarAuto || var->is_constant)
            return report_error(interp, "%s: Cannot assign to variable %s of type %s\n", argv[0], argv[1],
                var->is_constant ? "const" : var_type_name(var->type));
        // The total length is summed first so the joined text is allocated once.
        size_t added = 0;
        for (int i = 2; i < last; ++i)
            added += std::string_view(argv[i]).size();
        std::string text;
        text.reserve(added);
        for (int i = 2; i < last; ++i)
            text += argv[i];
        if (int code = append_value(interp, var, name, text); code != Ok)
            return code;
        if (give_value)
            set_result_var(interp, var);
        else
            interp->result.clear();
        return Ok;
    }

    // Replaces or deletes the bytes of value that `affected` selects; returns how many.
    long long replace_bytes(std::string& value, std::string_view chars, bool mask, char replacement)
    {
        long long count = 0;
        size_t out = 0;
        for (size_t i = 0; i < value.size(); ++i) {
            char c = value[i];
            // With a mask, any byte of chars is affected; otherwise only its first byte. Bytes are
            // compacted in place: "a-b-c" with "-" and '_' gives "a_b_c"; with a zero replacement
            // it gives "abc". Both count 2.
            bool affected = mask ? chars.find(c) != std::string_view::npos : c == chars[0];
            if (!affected) {
                value[out++] = c;
                continue;
            }
            ++count;
            if (replacement)
                value[out++] = replacement;
        }
        value.resize(out);
        return count;
    }

    int kestaCommandReplaceChar(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view name = argv[1], chars = argv[2];
        char replacement = argv[3][0]; // empty: the bytes are deleted
        bool mask = argc > 4 && std::string_view(argv[4]) == "-mask";
        // An empty set changes nothing and answers 0.
        if (chars.empty()) {
            set_result(interp, "0");
            return Ok;
        }
        if (name.find('(') != std::string_view::npos) {
            std::string_view array_name, subscript;
            Var* array = array_record(interp, name);
            Var* target = array ? resolve_link(array) : nullptr;
            const std::string* old = nullptr;
            // Each of these failures gives result "0" and an error report: no array, a malformed
            // name, no table, no such key, or a null value.
            if (!target || !element_parts(name, array_name, subscript) || !target->table
                || !target->table->find_key(subscript, &old, false) || !old) {
                set_result(interp, "0");
                return report_error(interp, "%s: Error processing array element '%s'\n", argv[0], argv[1]);
            }
            std::string value = *old;
            long long count = replace_bytes(value, chars, mask, replacement);
            // The element is written back even when no byte was affected.
            target->table->set(subscript, std::string_view(value));
            set_result_int(interp, count);
            return Ok;
        }
        Var* var = kestaGetVar(interp, name);
        if (!var)
            return report_error(interp, "%s: '%s' not found\n", argv[0], argv[1]);
        if (var->type != VarAuto)
            return report_error(interp, "%s: Variable '%s' is not a string\n", argv[0], argv[1]);
        std::string value(var_value(interp, var));
        long long count = replace_bytes(value, chars, mask, replacement);
        // A plain variable is rewritten only when something changed.
        if (count > 0) {
            if (int code = replace_value(interp, var, name, value); code != Ok)
                return code;
        }
        set_result_int(interp, count);
        return Ok;
    }

    int kestaCommandChomp(Interp* interp, int argc, char** argv, void*)
    {
        Var* var = kestaGetVar(interp, argv[1]);
        // The variable must exist, be plain and not be constant; otherwise the result is cleared
        // and an error reported.
        if (!var || var->type != VarAuto || var->is_constant) {
            interp->result.clear();
            return report_error(interp, "%s: Variable '%s' is invalid\n", argv[0], argv[1]);
        }
        bool leave = has_word(argc, argv, 2, "-leave");
        // The count comes from the third word. "-leave" may appear anywhere from there and keeps
        // the value uncut.
        long long n = argc > 2 ? atol64(argv[2]) : 0;
        std::string value(var_value(interp, var));
        if (value.empty()) {
            interp->result.clear();
            return Ok;
        }
        // Count 0 takes the first word: leading blanks are dropped, and the word runs to the next
        // blank. "  ab cd" gives "ab" and leaves " cd". Negative counts take the whole value.
        if (n == 0) {
            size_t start = value.find_first_not_of(kWhiteSpace);
            value.erase(0, start == std::string::npos ? value.size() : start);
            size_t end = value.find_first_of(kWhiteSpace);
            n = static_cast<long long>(end == std::string::npos ? value.size() : end);
        } else if (n < 0) {
            n = static_cast<long long>(value.size());
        }
        auto taken = std::min(static_cast<size_t>(n), value.size());
        std::string result = value.substr(0, taken);
        // Even with -leave, the value is written back, so in the count-0 case its leading blanks
        // are still removed.
        if (!leave)
            value.erase(0, taken);
        if (int code = replace_value(interp, var, argv[1], value); code != Ok)
            return code;
        set_result_text(interp, std::move(result));
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Filtering and extracting


    int kestaCommandFilter(Interp* interp, int argc, char** argv, void*)
    {
        bool exclude = has_word(argc, argv, 3, "-exclude");
        bool nocase = has_word(argc, argv, 3, "-nocase");
        std::string_view text = argv[1];
        if (has_word(argc, argv, 3, "-var") && !required_value(interp, argv, argv[1], text))
            return Error;
        // The bytes of argv[2] form the set. Text bytes in the set are kept, or with -exclude
        // those not in it.
        ByteSet set(argv[2], nocase);
        std::string out;
        out.reserve(text.size());
        for (char c : text)
            if (set.has(c) != exclude)
                out += c;
        set_result_text(interp, std::move(out));
        return Ok;
    }

    int strip_at_match(Interp* interp, int argc, char** argv, bool from_end)
    {
        if (argc < 3)
            return wrong_args(interp, argc, argv);
        bool nocase = has_word_nocase(argc, argv, 3, "-nocase");
        bool remove = has_word_nocase(argc, argv, 3, "-remove");
        std::string_view match = argv[1], text = argv[2];
        // With "-var", argv[2] names the text's variable. A non-plain variable is an error; a
        // missing or empty one is reported as not found.
        if (has_word_nocase(argc, argv, 3, "-var")) {
            Var* var = kestaGetVar(interp, argv[2]);
            if (var && var->type != VarAuto)
                return report_error(interp, "%s: Variable '%s' type %s not handled\n", argv[0], argv[2],
                    var_type_name(var->type));
            if (!var || var_value(interp, var).empty())
                return report_not_found(interp, argv, argv[2]);
            text = var_value(interp, var);
        }
        int p;
        if (from_end)
            p = nocase ? rinstr_nocase(text, match) : rinstr(text, match);
        else
            p = match.empty() ? 0 : (nocase ? instr_nocase(text, match) : instr(text, match));
        std::string_view out = text;
        if (p > 0) {
            auto at = static_cast<size_t>(p - 1);
            // Forward keeps from the first match on, or after it with -remove: "=" in "a=b" gives
            // "=b" or "b". From the end keeps up to the end of the last match, or up to its start
            // with -remove.
            if (!from_end)
                out = text.substr(remove ? at + match.size() : at);
            else
                out = text.substr(0, remove ? at : at + match.size());
            // A cut from the end that leaves nothing gives the whole text: "a" in "abc" with
            // -remove gives "abc".
            if (from_end && out.empty())
                out = text;
        }
        set_result(interp, out);
        return Ok;
    }

    int kestaCommandStripTo(Interp* interp, int argc, char** argv, void*)
    {
        return strip_at_match(interp, argc, argv, false);
    }

    int kestaCommandStripToR(Interp* interp, int argc, char** argv, void*)
    {
        return strip_at_match(interp, argc, argv, true);
    }

    int kestaCommandExtract(Interp* interp, int argc, char** argv, void*)
    {
        bool use_var = false, nocase = false;
        long long offset = 0;
        std::string_view fallback;
        // A fourth word not starting with '-' is the fallback answer.
        if (argc > 3 && argv[3][0] != '-')
            fallback = argv[3];
        for (int i = 3; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-var")
                use_var = true;
            else if (word == "-nocase")
                nocase = true;
            else if (word == "-offset" && i + 1 < argc)
                offset = atol64(argv[++i]);
        }
        std::string_view text = argv[1];
        if (use_var && !required_value(interp, argv, argv[1], text))
            return Error;
        // The offset is kept within 0..length. The result is the run of bytes in the set starting
        // there; with no run the result is the fallback (empty if none was given). "123abc" with
        // set "0123456789" gives "123".
        offset = std::clamp<long long>(offset, 0, static_cast<long long>(text.size()));
        ByteSet set(argv[2], nocase);
        auto start = static_cast<size_t>(offset);
        size_t end = start;
        while (end < text.size() && set.has(text[end]))
            ++end;
        set_result(interp, end > start ? text.substr(start, end - start) : fallback);
        return Ok;
    }

    int kestaCommandContent(Interp* interp, int argc, char** argv, void*)
    {
        std::string text = argv[1], open = argv[2], close = argv[3];
        // "-var" is looked for from the fifth word, and the word after it names the variable; the
        // first occurrence is used.
        for (int i = 4; i + 1 < argc; ++i) {
            if (std::string_view(argv[i]) == "-var") {
                Var* var = kestaGetVar(interp, argv[i + 1]);
                if (!var)
                    return report_not_found(interp, argv, argv[i + 1]);
                text = var_value(interp, var);
                break;
            }
        }
        // Control escapes are expanded in the text and both delimiters before searching.
        unescape_controls(text);
        unescape_controls(open);
        unescape_controls(close);
        // Text under two bytes gives empty. An empty delimiter gives back argv[1] as written,
        // without expanded escapes.
        if (text.size() < 2 || open.empty() || close.empty()) {
            set_result(interp, text.size() < 2 ? std::string_view() : std::string_view(argv[1]));
            return Ok;
        }
        // Only the first byte of each delimiter is used.
        char o = open[0], c = close[0];
        size_t first = text.find(o);
        if (first == std::string::npos) {
            set_result(interp, argv[1]);
            return Ok;
        }
        size_t end = std::string::npos;
        // Openers from "[]{}()" nest; any other opener pairs with the next closing byte.
        bool bracket = std::string_view("[]{}()").find(o) != std::string_view::npos;
        if (bracket) {
            int depth = 0;
            for (size_t i = first; i < text.size(); ++i) {
                // When opener and closer are the same byte, only the first one opens and the next
                // one closes. With "(" and ")", "f(a(b)c)" reaches depth 0 at the last byte and
                // gives "a(b)c".
                if (text[i] == o && (i == first || o != c))
                    ++depth;
                else if (text[i] == c && --depth == 0) {
                    end = i;
                    break;
                }
            }
        } else {
            end = text.find(c, first + 1);
        }
        // With no closing byte, argv[1] comes back unchanged.
        if (end == std::string::npos) {
            set_result(interp, argv[1]);
            return Ok;
        }
        // Adjacent delimiters give argv[1] for brackets and empty text otherwise.
        if (end == first + 1) {
            set_result(interp, bracket ? std::string_view(argv[1]) : std::string_view());
            return Ok;
        }
        set_result(interp, std::string_view(text).substr(first + 1, end - first - 1));
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Splitting into arrays and lists

    // Stores fields as name(0), name(1), ...; returns how many were stored.
    long long store_fields(Interp* interp, std::string_view name, const std::vector<std::string>& fields)
    {
        long long stored = 0;
        // 24 bytes hold any 64-bit decimal with its sign.
        char number[24];
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string_view subscript(number, write_int(number, static_cast<std::int64_t>(i)));
            // Only successful stores are counted, and the count is what the callers answer.
            if (array_store(interp, name, subscript, fields[i]) == Ok)
                ++stored;
        }
        return stored;
    }

    int kestaCommandCharTok(Interp* interp, int, char** argv, void*)
    {
        std::string_view text = argv[1];
        // Each byte of argv[2] is a delimiter, matched with case.
        ByteSet delimiters(argv[2], false);
        std::vector<std::string> fields;
        size_t i = 0;
        if (!text.empty() && delimiters.has(text[0])) {
            fields.emplace_back(); // a delimiter at the very start gives an empty first field
            while (i < text.size() && delimiters.has(text[i]))
                ++i;
        }
        // Runs of delimiters inside the text collapse and trailing ones add nothing. ",a,,b," with
        // "," gives "", "a", "b", stored as name(0) to name(2).
        while (i < text.size()) {
            size_t start = i;
            while (i < text.size() && !delimiters.has(text[i]))
                ++i;
            fields.emplace_back(text.substr(start, i - start));
            while (i < text.size() && delimiters.has(text[i]))
                ++i;
        }
        set_result_int(interp, store_fields(interp, argv[3], fields));
        return Ok;
    }

    // split_at_text with the occurrences found ignoring ASCII case; empty fields dropped.
    void split_at_text_nocase(
        std::string_view text, std::vector<std::string>& fields, std::string_view separator)
    {
        if (text.empty() || separator.empty())
            return;
        size_t start = 0;
        for (;;) {
            // Each search starts after the previous separator. "aXbxxc" with "x" gives "a", "b",
            // "c": the empty field between the two x's is dropped.
            int p = instr_nocase(text.substr(start), separator);
            if (p == 0)
                break;
            size_t at = start + static_cast<size_t>(p - 1);
            if (at > start)
                fields.emplace_back(text.substr(start, at - start));
            start = at + separator.size();
        }
        if (start < text.size())
            fields.emplace_back(text.substr(start));
    }

    int kestaCommandStrTok(Interp* interp, int argc, char** argv, void*)
    {
        std::vector<std::string> fields;
        // "-nocase" is honoured only as the fifth word.
        if (argc > 4 && std::string_view(argv[4]) == "-nocase")
            split_at_text_nocase(argv[1], fields, argv[2]);
        else
            split_at_text(argv[1], fields, argv[2], false);
        set_result_int(interp, store_fields(interp, argv[3], fields));
        return Ok;
    }

    int kestaCommandStrSplit(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view text = argv[1];
        std::string_view delimiter = argc > 2 ? std::string_view(argv[2]) : std::string_view("{}\" ");
        std::vector<std::string> fields;
        split_at_text(text, fields, delimiter, false);
        // An empty delimiter finds nothing to split at: the text is one field.
        if (fields.empty() && !text.empty() && delimiter.empty())
            fields.emplace_back(text);
        std::string out;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i)
                out += ' ';
            // Fields containing a space are wrapped in braces; other blanks don't cause wrapping.
            bool wrap = fields[i].find(' ') != std::string::npos;
            if (wrap)
                out += '{';
            out += fields[i];
            if (wrap)
                out += '}';
        }
        // A third word names a variable that also receives the joined text.
        if (argc > 3 && set_var(interp, argv[3], out) != 0)
            return Error;
        set_result_text(interp, std::move(out));
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // wrap

    int kestaCommandWrap(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view text = argv[1];
        long long width = 80;
        std::string_view separator = "\r\n";
        // Width comes from argv[2] unless it is an option, minimum 1. The separator comes from
        // argv[3] only when neither word is an option.
        if (argc > 2 && argv[2][0] != '-')
            width = std::max<long long>(atol64(argv[2]), 1);
        if (argc > 3 && argv[2][0] != '-' && argv[3][0] != '-')
            separator = argv[3];
        bool wordwrap = false, crlf = false;
        long long indent = 0;
        for (int i = 2; i < argc; ++i) {
            if (equal_nocase(argv[i], "-wordwrap"))
                wordwrap = true;
            else if (equal_nocase(argv[i], "-crlf"))
                crlf = true;
            else if (equal_nocase(argv[i], "-indent") && i + 1 < argc)
                indent = std::max<long long>(atol64(argv[++i]), 0);
        }
        // Indent is at least 0 and must stay below width: width 10 with indent 10 is refused.
        if (indent >= width)
            return report_error(interp, "%s: Error: Indent >= wrap width\n", argv[0]);

        std::string out;
        // The reserve assumes one separator and indent per width bytes; it is only a hint.
        out.reserve(text.size()
            + text.size() / static_cast<size_t>(width) * (separator.size() + static_cast<size_t>(indent)));
        std::string line; // the current line, not yet written
        long long line_width = width; // indented lines keep the same total length
        bool broken = false;
        auto end_line = [&] {
            out += line;
            out += separator;
            out.append(static_cast<size_t>(indent), ' ');
            line.clear();
            if (!broken) {
                broken = true;
                line_width = std::max<long long>(width - indent, 1);
            }
        };
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // With -crlf a CR LF pair, a lone CR or a lone LF each force a break. Without it they
            // are ordinary bytes that count towards the width.
            if (crlf && (c == '\r' || c == '\n')) {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                end_line();
                continue;
            }
            // A full line is broken only when another byte arrives, so text that ends exactly at
            // the width gets no trailing separator.
            if (static_cast<long long>(line.size()) >= line_width) {
                if (!wordwrap) {
                    end_line();
                } else {
                    size_t blank = line.find_last_of(" \t");
                    // With no blank, or only a blank at position 0, the line is cut hard at the
                    // width.
                    if (blank == std::string::npos || blank == 0) {
                        end_line();
                    } else {
                        // The word after the last blank moves to the new line, and the blanks
                        // before it are dropped from the old one.
                        std::string rest = line.substr(blank + 1);
                        line.resize(blank);
                        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                            line.pop_back();
                        end_line();
                        line = std::move(rest);
                    }
                }
                if (wordwrap && line.empty() && (c == ' ' || c == '\t'))
                    continue; // a new line does not start with blanks
            }
            line += c;
        }
        // The last line is written without a separator.
        out += line;
        set_result_text(interp, std::move(out));
        return Ok;
    }

    // Several names share one handler that tells them apart by argv[0]: the is_* tests, tolower
    // and toupper, in and ni.
    const CommandEntry kEntries[] = {
        { "append", kestaCommandAppend, 3, -1 },
        { "asc", kestaCommandAsc, 2, 2 },
        { "chr", kestaCommandChr, 2, -1 },
        { "concat", kestaCommandConcat },
        { "instr", kestaCommandInstr, 3, -1 },
        { "string", kestaCommandString, 3, -1, compile_string },
        { "addslash", kestaCommandAddSlash, 2, -1 },
        { "base64", kestaCommandBase64, 2, -1 },
        { "charcount", kestaCommandCharCount, 3, -1 },
        { "chartok", kestaCommandCharTok, 4, -1 },
        { "chomp", kestaCommandChomp, 2, -1 },
        { "empty", kestaCommandEmpty },
        { "extract", kestaCommandExtract, 3, -1 },
        { "content", kestaCommandContent, 4, -1 },
        { "filter", kestaCommandFilter, 3, -1 },
        { "in", kestaCommandIn, 3, -1 },
        { "index", kestaCommandIndex, 3, -1 },
        { "is_empty", kestaCommandIsEmpty, 2, -1 },
        { "is_alpha", kestaCommandIsClass, 2, -1 },
        { "is_alnum", kestaCommandIsClass, 2, -1 },
        { "is_digit", kestaCommandIsClass, 2, -1 },
        { "is_lower", kestaCommandIsClass, 2, -1 },
        { "is_punct", kestaCommandIsClass, 2, -1 },
        { "is_space", kestaCommandIsClass, 2, -1 },
        { "is_upper", kestaCommandIsClass, 2, -1 },
        { "is_xdigit", kestaCommandIsClass, 2, -1 },
        { "lastchar", kestaCommandLastChar, 2, -1 },
        { "left", kestaCommandLeft },
        { "len", kestaCommandLen, 2, -1 },
        { "makestr", kestaCommandMakeStr, 2, -1 },
        { "match", kestaCommandMatch },
        { "mid", kestaCommandMid, 4, -1 },
        { "mids", kestaCommandMids },
        { "md5", kestaCommandMd5, 2, -1 },
        { "md5_file", kestaCommandMd5File, 2, 2 },
        { "ni", kestaCommandIn, 3, -1 },
        { "randomstr", kestaCommandRandomStr, 2, -1 },
        { "replacechar", kestaCommandReplaceChar, 4, -1 },
        { "right", kestaCommandRight },
        { "rinstr", kestaCommandRInstr },
        { "setat", kestaCommandSetAt, 5, -1 },
        { "slice", kestaCommandSlice },
        { "strchr", kestaCommandStrChr, 3, -1 },
        { "stripto", kestaCommandStripTo },
        { "striptor", kestaCommandStripToR },
        { "strstr", kestaCommandStrStr },
        { "strstrr", kestaCommandRInstr },
        { "strsplit", kestaCommandStrSplit, 2, -1 },
        { "strto", kestaCommandStrTo },
        { "strtor", kestaCommandStrToR },
        { "strtok", kestaCommandStrTok, 4, -1 },
        { "tab", kestaCommandTab },
        { "tolower", kestaCommandCase, 2, -1 },
        { "toupper", kestaCommandCase, 2, -1 },
        { "trimprefix", kestaCommandTrimPrefix },
        { "trimsuffix", kestaCommandTrimSuffix },
        { "trim", kestaCommandTrim, 2, -1 },
        { "unwrap", kestaCommandUnwrap, 2, -1 },
        { "urldecode", kestaCommandUrlDecode, 2, 2 },
        { "urlencode", kestaCommandUrlEncode, 2, 2 },
        { "wchar_length", kestaCommandWcharLength, 2, -1 },
        { "wchar_to_string", kestaCommandWcharToString, 2, -1 },
        { "wrap", kestaCommandWrap, 2, -1 },
    };

} // namespace

extern const CommandFamily kStringCommands { kEntries };

} // namespace kesta
