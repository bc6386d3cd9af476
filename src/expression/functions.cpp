// The function library of infix expressions: sqrt(2), max($a, 10), round(x, 2) and the rest.
// Arguments are expressions themselves; the library decides by the number of arguments
// written, not by the table's arity.

#include "core/numbers.h"
#include "core/random.h"
#include "expression/expression.h"
#include "expression/internal.h"
#include "incw/console.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kesta {

using namespace expression_detail;

// Each argument's range is evaluated by this through the caller's Groups, at the caller's depth,
// so an argument is read as if it stood alone within the whole text.
bool evaluate_at_depth(Interp* interp, const Groups& groups, size_t begin, size_t end, std::string& value,
    int& error_code, int depth);

namespace {

constexpr double kDegreesPerRadian = 57.29577951471995;

// Only in step mode, debug or verbose runs is the message about an unclosed argument list printed;
// that case reports no error otherwise.
bool diagnostics_shown()
{
    const ProcessState& ps = process();
    return ps.step_mode || ps.debug || ps.options.verbose;
}

// Every float result and the 0 of an improper argument is written in this fixed form with
// kFixed15.
NumberText real(double value) { return format_fixed(value, kFixed15); }

// Where a function puts its value: a computed integer's text is written when asked for, and so
// is a float's when `defer` lets it wait (its reading is worked out without it).
struct FunctionOut {
    // The caller's ArithValue, written in place; FunctionOut is passed by value, so each copy
    // still writes to the same value.
    ArithValue& value;
    bool defer = false;
    // With `defer` and a reading that fixed_reading can work out, x is kept unwritten and the text
    // is written later; otherwise the text is written now.
    void set_real(double x)
    {
        value.plain = false;
        value.deferred = false;
        if (defer && fixed_reading(x, kFixed15, value.reading)) {
            value.deferred = true;
            value.unwritten = x;
            return;
        }
        value.text = real(x);
    }
    void set_integer(std::int64_t n) { value.set_integer(n); }
    // Used when the number of decimals is chosen by the function (round), so such a text is never
    // deferred.
    void set_text(const NumberText& text)
    {
        value.plain = false;
        value.deferred = false;
        value.text = text;
    }
};

// A double to a 64-bit integer as the processor's truncating conversion does it: values out of
// range (and NaN) give the most negative value instead of undefined behaviour.
std::int64_t truncate_to_int64(double value)
{
    // Written as a negated range test so NaN fails it too; the range is [-2^63, 2^63), so 1e19
    // gives the minimum.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Rounding halves away from zero, as the `round` command does.
double round_places(double x, int places)
{
    // Both zeros return positive 0.0 here.
    if (x == 0.0)
        return 0.0;
    // Negative places are treated as 0: round_places(1234.5, -2) rounds to a whole number, 1235.
    double scale = places > 0 ? std::pow(10.0, places) : 1.0;
    double scaled = x * scale;
    // For example, places 400 makes the scale infinite, so x comes back unrounded.
    if (!std::isfinite(scaled))
        return x; // too many places to scale: the value is as precise as it gets
    double whole = 0.0;
    double fraction = std::modf(scaled, &whole);
    // Example: 1.25 with one place scales to 12.5, whole 12, fraction 0.5, giving 13 / 10 = 1.3;
    // for -1.25 the fraction is -0.5, giving -1.3.
    if (x >= 0.0)
        return (fraction >= 0.5 ? whole + 1.0 : whole) / scale;
    return (fraction <= -0.5 ? whole - 1.0 : whole) / scale;
}

// Fibonacci numbers by doubling, in logarithmic time; exact up to fib(93), which is as far
// as 64 bits go; beyond that the value wraps.
std::uint64_t fibonacci(std::uint32_t n)
{
    std::uint64_t a = 0; // F(k)
    std::uint64_t b = 1; // F(k + 1)
    // All 32 bits are walked from the top; a clear bit takes k to 2k, a set bit to 2k + 1. For n =
    // 5 (binary 101): after the leading zeros (a, b) = (0, 1), then (1, 1), (1, 2) and (5, 8),
    // giving 5.
    for (int bit = 31; bit >= 0; --bit) {
        std::uint64_t c = a * (2 * b - a); // F(2k)
        std::uint64_t d = a * a + b * b; // F(2k + 1)
        if ((n >> bit) & 1U) {
            a = d;
            b = c + d;
        } else {
            a = c;
            b = d;
        }
    }
    return a;
}

// The reports of a failing function; a null interpreter (a plan checking a call) reports nothing.
bool domain_error(Interp* interp, std::string_view name, std::string_view argument)
{
    // Still false, so a plan's check sees the failure without any report.
    if (!interp)
        return false;
    std::string n(name);
    std::string a(argument);
    report_error(interp, "%s(%s): Domain error\n", n.c_str(), a.c_str());
    return false;
}

// Only the name rand is told apart; any other name with empty parentheses gives 0.0 without a
// lookup in the tables.
bool no_arguments(Interp* interp, std::string_view name, FunctionOut out)
{
    (void)interp;
    if (name == "rand") {
        // The random integer is scaled by 1/2147483648 (1/2^31) into a fraction of one.
        out.set_real(static_cast<double>(random_in_range(0, 2147483647)) * (1.0 / 2147483648.0));
        return true;
    }
    out.set_real(0.0);
    return true;
}

// The functions by their number of arguments; their ids index the name tables below.
enum class OneArgument : std::uint8_t {
    // The order must match kOneArgumentNames; the static_assert checks only the count.
    Abs, Bool, Srand, Incr, Decr, Int, Wide, Acos, Asin, Atan, Ceil, Cos, Cosh, Exp, Floor, Sin, Sinh, Tan, Tanh,
    Double, Fix, Fib, Fraction, Integral, Round, Log, Log10, Sqr, Sqrt, Sgn, Degrees, Count
};
constexpr std::string_view kOneArgumentNames[] = { "abs", "bool", "srand", "incr", "decr", "int", "wide", "acos",
    "asin", "atan", "ceil", "cos", "cosh", "exp", "floor", "sin", "sinh", "tan", "tanh", "double", "fix", "fib",
    "fraction", "integral", "round", "log", "log10", "sqr", "sqrt", "sgn", "degrees" };
static_assert(std::size(kOneArgumentNames) == static_cast<size_t>(OneArgument::Count));

// Round is in both tables: round(x) is found here by one argument and round(x, n) by two.
enum class TwoArguments : std::uint8_t { Div, Mul, Fmod, Hypot, Max, Min, Pow, Round, Rnd, Count };
constexpr std::string_view kTwoArgumentNames[] = { "div", "mul", "fmod", "hypot", "max", "min", "pow", "round", "rnd" };
static_assert(std::size(kTwoArgumentNames) == static_cast<size_t>(TwoArguments::Count));

// Exact comparison, so callers lower-case the name first; -1 when absent.
template <size_t N> int index_of(const std::string_view (&names)[N], std::string_view name)
{
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

// `reading`, when given, is what the argument's text reads as.
bool one_argument(Interp* interp, OneArgument id, std::string_view written, std::string_view argument,
    const double* reading, FunctionOut out)
{
    // A given reading spares parsing the text again; both ways should give the same double.
    double x = reading ? *reading : atof_rules(argument);
    switch (id) {
    case OneArgument::Abs:
        out.set_real(std::fabs(x));
        break;
    case OneArgument::Bool: {
        bool truth;
        // Non-numeric text is true only for "true" in any case, so "yes" gives 0; numeric text is
        // true when its integer is not zero.
        if (!is_strict_numeric(argument)) {
            std::string lowered;
            for (char c : argument)
                lowered += lower(c);
            truth = lowered == "true";
        } else {
            truth = atol32(argument) != 0;
        }
        out.set_integer(truth ? 1 : 0);
        break;
    }
    case OneArgument::Srand:
        runtime_srand(static_cast<std::uint32_t>(atol32(argument))); // 0 seeds from the clock
        out.set_integer(0);
        break;
    case OneArgument::Incr:
    case OneArgument::Decr: {
        // The step is done unsigned so that overflow wraps instead of being undefined: incr of the
        // largest 64-bit value gives the smallest.
        std::uint64_t v = static_cast<std::uint64_t>(atol64(argument));
        v = id == OneArgument::Incr ? v + 1 : v - 1; // wraps
        out.set_integer(static_cast<std::int64_t>(v));
        break;
    }
    case OneArgument::Int:
    case OneArgument::Wide:
        // A non-negative value is read from the argument's text as an integer, a negative one is
        // floored, so int(-2.5) gives -3.
        out.set_integer(x >= 0.0 ? atol64(argument) : truncate_to_int64(std::floor(x)));
        break;
    case OneArgument::Acos:
    case OneArgument::Asin:
        // Values outside [-1, 1] are reported and give no value.
        if (x < -1.0 || x > 1.0)
            return domain_error(interp, written, argument);
        out.set_real(id == OneArgument::Acos ? std::acos(x) : std::asin(x));
        break;
    case OneArgument::Atan:
        out.set_real(std::atan(x));
        break;
    case OneArgument::Ceil:
        out.set_real(std::ceil(x));
        break;
    case OneArgument::Cos:
        out.set_real(std::cos(x));
        break;
    case OneArgument::Cosh:
        out.set_real(std::cosh(x));
        break;
    case OneArgument::Exp:
        out.set_real(std::exp(x));
        break;
    case OneArgument::Floor:
        out.set_real(std::floor(x));
        break;
    case OneArgument::Sin:
        out.set_real(std::sin(x));
        break;
    case OneArgument::Sinh:
        out.set_real(std::sinh(x));
        break;
    case OneArgument::Tan:
        out.set_real(std::tan(x));
        break;
    case OneArgument::Tanh:
        out.set_real(std::tanh(x));
        break;
    case OneArgument::Double:
        out.set_real(x);
        break;
    case OneArgument::Fix:
        // Truncation toward zero: fix(-2.5) gives -2, where int gives -3.
        out.set_integer(truncate_to_int64(x));
        break;
    case OneArgument::Fib: {
        std::int32_t n = atol32(argument);
        // A negative n gives 0.
        out.set_integer(n < 0 ? 0 : static_cast<std::int64_t>(fibonacci(static_cast<std::uint32_t>(n))));
        break;
    }
    case OneArgument::Fraction:
        // The sign is kept: -2.75 gives -0.75.
        out.set_real(x - std::trunc(x));
        break;
    case OneArgument::Integral:
        // Read from the text with atol32, not from the double x.
        out.set_integer(atol32(argument));
        break;
    case OneArgument::Round:
        out.set_text(format_fixed(round_places(x, 0), 0));
        break;
    case OneArgument::Log:
    case OneArgument::Log10:
        // Only negative values are refused; 0 reaches the logarithm.
        if (x < 0.0)
            return domain_error(interp, written, argument);
        out.set_real(id == OneArgument::Log ? std::log(x) : std::log10(x));
        break;
    case OneArgument::Sqr:
        out.set_real(x * x);
        break;
    case OneArgument::Sqrt:
        if (x < 0.0)
            return domain_error(interp, written, argument);
        out.set_real(std::sqrt(x));
        break;
    case OneArgument::Sgn:
        out.set_integer(x > 0.0 ? 1 : x < 0.0 ? -1 : 0);
        break;
    case OneArgument::Degrees:
        out.set_real(x * kDegreesPerRadian);
        break;
    // The sentinel id gives no value and no report.
    case OneArgument::Count:
        return false;
    }
    return true;
}

bool two_arguments(Interp* interp, TwoArguments id, std::string_view first, const double* first_reading,
    std::string_view second, const double* second_reading, FunctionOut out)
{
    double a = first_reading ? *first_reading : atof_rules(first);
    double b = second_reading ? *second_reading : atof_rules(second);
    switch (id) {
    case TwoArguments::Div:
        // Division by zero gives 0.0, not an infinity.
        out.set_real(b == 0.0 ? 0.0 : a / b);
        break;
    case TwoArguments::Mul:
        out.set_real(a * b);
        break;
    case TwoArguments::Fmod:
        out.set_real(std::fmod(a, b));
        break;
    case TwoArguments::Hypot:
        out.set_real(std::hypot(a, b));
        break;
    case TwoArguments::Max:
        // On a tie b is returned, as it is by min.
        out.set_real(a <= b ? b : a);
        break;
    case TwoArguments::Min:
        out.set_real(b <= a ? b : a);
        break;
    case TwoArguments::Pow:
        // Only the exponent is checked: any exponent above 1000 is reported as overflow and gives
        // no value, whatever the base.
        if (b > 1000.0) {
            if (!interp)
                return false;
            std::string f(first);
            std::string s(second);
            report_error(interp, "Error: RValue overflow - pow(%s,%s)\n", f.c_str(), s.c_str());
            return false;
        }
        out.set_real(std::pow(a, b));
        break;
    case TwoArguments::Round: {
        std::int32_t places = atol32(second);
        // The decimals written are clamped to [0, 400] while round_places gets the places
        // unclamped; round(3.14159, 2) gives 3.14 written with two decimals.
        int written_places = places < 0 ? 0 : places > 400 ? 400 : places;
        out.set_text(format_fixed(round_places(a, places), written_places));
        break;
    }
    case TwoArguments::Rnd: {
        std::int32_t lo = atol32(first);
        std::int32_t hi = atol32(second);
        // Negative bounds are raised to 0 before the draw.
        out.set_integer(random_in_range(lo < 0 ? 0 : lo, hi < 0 ? 0 : hi));
        break;
    }
    case TwoArguments::Count:
        return false;
    }
    return true;
}

} // namespace

namespace expression_detail {

// From `position` blanks are skipped and a '(' is required; its partner is looked up only before
// `end`, so a ')' at or past `end` counts as unclosed. Only "()" with nothing between is
// NoArguments; "( )" is one argument of blanks.
FunctionShape function_call_shape(const Groups& groups, size_t position, size_t end, FunctionCall& call)
{
    std::string_view text = groups.text();
    size_t i = position;
    while (i < end && is_blank(text[i]))
        ++i;
    if (i >= end || text[i] != '(')
        return FunctionShape::NoParenthesis;
    call.open = i;
    call.close = groups.end(i, end);
    if (call.close == std::string_view::npos)
        return FunctionShape::Unclosed;
    size_t inside = i + 1;
    if (inside == call.close)
        return FunctionShape::NoArguments;
    // At most two arguments: the text splits at its first comma outside nested groups.
    size_t comma = std::string_view::npos;
    // groups.skip jumps whole nested groups and quoted texts, so the comma inside max(a, f(b,c))
    // is not taken as the split.
    for (size_t k = inside; k < call.close;) {
        if (text[k] == ',') {
            comma = k;
            break;
        }
        k = groups.skip(k, call.close);
    }
    // Without a comma the second argument is the empty range at the ')'. With more commas,
    // everything after the first lands in the second argument: f(1,2,3) gets "2,3".
    call.bounds[0][0] = inside;
    call.bounds[0][1] = call.close;
    call.bounds[1][0] = call.close;
    call.bounds[1][1] = call.close;
    call.count = 1;
    if (comma != std::string_view::npos) {
        call.bounds[0][1] = comma;
        call.bounds[1][0] = comma + 1;
        call.count = 2;
    }
    return FunctionShape::Arguments;
}

std::string lowered_name(std::string_view name)
{
    std::string lowered;
    for (char c : name)
        lowered += lower(c);
    return lowered;
}

bool find_function(std::string_view lowered, int count, FunctionRef& function)
{
    // Argument counts other than 1 or 2 find nothing; the table is chosen by the count written,
    // not by a function's arity.
    int id = count == 1 ? index_of(kOneArgumentNames, lowered) : count == 2 ? index_of(kTwoArgumentNames, lowered) : -1;
    if (id < 0)
        return false;
    function = FunctionRef { count, static_cast<std::uint8_t>(id) };
    return true;
}

bool function_value(Interp* interp, const FunctionRef& function, std::string_view written,
    const std::string_view* arguments, const double* const* readings, ArithValue& value, bool defer)
{
    // Without readings both are null; the second argument is read only when the function takes
    // two.
    const double* first = readings ? readings[0] : nullptr;
    const double* second = readings ? readings[1] : nullptr;
    FunctionOut out { value, defer };
    if (function.count == 1)
        return one_argument(interp, static_cast<OneArgument>(function.id), written, arguments[0], first, out);
    return two_arguments(interp, static_cast<TwoArguments>(function.id), arguments[0], first, arguments[1], second, out);
}

bool is_pure_function(const FunctionRef& function)
{
    // rand is not covered here, as it is never a FunctionRef: it takes the no-argument path.
    return !(function.count == 1 && function.id == static_cast<std::uint8_t>(OneArgument::Srand))
        && !(function.count == 2 && function.id == static_cast<std::uint8_t>(TwoArguments::Rnd));
}

} // namespace expression_detail

bool call_function_at_depth(Interp* interp, std::string_view name, const Groups& groups, size_t& position,
    size_t end, std::string& value, int depth)
{
    std::string_view text = groups.text();
    std::string written(name);
    FunctionCall call;
    switch (function_call_shape(groups, position, end, call)) {
    case FunctionShape::NoParenthesis:
        // The position is left where it was.
        report_error(interp, "Syntax error in '%s'\n", written.c_str());
        return false;
    case FunctionShape::Unclosed:
        if (diagnostics_shown()) {
            std::string rest(text.substr(call.open, end - call.open));
            console_printf(
                "Expression in function '%s' '%s' has too many (\n", written.c_str(), rest.c_str());
        }
        // The position moves to `end` and no value is produced, with no error reported.
        position = end;
        return false;
    case FunctionShape::NoArguments: {
        position = call.close + 1;
        ArithValue number;
        bool produced = no_arguments(interp, lowered_name(name), FunctionOut { number });
        value.assign(number.write());
        return produced;
    }
    case FunctionShape::Arguments:
        position = call.close + 1;
        break;
    }

    std::string arguments[2];
    bool improper = false;
    // Every argument is evaluated even after an earlier one fails, so both failures surface in the
    // one report below.
    for (int k = 0; k < call.count; ++k) {
        int error_code = 0;
        if (!evaluate_at_depth(interp, groups, call.bounds[k][0], call.bounds[k][1], arguments[k], error_code, depth)
            || error_code != 0)
            improper = true;
    }
    if (improper) {
        std::string t0(text.substr(call.bounds[0][0], call.bounds[0][1] - call.bounds[0][0]));
        std::string t1(text.substr(call.bounds[1][0], call.bounds[1][1] - call.bounds[1][0]));
        report_error(interp, "Error: Improper argument for function %s(%s,%s)\n", written.c_str(), t0.c_str(),
            t1.c_str());
        // An improper argument still counts as a value: the caller gets 0 in float form, with the
        // error already reported.
        value.assign(real(0.0).view());
        return true;
    }
    FunctionRef function;
    // The name is looked up only after the arguments were evaluated, so an unknown function's
    // arguments still run; the counts in the messages are fixed to match the branch.
    if (!find_function(lowered_name(name), call.count, function)) {
        if (call.count == 1)
            report_error(interp, "function: Error, wrong # of args (%li) for '%s'\n", 1L, written.c_str());
        else
            report_error(interp, "Error: Wrong number of arguments (%li) for function '%s'\n", 2L, written.c_str());
        return false;
    }
    std::string_view views[2] = { arguments[0], arguments[1] };
    ArithValue number;
    // No readings and no deferral, so the text is written by number.write() at once.
    bool produced = function_value(interp, function, written, views, nullptr, number);
    if (produced)
        value.assign(number.write());
    return produced;
}

bool call_function(
    Interp* interp, std::string_view name, std::string_view text, size_t& position, std::string& value)
{
    // The Groups are built over the whole text, and the call starts at depth 0.
    Groups groups(text);
    return call_function_at_depth(interp, name, groups, position, text.size(), value, 0);
}

} // namespace kesta
