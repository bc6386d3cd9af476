#pragma once
// The infix evaluator's scan of one level of a parenthesised expression, written once for two
// machines: the evaluator, which keeps operand texts on its stack and runs each operator as its
// command, and the plan recorder (expression/plan.cpp), which writes down the same steps for a
// text whose steps do not depend on values. The scan decides everything from the text, the
// stack's height and the pending operator, so both machines take the same path.
//
// A machine has `stack` (anything with size(), empty(), clear()), `pending`, `buffer`,
// `reading` and `error`, and these steps:
//   push_word(std::string)       an operand as written (a number, a name, "$x", "-$x", "{}")
//   apply()                      runs the pending operator when its operands are there
//   call_function(name, groups, position, end, depth)  pushes the value when it gives one
//   sub_expression(groups, begin, end, error_code, depth)  a parenthesised group; pushes its value
//   ternary(groups, i, end, value, error_code)  the rest of the level after "cond ?"
//   finish_lone(error_code)      the end of a level with no pending operator (false: stop)
//   finish(value)                the level's value
//   report_empty(), report_too_deep(), report_unhandled(op, arity), report_missing(arity)

#include "expression/expression.h"
#include "expression/internal.h"

#include <string>
#include <string_view>

namespace kesta::expression_detail {

// The end of a ternary's true branch: the next ':' outside variable names, quotes and braces.
inline size_t ternary_colon(const Groups& groups, size_t i, size_t end)
{
    std::string_view text = groups.text();
    while (i < end) {
        char c = text[i];
        if (c == '$') {
            ++i;
            while (i < end && is_operand_char(text[i]))
                ++i; // "$::g" and "$a::b" stay whole
            continue;
        }
        if (c == '"' || c == '{') {
            i = groups.skip(i, end);
            continue;
        }
        if (c == ':')
            return i;
        ++i;
    }
    return std::string_view::npos;
}

template <class Machine, class Value>
bool scan_level(Machine& e, const Groups& groups, size_t begin, size_t end, Value& value, int& error_code, int depth)
{
    error_code = 0;
    if (begin >= end) {
        e.report_empty();
        error_code = Error;
        return false;
    }
    if (depth > kMaxExpressionDepth) {
        e.report_too_deep();
        error_code = Error;
        return false;
    }
    std::string_view text = groups.text();
    auto fail = [&] {
        error_code = e.error;
        return false;
    };

    size_t i = begin;
    const size_t n = end;
    while (i < n) {
        if (e.pending == "?" && !e.stack.empty())
            return e.ternary(groups, i, n, value, error_code);
        char c = text[i];
        if (c == '"' && !e.reading) {
            size_t stop = groups.skip(i, n);
            e.buffer.append(text.substr(i, stop - i));
            e.reading = true;
            i = stop;
            continue;
        }
        if (is_operand_char(c)) {
            e.buffer += c;
            e.reading = true;
            ++i;
            continue;
        }
        if (c == '-' && !e.reading && i + 1 < n && text[i + 1] != '('
            && (e.stack.empty() || (!e.pending.empty() && e.stack.size() < 2))) {
            // A negative operand: numbers, variables and names after the '-'.
            size_t stop = i + 1;
            while (stop < n && is_operand_char(text[stop]))
                ++stop;
            e.push_word(std::string(text.substr(i, stop - i)));
            i = stop;
            if (!e.apply())
                return fail();
            continue;
        }

        if (c == '(' && e.reading && e.buffer[0] == '$') {
            // $name(subscript) is one operand: the element is fetched when the operator's
            // command line is substituted.
            size_t close = groups.end(i, n);
            size_t stop = close == std::string_view::npos ? n : close + 1;
            e.buffer.append(text.substr(i, stop - i));
            i = stop;
            continue;
        }

        // Any other character ends the operand being read.
        if (e.reading) {
            std::string word = std::move(e.buffer);
            e.buffer.clear();
            e.reading = false;
            if (c == '(' && is_letter(word[0])) {
                if (!is_function_name(word)) {
                    e.stack.clear(); // no such function: the scan ends without a value
                    break;
                }
                size_t position = i;
                e.call_function(word, groups, position, n, depth + 1);
                i = position;
                if (!e.apply())
                    return fail();
                continue;
            }
            e.push_word(std::move(word));
            if (!e.apply())
                return fail();
        } else if (c == '}') {
            e.push_word("{}");
            if (!e.apply())
                return fail();
            ++i;
            continue;
        }

        if (c == '(') {
            size_t close = groups.end(i, n);
            size_t inner_end = close == std::string_view::npos ? n : close;
            int inner_error = 0;
            e.sub_expression(groups, i + 1, inner_end, inner_error, depth + 1);
            if (inner_error != 0) {
                e.error = inner_error;
                return fail();
            }
            i = close == std::string_view::npos ? n : close + 1;
            if (!e.apply())
                return fail();
            continue;
        }
        if (is_blank(c) && e.stack.empty()) {
            // max(1, -1): a '-' after blanks still starts a negative operand.
            size_t j = i;
            while (j < n && is_blank(text[j]))
                ++j;
            if (j < n && text[j] == '-') {
                i = j;
                continue;
            }
        }
        if (e.pending.empty()) {
            std::string op;
            size_t length = 0;
            if (read_operator(text.substr(i, n - i), op, length)) {
                int arity = operator_arity(op);
                if (arity < 1 || arity > 3) {
                    e.report_unhandled(op, arity);
                    error_code = 3;
                    return false;
                }
                e.pending = std::move(op);
                i += length;
                continue;
            }
        }
        ++i;
    }

    if (e.reading) {
        e.push_word(std::move(e.buffer));
        e.reading = false;
    }
    if (e.pending.empty()) {
        if (!e.stack.empty() && !e.finish_lone(error_code))
            return false;
    } else {
        int arity = operator_arity(e.pending);
        size_t needed = arity == 1 ? 1 : 2;
        if (e.pending == ",") {
            e.pending.clear();
        } else if (arity <= 2 && e.stack.size() >= needed) {
            if (!e.apply())
                return fail();
        } else {
            e.report_missing(arity);
            error_code = 4;
            return false;
        }
    }
    return e.finish(value);
}

} // namespace kesta::expression_detail
