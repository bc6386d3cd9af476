// The optimiser: "[expr 1+2*3]" becomes "[expr 1+(2*3)]" and "[calc $a*2]" becomes
// "[* $a 2]", so the work is done once when the script is loaded, not on every run.

#include "mpp/optimise.h"

#include "expression/expression.h"

namespace kesta::mpp {

namespace {

    // Groups nested deeper than this many levels are left as written: optimise_text returns true
    // at once without changing that text.
    constexpr int kMaxGroupDepth = 1000; // deeper groups are left as written

    bool is_blank(char c) { return c == ' ' || c == '\t'; }

    std::string_view trim_blanks(std::string_view text)
    {
        while (!text.empty() && (is_blank(text.front()) || text.front() == '\r' || text.front() == '\n'))
            text.remove_prefix(1);
        while (!text.empty() && (is_blank(text.back()) || text.back() == '\r' || text.back() == '\n'))
            text.remove_suffix(1);
        return text;
    }

    // The position of the character closing the group opened at `open`, counting only that pair
    // and skipping backslash-escaped characters; npos when it does not close.
    size_t group_end(std::string_view text, size_t open)
    {
        // Any opening character other than '[' or '{' is paired with ')'. Depth counts only this
        // one pair, so "[a{]" closes at the ']' even though the brace is still open.
        char opening = text[open];
        char closing = opening == '[' ? ']' : opening == '{' ? '}' : ')';
        int depth = 0;
        for (size_t i = open; i < text.size(); ++i) {
            // A backslash skips the next character, so "\]" never closes a group. A trailing
            // backslash just ends the loop.
            if (text[i] == '\\') {
                ++i;
                continue;
            }
            if (text[i] == opening)
                ++depth;
            else if (text[i] == closing && --depth == 0)
                return i;
        }
        return std::string_view::npos;
    }

    // One pair of braces (or brackets) around the whole text removed.
    std::string_view strip_pair(std::string_view text, char opening, bool& stripped)
    {
        stripped = false;
        // The pair is removed only when the opening brace closes at the very last character. For
        // "{a} + {b}", group_end gives 2, not 8, so that text is kept whole.
        if (text.size() >= 2 && text.front() == opening && group_end(text, 0) == text.size() - 1) {
            stripped = true;
            return text.substr(1, text.size() - 2);
        }
        return text;
    }

    long count_of(std::string_view text, char c)
    {
        long n = 0;
        for (char x : text)
            if (x == c)
                ++n;
        return n;
    }

    long line_of(std::string_view text, size_t position)
    {
        return 1 + count_of(text.substr(0, position), '\n');
    }

    bool optimise_text(Interp* interp, std::string& text, BalanceChange& change, int depth,
        std::string_view whole, size_t offset);

    void report_bad_group(Interp* interp, std::string_view whole, size_t at)
    {
        // Shows at most 50 characters of the whole script, starting at the group.
        report_error(interp, "Bad preprocessor expression at line %li, near '%-.50s'\n", line_of(whole, at),
            std::string(whole.substr(at, 50)).c_str());
    }

    // The text of one "expr ..." or "calc ..." group after its first word; `offset` is where that
    // text starts in the whole script and `group` where the group itself starts.
    bool rewrite_group(Interp* interp, std::string_view group_text, bool calc, std::string& out,
        BalanceChange& change, int depth, std::string_view whole, size_t offset, size_t group)
    {
        // Inner groups are rewritten first, one level deeper. In "[expr [calc 1+2]]" the calc is
        // already prefix text before the outer expression is parenthesised. `offset` keeps inner
        // error positions relative to the whole script.
        std::string inner(group_text);
        if (!optimise_text(interp, inner, change, depth + 1, whole, offset))
            return false; // reported by the inner group
        std::string rewritten;
        if (!rewrite_expression(interp, calc, inner, rewritten)) {
            report_bad_group(interp, whole, group);
            return false;
        }
        // Adds the net change (opens minus closes after rewriting, minus the same before) for each
        // group, summed over every group in the run.
        change.braces += (count_of(rewritten, '{') - count_of(rewritten, '}'))
            - (count_of(inner, '{') - count_of(inner, '}'));
        change.brackets += (count_of(rewritten, '[') - count_of(rewritten, ']'))
            - (count_of(inner, '[') - count_of(inner, ']'));
        out = std::move(rewritten);
        return true;
    }

    bool optimise_text(Interp* interp, std::string& text, BalanceChange& change, int depth,
        std::string_view whole, size_t offset)
    {
        if (depth > kMaxGroupDepth)
            return true;
        std::string out;
        out.reserve(text.size());
        bool in_quotes = false;
        size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            // The escaped character is copied untouched, so an escaped quote never toggles
            // `in_quotes` and an escaped bracket never opens a group.
            if (c == '\\') {
                out += c;
                if (i + 1 < text.size())
                    out += text[i + 1];
                i += 2;
                continue;
            }
            if (c == '"')
                in_quotes = !in_quotes;
            // Brackets open groups even inside double quotes; braces only outside them.
            if (c == '[' || (c == '{' && !in_quotes)) {
                size_t word = i + 1;
                while (word < text.size() && is_blank(text[word]))
                    ++word;
                std::string_view rest = std::string_view(text).substr(word);
                // The keyword must be followed by a space or tab, so "[exprx 1]" and "[expr]" are
                // copied unchanged. word + 5 skips the keyword and that one blank.
                bool is_expr = rest.starts_with("expr") && rest.size() > 4 && is_blank(rest[4]);
                bool is_calc = rest.starts_with("calc") && rest.size() > 4 && is_blank(rest[4]);
                if (is_expr || is_calc) {
                    size_t close = group_end(text, i);
                    if (close == std::string::npos) {
                        report_bad_group(interp, whole, offset + i);
                        return false;
                    }
                    std::string rewritten;
                    // For "[expr 1+2*3]": i=0, word=1, close=11, so this is substr(6, 5), which is
                    // "1+2*3".
                    std::string_view expression = std::string_view(text).substr(word + 5, close - word - 5);
                    if (!rewrite_group(interp, expression, is_calc, rewritten, change, depth, whole,
                            offset + word + 5, offset + i))
                        return false;
                    // The group's own opening and closing characters are kept, so "{expr ...}"
                    // stays braced.
                    out += c;
                    out += rewritten;
                    out += text[close];
                    i = close + 1;
                    continue;
                }
            }
            out += c;
            ++i;
        }
        text = std::move(out);
        return true;
    }

} // namespace

bool rewrite_expression(Interp* interp, bool calc, std::string_view expression, std::string& out)
{
    bool braced = false;
    // Trims, strips one brace pair, then trims again: "{ 1+2 }" becomes "1+2" with braced set.
    std::string_view text = trim_blanks(strip_pair(trim_blanks(expression), '{', braced));
    if (!calc) {
        if (text.empty()) {
            out = "expr {}";
            return true;
        }
        // The braces stay when the script had them, so variables are still read by `expr`.
        std::string prepared = parenthesise(text);
        out = braced ? "expr {" + prepared + "}" : "expr " + prepared;
        return true;
    }
    // Removes the 8 characters of a trailing "-explain" option before decomposing.
    if (text.ends_with("-explain"))
        text = trim_blanks(text.substr(0, text.size() - 8));
    if (text == "\"\"") {
        out = "expr {}";
        return true;
    }
    std::string marked(text);
    // Colons right after '$' or another ':' are kept, as is one at index 0. Only the rest become
    // the marker. text and marked have equal length, so text[i - 1] is in range.
    for (size_t i = 1; i < marked.size(); ++i)
        if (marked[i] == ':' && text[i - 1] != '$' && text[i - 1] != ':')
            marked[i] = '\x05'; // the decomposer's unary marker ("a ? b : c")
    // Folding is forced on only for this call and restored before the failure check, so both
    // outcomes leave the process setting as it was.
    ProcessState& ps = process();
    int saved_folding = ps.constant_folding;
    ps.constant_folding = 1;
    std::string prefix;
    int failed = decompose_expression(interp, parenthesise(marked), prefix);
    ps.constant_folding = saved_folding;
    if (failed)
        return false;
    bool stripped = false;
    // Drops the decomposer's outer brackets. The group already keeps its own, so "[calc $a*2]"
    // does not become "[[* $a 2]]".
    out = strip_pair(prefix, '[', stripped);
    return true;
}

bool optimise_expressions(Interp* interp, std::string& text, BalanceChange& change)
{
    // Works on a copy and records changes in a local value. On failure both `text` and `change`
    // stay as they were; on success `change` is replaced, not added to.
    std::string work = text;
    BalanceChange local;
    if (!optimise_text(interp, work, local, 0, text, 0))
        return false;
    text = std::move(work);
    change = local;
    return true;
}

} // namespace kesta::mpp
