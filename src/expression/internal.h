#pragma once
// Helpers shared by the expression engine's own files.

#include "core/arithmetic.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {
struct Interp;
struct NumberText;
} // namespace kesta

namespace kesta::expression_detail {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Letters, digits and ". $ _ :", so $x, $::g, 3.5 and a_b are single operands.
inline bool is_operand_char(char c)
{
    return is_letter(c) || is_digit(c) || c == '.' || c == '$' || c == '_' || c == ':';
}
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The closing partner of every '(', '[' and '{' of a text, found once (each pair counted on its
// own, as find_group_end counts), so that scanning a text with many unclosed groups stays linear.
class Groups {
public:
    explicit Groups(std::string_view text);
    // Position of the closing character of the group opened at i; npos when unclosed (or when
    // it closes at or after `limit`: a part of the text is read as if it stood alone).
    size_t end(size_t i, size_t limit = std::string_view::npos) const;
    // The position after the group that starts at i (a parenthesis, bracket or brace group, or
    // a quoted text); `limit` (or the end of the text) when the group is not closed before it.
    // Any other character: i + 1.
    size_t skip(size_t i, size_t limit = std::string_view::npos) const;
    std::string_view text() const { return m_text; }

private:
    std::string_view m_text;
    std::vector<std::uint32_t> m_partner; // per position; kNone where no group closes
    static constexpr std::uint32_t kNone = UINT32_MAX;
};

// The decomposer's cache: only decompositions in which nothing was constant are kept, so a
// cached text is the same whether folding is on or off.
std::shared_ptr<const std::string> find_decomposition(std::string_view text);
void store_decomposition(std::string_view text, std::string_view prefix);

// A character the parser reads as something other than part of a plain word.
inline bool is_word_special(char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case ';':
    case '$':
    case '[':
    case ']':
    case '{':
    case '}':
    case '"':
    case '\\':
    case '\0':
        return true;
    default:
        return false;
    }
}

// What an operand as written gives its operator's command line: itself (one plain word), a
// plain variable's value ("$name"), that value after a '-' ("-$name"), or something only the
// parser can tell (anything else: an element, an empty or spaced text).
enum class OperandForm { Plain, Variable, NegativeVariable, Other };
// '(' less ')' over the text: the entry refuses a text where it is not 0.
long parenthesis_excess(std::string_view text);
OperandForm operand_form(std::string_view text, std::string_view& name);

// A function call's argument list, found from the position just after the function's name.
struct FunctionCall {
    size_t open = 0; // the '('
    size_t close = 0; // its ')', or npos when unclosed
    size_t bounds[2][2] = {}; // [begin, end) of the first and second argument
    int count = 0;
};
enum class FunctionShape { Arguments, NoArguments, NoParenthesis, Unclosed };
FunctionShape function_call_shape(const Groups& groups, size_t position, size_t end, FunctionCall& call);
std::string lowered_name(std::string_view name);
// A one- or two-argument function of the library, found once by its name in lower case.
struct FunctionRef {
    int count = 0;
    std::uint8_t id = 0;
};
bool find_function(std::string_view lowered, int count, FunctionRef& function); // false: none so named
// The function's value from its arguments' values (`written` is the name as written, for
// reports). False with the failure reported, or quietly with a null interpreter. `readings`
// (or null) has, per argument, null or the double the argument's text reads as. The value's
// text is written when asked for (ArithValue::write); with `defer`, a float's may wait.
bool function_value(Interp* interp, const FunctionRef& function, std::string_view written,
    const std::string_view* arguments, const double* const* readings, ArithValue& value, bool defer = false);
// Functions whose value depends on their arguments alone (not srand or rnd).
bool is_pure_function(const FunctionRef& function);

// One of eq ne lt le gt ge, ignoring case.
bool is_word_operator(std::string_view word);

} // namespace kesta::expression_detail
