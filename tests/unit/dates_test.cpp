// Date values, their texts, the letter formatter, the dollar tokens and the date commands,
// in a fixed time zone.
#include "test_interp.h"

#include "core/dates.h"
#include "platform/clock.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using kesta::testing::TestInterp;
using namespace kesta;

namespace {

// Central European time: +01:00, +02:00 with daylight saving from late March to late October.
class Dates : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        m_had_tz = old != nullptr;
        if (old)
            m_old_tz = old;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_had_tz)
            setenv("TZ", m_old_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Converts epoch seconds to local time in the fixture's zone. It uses EXPECT_TRUE rather than
    // ASSERT_TRUE because gtest's fatal assertions can only be used in functions that return void.
    // On failure the test carries on with whatever `out` holds.
    static platform::LocalTime moment(std::int64_t seconds)
    {
        platform::LocalTime out;
        EXPECT_TRUE(platform::local_time(seconds, out));
        return out;
    }

private:
    // Presence is kept apart from the saved text so that a TZ which was never set is unset again
    // in TearDown, rather than set to some value.
    bool m_had_tz = false;
    std::string m_old_tz;
};

// Day numbers count from 1899-12-30 as day 0, so 1970-01-01 is day 25569 and 2024-01-31 is day
// 45322. Every value from kFirstDay (year 1) to kLastDay (9999-12-31) must survive calendar_date
// followed by day_number.
TEST(Calendar, DayNumbersRoundTrip)
{
    EXPECT_EQ(day_number(1899, 12, 30), 0);
    EXPECT_EQ(day_number(1970, 1, 1), kUnixEpochDay);
    EXPECT_EQ(day_number(2024, 1, 31), 45322);
    EXPECT_EQ(day_number(1, 1, 1), kFirstDay);
    EXPECT_EQ(day_number(9999, 12, 31), kLastDay);
    // Days 59 to 61 run from 1900-02-27 to 1900-03-01, so they cross a February with no leap day.
    // Day 45351 is 2024-02-29 (45322 + 29), and the negative days lie before the zero point.
    for (long day : { kFirstDay, -1L, 0L, 59L, 60L, 61L, 45322L, 45351L, kLastDay }) {
        int y = 0, m = 0, d = 0;
        ASSERT_TRUE(calendar_date(day, y, m, d)) << day;
        EXPECT_EQ(day_number(y, m, d), day) << day;
    }
    int y = 0, m = 0, d = 0;
    // calendar_date rejects days just one outside [kFirstDay, kLastDay].
    EXPECT_FALSE(calendar_date(kFirstDay - 1, y, m, d));
    EXPECT_FALSE(calendar_date(kLastDay + 1, y, m, d));
    ASSERT_TRUE(calendar_date(45351, y, m, d)); // the leap day
    EXPECT_EQ(m * 100 + d, 229);
    // 2024-01-31 maps to 3 and day -1 (1899-12-29, a Friday) maps to 5, so weekday counts Sunday
    // as 0.
    EXPECT_EQ(weekday(45322), 3); // a Wednesday
    EXPECT_EQ(weekday(-1), 5);
}

// The table fixes what is_leap_year returns. 1500 and 1900 are not leap years while 2000 is, so
// century years follow the divisible-by-400 test before 1582 as well. Year 4 and the negative
// years pin down is_leap_year's results at the far end of the range.
TEST(Calendar, LeapYears)
{
    struct Case {
        long year;
        bool leap;
    };
    const Case cases[] = { { 1900, false }, { 2000, true }, { 2024, true }, { 2023, false }, { 1500, false },
        { 1504, true }, { 4, false }, { -45, true }, { -9, true }, { -10, false }, { 1582, false } };
    for (const Case& c : cases)
        EXPECT_EQ(is_leap_year(c.year), c.leap) << c.year;
}

TEST(Calendar, DateValuesSplit)
{
    DateTime parts;
    ASSERT_TRUE(split_date_value(-1.25, parts));
    EXPECT_EQ(parts.day, 29);
    EXPECT_EQ(parts.hour, 6);
    // The fraction lies within a rounding step of a whole day. The value therefore rolls over to
    // day 45323 (2024-02-01) at hour 0, instead of giving 23:59:59 on January 31.
    ASSERT_TRUE(split_date_value(45322.999999999, parts)); // rounds to the next midnight
    EXPECT_EQ(parts.month * 100 + parts.day, 201);
    EXPECT_EQ(parts.hour, 0);
    // Two days past the last calendar day is outside the range, so splitting fails.
    EXPECT_FALSE(split_date_value(kLastDay + 2.0, parts));
    EXPECT_DOUBLE_EQ(combine_date(-1, 0.25), -1.25);
    EXPECT_DOUBLE_EQ(combine_date(2, 0.25), 2.25);
}

// epoch_to_date(0) is day 25569, 1970-01-01. date_to_epoch(25569.5) is half of 86400 seconds,
// which is 43200. A day before the epoch (25568) gives -1, as does 49711.
TEST(Calendar, EpochConversions)
{
    EXPECT_DOUBLE_EQ(epoch_to_date(0), 25569.0);
    EXPECT_EQ(date_to_epoch(25569.5), 43200);
    EXPECT_EQ(date_to_epoch(25568), -1);
    EXPECT_EQ(date_to_epoch(49711), -1);
}

// Accepted forms are day/month/year with slashes, year-month-day with dashes or slashes, eight
// bare digits, and month names in any case. One-digit month and day fields are accepted. A
// two-digit year, a missing or extra field, an out-of-range month or day, a trailing non-digit and
// an empty text all give kBadDate.
TEST(Calendar, DateTexts)
{
    struct Case {
        const char* text;
        long day;
    };
    const Case cases[] = { { "31/01/2024", 45322 }, { "2024-01-31", 45322 }, { "20240131", 45322 },
        { "2024/jan/31", 45322 }, { "31-JAN-2024", 45322 }, { "2024/1/5", 45296 }, { "2024-1", kBadDate },
        { "2024/13/01", kBadDate }, { "2024/01/32", kBadDate }, { "2024/xyz/01", kBadDate },
        { "24/01/31", kBadDate }, { "2024013x", kBadDate }, { "2024/01/31/1", kBadDate }, { "", kBadDate } };
    for (const Case& c : cases)
        EXPECT_EQ(parse_date_text(c.text), c.day) << c.text;
}

// A time becomes a fraction of a day. 12:00 is 720 of 1440 minutes, which is 0.5, and 06:00:00 is
// 0.25. An hour of 24 or more, a minute or second of 60, missing or extra fields and over-long
// digit runs all give a negative result.
TEST(Calendar, TimeTexts)
{
    EXPECT_DOUBLE_EQ(parse_time_text("12:00"), 0.5);
    EXPECT_DOUBLE_EQ(parse_time_text("06:00:00"), 0.25);
    for (const char* bad :
        { "25:00", "12:60", "12:00:60", ":12:00", "12", "1:2:3:4", "12:", "1a:00", "000012:00:00" })
        EXPECT_LT(parse_time_text(bad), 0) << bad;
}

// format_date maps each letter to one field of the local time. A backslash makes the next letter
// literal, and characters with no meaning, such as '#' and '%', pass through. z is zero-based, so
// February 29 is day 59, while w and N both give 4 for Thursday. Z and U are the offset in seconds
// and the epoch seconds.
TEST_F(Dates, LetterFormatter)
{
    // 2024-02-29 13:05:09 CET, a Thursday; 1709208309 seconds.
    platform::LocalTime winter = moment(1709208309);
    struct Case {
        const char* format;
        const char* out;
    };
    const Case cases[] = {
        { "Ymd", "20240229" },
        { "H:i:s", "13:05:09" },
        { "d D j l N S w z", "29 Thu 29 Thursday 4 th 4 59" },
        { "W F m M n t L", "09 February 02 Feb 2 29 1" },
        { "o y Y a A B g G h", "24 24 2024 pm PM 0 1 13 01" },
        { "e I O P T U Z", "CET 0 +0100 +01:00 CET 1709208309 3600" },
        { "\\Y\\m Y", "Ym 2024" },
        { "r", "Thu, 29 Feb 2024 13:05:09 +0100" },
        { "c", "2024-02-29T13:05:09+0100" },
        { "C", "Thu Feb 29 13:05:09 2024" },
        { "jS", "29th" },
        { "#%", "#%" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_date(c.format, winter), c.out) << c.format;
    // 2024-07-01 00:30:00 CEST.
    platform::LocalTime summer = moment(1719786600);
    EXPECT_EQ(format_date("e I O Z g a jS", summer), "CEST 1 +0200 7200 0 am 1st");
}

// Token names match in any case, so $DATE, $Date and $date agree. $h, $i and $s are not
// zero-padded. $yearday is one-based (60), unlike the letter z (59). $env.NAME reads the
// environment: an unset name gives "$env-missing", an empty name gives "$env-error", and the text
// after the name, such as "|x", is kept.
TEST_F(Dates, DollarTokens)
{
    platform::LocalTime winter = moment(1709208309); // Thursday 2024-02-29 13:05:09
    struct Case {
        const char* text;
        const char* out;
    };
    const Case cases[] = {
        { "$date", "29-02-2024" },
        { "$DATE and $Date", "29-02-2024 and 29-02-2024" },
        { "$usdate $isodate $yyyymmdd", "02-29-2024 20240229 2024-02-29" },
        { "$fulldate", "Thursday, 29th February 2024" },
        { "$r", "Thu, 29th Feb 2024 13:05:09 +0100" },
        { "$time $h:$i:$s", "13:05:09 13:5:9" },
        { "$yearday $week $ordweek", "60 10 th" },
        { "$exename $yy $m/$d", "Kesta 24 2/29" },
        { "$env.KESTA_DATES_TEST|x $ENV.KESTA_NOT_SET", "yes|x $env-missing" },
        { "$env. end", "$env-error end" },
    };
    // The variable is set only for this test. Because EXPECT failures are not fatal, the unsetenv
    // after the loop always runs.
    setenv("KESTA_DATES_TEST", "yes", 1);
    for (const Case& c : cases)
        EXPECT_EQ(expand_date_tokens(c.text, winter), c.out) << c.text;
    unsetenv("KESTA_DATES_TEST");
}

// An empty result means only the return code is checked for that script.
struct CommandCase {
    const char* script;
    int code;
    const char* result;
};

// "dateserial 2024 - - 6" uses the placeholders for month and day and gives 2024-01-01 at 06:00,
// which is 45292.25. date and time work in both directions: a number is formatted, while a date or
// time text is parsed back to a number. The clock scan error numbers 1 to 5 tell the failure
// causes apart. Stop marks a command called without a required argument.
const CommandCase kCommands[] = {
    { "ctime_to_double 0", Ok, "25569.000000000000000" },
    { "double_to_ctime 25568", Ok, "-1" },
    { "double_to_ctime 45322.5", Ok, "1706702400" },
    { "dateserial 2024 1 31", Ok, "45322.0000000000" },
    { "dateserial 1899 12 30 12", Ok, "0.5000000000" },
    { "dateserial 1899 12 29 6", Ok, "-1.2500000000" },
    { "dateserial {2024 1 31 18}", Ok, "45322.7500000000" },
    { "dateserial 2024 - - 6", Ok, "45292.2500000000" },
    { "dateserial", Ok, "-693593.0000000000" },
    { "dateserial 2024 13 1", Error, "dateserial: Invalid argument '13'" },
    { "dateserial 0", Error, "dateserial: Invalid argument 'Year 0'" },
    { "dateserial 2024 1 1 24", Error, "dateserial: Invalid argument '24'" },
    { "dateserial 2024 x", Error, "dateserial: Invalid argument 'x'" },
    { "iso_to_double 31/01/2024", Ok, "45322.000000" },
    { "iso_to_double 20240131", Ok, "45322.000000" },
    { "iso_to_double 2024-1", Error, "iso_to_double: Invalid date '2024-1'" },
    { "is_leapyear 1900", Ok, "0" },
    { "is_leapyear 2000", Ok, "1" },
    { "is_leapyear -45", Ok, "1" },
    { "day_of_week 31 1 2024", Ok, "3" },
    { "day_of_week 1 1 999", Error, "day_of_week: Invalid argument" },
    { "day_of_week 1 13 2024", Error, "day_of_week: Invalid argument" },
    { "is_date 45322", Ok, "1" },
    { "is_date 2024-01-31", Ok, "1" },
    { "is_date {2024-01-31 12:30}", Ok, "1" },
    { "is_date 2024-01-31 12:30", Ok, "1" },
    { "is_date 2024-01-31 25:30", Ok, "0" },
    { "is_date 12:30", Ok, "1" },
    { "is_date hello", Ok, "0" },
    { "is_date 9999999", Ok, "0" },
    { "time 12:30", Ok, "0.520833" },
    { "time 25:00", Error, "time: Invalid time value '25:00'" },
    { "time 45322.5", Ok, "12:00:00" },
    { "time -1.25", Ok, "06:00:00" },
    { "time -ctime 45322.5", Ok, "1706702400" },
    { "time -ctime 100", Error, "" },
    { "date 45322.5", Ok, "2024/01/31 12:00:00" },
    { "date 45322.5 -longmonth", Ok, "2024/Jan/31 12:00:00" },
    { "date 45322.5 -notime -separator -", Ok, "2024-01-31" },
    { "date 45322.5 -separator {}", Ok, "20240131 12:00:00" },
    { "date 45322.5 -list", Ok, "2024 01 31 12 00 00" },
    { "date -1.25", Ok, "1899/12/29 06:00:00" },
    { "date 3000000", Error, "date: Value '3000000.000000' is outside range for 0001/01/01 to 9999/12/31" },
    { "date 2024-01-31", Ok, "45322" },
    { "date 2024-01-31 12:00", Ok, "45322.5000000000" },
    { "date {2024-01-31 18:00}", Ok, "45322.7500000000" },
    { "date {2024-01-31 18:00} -ctime", Ok, "45322" },
    { "date 2024-01-31 26:00", Error, "date: Invalid time value in '26:00'" },
    { "date 2024-13-31", Error, "date: Invalid date '2024-13-31'" },
    { "date_to_ctime 2024 1 31 12", Ok, "1706698800" },
    { "date_to_ctime 2024 jul 1", Ok, "1719784800" },
    { "date_to_ctime 2024 1 40 99", Ok, "1704063600" },
    { "date_to_ctime 2024 foo", Error, "date_to_ctime: Error in date conversion" },
    { "date_to_ctime 99999999999", Error, "date_to_ctime: Error in date conversion" },
    { "clock format 1709208309", Ok, "Thu Feb 29 13:05:09 2024" },
    { "clock format 1709208309 -format {%D%o of %B, %N/%Y %%D}", Ok, "29th of February, 2/2024 %D" },
    { "clock format 1 -format", Error, "" },
    { "clock format 1 -fmt x", Error, "clock: clock format <seconds|now> -format \"%Y-%m-%dT%H:%M:%S\"" },
    { "clock scan Jan 31 2024", Ok, "45322" },
    { "clock scan 31/1/2024 12:30:00", Ok, "45322" },
    { "clock scan {1/31/24}", Ok, "45322" },
    { "clock scan 2024/01/31", Ok, "45322" },
    { "clock scan 1/31/1960", Error, "clock scan: Error 1 in date 1/31/1960'" },
    { "clock scan 2/30/2024", Error, "clock scan: Error 2 in date 2/30/2024'" },
    { "clock scan 13/13/2024", Error, "clock scan: Error 3 in date 13/13/2024'" },
    { "clock scan 2024", Error, "clock scan: Error 4 in date 2024'" },
    { "clock scan x y", Error, "clock scan: Error 5 in date x y'" },
    { "clock scan", Error, "clock scan: <date-string>" },
    { "clock scan {}", Error, "clock scan: <date-string>" },
    { "clock split 3725 h m s; list $h $m $s", Ok, "1 2 5" },
    { "clock split 3725 h -x m", Ok, "2" },
    { "set h 1; clock split 5 h", Error, "clock split: Variable 'h' already exists" },
    { "clock split -5 h", Error, "clock split: Error" },
    { "clock split 5", Error, "clock split: Error" },
    { "clock nosuch", Error, "clock: clock clicks|seconds|milliseconds|format seconds" },
    { "is_dst -bias", Ok, "60" },
    { "is_dst -offset", Ok, "60" },
    { "is_dst -standardname", Ok, "CET" },
    { "is_dst -daylightname", Ok, "CEST" },
    { "time {set a 1} 3 -quiet", Ok, "" },
    { "time {error x} 5 -quiet", Error, "" },
    { "iso_to_double", Stop, "" },
    { "day_of_week 1 2", Stop, "" },
    { "clock", Stop, "" },
};

// Each script gets a new interpreter, so a variable set by one case, such as h in the clock split
// cases, cannot affect another. An error result is compared with the error message and an Ok
// result with the interpreter result. For other codes, such as Stop, only the code is checked.
TEST_F(Dates, Commands)
{
    for (const CommandCase& c : kCommands) {
        TestInterp t;
        int code = t.eval(c.script);
        EXPECT_EQ(code, c.code) << c.script;
        if (!*c.result)
            continue;
        if (code == Error) {
            EXPECT_EQ(t.error_message(), c.result) << c.script;
        } else if (code == Ok) {
            EXPECT_EQ(t.result(), c.result) << c.script;
        }
    }
}

// These readings come from the live clock, so they are compared with std::time within five seconds
// and never exactly.
TEST_F(Dates, ClockReadings)
{
    TestInterp t;
    ASSERT_EQ(t.eval("clock seconds"), Ok);
    long long seconds = std::atoll(t.result().c_str());
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(std::time(nullptr)), 5.0);
    ASSERT_EQ(t.eval("clock milliseconds"), Ok);
    EXPECT_NEAR(std::atof(t.result().c_str()) / 1000.0, static_cast<double>(seconds), 5.0);
    ASSERT_EQ(t.eval("now -ctime"), Ok);
    EXPECT_NEAR(std::atof(t.result().c_str()), static_cast<double>(seconds), 5.0);
    // `now` is the local wall clock: its date agrees with `date`, and it is one hour (winter)
    // or two (summer) ahead of the epoch seconds in this zone.
    ASSERT_EQ(t.eval("now"), Ok);
    double now = std::atof(t.result().c_str());
    // This puts epoch seconds on the date-value scale. For example, 1709208309 / 86400 is about
    // 19782.50, plus 25569 gives about 45351.50. The gap to `now`, multiplied by 24, is the local
    // offset in hours.
    double utc = static_cast<double>(seconds) / 86400.0 + 25569.0;
    double hours_ahead = (now - utc) * 24.0;
    EXPECT_TRUE(std::abs(hours_ahead - 1.0) < 0.01 || std::abs(hours_ahead - 2.0) < 0.01) << hours_ahead;
    ASSERT_EQ(t.eval("date [now] -notime"), Ok);
    std::string from_now = t.result();
    ASSERT_EQ(t.eval("date"), Ok);
    EXPECT_EQ(t.result(), from_now);
    ASSERT_EQ(t.eval("time -ctime"), Ok);
    EXPECT_NEAR(std::atof(t.result().c_str()), static_cast<double>(seconds), 5.0);
    ASSERT_EQ(t.eval("set a [ticks]; set b [ticks]; expr {$b >= $a}"), Ok);
    ASSERT_EQ(t.eval("time"), Ok);
    EXPECT_EQ(t.result().size(), 8u);
    ASSERT_EQ(t.eval("time -noseconds -hyphen"), Ok);
    EXPECT_EQ(t.result()[2], '-');
    ASSERT_EQ(t.eval("date -year"), Ok);
    EXPECT_EQ(t.result().size(), 4u);
    // `date -yday` always gives three characters, so the day of the year is zero-padded.
    ASSERT_EQ(t.eval("date -yday"), Ok);
    EXPECT_EQ(t.result().size(), 3u);
}

// `time` with a script and a count runs the script that many times. An error ends the loop after
// the first run, so n stays 1. A time text that does not parse is an error and leaves "0" as the
// result.
TEST_F(Dates, TimeCountsRunsAndStopsAtAnError)
{
    TestInterp t;
    ASSERT_EQ(t.eval("set n 0; time {incr n} 4 -quiet; set n"), Ok);
    EXPECT_EQ(t.result(), "4");
    EXPECT_EQ(t.eval("set n 0; time {incr n; error stop} 4 -quiet"), Error);
    EXPECT_EQ(t.var("n"), "1");
    EXPECT_EQ(t.eval("time 25:00"), Error);
    EXPECT_EQ(t.result(), "0");
}

} // namespace
