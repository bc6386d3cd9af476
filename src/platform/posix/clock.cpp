/*
 * Turns the system clocks into the program's time values and converts between epoch seconds and
 * local calendar fields in both directions. Every function that reads local time calls tzset
 * first, so a change to TZ made while the program runs is seen. break_down fills a LocalTime from
 * localtime_r and serves both local_time and local_now. time_zone samples mid-January and mid-July
 * of the current year to tell the standard offset from the daylight one.
 */
#include "platform/clock.h"

#include <ctime>
#include <sys/time.h>
#include <time.h>

namespace kesta::platform {

namespace {

    // Fills every field of `out` from localtime_r, turning tm's 1900-based year and 0-based month
    // into calendar numbers; on failure it returns false with `out` untouched.
    bool break_down(std::int64_t seconds, LocalTime& out)
    {
        tzset(); // TZ may have changed since the last call
        time_t moment = static_cast<time_t>(seconds);
        struct tm parts;
        if (!localtime_r(&moment, &parts))
            return false;
        out.year = parts.tm_year + 1900;
        out.month = parts.tm_mon + 1;
        out.day = parts.tm_mday;
        out.hour = parts.tm_hour;
        out.minute = parts.tm_min;
        out.second = parts.tm_sec;
        out.weekday = parts.tm_wday;
        out.yday = parts.tm_yday;
        out.dst = parts.tm_isdst > 0;
        // tm_gmtoff is seconds east of UTC and is kept in seconds here, while time_zone divides it
        // down to minutes.
        out.offset = parts.tm_gmtoff;
        out.zone = parts.tm_zone ? parts.tm_zone : "";
        out.epoch = seconds;
        return true;
    }

} // namespace

std::int64_t epoch_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::uint64_t epoch_milliseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Milliseconds since 1970 (UTC): 1700000000 s with 250000000 ns gives 1700000000250.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

std::uint64_t monotonic_microseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec / 1000);
}

long processor_clicks() { return static_cast<long>(std::clock()); }

bool local_time(std::int64_t seconds, LocalTime& out) { return break_down(seconds, out); }

LocalTime local_now()
{
    LocalTime out;
    // A failure of localtime_r is not reported here, and the default-constructed fields are
    // returned.
    break_down(epoch_seconds(), out);
    return out;
}

bool make_local_time(
    int year, int month, int day, int hour, int minute, int second, int dst, std::int64_t& seconds)
{
    tzset();
    struct tm parts { };
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // `dst` follows mktime's rule: positive means daylight time, zero means standard time, and
    // negative lets the library decide.
    parts.tm_isdst = dst;
    time_t result = mktime(&parts);
    if (result == static_cast<time_t>(-1)) {
        // -1 is also one second before 1970 (UTC): tell the two apart by the fields written back.
        if (parts.tm_year != 69 || parts.tm_mon != 11 || parts.tm_mday != 31)
            return false;
    }
    seconds = static_cast<std::int64_t>(result);
    return true;
}

std::string format_local_time(const std::string& format, std::int64_t seconds)
{
    tzset();
    time_t moment = static_cast<time_t>(seconds);
    struct tm parts;
    if (!localtime_r(&moment, &parts))
        return {};
    char buffer[1024];
    // strftime returns 0 when the result does not fit in 1024 bytes, so an overlong result comes
    // back as an empty string.
    size_t length = strftime(buffer, sizeof buffer, format.c_str(), &parts);
    return std::string(buffer, length);
}

TimeZoneInfo time_zone()
{
    tzset();
    TimeZoneInfo info;
    time_t now = std::time(nullptr);
    struct tm current;
    localtime_r(&now, &current);
    info.dst_now = current.tm_isdst > 0;
    // The offsets in January and July of this year: whichever is not daylight time is standard.
    long standard = current.tm_gmtoff;
    long daylight = current.tm_gmtoff;
    // Starts from the current moment, so a zone that is in daylight time now counts as having
    // daylight time even when both samples fail.
    bool has_daylight = info.dst_now;
    for (int month : { 0, 6 }) {
        struct tm probe { };
        probe.tm_year = current.tm_year;
        probe.tm_mon = month;
        // Noon on the 15th keeps each sample clear of month ends and of the early hours when
        // clocks change.
        probe.tm_mday = 15;
        probe.tm_hour = 12;
        probe.tm_isdst = -1;
        time_t moment = mktime(&probe);
        struct tm parts;
        if (moment == static_cast<time_t>(-1) || !localtime_r(&moment, &parts))
            continue;
        if (parts.tm_isdst > 0) {
            daylight = parts.tm_gmtoff;
            has_daylight = true;
        } else {
            standard = parts.tm_gmtoff;
        }
    }
    // Offsets become minutes: a zone at UTC+1 with one hour of summer time gives standard_offset
    // 60 and daylight_extra (7200 - 3600) / 60 = 60.
    info.standard_offset = standard / 60;
    info.daylight_extra = has_daylight ? (daylight - standard) / 60 : 0;
    info.standard_name = tzname[0] ? tzname[0] : "";
    info.daylight_name = tzname[1] ? tzname[1] : "";
    return info;
}

} // namespace kesta::platform
