// Template walking for format/printf and scan. Every conversion is done on one value with a
// format text assembled here from a fixed set of pieces, never with the script's own text.

#include "commands/format_engine.h"

#include "core/kesta.h"
#include "core/numbers.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kesta {

namespace {

    // Widths and precisions of numeric conversions beyond this cannot change the first
    // kMaxNumericText bytes (a double has fewer than 800 significant digits).
    constexpr int kNumericLimit = 1100;
    // A scan width that shapes the value text (d, f, g) may be at most this.
    constexpr long kMaxScanWidth = 4096;

    bool is_digit(char c) { return c >= '0' && c <= '9'; }
    bool is_blank(char c) { return c == ' ' || c == '\t'; }
    // Unlike is_blank, this also counts newline, carriage return, vertical tab and form feed as
    // space. The scan uses is_blank to step between fields and this one to skip space inside a
    // field.
    bool is_c_space(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    // Lowers ASCII letters only; any byte outside A-Z comes back unchanged.
    char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

    // A run of decimal digits, saturating at INT_MAX.
    long read_digits(std::string_view text, size_t& i)
    {
        long long value = 0;
        while (i < text.size() && is_digit(text[i])) {
            // Accumulation stops once the value reaches INT_MAX, but i still walks past every
            // digit. So "99999999999" yields 2147483647 and leaves i after the last 9. The largest
            // intermediate value, just under INT_MAX times 10 plus 9, still fits a long long.
            if (value < INT_MAX)
                value = value * 10 + (text[i] - '0');
            ++i;
        }
        return static_cast<long>(std::min<long long>(value, INT_MAX));
    }

    // One parsed format specifier. Each conversion later clamps its width and precision or checks
    // them against a limit.
    struct FormatItem {
        bool left = false;
        bool zero = false;
        long width = -1; // -1: none
        long precision = -1; // -1: none
        bool wide = false; // "ll" or "I64": a 64-bit value
        char conversion = 0;
    };

    // "%[-][0]*.*<length><conversion>" with the width and precision passed as arguments.
    std::string numeric_format(const FormatItem& item, const char* length)
    {
        // Only flags from the fixed set go in, and width and precision always come from int
        // arguments. For item {left, zero, 'd'} with length "ll" the result is "%-0*.*lld".
        std::string text = "%";
        if (item.left)
            text += '-';
        if (item.zero)
            text += '0';
        text += "*.*";
        text += length;
        text += item.conversion;
        return text;
    }

    // Formats one scalar through snprintf into a stack buffer and keeps at most kMaxNumericText
    // bytes. That is why width and precision can be capped at kNumericLimit without changing what
    // is kept.
    template <typename T>
    void append_numeric(std::string& out, const FormatItem& item, const char* length, T value)
    {
        char buffer[kMaxNumericText + 1];
        int width = item.width < 0 ? 0 : static_cast<int>(std::min<long>(item.width, kNumericLimit));
        // A precision of -1 passed to "*" is treated by printf as if no precision were given, so
        // %f keeps its default of six digits.
        int precision
            = item.precision < 0 ? -1 : static_cast<int>(std::min<long>(item.precision, kNumericLimit));
        std::string format = numeric_format(item, length);
        int n = std::snprintf(buffer, sizeof buffer, format.c_str(), width, precision, value);
        // snprintf returns the length the full text would have had, not the length that fit, hence
        // the min below. A negative return appends nothing.
        if (n <= 0)
            return;
        size_t written = std::min(static_cast<size_t>(n), kMaxNumericText);
        out.append(buffer, strnlen(buffer, written)); // a NUL (as from %c of 0) ends the text
    }

    // Pads and truncates without snprintf, so text of any length passes through. The width is not
    // capped here, so callers must bound it first, as format_words does against kMaxStringWidth.
    void append_string(std::string& out, const FormatItem& item, std::string_view value)
    {
        if (item.precision >= 0 && static_cast<size_t>(item.precision) < value.size())
            value = value.substr(0, static_cast<size_t>(item.precision));
        size_t width = item.width < 0 ? 0 : static_cast<size_t>(item.width);
        size_t pad = width > value.size() ? width - value.size() : 0;
        if (item.left) {
            out.append(value);
            out.append(pad, ' ');
        } else {
            // A zero flag pads on the left with '0' even for strings: width 5, zero and "ab" give
            // "000ab". With the minus flag the padding is always spaces on the right.
            out.append(pad, item.zero ? '0' : ' ');
            out.append(value);
        }
    }

} // namespace

// Walks the template in words[1] left to right, copying literal bytes and expanding each specifier
// with the next unused word from words[2] on. On a missing argument or an oversized string width
// it returns the text built so far, together with a status and the offending value.
FormatOutcome format_words(std::span<const std::string_view> words, bool escape)
{
    FormatOutcome out;
    if (words.size() < 2)
        return out;
    std::string templ = escape ? unescape(words[1]) : std::string(words[1]);
    // With words {"x", "%s"} and no escaping, the template "%s" consumes words[1] itself and the
    // output is "%s".
    size_t next = words.size() == 2 ? 1 : 2; // a lone template is its own first value
    size_t n = templ.size();
    size_t i = 0;
    while (i < n) {
        char c = templ[i];
        if (c != '%') {
            out.text += c;
            ++i;
            continue;
        }
        if (i + 1 < n && templ[i + 1] == '%') {
            out.text += '%';
            i += 2;
            continue;
        }
        ++i;
        FormatItem item;
        // At most one of '-' or '+' is read, and then at most one '0'. Any further flag character
        // falls through and becomes the conversion letter.
        if (i < n && templ[i] == '-') {
            item.left = true;
            ++i;
        } else if (i < n && templ[i] == '+') {
            ++i; // accepted and dropped
        }
        if (i < n && templ[i] == '0') {
            item.zero = true;
            ++i;
        }
        // A '*' with no word left for it is not consumed, so it becomes the conversion character
        // and the argument check below reports the missing value.
        if (i < n && templ[i] == '*' && next < words.size()) {
            long long width = atol32(words[next++]);
            // A negative width from an argument means left alignment: -6 gives left with width 6.
            if (width < 0) {
                item.left = true;
                width = -width;
            }
            item.width = static_cast<long>(std::min<long long>(width, INT_MAX));
            ++i;
        } else if (i < n && is_digit(templ[i])) {
            item.width = read_digits(templ, i);
        }
        if (i < n && templ[i] == '.') {
            ++i;
            item.precision = 0;
            if (i < n && templ[i] == '*' && next < words.size()) {
                long precision = atol32(words[next++]);
                item.precision = precision < 0 ? -1 : precision; // as if none were given
                ++i;
            } else if (i < n && is_digit(templ[i])) {
                item.precision = read_digits(templ, i);
            }
        }
        // "ll" and "I64" are matched case-insensitively and mark a 64-bit value. A single
        // lowercase 'l' is skipped with no effect, while a lone uppercase 'L' is left to become
        // the conversion.
        if (i + 1 < n && lower(templ[i]) == 'l' && lower(templ[i + 1]) == 'l') {
            item.wide = true;
            i += 2;
        } else if (i + 2 < n && lower(templ[i]) == 'i' && templ[i + 1] == '6' && templ[i + 2] == '4') {
            item.wide = true;
            i += 3;
        } else if (i < n && templ[i] == 'l') {
            ++i;
        }
        if (i >= n || is_blank(templ[i]))
            return out; // formatting stops here; the rest of the template is dropped
        item.conversion = templ[i++];
        // This check comes before the switch, so even "%5%", which takes no word, reports a
        // missing argument once the words run out. wanted is the index of the word that was
        // needed, e.g. 3 for a second %d when only words[2] is present.
        if (next >= words.size()) {
            out.status = FormatOutcome::Status::MissingArgument;
            out.wanted = static_cast<long>(next);
            return out;
        }
        std::string_view word = words[next];
        switch (item.conversion) {
        case 'd':
        case 'i':
            if (item.wide)
                append_numeric(out.text, item, "ll", static_cast<long long>(atol64(word)));
            else
                append_numeric(out.text, item, "", static_cast<int>(atol32(word)));
            ++next;
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            // Parsed values are cast to unsigned types, so a parsed -1 under %x prints ffffffff
            // without ll.
            if (item.wide)
                append_numeric(out.text, item, "ll", static_cast<unsigned long long>(atol64(word)));
            else
                append_numeric(out.text, item, "", static_cast<unsigned>(atol32(word)));
            ++next;
            break;
        case 'c': {
            // Only the low byte of the code is used, so 321 keeps 65 and prints 'A'.
            std::int64_t code = item.wide ? atol64(word) : atol32(word);
            append_numeric(out.text, item, "", static_cast<int>(static_cast<unsigned char>(code)));
            ++next;
            break;
        }
        case 'e':
        case 'f':
        case 'g':
            append_numeric(out.text, item, "", atof_rules(word));
            ++next;
            break;
        case 's':
            // This check runs before append_string because that function pads to the full width
            // and has no limit of its own.
            if (item.width > kMaxStringWidth) {
                out.status = FormatOutcome::Status::WidthTooLarge;
                out.wanted = item.width;
                return out;
            }
            append_string(out.text, item, escape ? unescape(word) : std::string(word));
            ++next;
            break;
        case '%':
            break; // "%5%" and the like: nothing, and no word taken
        default:
            // An empty value word produces no output but is still consumed.
            if (!word.empty())
                out.text += word[0]; // an unknown conversion shows the value's first byte
            ++next;
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// scan

namespace {

    // The letters that end a scan specifier.
    constexpr std::string_view kScanLetters = "%cdefgiosxnCSXbq";

    // Result of parsing one scan specifier; a width of 0 means none was given.
    struct ScanItem {
        char letter = 0;
        bool suppress = false; // "%*s": read, not assigned
        long width = 0; // -1: invalid
        bool zero = false; // width written with a leading 0
        bool understood = true; // false: parts between the width and the letter we do not know
        int bits = 32; // integer size of the value
        bool wide_float = false; // "%lf": a double, not a float
    };

    // text runs from the '%' through the letter that ended it, and body is the part in between.
    // For "%*08hx" this gives suppress, zero, width 8 and 16 bits. A '-' or a '.' marks the width
    // invalid, and leading digits then no longer set it.
    ScanItem parse_scan_item(std::string_view text)
    {
        ScanItem item;
        item.letter = text.back();
        std::string_view body = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view {};
        size_t i = 0;
        if (i < body.size() && body[i] == '*') {
            item.suppress = true;
            ++i;
        }
        // The '-' is not stepped over, so it also stays in the length part and makes the specifier
        // not understood.
        if (i < body.size() && body[i] == '-')
            item.width = -1;
        if (text.find('.') != std::string_view::npos)
            item.width = -1;
        if (i < body.size() && is_digit(body[i])) {
            item.zero = body[i] == '0';
            long width = read_digits(body, i);
            if (item.width == 0)
                item.width = width;
        }
        std::string_view length = body.substr(std::min(i, body.size()));
        // "l" alone only widens floats, while the 64-bit forms also widen floats. "I32", "z" and
        // "t" are accepted with no effect.
        if (length == "ll" || length == "I64" || length == "j" || length == "L") {
            item.bits = 64;
            item.wide_float = true;
        } else if (length == "l") {
            item.wide_float = true;
        } else if (length == "h") {
            item.bits = 16;
        } else if (length == "hh") {
            item.bits = 8;
        } else if (!(length.empty() || length == "I32" || length == "z" || length == "t")) {
            item.understood = false;
        }
        return item;
    }

    // Keeps the low bits and sign-extends them: narrow(0xFFFF, 16) is -1 and narrow(200, 8) is
    // -56.
    std::int64_t narrow(std::uint64_t value, int bits)
    {
        switch (bits) {
        case 8:
            return static_cast<std::int8_t>(value);
        case 16:
            return static_cast<std::int16_t>(value);
        case 32:
            return static_cast<std::int32_t>(value);
        default:
            return static_cast<std::int64_t>(value);
        }
    }

    int digit_value(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = lower(c);
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        // 99 exceeds every base used here (8, 10 and 16), so any other byte ends a digit run.
        return 99;
    }

    // Reads an integer the way the runtime's scanf does for %i (base 0), %x (16), %o (8) and %d (10)
    // from text[start, limit). False when no digit was read.
    bool read_scanned_integer(
        std::string_view text, size_t start, size_t limit, int base, std::uint64_t& value)
    {
        // limit bounds the sign and the "0x" prefix as well as the digits, so a width of 2 on "-5"
        // covers both bytes.
        size_t k = start;
        bool negative = false;
        if (k < limit && (text[k] == '+' || text[k] == '-'))
            negative = text[k++] == '-';
        bool zero_read = false;
        bool hex_prefix = k + 1 < limit && text[k] == '0' && lower(text[k + 1]) == 'x';
        // With "%2x" on "0x1f" the limit leaves no room for a digit after "0x", so the pair reads
        // as 0 and k jumps to the limit.
        if ((base == 0 || base == 16) && hex_prefix) {
            if (k + 2 < limit && digit_value(text[k + 2]) < 16) {
                base = 16;
                k += 2;
            } else {
                zero_read = true; // "0x" with no digit after it reads as the 0
                base = 16;
                k = limit;
            }
        } else if (base == 0) {
            // Under base 0 a leading 0 selects octal, so "017" reads as 15.
            base = k < limit && text[k] == '0' ? 8 : 10;
        }
        std::uint64_t result = 0;
        size_t digits = 0;
        while (k < limit && digit_value(text[k]) < base) {
            // Overflow wraps modulo 2^64 without any error; narrow later keeps only the requested
            // bits.
            result = result * static_cast<unsigned>(base) + static_cast<unsigned>(digit_value(text[k]));
            ++k;
            ++digits;
        }
        if (digits == 0 && !zero_read)
            return false;
        // A negative value is stored as its unsigned two's complement, so "-5" becomes 2^64-5,
        // which narrow turns back into -5. A sign with no digit after it returns false.
        value = negative ? 0 - result : result;
        return true;
    }

    // Renders an integer right-aligned in the scan width, padded with zeros when the width began
    // with 0: width 5 and value 42 give "00042" or "   42". The buffer holds the largest width
    // plus a 64-bit number's digits and sign.
    std::string format_padded_integer(std::int64_t value, const ScanItem& item)
    {
        char buffer[kMaxScanWidth + 32];
        int width = static_cast<int>(std::clamp<long>(item.width, 0, kMaxScanWidth));
        int n = item.zero
            ? std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value))
            : std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
        return std::string(buffer, static_cast<size_t>(std::max(n, 0)));
    }

    std::string format_scanned_float(double value, const ScanItem& item)
    {
        std::string text;
        int width = static_cast<int>(std::clamp<long>(item.width, 0, kMaxScanWidth));
        // Measures first with a null buffer, then formats into a string one byte larger to hold
        // the terminator, and trims that byte off afterwards.
        int n = width == 0 ? std::snprintf(nullptr, 0, item.letter == 'g' ? "%g" : "%f", value)
                           : std::snprintf(nullptr, 0, "%*.*f", width, width, value);
        if (n <= 0)
            return text;
        text.resize(static_cast<size_t>(n) + 1);
        if (width == 0)
            std::snprintf(text.data(), text.size(), item.letter == 'g' ? "%g" : "%f", value);
        else
            std::snprintf(text.data(), text.size(), "%*.*f", width, width, value);
        text.resize(static_cast<size_t>(n));
        size_t point = text.find('.');
        // The width serves as both field width and precision, and the text is cut to width bytes
        // when the decimal point lies inside them. So 3.14159 with width 4 prints "3.1416", which
        // is cut to "3.14". If the point lies beyond the width, nothing is cut.
        if (width > 0 && point != std::string::npos && static_cast<size_t>(width) > point)
            text.resize(std::min(text.size(), static_cast<size_t>(width)));
        return text;
    }

} // namespace

// Matches input against format one specifier at a time, collecting each converted value as text
// until variable_count variables are filled. A value produced after that becomes result and ends
// the scan; otherwise result is the number of assignments. Failures return what was collected,
// with a status and the specifier text.
ScanOutcome scan_text(std::string_view input, std::string_view format, int variable_count)
{
    ScanOutcome out;
    size_t end = input.size();
    size_t pos = 0;
    // These leading blanks are skipped without adding to counter, so %n does not count them.
    while (pos < end && is_blank(input[pos]))
        ++pos;
    long counter = 0; // input bytes stepped over plus literal template bytes
    long count = 0; // conversions assigned
    int used = 0; // variables used
    // Moves only forward and never past end, adding each byte stepped over to counter.
    auto move_to = [&](size_t target) {
        target = std::min(target, end);
        if (target > pos) {
            counter += static_cast<long>(target - pos);
            pos = target;
        }
    };
    auto skip_blanks = [&]() {
        size_t k = pos;
        while (k < end && is_blank(input[k]))
            ++k;
        move_to(k);
    };
    auto next_blank = [&]() {
        size_t k = pos;
        while (k < end && !is_blank(input[k]))
            ++k;
        return k;
    };
    // Stores a value; true when it ended the scan (no variable left for it).
    auto produce = [&](std::string value) {
        // The value that finds no variable left is reported as result instead, and it is not
        // counted among the assignments.
        if (used >= variable_count) {
            out.result = std::move(value);
            return true;
        }
        out.values.push_back(std::move(value));
        ++used;
        ++count;
        return false;
    };
    auto fail = [&](ScanOutcome::Status status, std::string_view specifier) {
        out.status = status;
        out.specifier.assign(specifier);
        return out;
    };

    size_t t = 0;
    while (t < format.size()) {
        char c = format[t];
        if (c != '%') {
            // A mismatched literal neither consumes input nor stops the scan, but it still adds
            // one to counter.
            if (pos < end && input[pos] == c)
                ++pos;
            ++counter;
            ++t;
            continue;
        }
        // A specifier ends at the first letter from kScanLetters. If none is left it takes the
        // rest of the format, and its last byte becomes the letter, which normally lands in the
        // default case.
        size_t letter_at = format.find_first_of(kScanLetters, t + 1);
        size_t length = letter_at == std::string_view::npos ? format.size() - t : letter_at - t + 1;
        std::string_view text = format.substr(t, length);
        t += length;
        ScanItem item = parse_scan_item(text);
        bool valid = item.width >= 0 && item.understood;
        switch (item.letter) {
        // '%' and 'q' read nothing from the input and assign nothing.
        case '%':
        case 'q':
            break;
        case 'b': {
            // Reads up to 64 binary digits and ignores width and validity. With no digit the field
            // is skipped without an error and the position stays put.
            skip_blanks();
            if (pos >= end)
                return fail(ScanOutcome::Status::Exhausted, text);
            size_t k = pos;
            std::uint64_t value = 0;
            while (k < end && k - pos < 64 && (input[k] == '0' || input[k] == '1'))
                value = (value << 1) | static_cast<unsigned>(input[k++] - '0');
            if (k == pos)
                break; // no binary digit: nothing assigned
            move_to(k);
            if (!item.suppress && produce(std::to_string(value)))
                return out;
            break;
        }
        case 'c': {
            skip_blanks();
            if (pos >= end)
                return fail(ScanOutcome::Status::Exhausted, text);
            // A 'c' takes exactly one byte and rejects any width.
            if (!valid || item.width != 0)
                return fail(ScanOutcome::Status::InvalidSpecifier, text);
            int code = static_cast<signed char>(input[pos]); // codes above 127 read as negative
            move_to(pos + 1);
            if (!item.suppress && produce(std::to_string(code)))
                return out;
            break;
        }
        case 'd': {
            if (!valid || item.width > kMaxScanWidth)
                return fail(ScanOutcome::Status::InvalidSpecifier, text);
            skip_blanks();
            if (pos >= end)
                return fail(ScanOutcome::Status::Exhausted, text);
            // The run covers leading signs and then digits, up to 64 bytes in all, and is consumed
            // whole even when the width stops the parse early. So "%2d" on "12345" assigns "12"
            // and moves past all five digits, while "+-5" reads no number and assigns nothing.
            size_t run = pos;
            while (run < end && run - pos < 64 && (input[run] == '+' || input[run] == '-'))
                ++run;
            while (run < end && run - pos < 64 && is_digit(input[run]))
                ++run;
            size_t limit = item.width > 0 ? std::min(run, pos + static_cast<size_t>(item.width)) : run;
            std::uint64_t value = 0;
            bool read = read_scanned_integer(input, pos, limit, 10, value);
            move_to(run);
            // Unlike the other integer letters, 'd' re-renders the value through the width, so
            // "%05d" on "42" assigns "00042".
            if (read && !item.suppress && produce(format_padded_integer(narrow(value, item.bits), item)))
                return out;
            break;
        }
        case 'i':
        case 'x':
        case 'X':
        case 'o': {
            if (!valid)
                return fail(ScanOutcome::Status::InvalidSpecifier, text);
            skip_blanks();
            if (pos >= end)
                return fail(ScanOutcome::Status::Exhausted, text);
            size_t start = pos;
            // Skips the newline, carriage return, vertical tab and form feed bytes that
            // skip_blanks leaves, before the number starts.
            while (start < end && is_c_space(input[start]))
                ++start;
            size_t limit = item.width > 0 ? std::min(end, start + static_cast<size_t>(item.width)) : end;
            int base = item.letter == 'i' ? 0 : item.letter == 'o' ? 8 : 16;
            std::uint64_t value = 0;
            bool read = read_scanned_integer(input, start, limit, base, value);
            // With a width the position moves width bytes from pos, not from the number's start.
            // Without one it moves to the next blank, dropping any non-number bytes after the
            // digits.
            move_to(item.width > 0 ? pos + static_cast<size_t>(item.width) : next_blank());
            if (read && !item.suppress && produce(std::to_string(narrow(value, item.bits))))
                return out;
            break;
        }
        case 'f':
        case 'g': {
            if (!valid || item.width > kMaxScanWidth)
                return fail(ScanOutcome::Status::InvalidSpecifier, text);
            skip_blanks();
            if (pos >= end)
                return fail(ScanOutcome::Status::Exhausted, text);
            size_t start = pos;
            while (start < end && is_c_space(input[start]))
                ++start;
            size_t stop = start;
            while (stop < end && !is_c_space(input[stop])
                && (item.width == 0 || stop - start < static_cast<size_t>(item.width)))
                ++stop;
            std::string field(input.substr(start, stop - start));
            char* field_end = nullptr;
            // Without a length the field is parsed at float precision and then widened, so "0.1"
            // under %f is not the double 0.1.
            double value = item.wide_float ? std::strtod(field.c_str(), &field_end)
                                           : static_cast<double>(std::strtof(field.c_str(), &field_end));
            // Any prefix that strtod or strtof accepts counts, so "2.5abc" under %f assigns
            // "2.500000", and the position then moves past the whole word.
            bool read = field_end != field.c_str();
            move_to(next_blank());
            if (read && !item.suppress && produce(format_scanned_float(value, item)))
                return out;
            break;
        }
        case 's': {
            if (!valid)
                return fail(ScanOutcome::Status::InvalidSpecifier, text);
            // Unlike the other letters, 's' has no exhausted case: at the end of input the field
            // is empty and nothing is assigned.
            skip_blanks();
            size_t start = pos;
            while (start < end && is_c_space(input[start]))
                ++start;
            size_t stop = start;
            while (stop < end && !is_c_space(input[stop])
                && (item.width == 0 || stop - start < static_cast<size_t>(item.width)))
                ++stop;
            size_t blank = next_blank();
            // When a blank follows, the whole word is consumed even past the width. With none,
            // only the width's bytes are, so "%3s%s" on "abcdef" gives "abc" and "def".
            move_to(blank < end ? blank : stop);
            if (stop > start && !item.suppress && produce(std::string(input.substr(start, stop - start))))
                return out;
            break;
        }
        case 'n':
            // 'n' counts as an assignment but stores the counter rather than anything read from
            // the input.
            ++count;
            if (used >= variable_count) {
                out.result = std::to_string(count); // the count, not the position
                return out;
            }
            out.values.push_back(std::to_string(counter));
            ++used;
            break;
        default:
            // Letters such as 'e', 'C' and 'S', and a specifier with no letter, end the scan here.
            out.letter = item.letter;
            return fail(ScanOutcome::Status::Unhandled, text);
        }
    }
    out.result = std::to_string(count);
    return out;
}

} // namespace kesta
