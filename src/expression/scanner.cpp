// The operator reader, the arity rule, the function table's names and the top-level splitters.

#include "expression/expression.h"
#include "incw/strings.h"
#include "expression/internal.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace kesta {

using namespace expression_detail;

namespace {

// These characters can begin a symbolic operator in read_operator; text starting with any other
// character can only hold a two-letter word operator.
constexpr std::string_view kOperatorChars = "~^+-/*%&|<>=!?,";

// One recognised function. is_function_name matches its name without regard to case, while
// function_arity matches it exactly and returns arity.
struct FunctionInfo {
    const char* name;
    int arity;
};

// The arities are what `arity` reports; the library itself goes by the arguments written.
constexpr FunctionInfo kFunctions[] = {
    { "abs", 1 },
    { "acos", 1 },
    { "asin", 1 },
    { "atan", 1 },
    { "bool", 1 },
    { "ceil", 1 },
    { "decr", 1 },
    { "div", 2 },
    { "cos", 1 },
    { "cosh", 1 },
    { "degrees", 1 },
    { "double", 1 },
    { "exp", 1 },
    { "fib", 1 },
    { "fix", 1 },
    { "floor", 1 },
    { "fmod", 2 },
    { "fraction", 1 },
    { "hypot", 2 },
    { "incr", 1 },
    { "int", 1 },
    { "integral", 1 },
    { "log", 1 },
    { "log10", 1 },
    { "max", 2 },
    { "min", 2 },
    { "mul", 2 },
    { "pow", 2 },
    { "rand", 0 },
    { "rnd", 2 },
    { "round", 2 },
    { "sgn", 1 },
    { "sin", 1 },
    { "sinh", 1 },
    { "sqr", 1 },
    { "sqrt", 1 },
    { "srand", 0 },
    { "tan", 1 },
    { "tanh", 1 },
    { "wide", 1 },
};

// Lowers both characters and accepts only eq, ne, gt, ge, lt and le, in any case: "GE" passes,
// "gx" and "en" do not.
bool two_letter_operator(char a, char b)
{
    a = lower(a);
    b = lower(b);
    switch (a) {
    case 'e':
        return b == 'q';
    case 'n':
        return b == 'e';
    case 'g':
    case 'l':
        return b == 't' || b == 'e';
    default:
        return false;
    }
}

} // namespace

namespace expression_detail {

// Pairs brackets in one pass with a stack per kind, so ')' closes only the latest open '('; in
// "([)]" index 0 pairs with 2 and 1 with 3. Quotes are ignored, unclosed openers keep kNone and
// unmatched closers are passed over.
Groups::Groups(std::string_view text)
    : m_text(text)
{
    m_partner.assign(text.size(), kNone);
    std::vector<std::uint32_t> open[3];
    for (size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '(':
            open[0].push_back(static_cast<std::uint32_t>(i));
            break;
        case '[':
            open[1].push_back(static_cast<std::uint32_t>(i));
            break;
        case '{':
            open[2].push_back(static_cast<std::uint32_t>(i));
            break;
        case ')':
        case ']':
        case '}': {
            auto& stack = open[text[i] == ')' ? 0 : text[i] == ']' ? 1 : 2];
            if (!stack.empty()) {
                m_partner[stack.back()] = static_cast<std::uint32_t>(i);
                stack.pop_back();
            }
            break;
        }
        default:
            break;
        }
    }
}

// A partner at or beyond limit counts as none, so a group that closes outside the current range
// reads as unclosed.
size_t Groups::end(size_t i, size_t limit) const
{
    if (i >= m_partner.size() || m_partner[i] == kNone || m_partner[i] >= limit)
        return std::string_view::npos;
    return m_partner[i];
}

// Returns the index just past a whole bracket group, a quoted string or one character starting at
// i; an unclosed group or string runs to limit. For the text "a b"x at index 0, it returns 5.
size_t Groups::skip(size_t i, size_t limit) const
{
    if (limit > m_text.size())
        limit = m_text.size();
    char c = m_text[i];
    if (c == '(' || c == '[' || c == '{') {
        size_t close = end(i, limit);
        return close == std::string_view::npos ? limit : close + 1;
    }
    if (c == '"') {
        // Because the search runs on the text cut at limit, a closing quote beyond limit is not
        // seen; the next '"' after i closes the string.
        size_t close = m_text.substr(0, limit).find('"', i + 1);
        return close == std::string_view::npos ? limit : close + 1;
    }
    return i + 1;
}

bool is_word_operator(std::string_view word)
{
    return word.size() == 2 && two_letter_operator(word[0], word[1]);
}

} // namespace expression_detail

// Skips leading blanks, then reads one operator; length includes those blanks, so "  <= 3" gives
// op "<=" and length 4. Returns false on blank text or on a character that starts no operator.
bool read_operator(std::string_view text, std::string& op, size_t& length)
{
    op.clear();
    length = 0;
    size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    if (i >= text.size())
        return false;
    char c = text[i];
    // A word operator needs a blank after its two letters, so "ge" at the very end of the text, or
    // "gex", is no operator.
    if (kOperatorChars.find(c) == std::string_view::npos) {
        // eq ne lt le gt ge, followed by a blank; commands are lower case, so the text is too.
        if (i + 2 < text.size() && two_letter_operator(c, text[i + 1]) && is_blank(text[i + 2])) {
            op += lower(c);
            op += lower(text[i + 1]);
            length = i + 2;
            return true;
        }
        return false;
    }
    op += c;
    length = i + 1;
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '*' && next == '*') {
        op += '*';
        length = i + 2;
        return true;
    }
    // After '/', '%' or '*', only '=' joins the operator: "*=" is read as two characters, and "*-"
    // as '*' with the '-' left in the text.
    if (c == '/' || c == '%' || c == '*') {
        if (next == '=') {
            op += '=';
            length = i + 2;
        }
        return true;
    }
    // A following + & | < > = * forms a two-character operator such as "<=", "&&" or "!=". "+-"
    // and "-+" both read as "-", "++" reads as one '+', and any other '-' is left unread, so "<-3"
    // gives '<' with length 1.
    if (next != '\0' && std::strchr("+-&|<>=*", next)) {
        if ((c == '+' && next == '-') || (c == '-' && next == '+')) {
            op = "-";
            length = i + 2;
        } else if (next == '-') {
            // the '-' belongs to the operand that follows
        } else if (c == '+' && next == '+') {
            // stays '+'
        } else {
            op += next;
            length = i + 2;
        }
    }
    return true;
}

// Judges by the first one or two characters after blanks. It returns 3 for '?', and 1 for '~',
// ',', code 5, a lone '!' and any symbol followed by '+'. Other symbols and the word operators get
// 2, and anything else gets 0.
int operator_arity(std::string_view op)
{
    while (!op.empty() && is_blank(op.front()))
        op.remove_prefix(1);
    if (op.empty())
        return 0;
    char c = op[0];
    char next = op.size() > 1 ? op[1] : '\0';
    if (c == '?')
        return 3;
    if (c == '~' || c == ',' || c == '\x05') // code 5 marks a unary operator
        return 1;
    if (c == '!' && next != '=')
        return 1;
    if (std::strchr("-^+/*%&|<>=!", c)) {
        if (next == '*')
            return 2;
        if (next == '+')
            return 1;
        return 2;
    }
    if (op.size() >= 2 && two_letter_operator(c, next))
        return 2;
    return 0;
}

// Matches without regard to case. The table's shortest and longest name lengths, 3 and 8, are
// found at compile time, so any other length is refused without a scan.
bool is_function_name(std::string_view word)
{
    // A word of no name's length is no name, without a table scan.
    static constexpr auto kLengths = [] {
        size_t shortest = SIZE_MAX, longest = 0;
        for (const auto& f : kFunctions) {
            size_t n = std::string_view(f.name).size();
            shortest = n < shortest ? n : shortest;
            longest = n > longest ? n : longest;
        }
        return std::pair { shortest, longest };
    }();
    if (word.size() < kLengths.first || word.size() > kLengths.second)
        return false;
    for (const auto& f : kFunctions)
        if (f.name[0] == (word[0] | 0x20) && equal_nocase(word, f.name))
            return true;
    return false;
}

// Unlike is_function_name, this compares exactly, so "Sin" gives -1, as does any unknown name.
int function_arity(std::string_view name)
{
    for (const auto& f : kFunctions)
        if (name == f.name)
            return f.arity;
    return -1;
}

size_t function_count() { return std::size(kFunctions); }

const char* function_name(size_t index)
{
    return index < std::size(kFunctions) ? kFunctions[index].name : nullptr;
}

// Counts only the opener's own kind and ignores quotes and other brackets: in "(a(b))" from 0, it
// returns 5. Returns npos if open is out of range, is no bracket or is never balanced.
size_t find_group_end(std::string_view text, size_t open)
{
    if (open >= text.size())
        return std::string_view::npos;
    char opener = text[open];
    char closer = opener == '(' ? ')' : opener == '[' ? ']' : opener == '{' ? '}' : '\0';
    if (!closer)
        return std::string_view::npos;
    size_t depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == opener) {
            ++depth;
        } else if (text[i] == closer) {
            if (--depth == 0)
                return i;
        }
    }
    return std::string_view::npos;
}

// The find is only a shortcut. The walk then skips whole groups and quoted strings, so "f(a,b)"
// gives false and "a,(b)" gives true.
bool has_top_level_comma(std::string_view text)
{
    if (text.find(',') == std::string_view::npos)
        return false;
    Groups groups(text);
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ',')
            return true;
        i = groups.skip(i);
    }
    return false;
}

// Splits at separators outside groups and quotes, drops empty pieces and keeps blanks: "a,,b"
// gives a and b, and ",x," gives only x.
std::vector<std::string> split_top_level(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    Groups groups(text);
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == separator) {
            if (i > start)
                pieces.emplace_back(text.substr(start, i - start));
            start = ++i;
            continue;
        }
        i = groups.skip(i);
    }
    if (text.size() > start)
        pieces.emplace_back(text.substr(start));
    return pieces;
}

} // namespace kesta
