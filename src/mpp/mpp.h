#pragma once
// The macro preprocessor (MPP): rewrites a whole script before it is evaluated. It drops
// comments and blank lines, joins continued lines, translates C-like escapes, expands
// #define macros, keeps or drops #ifdef/#ifndef/#if blocks, runs #exec and #echo, fills in the
// built-in macros (#__LINE__, #__FILE__, ...), pre-parenthesises bracketed `expr` and rewrites
// bracketed `calc` into prefix commands. On the way it checks the script's shape (quotes,
// braces, brackets, parentheses, conditionals, escapes) and reports the first problem.

#include <string>
#include <string_view>

namespace kesta {

// What preprocess() returns when it does not succeed; a success is the new length (0 or more).
enum PreprocessCode : int {
    PreprocessOpenConditional = -1, // "#if(def) without matching #endif, or nested #if(def)"
    PreprocessUnexpectedEndif = -2,
    PreprocessBadEscape = -3,
    PreprocessQuoteMismatch = -4,
    PreprocessBraceMismatch = -5,
    PreprocessBracketMismatch = -6,
    PreprocessParenthesisMismatch = -7,
    PreprocessEmpty = -8, // nothing left, or the run was abandoned (the text is unchanged)
    PreprocessUnhandled = -9,
    PreprocessUnknown = -10,
    PreprocessEarlyExit = -12, // "#exit" with a value ended the run: a success
};

// What the built-in macros #__FILE__ and #__HOST__ give ("<unknown>" while empty).
struct PreprocessContext {
    std::string_view file_name;
    std::string_view host_name;
};

// Rewrites `script` in place. Returns its new length, PreprocessEarlyExit (the text is
// replaced too), or a negative code after printing the diagnostics; on failure the text is
// left as it was. An empty script gives 0 at once. With `evaluate_conditions` clear, #if and
// #exec are not evaluated: an #if block is always kept and its #else part dropped.
int preprocess(std::string& script, int evaluate_conditions, const PreprocessContext& context = {});

// The short text callers print for a code: "{} brace mismatch" for -5, "Premature EOF" for 0.
const char* preprocess_error_text(int code);

// Turns 0x, &h, 0b, &b and 0o literals outside double quotes into decimal. Returns 1.
int number_literal_pass(std::string& script);

// The line of the last "{*}" the preprocessor met (1-based), 0 when none: the evaluator names
// it when a variable is missing.
long preprocessor_expand_line();

// How a script file is prepared before it runs (`source`, `kesta FILE`): while the
// preprocessor option is on, preprocess with conditions evaluated, then the number-literal
// pass when that succeeded with a text (an early "#exit" included). A failure leaves the text
// as it was. Returns preprocess()'s value, or 0 when the option is off.
int prepare_script(std::string& script, std::string_view file_name);

} // namespace kesta
