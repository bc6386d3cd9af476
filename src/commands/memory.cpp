// Raw memory: blocks from `malloc` and `free`, `memcpy` and `memset` at checked addresses, and
// `binary` on byte-counted variables (plain variables whose value may hold zero bytes).

#include "commands/registry.h"
#include "commands/string.h"
#include "commands/structs.h"
#include "core/address_space.h"
#include "core/numbers.h"
#include "incw/base64.h"
#include "incw/strings.h"
#include "platform/read_file.h"


#include <algorithm>
#include <cstring>

namespace kesta {

namespace {

int invalid_arguments(Interp* interp, char** argv)
{
    return report_error(interp, "%s: %s argument(s)\n", argv[0], "Invalid");
}

// Reads the size with read_checked and asks allocate_block for a heap block one byte larger than
// requested, so "malloc 10" reserves 11 bytes. A size that fails to parse, a size below 1, or a
// zero address from allocate_block are all reported as an invalid argument. On success the result
// is the address in decimal. Words after the size are ignored.
int memory_malloc(Interp* interp, char** argv)
{
    CheckedInteger size = read_checked(argv[1]);
    std::uint64_t address = 0;
    if (size.ok && size.value >= 1)
        address = allocate_block(interp, static_cast<std::uint64_t>(size.value) + 1, BlockKind::Heap);
    if (!address)
        return report_error(interp, "%s: %s argument '%s'\n", argv[0], "Invalid", argv[1]);
    set_result(interp, std::to_string(address));
    return Ok;
}

// read_address decodes argv[1] into an address. release_block must then accept that address as a
// heap block. If either step fails, the result is "0" and the code is Error. On success the result
// is "1".
int memory_free(Interp* interp, char** argv)
{
    std::uint64_t address = 0;
    long shown = 0;
    if (!read_address(interp, argv[1], address, shown) || !release_block(address, BlockKind::Heap)) {
        report_error(interp, "free: Bad argument\n");
        set_result(interp, "0");
        return Error;
    }
    // When argv[1] names a plain, non-constant variable, that variable is set to "0" after its
    // block is released. Constant variables and other variable types keep their old text.
    if (Var* var = kestaGetVar(interp, argv[1]); var && var->type == VarAuto && !var->is_constant)
        assign_var(interp, var, argv[1], "0");
    set_result(interp, "1");
    return Ok;
}

// memcpy dest src count ?-t?: with -t, count - 1 bytes and a zero byte after them.
int memory_memcpy(Interp* interp, int argc, char** argv)
{
    // -t is looked for among the words from index 4 on, after the count.
    bool terminate = has_word(argc, argv, 4, "-t");
    std::uint64_t to_address = 0, from_address = 0;
    long shown = 0;
    // The count must parse within 0..INT64_MAX. With -t it must be at least 2, so at least one
    // byte is copied before the terminator. Without -t it must be at least 1.
    CheckedInteger count = read_checked(argv[3], 0, INT64_MAX);
    bool ok = read_address(interp, argv[1], to_address, shown)
        && read_address(interp, argv[2], from_address, shown) && count.ok
        && count.value >= (terminate ? 2 : 1);
    if (!ok)
        return report_error(interp, "memcpy: Error in arguments\n");
    auto total = static_cast<std::uint64_t>(count.value);
    // With -t, "memcpy d s 5 -t" copies 4 source bytes and writes a zero at d+4. The source is
    // checked for 4 bytes and the destination for all 5. Without -t, both are checked for the full
    // count.
    std::uint64_t copied = terminate ? total - 1 : total;
    const std::byte* from = checked_bytes(interp, from_address, copied);
    // The destination is only checked after the source range has passed.
    std::byte* to = from ? checked_writable_bytes(interp, to_address, total) : nullptr;
    if (!from || !to)
        return report_error(interp, "memcpy: Error in arguments\n");
    // memmove rather than memcpy, so overlapping source and destination ranges still copy
    // correctly.
    std::memmove(to, from, static_cast<size_t>(copied));
    if (terminate)
        to[copied] = std::byte { 0 };
    // The result echoes the count word as given, including with -t.
    set_result(interp, argv[3]);
    return Ok;
}

// memset target fillChar count: at an address, or inside a plain variable's text.
int memory_memset(Interp* interp, char** argv)
{
    // Only counts from 1 up are accepted. The fill byte is the first character of argv[2], which
    // is the zero byte when that word is empty.
    CheckedInteger count = read_checked(argv[3], 0, INT64_MAX);
    if (!count.ok || count.value < 1)
        return invalid_arguments(interp, argv);
    char fill = argv[2][0];
    auto n = static_cast<std::uint64_t>(count.value);
    // A name that resolves to a plain, non-pointer, unsubscripted variable is filled inside its
    // text. Any other case falls through to the address path below.
    if (Var* var = kestaGetVar(interp, argv[1])) {
        Var* target = resolve_link(var);
        if (target->type == VarAuto && !target->is_pointer && !var->has_subscript) {
            if (target->is_constant || var->is_constant)
                return report_error(interp, "%s: Can't set value to const '%s'\n", argv[0], argv[1]);
            // The interpreter result is dropped when it is the same value as the target. This
            // keeps the in-place edit below from also showing up in the result.
            if (interp->result.same(target->value))
                interp->result.reset();
            std::string& text = target->value.edit();
            // The fill never grows the text. "memset v x 10" on "abc" gives "xxx". A count of 2 on
            // "abc" gives "xxc".
            std::fill_n(text.begin(), std::min<std::uint64_t>(n, text.size()), fill);
            target->changed = 1;
            // When var is a link, the link's own value is refreshed from the edited target.
            if (var != target)
                var->value = target->value;
            set_result(interp, argv[3]);
            return Ok;
        }
    }
    std::uint64_t address = 0;
    long shown = 0;
    // In the address path, the whole count of bytes must be writable before anything is set. On
    // failure the error shows the value read_address reported in `shown`.
    std::byte* bytes = read_address(interp, argv[1], address, shown)
        ? checked_writable_bytes(interp, address, n)
        : nullptr;
    if (!bytes)
        return report_error(interp, "%s: %s address '%li'\n", argv[0], "Invalid", shown);
    std::memset(bytes, static_cast<unsigned char>(fill), static_cast<size_t>(n));
    set_result(interp, argv[3]);
    return Ok;
}

// The four share one handler that goes by the name and the word count.
int kestaCommandMemory(Interp* interp, int argc, char** argv, void*)
{
    // Word counts per command: memset needs exactly four words and free exactly two. memcpy needs
    // at least four and malloc at least two. Any other name or count gets the generic
    // invalid-arguments error.
    std::string_view name = argv[0];
    if (name == "memset" && argc == 4)
        return memory_memset(interp, argv);
    if (name == "memcpy" && argc >= 4)
        return memory_memcpy(interp, argc, argv);
    if (name == "free" && argc == 2)
        return memory_free(interp, argv);
    if (name == "malloc" && argc >= 2)
        return memory_malloc(interp, argv);
    return invalid_arguments(interp, argv);
}

// ---------------------------------------------------------------------------------------------
// binary

int hex_value(char c)
{
    // Digits are tested first. Setting bit 0x20 then folds upper-case letters to lower-case, so
    // 'B' (0x42) becomes 'b' and maps to 11. Every other character returns -1.
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The plain variable `name` to store bytes in: made when missing; null (reported) when it is
// of another type.
Var* byte_variable(Interp* interp, char** argv, std::string_view name)
{
    Var* var = kestaGetVar(interp, name);
    if (!var) {
        // A missing variable is created with an empty value and then looked up again. If either
        // the creation or the lookup fails, the error is reported and null is returned.
        if (set_var(interp, name, "") != 0 || !(var = kestaGetVar(interp, name))) {
            std::string n(name);
            report_error(interp, "%s %s: Can't create new variable '%s'\n", argv[0], argv[1], n.c_str());
            return nullptr;
        }
        return var;
    }
    Var* target = resolve_link(var);
    // Unlike variable_bytes, this also refuses a subscripted reference. Bytes can only be stored
    // into a whole plain variable.
    if (target->type != VarAuto || target->is_pointer || var->has_subscript) {
        report_error(interp, "%s %s: Requires a simple variable, Found %li (%s)\n", argv[0], argv[1],
            static_cast<long>(target->type), var_type_name(target->type));
        return nullptr;
    }
    if (var->is_constant || target->is_constant) {
        std::string n(name);
        report_error(interp, "%s: Can't set value to const '%s'\n", argv[0], n.c_str());
        return nullptr;
    }
    return var;
}

int store_bytes(Interp* interp, char** argv, std::string_view name, std::string bytes)
{
    Var* var = byte_variable(interp, argv, name);
    if (!var)
        return Error;
    // The bytes are moved into a Value, so embedded zero bytes survive. Any nonzero status from
    // assign_var_value becomes Error.
    if (assign_var_value(interp, var, name, Value(std::move(bytes))) != 0)
        return Error;
    return Ok;
}

// The bytes of the plain variable `name` (its whole value); false, reported, when it is missing
// or not plain.
bool variable_bytes(Interp* interp, char** argv, std::string_view name, std::string& out)
{
    Var* var = kestaGetVar(interp, name);
    std::string n(name);
    if (!var) {
        report_error(interp, "%s %s: Variable '%s' not found\n", argv[0], argv[1], n.c_str());
        return false;
    }
    Var* target = resolve_link(var);
    // Subscripted references are accepted here for reading. Only the resolved type and the pointer
    // flag are checked.
    if (target->type != VarAuto || target->is_pointer) {
        report_error(interp, "%s %s: Requires a simple variable, Found %li (%s)\n", argv[0], argv[1],
            static_cast<long>(target->type), var_type_name(target->type));
        return false;
    }
    out = var_value(interp, var);
    return true;
}

int binary_tohex(Interp* interp, int argc, char** argv)
{
    // The text of argv[2] is the default input. With -var among the later words, it is replaced by
    // the value of the variable named by argv[2].
    std::string bytes(word_text(interp, argv, 2));
    if (has_word(argc, argv, 3, "-var") && !variable_bytes(interp, argv, argv[2], bytes))
        return Error;
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Each byte becomes two lower-case digits, high nibble first, so byte 0xA7 gives "a7". Empty
    // input gives an empty result.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    set_result(interp, out);
    return Ok;
}

int binary_fromhex(Interp* interp, int argc, char** argv)
{
    // Needs the hex text at argv[2] and the target variable name at argv[3].
    if (argc < 4)
        return wrong_args(interp, argc, argv);
    std::string_view hex = word_text(interp, argv, 2);
    std::string bytes;
    // The hex text needs an even length of at least 2. The loop stops at the first pair with a
    // non-hex digit. That pair's byte is still appended, but it is discarded because ok is false.
    // Example: "4a0F" gives the bytes 0x4a and 0x0f.
    bool ok = hex.size() >= 2 && hex.size() % 2 == 0;
    for (size_t i = 0; ok && i < hex.size(); i += 2) {
        int high = hex_value(hex[i]), low = hex_value(hex[i + 1]);
        ok = high >= 0 && low >= 0;
        bytes += static_cast<char>(high * 16 + low);
    }
    if (!ok) {
        report_error(interp, "%s %s: Failure to encode\n", argv[0], argv[1]);
        set_result(interp, "0");
        return Error;
    }
    // The target goes through store_bytes. It may therefore be created, and it must be a plain,
    // non-constant, unsubscripted variable.
    if (int code = store_bytes(interp, argv, argv[3], std::move(bytes)); code != Ok)
        return code;
    set_result(interp, "1");
    return Ok;
}

int binary_update(Interp* interp, char** argv)
{
    Var* var = kestaGetVar(interp, argv[2]);
    if (!var) {
        report_error(interp, "%s %s: Variable '%s' not found\n", argv[0], argv[1], argv[2]);
        set_result(interp, "0");
        return Error;
    }
    Var* target = resolve_link(var);
    // A size of zero is set to the value's current length, and a nonzero size is left alone.
    // binary_length reports this stored size in preference to the value's length.
    if (target->size == 0)
        target->size = static_cast<int>(target->value.size());
    set_result(interp, "1");
    return Ok;
}

bool base64_decode_strict(std::string_view text, std::string& out)
{
    std::string digits;
    // Carriage returns, line feeds, spaces and tabs are removed before decoding. Any other stray
    // character is left for base64_decode_groups to judge.
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            digits += c;
    if (digits.size() % 4 != 0)
        return false;
    size_t padding = 0;
    // At most two trailing '=' characters are counted. That count is cut from the end of the
    // decoded output. Input that is empty after removing whitespace passes the length check with
    // no padding.
    while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=')
        ++padding;
    if (!base64_decode_groups(digits, out))
        return false;
    out.resize(out.size() - padding);
    return true;
}

// Whether `name` is missing or a plain variable that may be given bytes.
bool plain_target(Interp* interp, std::string_view name)
{
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return true;
    Var* target = resolve_link(var);
    // Mirrors the checks in byte_variable. This lets binary_base64 reject a bad target as an
    // invalid variable before store_bytes is reached.
    return target->type == VarAuto && !target->is_pointer && !target->is_constant && !var->is_constant
        && !var->has_subscript;
}

int invalid_variable(Interp* interp, char** argv, std::string_view name)
{
    std::string n(name);
    return report_error(interp, "%s %s: Invalid variable '%s'\n", argv[0], argv[1], n.c_str());
}

// binary base64 text ?-var? ?-encode targetVar? ?-decode targetVar?
int binary_base64(Interp* interp, int argc, char** argv)
{
    std::string bytes(word_text(interp, argv, 2));
    if (has_word(argc, argv, 3, "-var") && !variable_bytes(interp, argv, argv[2], bytes))
        return Error;
    std::string_view encode_to, decode_to;
    // Options are read in pairs, and the condition "i + 1 < argc" requires a name after each one.
    // A trailing -encode or -decode without a name is ignored, and for a repeated option the last
    // one wins.
    for (int i = 3; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "-encode")
            encode_to = argv[++i];
        else if (std::string_view(argv[i]) == "-decode")
            decode_to = argv[++i];
    }
    // -decode takes precedence over -encode when both are given. The text is decoded before the
    // target is checked, so bad input leaves the target untouched.
    if (!decode_to.empty()) {
        std::string decoded;
        if (!base64_decode_strict(bytes, decoded))
            return report_error(interp, "%s %s: Failure to decode\n", argv[0], argv[1]);
        if (!plain_target(interp, decode_to))
            return invalid_variable(interp, argv, decode_to);
        if (int code = store_bytes(interp, argv, decode_to, std::move(decoded)); code != Ok)
            return code;
        set_result(interp, "1");
        return Ok;
    }
    std::string encoded = base64_encode(bytes);
    if (!encode_to.empty()) {
        if (!plain_target(interp, encode_to))
            return invalid_variable(interp, argv, encode_to);
        if (int code = store_bytes(interp, argv, encode_to, std::move(encoded)); code != Ok)
            return code;
        set_result(interp, "1");
        return Ok;
    }
    // Without -encode or -decode, the encoded text itself becomes the result.
    set_result(interp, encoded);
    return Ok;
}

int binary_length(Interp* interp, char** argv)
{
    if (Var* var = kestaGetVar(interp, argv[2])) {
        Var* target = resolve_link(var);
        // For an existing variable, a stored size of 1 or more wins over the actual value length.
        // Otherwise the result is the length of the word text itself.
        long long length
            = target->size >= 1 ? target->size : static_cast<long long>(var_value(interp, var).size());
        set_result_int(interp, length);
        return Ok;
    }
    set_result_int(interp, static_cast<long long>(word_text(interp, argv, 2).size()));
    return Ok;
}

// binary set varName text ?-length n?: "\\" is one backslash, "\xHH" one byte.
int binary_set(Interp* interp, int argc, char** argv)
{
    if (argc < 4)
        return wrong_args(interp, argc, argv);
    std::string_view text = word_text(interp, argv, 3);
    long long limit = -1;
    // Only "-length" followed by a word counts. A negative length is clamped to 0, and the last
    // -length given wins.
    for (int i = 4; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "-length")
            limit = std::max<long long>(read_checked(argv[i + 1]).value, 0);
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Escapes: "a\x41\\b" gives the four bytes 'a', 'A', '\', 'b'. A backslash before any
        // other character, an incomplete or non-hex "\x", or a trailing backslash is copied as it
        // stands.
        if (c == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == '\\') {
                bytes += '\\';
                ++i;
                continue;
            }
            // The condition "i + 3 < text.size()" makes sure both hex digits exist before they are
            // read.
            if ((next == 'x' || next == 'X') && i + 3 < text.size() && hex_value(text[i + 2]) >= 0
                && hex_value(text[i + 3]) >= 0) {
                bytes += static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3]));
                i += 3;
                continue;
            }
        }
        bytes += c;
    }
    // The limit trims the decoded bytes, not the source text. With -length 2, "a\x41b" stores
    // "aA".
    if (limit >= 0 && static_cast<size_t>(limit) < bytes.size())
        bytes.resize(static_cast<size_t>(limit));
    if (int code = store_bytes(interp, argv, argv[2], std::move(bytes)); code != Ok)
        return code;
    set_result(interp, "1");
    return Ok;
}

// binary memcpy varName address count: the bytes at the address into the variable.
int binary_memcpy(Interp* interp, int argc, char** argv)
{
    if (argc < 5)
        return wrong_args(interp, argc, argv);
    std::uint64_t address = 0;
    long shown = 0;
    CheckedInteger count = read_checked(argv[4], 0, INT64_MAX);
    // The count must be at least 1. It is checked before the address so that its own error message
    // names the count word.
    if (!count.ok || count.value < 1)
        return report_error(interp, "%s %s: %s argument '%s'\n", argv[0], argv[1], "Invalid", argv[4]);
    const std::byte* bytes = read_address(interp, argv[3], address, shown)
        ? checked_bytes(interp, address, static_cast<std::uint64_t>(count.value))
        : nullptr;
    if (!bytes)
        return report_error(interp, "%s %s: %s address '%li'\n", argv[0], argv[1], "Invalid", shown);
    // The bytes are copied into a std::string of the exact count, so zero bytes in memory are
    // kept.
    std::string copy(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count.value));
    if (int code = store_bytes(interp, argv, argv[2], std::move(copy)); code != Ok)
        return code;
    set_result(interp, "1");
    return Ok;
}

int binary_readfile(Interp* interp, int argc, char** argv)
{
    if (argc < 4)
        return wrong_args(interp, argc, argv);
    // The path word is unescaped first. On a read failure, the error carries the reason filled in
    // by read_whole_file, and the target variable is not touched.
    std::string path = maybe_unescape(argv[2]);
    std::string bytes, reason;
    if (!platform::read_whole_file(path, bytes, reason))
        return report_error(
            interp, "%s %s: Can't read '%s' (%s)\n", argv[0], argv[1], path.c_str(), reason.c_str());
    if (int code = store_bytes(interp, argv, argv[3], std::move(bytes)); code != Ok)
        return code;
    set_result(interp, "1");
    return Ok;
}

int kestaCommandBinary(Interp* interp, int argc, char** argv, void*)
{
    // The subcommand is argv[1]. update and length take no word count because they read only
    // argv[2].
    std::string_view sub = argv[1];
    if (sub == "tohex")
        return binary_tohex(interp, argc, argv);
    if (sub == "fromhex")
        return binary_fromhex(interp, argc, argv);
    if (sub == "update")
        return binary_update(interp, argv);
    if (sub == "base64")
        return binary_base64(interp, argc, argv);
    if (sub == "length")
        return binary_length(interp, argv);
    if (sub == "set")
        return binary_set(interp, argc, argv);
    if (sub == "memcpy")
        return binary_memcpy(interp, argc, argv);
    if (sub == "readfile")
        return binary_readfile(interp, argc, argv);
    return report_error(interp, "%s: Unknown argument '%s'\n", argv[0], argv[1]);
}

// malloc, free, memcpy and memset all share kestaCommandMemory, which tells them apart by argv[0].
// binary has its own dispatcher.
const CommandEntry kEntries[] = {
    { "malloc", kestaCommandMemory, 1, -1 },
    { "free", kestaCommandMemory, 1, -1 },
    { "memcpy", kestaCommandMemory, 1, -1 },
    { "memset", kestaCommandMemory, 1, -1 },
    { "binary", kestaCommandBinary, 3, -1 },
};

} // namespace

// kEntries stays inside the unnamed namespace and is reached from outside only through this
// externally linked family object.
extern const CommandFamily kMemoryCommands { kEntries };

} // namespace kesta
