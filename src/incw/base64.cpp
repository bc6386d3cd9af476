/*
 * Converts bytes to Base64 text and back using the alphabet below. The encoder packs each three
 * bytes into a 24-bit value and emits four digits, padding a short tail with "=". Both decoders
 * map characters through digit_value: the loose one reads any run of digits and skips everything
 * else, while the group decoder requires whole groups of four with only blanks around them.
 */
#include "incw/base64.h"

namespace kesta {

namespace {

// A digit's value is its index here: upper case 0..25, lower case 26..51, digits 52..61, then '+'
// 62 and '/' 63.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What a byte of coded text is: a digit's value (0..63), or one of these.
enum : int { Blank = -1, LineEnd = -2, EndMark = -3, Invalid = -4 };

// Callers test for a negative result to reject anything that is not a digit; '=' is the one
// non-alphabet byte that returns a digit value.
int digit_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    switch (c) {
    case '+': return 62;
    case '/': return 63;
    case '=': return 0; // padding decodes as zero bits
    case ' ':
    case '\t': return Blank;
    case '\n':
    case '\r': return LineEnd;
    case '-': return EndMark;
    default: return Invalid;
    }
}

} // namespace

std::string base64_encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8)
            | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        // For "Ma", v = 0x4D6100 gives digits 19, 22 and 4, so "TWE="; a single byte gets two
        // digits and "==".
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64_decode_loose(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        // '=' is skipped here rather than read as zero, so padding contributes no bits.
        int digit = c == '=' ? Invalid : digit_value(c);
        if (digit < 0)
            continue;
        // bits stays below 8 between characters, so only the low 14 bits of value are read. For
        // "TWE", W completes 'M' and E completes 'a', and the last 2 bits are dropped.
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

bool base64_decode_groups(std::string_view text, std::string& out)
{
    while (!text.empty() && digit_value(text.front()) == Blank)
        text.remove_prefix(1);
    // Trailing trimming stops once three or fewer characters remain.
    while (text.size() > 3) {
        int last = digit_value(text.back());
        if (last != Blank && last != LineEnd && last != EndMark)
            break;
        text.remove_suffix(1);
    }
    if (text.size() % 4 != 0)
        return false;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) {
            int digit = digit_value(text[i + k]);
            if (digit < 0)
                return false;
            v = (v << 6) | static_cast<unsigned>(digit);
        }
        // "TWE=" gives v = 0x4D6100, so 'M', 'a' and a zero byte that came from the padding.
        out += static_cast<char>(v >> 16);
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    }
    return true;
}

} // namespace kesta
