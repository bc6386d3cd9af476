// String commands that encode and digest text, and the wide-text form of a variable: MD5
// (RFC 1321) comes from the platform's crypto library, Base64 and URL coding from here.

#include "commands/string.h"

#include "core/numbers.h"
#include "incw/base64.h"
#include "incw/strings.h"
#include "platform/crypto.h"
#include "platform/read_file.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace kesta {

namespace {

    // Two lowercase hex digits per byte, high nibble first: a byte of 171 gives "ab", so a 16-byte
    // MD5 digest gives 32 characters.
    std::string hex_digest(const unsigned char* digest, unsigned length)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string out;
        for (unsigned i = 0; i < length; ++i) {
            out += kDigits[digest[i] >> 4];
            out += kDigits[digest[i] & 15];
        }
        return out;
    }

} // namespace

int kestaCommandMd5(Interp* interp, int argc, char** argv, void*)
{
    std::string_view text = argv[1];
    // With "-var" as the third word, argv[1] names a variable whose value is hashed instead. A
    // failure from required_value ends with Error.
    if (has_word(argc, argv, 2, "-var") && !required_value(interp, argv, argv[1], text))
        return Error;
    platform::Md5Stream stream;
    // The whole text goes in one update before finish produces the digest.
    stream.update(text);
    platform::Md5Digest digest;
    if (!stream.finish(digest))
        return report_error(interp, "%s: Unexpected error\n", argv[0]);
    interp->result = hex_digest(digest.data(), static_cast<unsigned>(digest.size()));
    return Ok;
}

int kestaCommandMd5File(Interp* interp, int, char** argv, void*)
{
    // The path passes through maybe_unescape, and each piece read from the file is fed straight
    // into the stream.
    std::string path = maybe_unescape(argv[1]);
    platform::Md5Stream stream;
    bool ok = platform::read_file_pieces(path, [&](std::string_view piece) { stream.update(piece); });
    platform::Md5Digest digest;
    // finish is evaluated before ok, so it runs even when reading failed. Either failure gives the
    // result "0" with Ok, not an error.
    ok = stream.finish(digest) && ok;
    interp->result = ok ? hex_digest(digest.data(), static_cast<unsigned>(digest.size())) : std::string("0");
    return Ok;
}

int kestaCommandBase64(Interp* interp, int argc, char** argv, void*)
{
    std::string_view text = argv[1];
    // When argv[1] names a variable, its value is the text, and only VarAuto variables are
    // accepted; otherwise the word itself is the text.
    if (Var* var = kestaGetVar(interp, argv[1])) {
        if (var->type != VarAuto)
            return report_error(interp, "%s: Can't encode type '%s'\n", argv[0], var_type_name(var->type));
        text = var_value(interp, var);
    }
    bool decode = false;
    long long width = 0;
    // Options match ignoring case from word 2 on. "-format" takes the next word as the line width,
    // a negative width becomes 0, and a trailing "-format" with no value is ignored.
    for (int i = 2; i < argc; ++i) {
        if (equal_nocase(argv[i], "-decode"))
            decode = true;
        else if (equal_nocase(argv[i], "-format") && i + 1 < argc)
            width = std::max<long long>(atol64(argv[++i]), 0);
    }
    if (decode) {
        // Decoding ignores "-format" and returns whatever base64_decode_loose makes of the text.
        interp->result = base64_decode_loose(text);
        return Ok;
    }
    std::string encoded = base64_encode(text);
    // A width below 4 means one unbroken line.
    if (width < 4) {
        interp->result = std::move(encoded);
        return Ok;
    }
    // The width is rounded up to a multiple of 4, so lines end on whole groups: 70 becomes 72 and
    // 76 stays 76.
    auto line = static_cast<size_t>((width + 3) / 4 * 4);
    std::string out;
    // Room for two extra bytes per full line, plus two spare.
    out.reserve(encoded.size() + encoded.size() / line * 2 + 2);
    for (size_t i = 0; i < encoded.size(); i += line) {
        std::string_view piece = std::string_view(encoded).substr(i, line);
        out += piece;
        // Only full lines get "\r\n": 100 encoded characters at width 76 give 76 characters, a
        // line break and 24 more. A length that is an exact multiple ends with a line break.
        if (piece.size() == line)
            out += "\r\n";
    }
    interp->result = std::move(out);
    return Ok;
}

int kestaCommandUrlEncode(Interp* interp, int, char** argv, void*)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string_view text = argv[1];
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Letters, digits and the listed marks pass through, a space becomes '+', and every other
        // byte becomes '%' and two uppercase hex digits: "a b/c" gives "a+b%2Fc".
        if (std::isalnum(byte) || std::string_view("$-_.!*'(),").find(c) != std::string_view::npos) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
    }
    interp->result = std::move(out);
    return Ok;
}

int kestaCommandUrlDecode(Interp* interp, int, char** argv, void*)
{
    std::string_view text = argv[1];
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // '+' becomes a space, and '%' with two hex digits after it becomes that byte: "%41"
        // qualifies because index 2 exists. Anything else is copied unchanged, including a '%' as
        // in "100%".
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0
            && hex_digit_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
            // Skips the two digits just used; the loop's own step then moves past them.
            i += 2;
        } else {
            out += c;
        }
    }
    interp->result = std::move(out);
    return Ok;
}

int kestaCommandWcharToString(Interp* interp, int, char** argv, void*)
{
    Var* var = kestaGetVar(interp, argv[1]);
    // A missing variable is an error here, unlike in wchar_length.
    if (!var)
        return report_not_found(interp, argv, argv[1]);
    std::string_view value = var_value(interp, var);
    // Only a variable that passes is_wide_text is decoded; any other value is returned as it is.
    interp->result = is_wide_text(resolve_link(var)) ? wide_to_text(value) : std::string(value);
    return Ok;
}

int kestaCommandWcharLength(Interp* interp, int, char** argv, void*)
{
    Var* var = kestaGetVar(interp, argv[1]);
    long long length = 0;
    // A missing variable gives 0, not an error.
    if (var) {
        std::string_view value = var_value(interp, var);
        // A wide value counts its bytes halved. Any other value is first converted, so "é" in
        // UTF-8 counts 1 and a four-byte sequence counts 2, a surrogate pair.
        length = static_cast<long long>(
            is_wide_text(resolve_link(var)) ? value.size() / 2 : text_to_wide(value).size() / 2);
    }
    // A plain number: a line end after it would stop it reading as one.
    set_result_int(interp, length);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Wide text

bool is_wide_text(const Var* var)
{
    // A variable counts as wide when it is VarAuto and not empty, and its size is half its byte
    // count, as store_wide_text sets it.
    return var->type == VarAuto && !var->value.empty()
        && static_cast<size_t>(var->size) * 2 == var->value.size();
}

// Decodes UTF-8 into 16-bit units stored low byte first, two bytes per unit: "A" gives the bytes
// 0x41 and 0x00.
std::string text_to_wide(std::string_view text)
{
    std::string units;
    units.reserve(text.size() * 2);
    auto put = [&](std::uint32_t unit) {
        units += static_cast<char>(unit & 0xff);
        units += static_cast<char>(unit >> 8);
    };
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::uint32_t code = byte;
        size_t length = 1;
        // Lead bytes 0xC0 to 0xF7 start sequences of 2 bytes below 0xE0, 3 below 0xF0, and 4
        // otherwise.
        if (byte >= 0xc0 && byte < 0xf8) {
            size_t need = byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
            // Keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3, and 0x07 for
            // 4.
            std::uint32_t value = byte & (0x3f >> (need - 1));
            // A sequence cut short by the end of the text is invalid, and every continuation byte
            // must have the form 10xxxxxx.
            bool valid = i + need <= text.size();
            for (size_t k = 1; valid && k < need; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                valid = (next & 0xc0) == 0x80;
                value = (value << 6) | (next & 0x3f);
            }
            if (valid && value <= 0x10ffff) {
                code = value;
                length = need;
            }
        }
        // A byte that starts no valid sequence stands for the character of the same number.
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xd800 | (code >> 10));
            put(0xdc00 | (code & 0x3ff));
        } else {
            put(code);
        }
        i += length;
    }
    return units;
}

std::string wide_to_text(std::string_view units)
{
    std::wstring wide;
    wide.reserve(units.size() / 2);
    // Units are read low byte first; a trailing odd byte is ignored, because each step needs two.
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
        std::uint32_t unit
            = static_cast<unsigned char>(units[i]) | (static_cast<unsigned char>(units[i + 1]) << 8);
        // A high surrogate joins a following low one into one character. An unpaired surrogate is
        // kept as a unit of its own.
        if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < units.size()) {
            std::uint32_t low
                = static_cast<unsigned char>(units[i + 2]) | (static_cast<unsigned char>(units[i + 3]) << 8);
            if (low >= 0xdc00 && low < 0xe000) {
                wide += static_cast<wchar_t>(0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                i += 2;
                continue;
            }
        }
        if (unit == 0)
            break; // the wide text ends at its terminator
        wide += static_cast<wchar_t>(unit);
    }
    // The characters are then converted by wide_to_ansi.
    return wide_to_ansi(wide);
}

int store_wide_text(Interp* interp, std::string_view name, std::string_view text)
{
    std::string units = text_to_wide(text);
    // A failed set_var, or a variable that cannot be found afterwards, gives Error.
    if (set_var(interp, name, units) != 0)
        return Error;
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return Error;
    Var* target = resolve_link(var);
    // Both the link target and the named variable get the unit count, so is_wide_text holds on
    // either. "hé" gives 4 bytes and a size of 2.
    target->size = static_cast<int>(units.size() / 2);
    var->size = target->size;
    return Ok;
}

} // namespace kesta
