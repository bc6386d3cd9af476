#pragma once
// The interpreter's dates. A date value is a day count from 30 December 1899 (day 0) with the
// time of day as the fraction (0.5 is noon). Before day 0 the fraction counts backwards: -1.25
// is day -1 at 06:00. The calendar runs from 0001-01-01 (day -693593) to 9999-12-31.
// Also here: the date texts scripts write, the letter-driven date formatter and the
// dollar-token expansion.

#include "platform/clock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kesta {

inline constexpr long kUnixEpochDay = 25569; // 1970-01-01
inline constexpr long kLastEpochDay = 49710; // the last day whose C epoch seconds fit in 32 bits
inline constexpr long kFirstDay = -693593; // 0001-01-01
inline constexpr long kLastDay = 2958465; // 9999-12-31
inline constexpr long kBadDate = 9999999; // what the date-text reader gives for a text it refuses

extern const char* const kMonthNames[12];
extern const char* const kShortMonthNames[12];
extern const char* const kDayNames[7]; // Sunday first
extern const char* const kShortDayNames[7];

// The leap-year test scripts see: Gregorian from 1582; before that every fourth year but not
// the hundreds from 8 on, and the irregular Julian leap years -45 to -9.
bool is_leap_year(long year);
int month_length(long year, int month); // February has 29 days in a leap year
// 1 to 12 for a month named by its first three letters (any case), else 0.
int month_from_name(std::string_view text);
const char* ordinal_suffix(int number); // "st", "nd", "rd" or "th" (11th, 12th, 13th)

// Calendar arithmetic on the proleptic Gregorian calendar (the day count is continuous).
long day_number(long year, int month, int day);
// The inverse; false outside 0001-01-01 .. 9999-12-31.
bool calendar_date(long day_count, int& year, int& month, int& day);
int weekday(long day_count); // 0 (Sunday) to 6

// The whole day plus the time of day, counted backwards for days before day 0.
double combine_date(long day_count, double fraction);

struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// A date value broken down (time rounded to the second). False outside the calendar range.
bool split_date_value(double value, DateTime& out);

// C epoch seconds and date values.
double epoch_to_date(double seconds);
// -1 outside days 25569 to 49710.
std::int64_t date_to_epoch(double value);

// Date text: yyyymmdd, or three parts split at "/" (else "-"): y/m/d, y/Mon/d, d/m/y or
// d/Mon/y. The day number, or kBadDate.
long parse_date_text(std::string_view text);
// Time text: h:m or h:m:s (hours 0-23). The day fraction, or -1.
double parse_time_text(std::string_view text);
// True for text made only of digits and colons with at least one colon.
bool looks_like_time_text(std::string_view text);

// The local wall-clock date value of a moment, and of now.
double local_date_value(const platform::LocalTime& moment);
double now_date_value();

// The letter-driven formatter: 'Y' four-digit year, 'm' month, 'd' day, 'H' hour ... (at most
// 512 characters of format are read); a backslash makes the next character literal.
std::string format_date(std::string_view format, const platform::LocalTime& moment);
// Replaces the dollar tokens ("$date", "$hh", "$env.NAME" ...) in text.
std::string expand_date_tokens(std::string_view text, const platform::LocalTime& moment);

} // namespace kesta
