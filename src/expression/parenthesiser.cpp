// The parenthesiser: precedence by inserted parentheses. The evaluator works strictly left to
// right, so `**`, `*` and `/` are grouped tighter than everything else, `&&` and `||` looser
// than everything else, and all other binary operators share one level.
//
// Two steps per level of parentheses: logical grouping (p && q || r becomes
// ((p)&&(q))||(r)), then tokens with multiplicative grouping (2*3+4 becomes (2*3)+4). Both are
// done in one pass that writes the result as it reads, over group positions found once, so
// the time stays linear in the length of the text however deep it nests.

#include "expression/expression.h"
#include "expression/internal.h"

#include <cstring>

namespace kesta {

using namespace expression_detail;

namespace {

enum class Kind {
    None, // nothing yet at this level
    Operand, // a run of operand characters, a bracket, brace or quoted group, a signed number
    Group, // a parenthesised group
    Operator,
    Other, // anything the scanner does not know; left where it is
};

bool operand_like(Kind kind) { return kind == Kind::Operand || kind == Kind::Group; }

class Parenthesiser {
public:
    explicit Parenthesiser(std::string_view text)
        : m_text(text)
        , m_groups(text)
    {
        m_out.reserve(text.size() + text.size() / 4 + 8);
    }
    std::string run()
    {
        level(0, m_text.size(), 0);
        return std::move(m_out);
    }

private:
    bool is_logical(size_t i, size_t end) const
    {
        return i + 1 < end
            && ((m_text[i] == '&' && m_text[i + 1] == '&') || (m_text[i] == '|' && m_text[i + 1] == '|'));
    }

    // Step 1. Every logical operator wraps everything before it, so its opening parentheses
    // all come first. A level whose logical operands are each one parenthesised group already
    // is left as it is.
    void level(size_t begin, size_t end, int depth)
    {
        std::vector<size_t> operators;
        for (size_t i = begin; i < end;) {
            if (is_logical(i, end)) {
                operators.push_back(i);
                i += 2;
            } else {
                i = m_groups.skip(i, end);
            }
        }
        if (operators.empty() || already_grouped(begin, end, operators)) {
            tokens(begin, end, depth);
            return;
        }
        size_t k = operators.size();
        m_out.append(k, '(');
        piece(begin, operators[0], depth);
        m_out += ')';
        for (size_t j = 0; j < k; ++j) {
            m_out.append(m_text.substr(operators[j], 2));
            m_out += '(';
            piece(operators[j] + 2, j + 1 < k ? operators[j + 1] : end, depth);
            m_out += j + 1 < k ? "))" : ")";
        }
    }

    void piece(size_t begin, size_t end, int depth)
    {
        if (depth < kMaxExpressionDepth) {
            tokens(begin, end, depth + 1);
            return;
        }
        for (size_t i = begin; i < end; ++i)
            m_out += m_text[i] == '\t' ? ' ' : m_text[i];
    }

    bool already_grouped(size_t begin, size_t end, const std::vector<size_t>& operators) const
    {
        size_t from = begin;
        for (size_t j = 0; j <= operators.size(); ++j) {
            size_t to = j < operators.size() ? operators[j] : end;
            while (from < to && is_blank(m_text[from]))
                ++from;
            while (to > from && is_blank(m_text[to - 1]))
                --to;
            if (from >= to || m_text[from] != '(' || m_groups.end(from, to) != to - 1)
                return false;
            if (j < operators.size())
                from = operators[j] + 2;
        }
        return true;
    }

    // The next character after blanks starts `**`, `*` or `/` (not `*=` or `/=`).
    bool multiplicative_follows(size_t i, size_t end) const
    {
        while (i < end && is_blank(m_text[i]))
            ++i;
        if (i >= end)
            return false;
        char c = m_text[i];
        char next = i + 1 < end ? m_text[i + 1] : '\0';
        if (c == '*' && next == '*')
            return true;
        return (c == '*' || c == '/') && next != '=';
    }

    // The end of the operand that a prefix operator at i applies to (itself possibly behind
    // further prefix operators: !!x).
    size_t unary_extent(size_t i, size_t end) const
    {
        size_t j = i + 1;
        for (;;) {
            while (j < end && is_blank(m_text[j]))
                ++j;
            if (j >= end)
                return end;
            char c = m_text[j];
            char next = j + 1 < end ? m_text[j + 1] : '\0';
            if ((c == '!' && next != '=') || c == '~') {
                ++j;
                continue;
            }
            if (c == '[' || c == '{' || c == '"' || c == '(')
                return m_groups.skip(j, end);
            if ((c == '+' || c == '-') && (is_digit(next) || next == '$'))
                ++j;
            size_t stop = j;
            while (stop < end && is_operand_char(m_text[stop]))
                ++stop;
            if (stop < end && stop > j && m_text[stop] == '(') {
                size_t close = m_groups.end(stop, end);
                if (close != std::string_view::npos)
                    stop = close + 1;
            }
            return stop;
        }
    }

    // A parenthesised group, its inside parenthesised on its own.
    void group(size_t open, size_t close, int depth)
    {
        m_out += '(';
        if (depth < kMaxExpressionDepth) {
            level(open + 1, close, depth + 1);
        } else {
            m_out.append(m_text.substr(open + 1, close - open - 1)); // too deep; the evaluator refuses it
        }
        m_out += ')';
    }

    // Step 2 over one level of parentheses.
    void tokens(size_t begin, size_t end, int depth)
    {
        Kind last = Kind::None; // the last token that was not a space
        size_t last_end = m_out.size(); // where in the output that token ended
        bool open = false; // a multiplicative group is open
        bool first = true;
        size_t prefixes = 0; // prefix operators waiting for their operand, each in parentheses

        auto close_group = [&] {
            m_out.insert(last_end, 1, ')');
            open = false;
        };
        // Before an operand: the opening of a multiplicative group when `*`, `/` or `**`
        // follows it, else the 0 that makes a leading minus a subtraction.
        auto begin_operand = [&](size_t after, bool leading_minus) {
            if (!open && multiplicative_follows(after, end)) {
                m_out += '(';
                open = true;
            } else if (first && leading_minus) {
                m_out += '0';
            }
            first = false;
        };
        auto finish = [&](Kind kind) {
            if (prefixes && operand_like(kind)) {
                m_out.append(prefixes, ')');
                prefixes = 0;
            }
            last = kind;
            last_end = m_out.size();
        };

        size_t i = begin;
        while (i < end) {
            char c = m_text[i];
            char next = i + 1 < end ? m_text[i + 1] : '\0';

            if (c == '[' || c == '{' || c == '"') {
                size_t stop = m_groups.skip(i, end);
                begin_operand(stop, false);
                m_out.append(m_text.substr(i, stop - i));
                finish(Kind::Operand);
                i = stop;
                continue;
            }
            if (c == '(') {
                size_t close = m_groups.end(i, end);
                if (close == std::string_view::npos) {
                    m_out += '('; // left unclosed for the evaluator's parenthesis check to report
                    first = false;
                    finish(Kind::Other);
                    ++i;
                    continue;
                }
                begin_operand(close + 1, false);
                group(i, close, depth);
                finish(Kind::Group);
                i = close + 1;
                continue;
            }
            bool sign = (c == '+' || c == '-') && (is_digit(next) || next == '$')
                && (last == Kind::None || last == Kind::Operator);
            if (sign || is_operand_char(c)) {
                size_t start = sign ? i + 1 : i;
                size_t stop = start;
                while (stop < end && is_operand_char(m_text[stop]))
                    ++stop;
                std::string_view word = m_text.substr(start, stop - start);
                if (!sign && is_word_operator(word) && operand_like(last)) {
                    if (open)
                        close_group();
                    m_out.append(word);
                    first = false;
                    finish(Kind::Operator);
                    i = stop;
                    continue;
                }
                // A word directly followed by a group is one operand: a function call or an
                // array element.
                size_t close
                    = stop < end && m_text[stop] == '(' ? m_groups.end(stop, end) : std::string_view::npos;
                size_t after = close == std::string_view::npos ? stop : close + 1;
                bool closes_ternary = !sign && word == ":";
                if (closes_ternary && open)
                    close_group();
                bool minus = c == '-' && (sign ? is_digit(next) : false);
                begin_operand(after, minus);
                if (sign && c == '-')
                    m_out += '-'; // a '+' sign is dropped
                m_out.append(word);
                if (close != std::string_view::npos)
                    group(stop, close, depth);
                finish(Kind::Operand);
                i = after;
                continue;
            }
            if (is_blank(c)) {
                while (i < end && is_blank(m_text[i]))
                    ++i;
                m_out += ' ';
                continue;
            }
            // A prefix operator after an operator is grouped with its operand (1 + !x becomes
            // 1 + (!x), 1 + -(2) becomes 1 + (0-(2))): the evaluator holds one pending operator.
            bool prefix_not
                = ((c == '!' && next != '=') || c == '~') && (last == Kind::None || last == Kind::Operator);
            bool prefix_minus = c == '-' && last == Kind::Operator && (next == '(' || is_letter(next));
            if (prefix_not || prefix_minus) {
                begin_operand(unary_extent(i, end), false);
                m_out += '(';
                m_out += prefix_minus ? "0-" : std::string_view(&c, 1);
                ++prefixes;
                last = Kind::Operator;
                last_end = m_out.size();
                ++i;
                continue;
            }
            size_t length = 0;
            if ((c == '*' && next == '*') || (c == '<' && next == '<') || (c == '>' && next == '>')
                || (c == '&' && next == '&') || (c == '|' && next == '|')
                || (next == '=' && std::strchr("+-*/^%&|!><", c)))
                length = 2;
            else if (std::strchr("+-*/&|^%><!=,?~", c))
                length = 1;
            if (length) {
                std::string_view op = m_text.substr(i, length);
                bool multiplicative = op == "*" || op == "/" || op == "**";
                if (open && !multiplicative)
                    close_group();
                if (first && op == "-")
                    m_out += '0';
                first = false;
                m_out.append(op);
                finish(Kind::Operator);
                i += length;
                continue;
            }
            m_out += c;
            first = false;
            finish(Kind::Other);
            ++i;
        }
        if (prefixes) {
            m_out.append(prefixes, ')');
            last_end = m_out.size();
        }
        if (open)
            close_group();
    }

    std::string_view m_text;
    Groups m_groups;
    std::string m_out;
};

} // namespace

std::string parenthesise(std::string_view text) { return Parenthesiser(text).run(); }

} // namespace kesta
