// Clocks and local time on Windows: the runtime library's time functions (which honour TZ) and
// the system's tick counters.
#include "platform/clock.h"

#include <ctime>
#include <time.h>
#include <windows.h>

namespace kesta::platform {

namespace {

    // Negative seconds are refused before the runtime is asked, so a false return means either a
    // moment before 1970 or a failure of the runtime.
    bool break_down(std::int64_t seconds, LocalTime& out)
    {
        _tzset(); // TZ may have changed since the last call
        __time64_t moment = seconds;
        struct tm parts;
        if (seconds < 0 || _localtime64_s(&parts, &moment) != 0)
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
        struct tm as_utc = parts;
        // The local wall-clock parts are read back as if they were UTC, and the real moment is
        // subtracted, which gives the seconds east of UTC: 14:00 local at 12:00 UTC gives 7200.
        out.offset = static_cast<long>(_mkgmtime64(&as_utc) - moment);
        out.zone = _tzname[out.dst ? 1 : 0] ? _tzname[out.dst ? 1 : 0] : "";
        out.epoch = seconds;
        return true;
    }

    // 100-nanosecond units between 1601 and 1970.
    constexpr std::uint64_t kEpochOffset = 116444736000000000ULL;

} // namespace

std::int64_t epoch_seconds() { return static_cast<std::int64_t>(epoch_milliseconds() / 1000); }

std::uint64_t epoch_milliseconds()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER value;
    value.LowPart = now.dwLowDateTime;
    value.HighPart = now.dwHighDateTime;
    // Subtracting the offset gives 100-nanosecond units since 1970; dividing by 10000 turns them
    // into milliseconds.
    return (value.QuadPart - kEpochOffset) / 10000u;
}

std::uint64_t monotonic_microseconds()
{
    // The counter's frequency is read once, at the first call, and reused afterwards.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    std::uint64_t ticks = static_cast<std::uint64_t>(count.QuadPart);
    std::uint64_t per_second = static_cast<std::uint64_t>(frequency.QuadPart);
    // Whole seconds and the remainder are scaled apart, so ticks * 1000000 is never formed: at 10
    // MHz, 25,000,005 ticks give 2 * 1000000 + 5,000,005 * 1000000 / 10,000,000 = 2,500,000.
    return ticks / per_second * 1000000u + ticks % per_second * 1000000u / per_second;
}

long processor_clicks() { return static_cast<long>(std::clock()); }

bool local_time(std::int64_t seconds, LocalTime& out) { return break_down(seconds, out); }

LocalTime local_now()
{
    LocalTime out;
    break_down(epoch_seconds(), out);
    return out;
}

bool make_local_time(
    int year, int month, int day, int hour, int minute, int second, int dst, std::int64_t& seconds)
{
    _tzset();
    struct tm parts { };
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // As with mktime, a negative dst lets the runtime decide whether daylight saving applies.
    parts.tm_isdst = dst;
    __time64_t result = _mktime64(&parts);
    if (result == -1)
        return false; // the runtime cannot represent moments before 1970
    seconds = static_cast<std::int64_t>(result);
    return true;
}

std::string format_local_time(const std::string& format, std::int64_t seconds)
{
    _tzset();
    __time64_t moment = seconds;
    struct tm parts;
    if (seconds < 0 || _localtime64_s(&parts, &moment) != 0)
        return {};
    char buffer[1024];
    // strftime returns 0 when the result would not fit into the 1024 bytes, so an overlong format
    // gives an empty string.
    size_t length = strftime(buffer, sizeof buffer, format.c_str(), &parts);
    return std::string(buffer, length);
}

TimeZoneInfo time_zone()
{
    _tzset();
    TimeZoneInfo info;
    long bias = _timezone; // seconds west of UTC
    int has_daylight = _daylight;
    long dst_bias = _dstbias;
    __time64_t now = _time64(nullptr);
    struct tm current;
    if (_localtime64_s(&current, &now) == 0)
        info.dst_now = current.tm_isdst > 0;
    // _timezone counts seconds west of UTC, so its negation divided by 60 gives minutes east: a
    // bias of -3600 gives 60. _dstbias is negated the same way.
    info.standard_offset = -bias / 60;
    info.daylight_extra = has_daylight ? -dst_bias / 60 : 0;
    info.standard_name = _tzname[0] ? _tzname[0] : "";
    info.daylight_name = _tzname[1] ? _tzname[1] : "";
    return info;
}

} // namespace kesta::platform
