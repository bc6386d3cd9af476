// Dates: calendar arithmetic on day counts, the date and time texts, the letter formatter and
// the dollar tokens.

#include "core/dates.h"

#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace kesta {

// Name tables indexed from 0: a month 1–12 becomes an index through (month + 11) % 12, and a
// weekday 0–6 (Sunday 0) indexes the day tables directly.
const char* const kMonthNames[12] = { "January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December" };
const char* const kShortMonthNames[12]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const char* const kDayNames[7]
    = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
const char* const kShortDayNames[7] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };

namespace {

    // Common-year month lengths and the days before each month's first day; a leap year adds one
    // day from March on, so 1 March of a leap year is day 59 + 1 = 60 of the year, counted from 0.
    constexpr int kMonthLengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    constexpr int kDaysBefore[12] = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };
    // Subtracting this from the internal count puts 1899-12-30 at day 0: 1899*365 + 30 + 334 + 474
    // - 18 + 4 = 693959. The first and last counts below are the internal counts of the calendar's
    // ends, equal to kFirstDay and kLastDay once this offset is taken off.
    constexpr long kDayOffset = 693959; // the internal count of day 0
    constexpr long kFirstCount = 366; // 0001-01-01
    constexpr long kLastCount = 3652424; // 9999-12-31

    // Proleptic Gregorian rule used by all the calendar arithmetic here (1900 is not leap, 2000
    // is), unlike is_leap_year below.
    bool gregorian_leap(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

    // The internal count of 1 January of `year`.
    long year_start(long year)
    {
        // Same count day_number gives for month 1 day 1: 365 days per year plus the leap days of
        // all earlier years; year 2000 gives 730000 + 1 + 499 - 19 + 4 = 730485.
        return year * 365 + 1 + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400;
    }

    bool is_digit(char c) { return c >= '0' && c <= '9'; }

    bool all_digits(std::string_view text)
    {
        // Empty text is refused, so an empty date part fails the number check in parse_date_text.
        if (text.empty())
            return false;
        for (char c : text)
            if (!is_digit(c))
                return false;
        return true;
    }

    long digits_value(std::string_view text)
    {
        // Callers pass only runs already checked as digits, kept short by their own length rules.
        long value = 0;
        for (char c : text)
            value = value * 10 + (c - '0');
        return value;
    }

    // ASCII-only case folding; every other byte passes through unchanged.
    char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

    std::vector<std::string_view> split_at(std::string_view text, char separator)
    {
        // At least one part always comes back; adjacent separators and a separator at either end
        // give empty parts, so "a//b" gives "a", "", "b", and text without the separator gives
        // itself.
        std::vector<std::string_view> parts;
        size_t start = 0;
        for (;;) {
            size_t end = text.find(separator, start);
            parts.push_back(
                text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos)
                return parts;
            start = end + 1;
        }
    }

    [[gnu::format(printf, 2, 3)]] void append_format(std::string& out, const char* format, ...)
    {
        // Output longer than 63 characters is cut to what fits; a failed or empty conversion
        // appends nothing.
        char buffer[64];
        va_list args;
        va_start(args, format);
        int length = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (length > 0)
            out.append(buffer, static_cast<size_t>(std::min<int>(length, sizeof buffer - 1)));
    }

    void append_offset(std::string& out, long offset_seconds, bool colon)
    {
        // Minutes come from the remainder after whole hours and leftover seconds are dropped:
        // -19800 becomes "-0530", or "-05:30" with colon.
        long magnitude = offset_seconds < 0 ? -offset_seconds : offset_seconds;
        out += offset_seconds < 0 ? '-' : '+';
        append_format(out, colon ? "%2.2li:%2.2li" : "%2.2li%2.2li", magnitude / 3600, magnitude % 3600 / 60);
    }

    // ISO-8601: weeks start on Monday; week 1 holds the year's first Thursday.
    int iso_weeks_in_year(long year)
    {
        // p gives the weekday of 31 December with 0 as Sunday; a year has 53 ISO weeks when it
        // ends on a Thursday (4) or the year before ended on a Wednesday (3). For 2020, 2510 % 7 =
        // 4, so 53.
        auto p = [](long y) { return (y + y / 4 - y / 100 + y / 400) % 7; };
        return 52 + ((p(year) == 4 || p(year - 1) == 3) ? 1 : 0);
    }

    int iso_week(const platform::LocalTime& moment)
    {
        int iso_weekday = moment.weekday == 0 ? 7 : moment.weekday;
        // Ordinal day (yday + 1) minus the ISO weekday plus 10, over 7. 2021-01-01, a Friday with
        // yday 0, gives 6 / 7 = 0, so it is 2020's last week, 53; 2019-12-30, a Monday with yday
        // 363, gives 53, more than 2019's 52, so week 1.
        int week = (moment.yday + 1 - iso_weekday + 10) / 7;
        if (week < 1)
            return iso_weeks_in_year(moment.year - 1);
        if (week > iso_weeks_in_year(moment.year))
            return 1;
        return week;
    }

    // 2024 gives 24 and 1999 gives 99; a year below 1900 is left whole, and the "%2.2i" caller
    // then prints all its digits.
    int two_digit_year(int year) { return year >= 2000 ? year % 2000 : year % 1900; }

} // namespace

bool is_leap_year(long year)
{
    // Below 1582 this differs from gregorian_leap, which month_length and day_number use: years 4
    // and 1200 are leap there but not here, so 'L' and 't' in format_date can disagree for such
    // years.
    if (year >= 1582)
        return gregorian_leap(year);
    if (year < 8) {
        switch (year) {
        case -45:
        case -42:
        case -39:
        case -36:
        case -33:
        case -30:
        case -27:
        case -21:
        case -18:
        case -15:
        case -12:
        case -9:
            return true;
        default:
            return false;
        }
    }
    return year % 4 == 0 && year % 100 != 0;
}

int month_length(long year, int month)
{
    // An out-of-range month gives 0 days instead of failing.
    if (month < 1 || month > 12)
        return 0;
    return kMonthLengths[month - 1] + (month == 2 && gregorian_leap(year) ? 1 : 0);
}

int month_from_name(std::string_view text)
{
    if (text.size() < 3)
        return 0;
    // Only the first three letters are compared, so "Sept", "september" and "MARCH" are all
    // accepted.
    for (int i = 0; i < 12; ++i) {
        const char* name = kShortMonthNames[i];
        if (lower(text[0]) == lower(name[0]) && lower(text[1]) == lower(name[1])
            && lower(text[2]) == lower(name[2]))
            return i + 1;
    }
    return 0;
}

const char* ordinal_suffix(int number)
{
    // 11–13 and 111–113 take "th" ahead of the last-digit rule; 21 gives "st", 102 "nd". A
    // negative number gives "th" because its remainder is negative.
    int last_two = number % 100;
    if (last_two >= 11 && last_two <= 13)
        return "th";
    switch (number % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

long day_number(long year, int month, int day)
{
    // The month is clamped to 1–12 but the day is not checked: excess days run on into later
    // months, so (2023, 2, 31) gives the count of 2023-03-03, and day 0 is the last day of the
    // month before.
    if (month < 1)
        month = 1;
    if (month > 12)
        month = 12;
    // Example: 1900-01-01 gives 693500 + 1 + 474 - 18 + 4 = 693961, so day 2 after the offset
    // (1899-12-31 is day 1).
    long count = year * 365 + day + kDaysBefore[month - 1] + (month > 2 && gregorian_leap(year) ? 1 : 0)
        + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400;
    return count - kDayOffset;
}

bool calendar_date(long day_count, int& year, int& month, int& day)
{
    long count = day_count + kDayOffset;
    if (count < kFirstCount || count > kLastCount)
        return false;
    // First guess from 146097 days per 400 Gregorian years; the loops then settle on the year
    // whose 1 January is at or before count and whose next one is after it. Day 2: count 693961,
    // guess 1900, year_start(1900) = 693961, so within is 0, 1 January.
    long y = count * 400 / 146097;
    if (y < 1)
        y = 1;
    while (y > 1 && year_start(y) > count)
        --y;
    while (year_start(y + 1) <= count)
        ++y;
    long within = count - year_start(y); // 0-based day of the year
    int m = 12;
    // Scans down from December to the first month whose start, with the leap day from March on, is
    // not after within.
    while (m > 1 && kDaysBefore[m - 1] + (m > 2 && gregorian_leap(y) ? 1 : 0) > within)
        --m;
    year = static_cast<int>(y);
    month = m;
    day = static_cast<int>(within - kDaysBefore[m - 1] - (m > 2 && gregorian_leap(y) ? 1 : 0) + 1);
    return true;
}

int weekday(long day_count)
{
    // Adding 6 makes day 0 come out as 6 (Saturday); the correction below handles negative counts,
    // where % keeps the sign: day -7 gives -1, then 6.
    long w = (day_count + 6) % 7; // day 0 was a Saturday
    return static_cast<int>(w < 0 ? w + 7 : w);
}

double combine_date(long day_count, double fraction)
{
    // Day -1 with fraction 0.25 gives -1.25, so the whole part is always the day and the
    // fraction's magnitude the time, which is how split_date_value reads it back.
    return day_count < 0 ? static_cast<double>(day_count) - fraction
                         : static_cast<double>(day_count) + fraction;
}

bool split_date_value(double value, DateTime& out)
{
    // One day of slack is allowed each way because rounding can still move the day; calendar_date
    // makes the exact range check afterwards.
    if (!std::isfinite(value) || value < kFirstDay - 1.0 || value > kLastDay + 1.0)
        return false;
    double whole = std::trunc(value);
    long day_count = static_cast<long>(whole);
    // trunc and fabs undo combine_date: -1.25 gives day -1 and 0.25 * 86400 = 21600 seconds,
    // 06:00.
    long seconds = std::lround(std::fabs(value - whole) * 86400.0);
    if (seconds >= 86400) { // rounded up to midnight: the next calendar day
        seconds -= 86400;
        day_count += 1;
    }
    if (!calendar_date(day_count, out.year, out.month, out.day))
        return false;
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds % 3600 / 60);
    out.second = static_cast<int>(seconds % 60);
    return true;
}

// 86400 seconds per day, starting at day 25569; no time-zone adjustment is made here.
double epoch_to_date(double seconds) { return seconds / 86400.0 + kUnixEpochDay; }

std::int64_t date_to_epoch(double value)
{
    // Written as a negated range test so a NaN, which fails every comparison, also gives -1.
    if (!(value >= kUnixEpochDay && value <= kLastEpochDay))
        return -1;
    return std::llround((value - kUnixEpochDay) * 86400.0);
}

long parse_date_text(std::string_view text)
{
    long year = 0;
    long month = 0;
    long day = 0;
    // The eight-digit yyyymmdd form is tried only when neither separator appears; otherwise the
    // text is split.
    if (text.size() == 8 && text.find('/') == std::string_view::npos
        && text.find('-') == std::string_view::npos) {
        if (!all_digits(text))
            return kBadDate;
        year = digits_value(text.substr(0, 4));
        month = digits_value(text.substr(4, 2));
        day = digits_value(text.substr(6, 2));
    } else {
        std::vector<std::string_view> parts = split_at(text, '/');
        // Falls back to "-" only when no "/" appears at all; a single "/" gives two parts and the
        // text is refused, so "2024/03-15" fails.
        if (parts.size() < 2)
            parts = split_at(text, '-');
        if (parts.size() != 3)
            return kBadDate;
        size_t a = parts[0].size();
        size_t b = parts[1].size();
        size_t c = parts[2].size();
        auto number = [](std::string_view part, long& out) {
            if (!all_digits(part))
                return false;
            out = digits_value(part);
            return true;
        };
        bool ok = false;
        // The four-digit part fixes the order: y/m/d when it comes first, d/m/y when last; four
        // digits at both ends, or at neither, match no branch and stay refused. "15/Mar/2024"
        // gives day 15, month 3, year 2024.
        if (a == 4 && c >= 1 && c <= 2) {
            ok = number(parts[0], year) && number(parts[2], day);
            if (b >= 1 && b <= 2)
                ok = ok && number(parts[1], month);
            else if (b == 3)
                ok = ok && (month = month_from_name(parts[1])) != 0;
            else
                ok = false;
        } else if (c == 4 && a >= 1 && a <= 2) {
            ok = number(parts[2], year) && number(parts[0], day);
            if (b >= 1 && b <= 2)
                ok = ok && number(parts[1], month);
            else if (b == 3)
                ok = ok && (month = month_from_name(parts[1])) != 0;
            else
                ok = false;
        }
        if (!ok)
            return kBadDate;
    }
    // The day is checked only against 1–31, not against the month's length, and the year not at
    // all; day_number carries any excess days forward.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return kBadDate;
    return day_number(year, static_cast<int>(month), static_cast<int>(day));
}

bool looks_like_time_text(std::string_view text)
{
    if (text.find(':') == std::string_view::npos)
        return false;
    for (char c : text)
        if (!is_digit(c) && c != ':')
            return false;
    return true;
}

double parse_time_text(std::string_view text)
{
    // At most nine characters, enough for "23:59:59"; a leading colon is refused before splitting.
    if (text.empty() || text.size() > 9 || text[0] == ':' || !looks_like_time_text(text))
        return -1;
    std::vector<std::string_view> parts = split_at(text, ':');
    // Two or three parts, each non-empty, so "12::30" and "12:" fail; "12:30" gives (43200 + 1800)
    // / 86400, about 0.5208.
    if (parts.size() < 2 || parts.size() > 3)
        return -1;
    for (std::string_view part : parts)
        if (part.empty())
            return -1;
    long hours = digits_value(parts[0]);
    long minutes = digits_value(parts[1]);
    long seconds = parts.size() == 3 ? digits_value(parts[2]) : 0;
    if (hours > 23 || minutes > 59 || seconds > 59)
        return -1;
    return static_cast<double>(hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

double local_date_value(const platform::LocalTime& moment)
{
    // combine_date subtracts the fraction for days before day 0, giving the backward form the date
    // values use.
    long day_count = day_number(moment.year, moment.month, moment.day);
    return combine_date(day_count, (moment.hour * 3600 + moment.minute * 60 + moment.second) / 86400.0);
}

double now_date_value() { return local_date_value(platform::local_now()); }

std::string format_date(std::string_view format, const platform::LocalTime& moment)
{
    // The cap applies to the format as given; the 'r', 'c' and 'C' expansions below can lengthen
    // it.
    std::string pattern(format.substr(0, 512));
    // Replaces every unescaped occurrence of letter; escaped pairs are copied whole so their
    // backslash still works in the main loop. Returns whether anything changed.
    auto expand_letter = [&](char letter, std::string_view replacement) {
        std::string expanded;
        bool changed = false;
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == '\\' && i + 1 < pattern.size()) {
                expanded += pattern[i];
                expanded += pattern[++i];
            } else if (pattern[i] == letter) {
                expanded += replacement;
                changed = true;
            } else {
                expanded += pattern[i];
            }
        }
        pattern = std::move(expanded);
        return changed;
    };
    // Only one composite letter is expanded: 'c' only when no 'r' was found, 'C' only when neither
    // was, so in "r c" the 'c' reaches the default case and is copied as itself. The escaped T in
    // the 'c' expansion stays a literal T.
    if (!expand_letter('r', "D, d M Y H:i:s O") && !expand_letter('c', "Y-m-d\\TH:i:sO"))
        expand_letter('C', "D M d H:i:s Y");

    // Midnight and noon both give 0, so 'g' prints "0" and 'h' "00" then.
    const int hour12 = moment.hour % 12;
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A trailing backslash with nothing after it is dropped.
        if (c == '\\') {
            if (i + 1 < pattern.size())
                out += pattern[++i];
            continue;
        }
        switch (c) {
        case 'd':
            append_format(out, "%2.2i", moment.day);
            break;
        case 'D':
            out += kShortDayNames[moment.weekday % 7];
            break;
        case 'j':
            append_format(out, "%i", moment.day);
            break;
        case 'l':
            out += kDayNames[moment.weekday % 7];
            break;
        case 'N':
            // ISO numbering: Sunday 0 becomes 7, Monday stays 1.
            append_format(out, "%i", moment.weekday == 0 ? 7 : moment.weekday);
            break;
        case 'S':
            out += ordinal_suffix(moment.day);
            break;
        case 'w':
            append_format(out, "%i", moment.weekday);
            break;
        case 'z':
            append_format(out, "%i", moment.yday);
            break;
        case 'W':
            append_format(out, "%2.2i", iso_week(moment));
            break;
        case 'F':
            out += kMonthNames[(moment.month + 11) % 12];
            break;
        case 'm':
            append_format(out, "%2.2i", moment.month);
            break;
        case 'M':
            out += kShortMonthNames[(moment.month + 11) % 12];
            break;
        case 'n':
            append_format(out, "%i", moment.month);
            break;
        case 't':
            append_format(out, "%i", month_length(moment.year, moment.month));
            break;
        // is_leap_year's script rule, not the Gregorian one that month_length uses for 't'.
        case 'L':
            out += is_leap_year(moment.year) ? '1' : '0';
            break;
        case 'o':
        case 'y':
            append_format(out, "%2.2i", two_digit_year(moment.year));
            break;
        case 'Y':
            append_format(out, "%4.4i", moment.year);
            break;
        case 'a':
            out += moment.hour < 12 ? "am" : "pm";
            break;
        case 'A':
            out += moment.hour < 12 ? "AM" : "PM";
            break;
        case 'B':
            out += '0';
            break;
        case 'g':
            append_format(out, "%i", hour12);
            break;
        case 'G':
        case 'H':
            append_format(out, "%2.2i", moment.hour);
            break;
        case 'h':
            append_format(out, "%2.2i", hour12);
            break;
        case 'i':
            append_format(out, "%2.2i", moment.minute);
            break;
        case 's':
            append_format(out, "%2.2i", moment.second);
            break;
        case 'e':
            // Without a zone name, 'e', 'I' and 'T' print the letter itself.
            out += moment.zone.empty() ? std::string(1, c) : moment.zone;
            break;
        case 'I':
            if (moment.zone.empty())
                out += c;
            else
                out += moment.dst ? '1' : '0';
            break;
        case 'O':
            append_offset(out, moment.offset, false);
            break;
        case 'P':
            append_offset(out, moment.offset, true);
            break;
        case 'T':
            out += moment.zone.empty() ? std::string(1, c) : moment.zone.substr(0, 3);
            break;
        case 'U':
            append_format(out, "%lli", static_cast<long long>(moment.epoch));
            break;
        case 'Z':
            append_format(out, "%li", moment.offset);
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

namespace {

    // ASCII case-insensitive; a start past the last possible match finds nothing.
    size_t find_nocase(std::string_view text, std::string_view token, size_t from)
    {
        if (token.empty() || text.size() < token.size())
            return std::string_view::npos;
        for (size_t i = from; i + token.size() <= text.size(); ++i) {
            size_t k = 0;
            while (k < token.size() && lower(text[i + k]) == lower(token[k]))
                ++k;
            if (k == token.size())
                return i;
        }
        return std::string_view::npos;
    }

    void replace_token(
        std::string& text, std::string_view token, std::string_view replacement, bool exact = false)
    {
        size_t position = 0;
        for (;;) {
            position = exact ? text.find(token, position) : find_nocase(text, token, position);
            if (position == std::string::npos)
                return;
            text.replace(position, token.size(), replacement);
            // Searching resumes after the inserted text, so a replacement is never rescanned for
            // its own token and cannot loop. Callers still rely on order: composites expand into
            // basic tokens replaced later, and longer tokens precede their prefixes.
            position += replacement.size();
        }
    }

    std::string environment_value(std::string_view name, bool& found)
    {
        found = false;
        // The first entry that is exactly NAME followed by '=' wins; this comparison is
        // case-sensitive, though the "$env." prefix matches in any case.
        for (const std::string& entry : platform::environment()) {
            if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0
                && entry[name.size()] == '=') {
                found = true;
                return entry.substr(name.size() + 1);
            }
        }
        return {};
    }

    std::string number_text(const char* format, int value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, format, value);
        return buffer;
    }

} // namespace

std::string expand_date_tokens(std::string_view input, const platform::LocalTime& moment)
{
    std::string text(input);

    // "$env.NAME": the name ends at a blank, a line break or a shell operator.
    constexpr std::string_view kEnvToken = "$env.";
    constexpr std::string_view kNameEnd = " \t\r\n<>|^&";
    size_t position = 0;
    // At most 20000 tokens are replaced. position skips each inserted value, so a value holding
    // "$env." is not expanded again, though the date-token replacements below still apply to it.
    for (int replacements = 0; replacements < 20000; ++replacements) {
        position = find_nocase(text, kEnvToken, position);
        if (position == std::string::npos)
            break;
        size_t name_start = position + kEnvToken.size();
        // With no terminator the name runs to the end of the text; '/' does not end it, so
        // "$env.HOME/x" names "HOME/x".
        size_t name_end = text.find_first_of(kNameEnd, name_start);
        if (name_end == std::string::npos)
            name_end = text.size();
        std::string name = text.substr(name_start, name_end - name_start);
        std::string value;
        if (name.empty() || name.find('=') != std::string::npos) {
            value = "$env-error";
        } else {
            bool found = false;
            value = environment_value(name, found);
            if (!found)
                value = "$env-missing";
        }
        text.replace(position, name_end - position, value);
        position += value.size();
    }

    // Composite tokens become basic tokens first, so they must precede those basic replacements;
    // "$yearday" comes before "$year" for the same reason.
    replace_token(text, "$exename", "Kesta");
    replace_token(text, "$yearday", number_text("%i", moment.yday + 1));

    replace_token(text, "$fulldate", "$dddd, $d$ordday $mmmm $yyyy");
    replace_token(text, "$r", "$ddd, $d$ordday $mmm $yyyy $hh:$ii:$ss $O");
    replace_token(text, "$usdate", "$mm-$dd-$yyyy");
    replace_token(text, "$ukdate", "$dd-$mm-$yyyy");
    replace_token(text, "$date", "$dd-$mm-$yyyy");
    replace_token(text, "$isodate", "$yyyy$mm$dd");
    replace_token(text, "$year", "$yyyy");
    replace_token(text, "$day", "$dddd");
    replace_token(text, "$hhmmss", "$hh:$ii:$ss");
    replace_token(text, "$time", "$hh:$ii:$ss");

    // These fixed forms are filled before "$yyyy", "$mm" and "$dd" run, which would otherwise
    // consume their first characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%4.4i-%2.2i-%2.2i", moment.year, moment.month, moment.day);
    replace_token(text, "$yyyymmdd", buffer);
    std::snprintf(buffer, sizeof buffer, "%2.2i-%2.2i-%4.4i", moment.month, moment.day, moment.year);
    replace_token(text, "$mmddyyyy", buffer);
    std::snprintf(buffer, sizeof buffer, "%2.2i-%2.2i-%4.4i", moment.day, moment.month, moment.year);
    replace_token(text, "$ddmmyyyy", buffer);

    const int month_index = (moment.month + 11) % 12;
    replace_token(text, "$ordday", ordinal_suffix(moment.day));
    // Longest first within each family: "$dddd", "$ddd", "$dd", then "$d", and likewise for
    // months, years, hours, minutes and seconds.
    replace_token(text, "$dddd", kDayNames[moment.weekday % 7]);
    replace_token(text, "$ddd", kShortDayNames[moment.weekday % 7]);
    replace_token(text, "$dd", number_text("%2.2i", moment.day));
    replace_token(text, "$d", number_text("%i", moment.day));
    replace_token(text, "$mmmm", kMonthNames[month_index]);
    replace_token(text, "$mmm", kShortMonthNames[month_index]);
    replace_token(text, "$mm", number_text("%2.2i", moment.month));
    replace_token(text, "$m", number_text("%i", moment.month));
    replace_token(text, "$yyyy", number_text("%4.4i", moment.year));
    // Here the two-digit year is year % 100, so 1850 gives "50", unlike format_date's 'y'.
    replace_token(text, "$yy", number_text("%2.2i", moment.year % 100));
    replace_token(text, "$hh", number_text("%2.2i", moment.hour));
    replace_token(text, "$h", number_text("%i", moment.hour));
    replace_token(text, "$ii", number_text("%2.2i", moment.minute));
    replace_token(text, "$i", number_text("%i", moment.minute));
    replace_token(text, "$ss", number_text("%2.2i", moment.second));
    replace_token(text, "$s", number_text("%i", moment.second));

    std::string offset;
    append_offset(offset, moment.offset, false);
    // Matched case-sensitively, so the "$o" of "$ordweek", still in the text at this point, is not
    // taken for the offset.
    replace_token(text, "$O", offset, true);

    // The week of the year as the runtime's "%W" counts it (Monday first), from 1.
    int week = (moment.yday + 7 - (moment.weekday + 6) % 7) / 7 + 1;
    // For a year starting on a Wednesday, 1 January (yday 0, 2 days after Monday) gives (0 + 7 -
    // 2) / 7 + 1 = 1, and Monday 6 January gives (5 + 7) / 7 + 1 = 2.
    replace_token(text, "$week", number_text("%i", week));
    replace_token(text, "$ordweek", ordinal_suffix(week));
    return text;
}

} // namespace kesta
