#pragma once
// The tokenizer behind the evaluator: one token per call, each a span of the text. It copies
// nothing, allocates nothing and translates no escapes.

#include <cstddef>
#include <string_view>

namespace kesta {

// The characters of a plain variable name after "$" (a "::" between parts aside).
inline bool is_variable_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

enum TokenType : int {
    PT_ESC = 0,
    PT_STR = 1,
    PT_CMD = 2,
    PT_VAR = 3,
    PT_SEP = 4,
    PT_EOL = 5,
    PT_EOF = 6,
    PT_FLOAT = 7,
    PT_NONE = 8,
    PT_EXPAND = 9,
    PT_UNKNOWN = 10,
};

const char* token_type_name(int type);

struct Parser {
    const char* text = nullptr;
    const char* position = nullptr;
    const char* limit = nullptr; // one past the last character (the text ends at its first NUL)
    const char* start = nullptr; // token start
    const char* end = nullptr; // token end, inclusive (start - 1 for an empty token)
    int type = PT_EOL;
    int in_quotes = 0;
    int has_subscript = 0;
    const char* subscript_start = nullptr;
    const char* subscript_end = nullptr;
    int subscript_length = 0;
    int bracket_nesting = 0; // deepest bracket nesting inside the last PT_CMD token

    void init(std::string_view script);
    // 0 when a token was produced, 1 on a parse error.
    int next();
    std::string_view token() const { return { start, static_cast<size_t>(end - start + 1) }; }
    std::string_view subscript() const { return { subscript_start, static_cast<size_t>(subscript_length) }; }
    int remaining() const { return static_cast<int>(limit - position); }

private:
    int string_piece();
    void braced_word();
    void command();
    int variable();
};

} // namespace kesta
