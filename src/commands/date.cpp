// Date and time commands: date values (days from 1899-12-30), C epoch seconds, the local clock
// and zone, and `time`, which also times a script.

#include "commands/registry.h"
#include "incw/strings.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "incw/console.h"
#include "platform/clock.h"
#include "platform/system.h"

#include <cmath>
#include <string>
#include <vector>

namespace kesta {

namespace {


    // Converts between date values (a day count plus a fractional day), epoch seconds and local
    // clock fields for the commands listed in kEntries, each handler reading argv words and
    // setting the interpreter result or reporting an error. Free text is sorted into a date piece
    // and a time piece by read_date_time_words, parsed by parse_date_text and parse_time_text, and
    // joined with combine_date, with in_calendar bounding the day counts that most handlers
    // produce. append_date_fields renders date fields for `date`, and `time` hands any first value
    // word that is neither a time text nor a number to time_script. `clock` dispatches on its
    // first argument to prepare_clock_format, scan_clock_date and clock_split.
    bool is_date_part(std::string_view text)
    {
        // A '-' or '/' anywhere makes a piece a date candidate, so "2024-01-31" and "1/31"
        // qualify, and so does a lone "-5".
        return text.find('-') != std::string_view::npos || text.find('/') != std::string_view::npos;
    }

    // A date text and/or a time text, from one word (blank-separated) and, when that word lacks one
    // of the two parts, from the next word.
    struct DateTimeWords {
        // The accepted date piece, still unparsed; meaningful only when has_date is true.
        std::string date_text;
        // The accepted time piece, still unparsed; meaningful only when has_time is true.
        std::string time_text;
        bool has_date = false;
        bool has_time = false;
        // True only when `next` was split and its single piece filled the missing part.
        bool used_next = false;
    };

    // Each blank-separated piece of `word` is offered to `take`. The first piece with ':' becomes
    // the time, and the first with '-' or '/' or exactly eight integer characters becomes the
    // date. Later matches and other pieces are ignored. `next` is consulted only when exactly one
    // part was found and must hold a single piece, so "2024-01-31" plus "12:30" gives both parts,
    // while plus "12:30 x" it gives only the date.
    void read_date_time_words(std::string_view word, const char* next, DateTimeWords& out)
    {
        auto take = [&out](std::string_view piece) {
            // The time test runs first, so a piece holding both ':' and '-' is taken as the time,
            // not the date.
            if (!out.has_time && piece.find(':') != std::string_view::npos) {
                out.time_text = piece;
                out.has_time = true;
                return true;
            }
            // The eight-character integer case accepts a compact date such as "20240131" that has
            // no separator.
            if (!out.has_date && (is_date_part(piece) || (piece.size() == 8 && is_integer_text(piece)))) {
                out.date_text = piece;
                out.has_date = true;
                return true;
            }
            return false;
        };
        for (const std::string& piece : split_blanks(word))
            take(piece);
        // The inequality holds exactly when one of the two parts is still missing.
        if (next && (out.has_date != out.has_time)) {
            std::vector<std::string> pieces = split_blanks(next);
            if (pieces.size() == 1 && take(pieces[0]))
                out.used_next = true;
        }
    }

    // Writes year, month and day as "YYYY<sep>MM<sep>DD", as "YYYYMMDD" when separator is '\0', or
    // blank-separated when `list` is set. long_month replaces the month number with a three-letter
    // name. with_time appends hour, minute and second joined by ':', or by blanks in list form.
    // For example, 2024-01-05 10:02:03 with '-' and with_time gives "2024-01-05 10:02:03".
    void append_date_fields(
        std::string& out, const DateTime& parts, bool list, char separator, bool long_month, bool with_time)
    {
        char buffer[96];
        // (month + 11) % 12 maps months 1..12 to indexes 0..11, so 1 gives 0 and 12 gives 11, and
        // a month of 0 gives 11.
        const char* month_name = kShortMonthNames[(parts.month + 11) % 12];
        // "%4.4li" sets a minimum of four digits, so year 33 prints as "0033" and wider years are
        // not cut.
        long year = parts.year;
        long month = parts.month;
        long day = parts.day;
        if (list) {
            if (long_month)
                std::snprintf(buffer, sizeof buffer, "%4.4li %3.3s %2.2li", year, month_name, day);
            else
                std::snprintf(buffer, sizeof buffer, "%4.4li %2.2li %2.2li", year, month, day);
            out += buffer;
            if (with_time) {
                std::snprintf(
                    buffer, sizeof buffer, " %2.2i %2.2i %2.2i", parts.hour, parts.minute, parts.second);
                out += buffer;
            }
            return;
        }
        if (separator == '\0') {
            if (long_month)
                std::snprintf(buffer, sizeof buffer, "%4.4li%3.3s%2.2li", year, month_name, day);
            else
                std::snprintf(buffer, sizeof buffer, "%4.4li%2.2li%2.2li", year, month, day);
        } else if (long_month) {
            std::snprintf(
                buffer, sizeof buffer, "%4.4li%c%3.3s%c%2.2li", year, separator, month_name, separator, day);
        } else {
            std::snprintf(
                buffer, sizeof buffer, "%4.4li%c%2.2li%c%2.2li", year, separator, month, separator, day);
        }
        out += buffer;
        if (with_time) {
            std::snprintf(
                buffer, sizeof buffer, " %2.2i:%2.2i:%2.2i", parts.hour, parts.minute, parts.second);
            out += buffer;
        }
    }

    // The time of day of a date value, counted backwards before day 0; false for NaN or infinity.
    bool time_of_day(double value, int& hour, int& minute, int& second)
    {
        if (!std::isfinite(value))
            return false;
        // fabs makes day -1.25 and day 1.25 both give 06:00:00. Rounding to the nearest second and
        // then taking % 86400 turns a fraction that rounds to a whole day into 00:00:00 rather
        // than 24:00:00.
        long seconds = std::lround(std::fabs(value - std::trunc(value)) * 86400.0) % 86400;
        hour = static_cast<int>(seconds / 3600);
        minute = static_cast<int>(seconds % 3600 / 60);
        second = static_cast<int>(seconds % 60);
        return true;
    }

    // Builds the clock time for the message by truncating each step rather than rounding, so it
    // can differ by a second from time_of_day. A non-finite value shows 00:00:00. Returns
    // report_error's code.
    int report_time_range(Interp* interp, const char* command, double value)
    {
        int hour = 0;
        int minute = 0;
        int second = 0;
        if (std::isfinite(value)) {
            double fraction = std::fabs(value - std::trunc(value)) * 24.0;
            hour = static_cast<int>(fraction);
            minute = static_cast<int>((fraction - hour) * 60.0);
            second = static_cast<int>(((fraction - hour) * 60.0 - minute) * 60.0);
        }
        return report_error(interp, "%s: Time value in '%f' -> %2.2i:%2.2i:%2.2i is out of range\n", command,
            value, hour, minute, second);
    }

    // Both bounds are inclusive.
    bool in_calendar(double value) { return value >= kFirstDay && value <= kLastDay; }

    // Only argv[1] is checked, case-insensitively. "-ctime" gives whole epoch seconds, and
    // anything else gives the current date value with 15 decimals.
    int kestaCommandNow(Interp* interp, int argc, char** argv, void*)
    {
        if (argc >= 2 && equal_nocase(argv[1], "-ctime")) {
            set_result_format(interp, "%lli", static_cast<long long>(platform::epoch_seconds()));
            return Ok;
        }
        set_result_format(interp, "%.15f", now_date_value());
        return Ok;
    }

    int kestaCommandTicks(Interp* interp, int, char**, void*)
    {
        // Monotonic milliseconds, printed unsigned, suited to differences rather than wall time.
        set_result_format(interp, "%llu", static_cast<unsigned long long>(platform::monotonic_ms()));
        return Ok;
    }

    // Takes up to six words (year, month, day, hour, minute, second), either as separate arguments
    // or as the blank-separated pieces of a single argument that contains a space. Words beyond
    // six are ignored. The day is checked only against 31, not against the month's length.
    int kestaCommandDateSerial(Interp* interp, int argc, char** argv, void*)
    {
        std::vector<std::string> words;
        if (argc == 2 && std::string_view(argv[1]).find(' ') != std::string_view::npos) {
            words = split_blanks(argv[1]);
        } else {
            for (int i = 1; i < argc; ++i)
                words.emplace_back(argv[i]);
        }
        long values[6] = { 1, 1, 1, 0, 0, 0 };
        constexpr long kLow[6] = { 1, 1, 1, 0, 0, 0 };
        constexpr long kHigh[6] = { 999999, 12, 31, 23, 59, 59 };
        for (size_t k = 0; k < words.size() && k < 6; ++k) {
            const std::string& word = words[k];
            // An empty word or one starting with '-' keeps its default (1 for date fields, 0 for
            // time fields), so "-" skips a field and negative numbers cannot be given.
            if (word.empty() || word[0] == '-')
                continue; // keeps its default
            if (!is_integer_text(word))
                return report_error(interp, "%s: %s argument '%s'\n", argv[0], "Invalid", word.c_str());
            std::int64_t value = atol64(word);
            // Year 0 gets its own message here, before the general range check, which would also
            // reject it.
            if (k == 0 && value == 0)
                return report_error(interp, "%s: %s argument '%s'\n", argv[0], "Invalid", "Year 0");
            if (value < kLow[k] || value > kHigh[k])
                return report_error(interp, "%s: %s argument '%s'\n", argv[0], "Invalid", word.c_str());
            values[k] = static_cast<long>(value);
        }
        long day_count = day_number(values[0], static_cast<int>(values[1]), static_cast<int>(values[2]));
        // For example, 12:00:00 gives 43200 / 86400 = 0.5.
        double fraction = (values[3] * 3600 + values[4] * 60 + values[5]) / 86400.0;
        set_result_format(interp, "%.10f", combine_date(day_count, fraction));
        return Ok;
    }

    int kestaCommandIsoToDouble(Interp* interp, int, char** argv, void*)
    {
        // Only a date is accepted, and the result is the whole day count with no time fraction,
        // printed with "%f".
        long day_count = parse_date_text(argv[1]);
        if (day_count == kBadDate || !in_calendar(static_cast<double>(day_count)))
            return report_error(interp, "%s: Invalid date '%s'\n", argv[0], argv[1]);
        set_result_format(interp, "%f", static_cast<double>(day_count));
        return Ok;
    }

    int kestaCommandDoubleToCtime(Interp* interp, int, char** argv, void*)
    {
        // The argument is converted without any range check before date_to_epoch is called.
        set_result_format(interp, "%lli", static_cast<long long>(date_to_epoch(atof_rules(argv[1]))));
        return Ok;
    }

    int kestaCommandCtimeToDouble(Interp* interp, int, char** argv, void*)
    {
        // The argument is converted without any range check before epoch_to_date is called.
        set_result_format(interp, "%.15f", epoch_to_date(atof_rules(argv[1])));
        return Ok;
    }

    // The year must lie in 1..9999. The month may be a number or a name accepted by
    // month_from_name. Day, hour, minute and second are optional and default to 1, 0, 0, 0.
    int kestaCommandDateToCtime(Interp* interp, int argc, char** argv, void*)
    {
        long fields[6] = { 0, 1, 1, 0, 0, 0 };
        // kHigh[0] is never read, because the year is validated separately above.
        constexpr long kHigh[6] = { 0, 12, 31, 23, 59, 59 };
        std::int64_t year = atol64(argv[1]);
        if (year < 1 || year > 9999)
            return report_error(interp, "%s: Error in date conversion\n", argv[0]);
        fields[0] = static_cast<long>(year);
        if (argc > 2) {
            std::string_view month = argv[2];
            if (is_integer_text(month))
                fields[1] = static_cast<long>(atol64(month));
            else
                fields[1] = month_from_name(month);
            if (fields[1] < 1 || fields[1] > 12)
                return report_error(interp, "%s: Error in date conversion\n", argv[0]);
        }
        // Field k comes from argv[k + 1]. The day's lower bound is 1 and the others' is 0. An
        // out-of-range value leaves the default without raising an error.
        for (int k = 2; k < 6 && k + 1 < argc; ++k) {
            std::int64_t value = atol64(argv[k + 1]);
            if (value >= (k == 2 ? 1 : 0) && value <= kHigh[k])
                fields[k] = static_cast<long>(value); // out-of-range words are ignored
        }
        std::int64_t seconds = 0;
        // Any failure of the local-time conversion is reported with the same generic message.
        if (!platform::make_local_time(static_cast<int>(fields[0]), static_cast<int>(fields[1]),
                static_cast<int>(fields[2]), static_cast<int>(fields[3]), static_cast<int>(fields[4]),
                static_cast<int>(fields[5]), -1, seconds))
            return report_error(interp, "%s: Error in date conversion\n", argv[0]);
        set_result_format(interp, "%lli", static_cast<long long>(seconds));
        return Ok;
    }

    int kestaCommandIsLeapYear(Interp* interp, int, char** argv, void*)
    {
        // The argument is passed to is_leap_year without validation.
        set_result_bool(interp, is_leap_year(static_cast<long>(atol64(argv[1]))));
        return Ok;
    }

    // Arguments come in the order day, month, year. The year is limited to 1000..4099, and the day
    // is checked only against 31.
    int kestaCommandDayOfWeek(Interp* interp, int, char** argv, void*)
    {
        std::int64_t day = atol64(argv[1]);
        std::int64_t month = atol64(argv[2]);
        std::int64_t year = atol64(argv[3]);
        if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1000 || year > 4099)
            return report_error(interp, "%s: Invalid argument\n", argv[0]);
        set_result_int(interp,
            weekday(day_number(static_cast<long>(year), static_cast<int>(month), static_cast<int>(day))));
        return Ok;
    }

    int kestaCommandIsDate(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view text = argv[1];
        // A strict numeric argument counts as a date when it lies between -693959 and kLastDay.
        // Outside that range it falls through to the text checks below.
        if (is_strict_numeric(text)) {
            double value = atof_rules(text);
            if (value >= -693959.0 && value <= kLastDay) {
                set_result_bool(interp, true);
                return Ok;
            }
        }
        DateTimeWords words;
        read_date_time_words(text, argc > 2 ? argv[2] : nullptr, words);
        bool valid = false;
        double fraction = 0;
        // With only a time, the result is valid exactly when parse_time_text returns a
        // non-negative fraction. When neither part was found, the result stays false.
        if (words.has_time) {
            fraction = parse_time_text(words.time_text);
            valid = fraction >= 0;
        }
        // With a date, the date must parse, any time must also have parsed, and the combined value
        // must lie in the calendar. This overrides the time-only result.
        if (words.has_date) {
            long day_count = parse_date_text(words.date_text);
            valid = day_count != kBadDate && (!words.has_time || valid)
                && in_calendar(combine_date(day_count, words.has_time ? fraction : 0.0));
        }
        set_result_bool(interp, valid);
        return Ok;
    }

    int kestaCommandIsDst(Interp* interp, int argc, char** argv, void*)
    {
        // An unknown option or no option at all gives the current daylight-saving flag, and every
        // branch returns Ok.
        platform::TimeZoneInfo zone = platform::time_zone();
        std::string_view option = argc > 1 ? argv[1] : "";
        if (equal_nocase(option, "-bias"))
            set_result_int(interp, zone.standard_offset);
        else if (equal_nocase(option, "-offset"))
            set_result_int(interp, zone.daylight_extra);
        else if (equal_nocase(option, "-standardname"))
            set_result(interp, zone.standard_name);
        else if (equal_nocase(option, "-daylightname"))
            set_result(interp, zone.daylight_name);
        else
            set_result_bool(interp, zone.dst_now);
        return Ok;
    }

    // Flags may appear anywhere, and other words are collected as values, of which only the first
    // two are used. Precedence is: a part option, then no values (today's date), then "now", then
    // a number, then date/time text.
    int kestaCommandDate(Interp* interp, int argc, char** argv, void*)
    {
        bool list = false;
        bool no_time = false;
        bool long_month = false;
        bool ctime = false;
        char separator = '/';
        // If several part options are given, the last one wins.
        const char* part_option = nullptr; // "-year", "-month", "-day", "-yday"
        std::vector<int> values; // indexes of the value words
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            if (equal_nocase(word, "-list"))
                list = true;
            else if (equal_nocase(word, "-notime"))
                no_time = true;
            else if (equal_nocase(word, "-longmonth"))
                long_month = true;
            else if (equal_nocase(word, "-ctime"))
                ctime = true;
            else if (equal_nocase(word, "-separator") && i + 1 < argc) {
                std::string_view given = argv[++i];
                // An empty separator or "0" means no separator, and otherwise only the first
                // character is used.
                separator = (given.empty() || given == "0") ? '\0' : given[0];
            } else if (equal_nocase(word, "-year") || equal_nocase(word, "-month")
                || equal_nocase(word, "-day") || equal_nocase(word, "-yday"))
                part_option = argv[i];
            else
                values.push_back(i);
        }
        if (part_option) {
            std::string_view option = part_option;
            const char* format = equal_nocase(option, "-year") ? "%Y"
                : equal_nocase(option, "-month")               ? "%m"
                : equal_nocase(option, "-day")                 ? "%d"
                                                               : "%j";
            // Part options ignore any value words and always describe the current local time.
            set_result(interp, platform::format_local_time(format, platform::epoch_seconds()));
            return Ok;
        }
        std::string out;
        if (values.empty()) {
            platform::LocalTime now = platform::local_now();
            DateTime parts;
            parts.year = now.year;
            parts.month = now.month;
            parts.day = now.day;
            // Today's date is written without time fields, so -notime has no effect here.
            append_date_fields(out, parts, list, separator, long_month, false);
            set_result(interp, out);
            return Ok;
        }
        const char* word = argv[values[0]];
        if (equal_nocase(word, "now")) {
            set_result_format(interp, "%15.10f", now_date_value());
            return Ok;
        }
        if (is_strict_numeric(word)) {
            double value = atof_rules(word);
            if (!in_calendar(value))
                return report_error(
                    interp, "%s: Value '%f' is outside range for 0001/01/01 to 9999/12/31\n", argv[0], value);
            DateTime parts;
            // A failure to split the value is reported as a time-range error.
            if (!split_date_value(value, parts))
                return report_time_range(interp, argv[0], value);
            append_date_fields(out, parts, list, separator, long_month, !no_time);
            set_result(interp, out);
            return Ok;
        }
        DateTimeWords words;
        read_date_time_words(word, values.size() > 1 ? argv[values[1]] : nullptr, words);
        if (!words.has_date && !words.has_time)
            return report_error(interp, "%s: Invalid date '%s'\n", argv[0], word);
        // A time-only text leaves the day count at 0, so the result is just the fraction.
        long day_count = 0;
        if (words.has_date) {
            day_count = parse_date_text(words.date_text);
            if (day_count == kBadDate)
                return report_error(interp, "%s: Invalid date '%s'\n", argv[0], words.date_text.c_str());
            if (!in_calendar(static_cast<double>(day_count)))
                return report_error(interp, "%s: Value '%f' is outside range for 0001/01/01 to 9999/12/31\n",
                    argv[0], static_cast<double>(day_count));
        }
        double fraction = 0;
        if (words.has_time) {
            fraction = parse_time_text(words.time_text);
            if (fraction < 0)
                return report_error(
                    interp, "%s: %s time value in '%s'\n", argv[0], "Invalid", words.time_text.c_str());
        }
        double value = combine_date(day_count, fraction);
        // The output is the truncated day count when -ctime is set or the fraction is zero, which
        // includes an explicit "00:00:00". Here -ctime only truncates the date value and does not
        // convert to epoch seconds.
        if (ctime || fraction == 0)
            set_result_format(interp, "%li", static_cast<long>(std::trunc(value)));
        else
            set_result_format(interp, "%.10f", value);
        return Ok;
    }

    // Evaluates the script `count` times (default 1, negative counts become 0) and stops early on
    // any code other than Ok or Continue. The per-iteration figure is elapsed microseconds divided
    // by the runs actually made, so 3 runs in 1000 µs give 333, and 0 runs give 0. The script's
    // own result is replaced by that figure, and the last eval code is returned, so an error still
    // propagates.
    int time_script(
        Interp* interp, int argc, char** argv, const std::vector<int>& values, bool info, bool quiet)
    {
        std::string script = argv[values[0]];
        long count = values.size() > 1 ? static_cast<long>(atol64(argv[values[1]])) : 1;
        if (count < 0)
            count = 0;
        std::uint64_t start = platform::monotonic_microseconds();
        int code = Ok;
        long runs = 0;
        while (runs < count) {
            code = hadroEval(interp, script);
            ++runs;
            if (code != Ok && code != Continue)
                break; // an error (or break, return, exit) ends the timing
        }
        std::uint64_t end = platform::monotonic_microseconds();
        long long per_iteration
            = runs ? static_cast<long long>((end - start) / static_cast<std::uint64_t>(runs)) : 0;
        // The info line reports start, end and elapsed time in whole milliseconds of the monotonic
        // clock.
        if (info) {
            const char* name = code_name(code);
            console_printf("Exit code:%i (%s) start:%lu ms end:%lu ms diff:%li ms iters:%i\n", code,
                name ? name : "unknown", static_cast<unsigned long>(start / 1000),
                static_cast<unsigned long>(end / 1000), static_cast<long>((end - start) / 1000),
                static_cast<int>(runs));
        }
        // The per-iteration line is printed unless -quiet is given, but the echo option forces it
        // even then.
        if (!quiet || options().echo)
            console_printf("%lli microsecond(s) per iteration\n", per_iteration);
        (void)argc;
        set_result_format(interp, "%lli", per_iteration);
        return code;
    }

    // Precedence is: no values (the current clock, or epoch seconds with -ctime), then a time text
    // (its day fraction), then a number (its time of day, or epoch seconds with -ctime), and
    // otherwise the first value word is timed as a script.
    int kestaCommandTime(Interp* interp, int argc, char** argv, void*)
    {
        bool ctime = false;
        bool no_seconds = false;
        bool info = false;
        bool quiet = false;
        char separator = ':';
        std::vector<int> values;
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            if (equal_nocase(word, "-hyphen"))
                separator = '-';
            else if (equal_nocase(word, "-ctime"))
                ctime = true;
            else if (equal_nocase(word, "-noseconds"))
                no_seconds = true;
            else if (equal_nocase(word, "-info"))
                info = true;
            else if (equal_nocase(word, "-quiet"))
                quiet = true;
            else if (equal_nocase(word, "-separator") && i + 1 < argc) {
                std::string_view given = argv[++i];
                // An empty separator falls back to ':', and otherwise only the first character is
                // used.
                separator = given.empty() ? ':' : given[0];
            } else
                values.push_back(i);
        }
        if (values.empty()) {
            if (ctime) {
                set_result_format(interp, "%lli", static_cast<long long>(platform::epoch_seconds()));
                return Ok;
            }
            platform::LocalTime now = platform::local_now();
            if (no_seconds)
                set_result_format(interp, "%2.2i%c%2.2i", now.hour, separator, now.minute);
            else
                set_result_format(
                    interp, "%2.2i%c%2.2i%c%2.2i", now.hour, separator, now.minute, separator, now.second);
            return Ok;
        }
        std::string_view word = argv[values[0]];
        // Time texts are tested before numbers, so a word that looks like a time is never treated
        // as a date value or a script.
        if (looks_like_time_text(word)) {
            double fraction = parse_time_text(word);
            if (fraction < 0) {
                int code = report_error(interp, "%s: Invalid time value '%s'\n", argv[0], argv[values[0]]);
                // The result is reset to "0" after the error is reported, while the error code is
                // still returned.
                set_result(interp, "0");
                return code;
            }
            set_result_format(interp, "%.6f", fraction);
            return Ok;
        }
        if (is_strict_numeric(word)) {
            double value = atof_rules(word);
            if (ctime) {
                // With -ctime, a number is treated as a date value. For example, kUnixEpochDay +
                // 1.5 gives llround(1.5 × 86400) = 129600 seconds.
                if (value < kUnixEpochDay)
                    return report_error(interp, "time: Invalid C epoch time: %f < 25569\n", value);
                set_result_format(interp, "%lli", std::llround((value - kUnixEpochDay) * 86400.0));
                return Ok;
            }
            int hour = 0;
            int minute = 0;
            int second = 0;
            if (!time_of_day(value, hour, minute, second))
                return report_time_range(interp, argv[0], value);
            set_result_format(interp, "%2.2i:%2.2i:%2.2i", hour, minute, second);
            return Ok;
        }
        return time_script(interp, argc, argv, values, info, quiet);
    }

    // "%o" the day's ordinal suffix, "%D" the day and "%N" the month without a leading zero.
    std::string prepare_clock_format(std::string_view format, const platform::LocalTime& moment)
    {
        // Sequences other than %o, %D and %N are copied unchanged for format_local_time, and a
        // lone '%' at the end is copied as is. For example, "%D%o %B" on the 3rd becomes "3", then
        // ordinal_suffix(3), then " %B".
        std::string out;
        for (size_t i = 0; i < format.size(); ++i) {
            if (format[i] != '%' || i + 1 >= format.size()) {
                out += format[i];
                continue;
            }
            char letter = format[++i];
            if (letter == 'o')
                out += ordinal_suffix(moment.day);
            else if (letter == 'D')
                out += std::to_string(moment.day);
            else if (letter == 'N')
                out += std::to_string(moment.month);
            else {
                // Copying both characters keeps "%%" intact, so format_local_time still sees an
                // escaped percent sign.
                out += '%';
                out += letter;
            }
        }
        return out;
    }

    // The day number of a date such as "Jan 31 2024", "31/01/24" or "1/31"; 0 on success with
    // `day_count` set, else the error number (1 year, 2 day, 3 month, 4 too few parts, 5 invalid).
    long scan_clock_date(std::string text, long& day_count)
    {
        // Tabs and commas become blanks, so "Jan 31, 2024" splits into three tokens.
        for (char& c : text)
            if (c == '\t' || c == ',')
                c = ' ';
        std::vector<std::string> tokens = split_blanks(text);
        // The search runs from the end, so the last token containing ':' and every token after it
        // are dropped. For example, "Jan 31 2024 10:00 PM" keeps "Jan 31 2024".
        for (size_t i = tokens.size(); i-- > 0;) {
            if (tokens[i].find(':') != std::string::npos) { // the time of day is dropped
                tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.end());
                break;
            }
        }
        std::vector<std::string> parts;
        for (const std::string& token : tokens) {
            size_t start = 0;
            // Tokens are cut further at '/' and ':', and empty pieces are skipped, so "31//01"
            // yields two parts.
            while (start <= token.size()) {
                size_t end = token.find_first_of("/:", start);
                if (end == std::string::npos)
                    end = token.size();
                if (end > start)
                    parts.push_back(token.substr(start, end - start));
                start = end + 1;
            }
        }
        if (parts.size() < 2)
            return 4;
        auto number = [](const std::string& part, long& out) {
            // Sign characters are rejected, so "+5" and "-5" fail even where is_integer_text
            // accepts them.
            if (!is_integer_text(part) || part[0] == '-' || part[0] == '+')
                return false;
            out = static_cast<long>(atol64(part));
            return true;
        };
        // The current local year is used when the text names no year.
        long year = platform::local_now().year;
        long month = 0;
        long day = 0;
        // By default the third part is the year, as in "1/31/24" or "Jan 31 2024". SIZE_MAX
        // disables that lookup once the year has been taken from the front.
        size_t year_index = 2;
        // A leading four-character integer with at least three parts is read as the year. The
        // remaining parts are then read as month and day by the rules below, so "2024/31/01" gives
        // day 31 of month 1.
        if (parts.size() >= 3 && parts[0].size() == 4 && is_integer_text(parts[0])) {
            number(parts[0], year); // year first: y/m/d
            parts.erase(parts.begin());
            year_index = SIZE_MAX;
        }
        long first = 0;
        long second = 0;
        int first_month = month_from_name(parts[0]);
        int second_month = month_from_name(parts[1]);
        // A month name may come first ("Jan 31") or second ("31 Jan"). The is_integer_text test
        // keeps numeric parts from being taken as names.
        if (first_month && !is_integer_text(parts[0])) {
            month = first_month;
            if (!number(parts[1], day))
                return 5;
        } else if (second_month && !is_integer_text(parts[1])) {
            month = second_month;
            if (!number(parts[0], day))
                return 5;
        } else {
            if (!number(parts[0], first) || !number(parts[1], second))
                return 5;
            // Two numbers are read month-first unless the first exceeds 12 and the second does
            // not. So "31/01" gives day 31 of month 1, "1/31" gives month 1 day 31, and "13/13"
            // fails with error 3.
            if (first > 12 && second <= 12) {
                day = first;
                month = second;
            } else {
                month = first;
                day = second;
            }
        }
        if (year_index != SIZE_MAX && parts.size() > year_index) {
            if (!number(parts[year_index], year))
                return 5;
            // A year of two or fewer characters is widened: values below 50 go into the 2000s and
            // the rest into the 1900s, so "24" gives 2024 and "70" gives 1970.
            if (parts[year_index].size() <= 2)
                year += year < 50 ? 2000 : 1900;
        }
        // Only years 1970 through 2038 are accepted.
        if (year < 1970 || year > 2038)
            return 1;
        if (month < 1 || month > 12)
            return 3;
        if (day < 1 || day > month_length(year, static_cast<int>(month)))
            return 2;
        day_count = day_number(year, static_cast<int>(month), static_cast<int>(day));
        return 0;
    }

    // Splits argv[2], a non-negative count of seconds, into hours, minutes and seconds, and stores
    // them in up to three variables named from argv[3] on. Words starting with '-' are skipped.
    // The result is the number of variables set. For example, 3725 gives 1, 2 and 5, and hours are
    // not wrapped at 24.
    int clock_split(Interp* interp, int argc, char** argv)
    {
        if (argc < 4 || atol64(argv[2]) < 0)
            return report_error(interp, "%s %s: Error\n", argv[0], argv[1]);
        std::int64_t total = atol64(argv[2]);
        std::int64_t parts[3] = { total / 3600, total % 3600 / 60, total % 60 };
        std::vector<const char*> names;
        for (int i = 3; i < argc && names.size() < 3; ++i)
            if (argv[i][0] != '-')
                names.push_back(argv[i]);
        // Every name is checked before any assignment, so an existing variable aborts the command
        // with nothing set.
        for (const char* name : names)
            if (kestaGetVar(interp, name))
                return report_error(interp, "%s: Variable '%s' already exists\n", "clock split", name);
        // A failing assignment stops the loop, and the variables already assigned keep their
        // values.
        for (size_t k = 0; k < names.size(); ++k)
            if (set_var(interp, names[k], std::to_string(parts[k])) != Ok)
                return report_error(interp, "%s %s: Error\n", argv[0], argv[1]);
        set_result_int(interp, static_cast<long long>(names.size()));
        return Ok;
    }

    int kestaCommandClock(Interp* interp, int argc, char** argv, void*)
    {
        // Subcommand names are compared case-sensitively, unlike the flags of the other commands.
        std::string_view option = argv[1];
        if (option == "clicks") {
            set_result_format(interp, "%li", platform::processor_clicks());
            return Ok;
        }
        if (option == "seconds") {
            set_result_format(interp, "%lli", static_cast<long long>(platform::epoch_seconds()));
            return Ok;
        }
        if (option == "milliseconds") {
            set_result_format(
                interp, "%llu", static_cast<unsigned long long>(platform::epoch_milliseconds()));
            return Ok;
        }
        if (option == "format") {
            // Only "clock format X" and "clock format X -format F" are accepted.
            if (!(argc == 3 || (argc == 5 && std::string_view(argv[3]) == "-format")))
                return report_error(
                    interp, "clock: clock format <seconds|now> -format \"%%Y-%%m-%%dT%%H:%%M:%%S\"\n");
            // "now" is matched case-insensitively, and any other word is read with atol64.
            std::int64_t seconds = equal_nocase(argv[2], "now") ? platform::epoch_seconds() : atol64(argv[2]);
            platform::LocalTime moment;
            if (!platform::local_time(seconds, moment))
                return report_error(
                    interp, "clock: clock format <seconds|now> -format \"%%Y-%%m-%%dT%%H:%%M:%%S\"\n");
            // The custom letters are expanded using `moment` before the remaining sequences go to
            // format_local_time for the same seconds.
            std::string format = prepare_clock_format(argc == 5 ? argv[4] : "%a %b %d %H:%M:%S %Y", moment);
            set_result(interp, platform::format_local_time(format, seconds));
            return Ok;
        }
        if (option == "scan") {
            if (argc < 3)
                return report_error(interp, "clock scan: <date-string>\n");
            std::string text;
            // The remaining arguments are joined with single blanks, so multi-word dates work
            // quoted or unquoted.
            for (int i = 2; i < argc; ++i) {
                if (i > 2)
                    text += ' ';
                text += argv[i];
            }
            if (text.find_first_not_of(" \t") == std::string::npos)
                return report_error(interp, "clock scan: <date-string>\n");
            long day_count = 0;
            if (long error = scan_clock_date(text, day_count))
                return report_error(interp, "clock scan: Error %li in date %s'\n", error, text.c_str());
            // The result is scan_clock_date's day number, not epoch seconds.
            set_result_int(interp, day_count);
            return Ok;
        }
        if (option == "split")
            return clock_split(interp, argc, argv);
        return report_error(interp, "clock: clock clicks|seconds|milliseconds|format seconds\n");
    }

    // The entries without numbers (date, dateserial, is_dst, now, ticks, time) are the handlers
    // that either check argc before reading argv or read no arguments.
    const CommandEntry kEntries[] = {
        { "clock", kestaCommandClock, 2, -1 },
        { "ctime_to_double", kestaCommandCtimeToDouble, 2, -1 },
        { "date", kestaCommandDate },
        { "date_to_ctime", kestaCommandDateToCtime, 2, -1 },
        { "dateserial", kestaCommandDateSerial },
        { "day_of_week", kestaCommandDayOfWeek, 4, -1 },
        { "double_to_ctime", kestaCommandDoubleToCtime, 2, -1 },
        { "is_date", kestaCommandIsDate, 2, -1 },
        { "is_dst", kestaCommandIsDst },
        { "is_leapyear", kestaCommandIsLeapYear, 2, -1 },
        { "iso_to_double", kestaCommandIsoToDouble, 2, -1 },
        { "now", kestaCommandNow },
        { "ticks", kestaCommandTicks },
        { "time", kestaCommandTime },
    };

} // namespace

// External linkage makes the table reachable from outside this anonymous namespace, while the
// handlers themselves stay private to this file.
extern const CommandFamily kDateCommands { kEntries };

} // namespace kesta
