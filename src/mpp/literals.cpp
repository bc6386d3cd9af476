// The number-literal pass: 0x1F, &h1F, 0b101, &b101 and 0o17 outside double quotes become
// decimal, so the evaluator and every command see plain numbers.

#include "mpp/mpp.h"

#include "core/numbers.h"

namespace kesta {

namespace {

    bool is_letter_or_digit(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }

    bool is_hex_digit(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

    // The decimal text of the literal at the start of `text` and the length it covers (prefix and
    // digits); 0 when there is none. Characters after the digits stay as they are.
    size_t literal_value(std::string_view text, std::string& out)
    {
        if (text.size() < 3)
            return 0;
        char lead = text[0];
        char kind = lower(text[1]);
        size_t end = 2;
        if (kind == 'x' || kind == 'h') {
            if ((lead == '0') != (kind == 'x') || !is_hex_digit(text[2]))
                return 0;
            while (end < text.size() && is_hex_digit(text[end]))
                ++end;
            out = format_uint(static_cast<std::uint64_t>(read_hex(text.substr(0, end)))).view();
            return end;
        }
        if (kind == 'b') {
            while (end < text.size() && (text[end] == '0' || text[end] == '1'))
                ++end;
            if (end == 2)
                return 0;
            out = format_uint(static_cast<std::uint64_t>(read_binary(text.substr(0, end)))).view();
            return end;
        }
        if (kind == 'o' && lead == '0') {
            if (text[2] < '0' || text[2] > '9')
                return 0;
            while (end < text.size() && text[end] >= '0' && text[end] <= '7')
                ++end;
            out = format_int(read_octal(text.substr(0, end))).view();
            return end;
        }
        return 0;
    }

} // namespace

int number_literal_pass(std::string& script)
{
    std::string out;
    out.reserve(script.size());
    bool in_quotes = false;
    size_t i = 0;
    while (i < script.size()) {
        char c = script[i];
        if (c == '"' && (i == 0 || script[i - 1] != '\\')) {
            in_quotes = !in_quotes;
        } else if (!in_quotes && (c == '0' || c == '&') && i + 1 < script.size()
            && std::string_view("xXhHbBoO").find(script[i + 1]) != std::string_view::npos) {
            // Only at the start of a word: a name such as "file0b1" keeps its letters.
            char before = i > 0 ? script[i - 1] : ' ';
            if (!(is_letter_or_digit(before) || before == '_' || before == '$' || before == '.')) {
                std::string value;
                if (size_t length = literal_value(std::string_view(script).substr(i), value)) {
                    out += value;
                    i += length;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    script = std::move(out);
    return 1;
}

} // namespace kesta
