// The decomposer: parenthesised infix text to nested prefix command text, strictly left to
// right ($a * max($b, 2) gives [* $a [funct max $b 2]]), with constant results folded to
// their value.

#include "expression/expression.h"
#include "expression/internal.h"
#include "incw/console.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kesta {

using namespace expression_detail;

namespace {

constexpr long kDecomposerLine = 1187; // the fixed internal line number of the nested-failure report
constexpr size_t kLongestShown = 1000; // of a text in a report, as the error report bounds its messages

struct Item {
    bool is_operator = false;
    std::string text;
    int open = 0; // operands an operator still waits for
    int nesting = 0; // how deeply an operand's prefix text nests commands
};

bool diagnostics_shown()
{
    const ProcessState& ps = process();
    return ps.step_mode || ps.debug || ps.options.verbose;
}

// Constant text: only digits, operators, brackets and blanks, apart from "funct name".
bool is_constant_text(std::string_view text)
{
    static constexpr std::string_view kConstant = "01234567890.+-/*^()[]~!&|%<>()=?";
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 6, "funct ") == 0) {
            i += 6;
            while (i < text.size() && (is_letter(text[i]) || is_digit(text[i])))
                ++i;
            continue;
        }
        char c = text[i];
        if (!is_blank(c) && kConstant.find(c) == std::string_view::npos)
            return false;
        ++i;
    }
    return true;
}

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// An operand goes below the operators on top of the stack that still wait for one, so the stack
// holds the expression in postfix order. Operators waiting together were written one after the
// other (1 + !x), so the one written last takes the operand first.
void push_operand(std::vector<Item>& stack, std::string text, int nesting = 0)
{
    size_t k = stack.size();
    while (k > 0 && stack[k - 1].is_operator && stack[k - 1].open > 0)
        --k;
    if (k == stack.size()) {
        stack.push_back({ false, std::move(text), 0, nesting });
        return;
    }
    std::vector<Item> waiting(
        std::make_move_iterator(stack.begin() + static_cast<long>(k)), std::make_move_iterator(stack.end()));
    stack.resize(k);
    stack.push_back({ false, std::move(text), 0, nesting });
    for (size_t i = waiting.size(); i-- > 0;) {
        --waiting[i].open;
        stack.push_back(std::move(waiting[i]));
    }
}

// The folded commands as a tree, written out once at the end: a chain such as 1+1+1+... nests
// deeply, and writing each command around the text of the previous one would copy it again
// and again.
struct Node {
    std::string text; // an operand, or a command's operator
    std::vector<std::uint32_t> children;
    bool command = false;
};

void write_node(const std::vector<Node>& nodes, std::uint32_t root, std::string& out)
{
    std::vector<std::pair<std::uint32_t, size_t>> pending { { root, 0 } };
    while (!pending.empty()) {
        auto [id, next_child] = pending.back();
        const Node& node = nodes[id];
        if (!node.command) {
            out += node.text;
            pending.pop_back();
            continue;
        }
        if (next_child == 0) {
            out += '[';
            out += node.text;
        }
        if (next_child < node.children.size()) {
            out += ' ';
            pending.back().second = next_child + 1;
            pending.push_back({ node.children[next_child], 0 });
        } else {
            out += ']';
            pending.pop_back();
        }
    }
}

class Decomposer {
public:
    Decomposer(Interp* interp, std::string_view text)
        : m_interp(interp)
        , m_text(text)
        , m_groups(text)
    {
    }
    int run(std::string& out) { return decompose(0, m_text.size(), out, 0); }
    bool foldable_seen() const { return m_foldable_seen; }

private:
    int decompose(size_t begin, size_t end, std::string& out, int depth);
    int nested(size_t begin, size_t end, std::string& out, int depth, const std::vector<Item>& so_far);
    int fold(std::vector<Item>& stack, std::string& out);

    Interp* m_interp;
    std::string_view m_text;
    Groups m_groups;
    bool m_nested_reported = false; // a nested failure is reported once, where it happened
    bool m_foldable_seen = false; // some part was constant: the result depends on folding
    int m_nesting = 0; // command nesting of the text the last decomposition gave
};

// A group inside the text decomposed on its own; a failure there is reported once.
int Decomposer::nested(size_t begin, size_t end, std::string& out, int depth, const std::vector<Item>& so_far)
{
    int code = decompose(begin, end, out, depth + 1);
    if (code != 0 && !m_nested_reported) {
        m_nested_reported = true;
        if (diagnostics_shown()) {
            std::string partial;
            for (const auto& item : so_far) {
                if (!partial.empty())
                    partial += ' ';
                if (item.is_operator)
                    partial += ':';
                partial += item.text;
            }
            if (partial.size() > kLongestShown)
                partial.resize(kLongestShown);
            std::string inner(m_text.substr(begin, std::min<size_t>(end - begin, kLongestShown)));
            console_printf("MPP: Fatal error processing '%s' at line %li (code %i)\n", inner.c_str(),
                kDecomposerLine, code);
            console_printf("MPP: Result was '%s'\n", partial.c_str());
        }
    }
    return code;
}

int Decomposer::decompose(size_t begin, size_t end, std::string& out, int depth)
{
    if (depth > kMaxExpressionDepth) {
        report_error(m_interp, "decompose_expression: Expression nested too deeply (more than %d levels)\n",
            kMaxExpressionDepth);
        return 1;
    }
    std::string_view text = m_text;
    std::vector<Item> stack;

    // Function arguments: the pieces between top-level commas, each on its own.
    std::vector<size_t> commas;
    for (size_t i = begin; i < end;) {
        if (text[i] == ',') {
            commas.push_back(i);
            ++i;
        } else {
            i = m_groups.skip(i, end);
        }
    }
    if (!commas.empty()) {
        std::string joined;
        int deepest = 0;
        size_t from = begin;
        for (size_t j = 0; j <= commas.size(); ++j) {
            size_t to = j < commas.size() ? commas[j] : end;
            if (to > from) {
                std::string part;
                if (nested(from, to, part, depth, stack) != 0)
                    return 1;
                deepest = std::max(deepest, m_nesting);
                if (!part.empty()) {
                    if (!joined.empty())
                        joined += ' ';
                    joined += part;
                }
            }
            from = to + 1;
        }
        out = std::move(joined);
        m_nesting = deepest;
        return 0;
    }

    if (end - begin >= 2 && text[begin] == '"' && m_groups.skip(begin, end) == end) {
        ++begin; // one pair of quotes round the whole text
        --end;
    }

    int separators_expected = 0; // one ':' per '?' parts the two branches
    bool expect_operand = true;
    size_t i = begin;
    while (i < end) {
        char c = text[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
        char next = i + 1 < end ? text[i + 1] : '\0';

        if (c == '[' || c == '{' || c == '"') {
            size_t close = c == '"' ? text.substr(0, end).find('"', i + 1) : m_groups.end(i, end);
            if (close == std::string_view::npos)
                return 1;
            push_operand(stack, std::string(text.substr(i, close + 1 - i)));
            expect_operand = false;
            i = close + 1;
            continue;
        }
        // The branch separator of a ternary: a lone ':' (not part of "::" or "$:"), or the
        // unary marker the preprocessor writes in its place.
        if (separators_expected > 0
            && (c == '\x05'
                || (c == ':' && next != ':' && (i == begin || (text[i - 1] != ':' && text[i - 1] != '$'))))) {
            --separators_expected;
            expect_operand = true;
            ++i;
            continue;
        }
        if (is_letter(c)) {
            size_t stop = i;
            while (stop < end && is_operand_char(text[stop]))
                ++stop;
            std::string_view word = text.substr(i, stop - i);
            if (stop < end && text[stop] == '(' && is_function_name(word)) {
                size_t close = m_groups.end(stop, end);
                if (close == std::string_view::npos)
                    return 1;
                std::string arguments;
                if (nested(stop + 1, close, arguments, depth, stack) != 0)
                    return 1;
                std::string call = "[funct ";
                for (char ch : word)
                    call += lower(ch); // `funct` looks names up exactly
                std::string_view trimmed = trim_blanks(arguments);
                if (!trimmed.empty()) {
                    call += ' ';
                    call += trimmed;
                }
                call += ']';
                push_operand(stack, std::move(call), m_nesting + 1);
                expect_operand = false;
                i = close + 1;
                continue;
            }
        }
        bool sign = expect_operand && (c == '+' || c == '-') && (is_digit(next) || next == '$');
        if (!sign) {
            std::string op;
            size_t length = 0;
            if (read_operator(text.substr(i, end - i), op, length)) {
                int arity = operator_arity(op);
                if (op == "?")
                    ++separators_expected;
                stack.push_back({ true, std::move(op), arity >= 3 ? 2 : 1 });
                expect_operand = true;
                i += length;
                continue;
            }
        }
        if (sign || is_operand_char(c)) {
            size_t start = sign ? i + 1 : i;
            size_t stop = start;
            while (stop < end && is_operand_char(text[stop])) {
                if (text[stop] == ':' && separators_expected > 0 && stop > begin && stop + 1 < end
                    && text[stop + 1] != ':' && text[stop - 1] != ':' && text[stop - 1] != '$')
                    break; // c?a:b
                ++stop;
            }
            std::string operand = sign && c == '-' ? "-" : "";
            int subscript_nesting = 0;
            operand.append(text.substr(start, stop - start));
            if (stop < end && text[stop] == '(') {
                // An array element or a call that is no function: its subscript decomposed.
                size_t close = m_groups.end(stop, end);
                if (close == std::string_view::npos)
                    return 1;
                std::string inner;
                if (nested(stop + 1, close, inner, depth, stack) != 0)
                    return 1;
                subscript_nesting = m_nesting;
                operand += '(';
                operand += inner;
                operand += ')';
                stop = close + 1;
            }
            if (!operand.empty())
                push_operand(stack, std::move(operand), subscript_nesting);
            expect_operand = false;
            i = stop > i ? stop : i + 1;
            continue;
        }
        if (c == '(') {
            size_t close = m_groups.end(i, end);
            if (close == std::string_view::npos)
                return 1;
            std::string inner;
            if (nested(i + 1, close, inner, depth, stack) != 0)
                return 1;
            if (!inner.empty())
                push_operand(stack, std::move(inner), m_nesting);
            expect_operand = false;
            i = close + 1;
            continue;
        }
        return 1; // a stray ')' or ']' or a character no expression holds
    }
    return fold(stack, out);
}

// The postfix stack folded into prefix commands, and a constant result into its value.
int Decomposer::fold(std::vector<Item>& stack, std::string& out)
{
    std::vector<Node> nodes;
    nodes.reserve(stack.size());
    std::vector<std::uint32_t> items;
    std::vector<int> nesting; // per node
    for (auto& item : stack) {
        if (!item.is_operator) {
            items.push_back(static_cast<std::uint32_t>(nodes.size()));
            nodes.push_back({ std::move(item.text), {}, false });
            nesting.push_back(item.nesting);
            continue;
        }
        int arity = operator_arity(item.text);
        if (static_cast<size_t>(arity) > items.size()) {
            const char* what = arity == 1 ? "Mismatched arguments"
                : arity == 2              ? "Not enough args"
                                          : "Unknown arity";
            report_error(m_interp, "decompose_expression: %s\n", what);
            return 1;
        }
        Node command { std::move(item.text), {}, true };
        command.children.assign(items.end() - arity, items.end());
        int deepest = 0;
        for (std::uint32_t child : command.children)
            deepest = std::max(deepest, nesting[child]);
        if (deepest >= kMaxExpressionDepth) {
            // Commands nested this deeply would run as deep recursion: refused, as deep groups are.
            report_error(m_interp,
                "decompose_expression: Expression nested too deeply (more than %d levels)\n",
                kMaxExpressionDepth);
            return 1;
        }
        nesting.push_back(deepest + 1);
        items.resize(items.size() - static_cast<size_t>(arity));
        items.push_back(static_cast<std::uint32_t>(nodes.size()));
        nodes.push_back(std::move(command));
    }
    std::string result;
    m_nesting = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        if (k)
            result += ' ';
        write_node(nodes, items[k], result);
        m_nesting = std::max(m_nesting, nesting[items[k]]);
    }

    // Only a single constant item is folded: several items are a function's arguments.
    if (items.size() == 1 && is_constant_text(result)) {
        m_foldable_seen = true;
        if (process().constant_folding) {
            Interp* global = process().interp ? process().interp : m_interp;
            int code = hadroEval(global, result);
            if (code != Ok && code != Return) {
                report_error(m_interp, "Preprocessor: Error while optimising '%s' (Check /NEO /NES)\n",
                    result.c_str());
                return 1;
            }
            result = global->result;
            m_nesting = 0;
        }
    }
    out = std::move(result);
    return 0;
}

} // namespace

int decompose_expression(Interp* interp, std::string_view text, std::string& out)
{
    if (auto cached = find_decomposition(text)) {
        out = *cached;
        return 0;
    }
    Decomposer decomposer(interp, text);
    std::string result;
    if (decomposer.run(result) != 0)
        return 1;
    if (!decomposer.foldable_seen())
        store_decomposition(text, result);
    out = std::move(result);
    return 0;
}

} // namespace kesta
