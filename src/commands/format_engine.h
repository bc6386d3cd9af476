#pragma once
// The engines behind `format`, `printf` and `scan`. Each specifier of a template is picked apart
// here and one value at a time is converted with a format built from the parsed pieces, so a
// script's template never reaches the C library's printf or scanf family.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

struct FormatOutcome {
    enum class Status {
        Ok,
        MissingArgument, // a specifier wanted word `wanted` and there was none
        WidthTooLarge, // a %s field wider than kMaxStringWidth
    };
    Status status = Status::Ok;
    std::string text; // the output (what was built so far, on failure)
    long wanted = 0; // index of the word wanted (the command name is word 0)
};

// A string field may pad up to this many bytes; a wider one is refused rather than allocated.
inline constexpr long kMaxStringWidth = 1L << 20;
// One numeric or character conversion yields at most this many bytes; a longer one is cut.
inline constexpr size_t kMaxNumericText = 1023;

// Formats words[1] with words[2...] as its values (words[0] is the command name). A template
// with no values is its own first value. `escape` translates backslash escapes in the template
// and in %s values.
FormatOutcome format_words(std::span<const std::string_view> words, bool escape);

struct ScanOutcome {
    enum class Status {
        Ok,
        InvalidSpecifier, // `specifier` has a bad width or parts that are not understood
        Exhausted, // the input ended before `specifier`
        Unhandled, // `letter` is no conversion
    };
    Status status = Status::Ok;
    std::vector<std::string> values; // for the variables, in order
    std::string result; // when Ok: the conversion count, or a value when no variable was left
    std::string specifier;
    char letter = 0;
};

// Reads values out of `input` by `format`. `variable_count` is the number of variable names
// given; values beyond it end the scan with that value as the result. On failure the values
// already produced are still in `values`.
ScanOutcome scan_text(std::string_view input, std::string_view format, int variable_count);

} // namespace kesta
