#pragma once
// Clocks and the local time zone. Local time honours TZ: the zone is read again on every call.

#include <cstdint>
#include <string>

namespace kesta::platform {

// A moment in local time, broken down. month is 1-12, weekday 0 (Sunday) to 6, yday 0-365.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;
    int yday = 0;
    bool dst = false; // daylight saving time in force at that moment
    long offset = 0; // seconds east of UTC at that moment, daylight saving included
    std::string zone; // the zone's abbreviation at that moment ("CET", "EST"); may be empty
    std::int64_t epoch = 0; // C epoch seconds of the moment
};

std::int64_t epoch_seconds(); // now, seconds since 1970 (UTC)
std::uint64_t epoch_milliseconds(); // now, milliseconds since 1970 (UTC)
std::uint64_t monotonic_microseconds(); // a clock that never goes back
long processor_clicks(); // processor time used, in the runtime's clock() units

// False when the seconds cannot be broken down.
bool local_time(std::int64_t seconds, LocalTime& out);
LocalTime local_now();
// The local-time conversion: fields as in LocalTime (out-of-range fields roll over). dst is
// -1 to let the zone decide, 0 for standard time, 1 for daylight time. False when the
// moment cannot be represented.
bool make_local_time(
    int year, int month, int day, int hour, int minute, int second, int dst, std::int64_t& seconds);
// strftime of the local time of `seconds`; empty when the result is empty or too long.
std::string format_local_time(const std::string& format, std::int64_t seconds);

struct TimeZoneInfo {
    long standard_offset = 0; // minutes east of UTC outside daylight saving time
    long daylight_extra = 0; // minutes added while daylight saving time is in force (0: none)
    std::string standard_name;
    std::string daylight_name;
    bool dst_now = false;
};
TimeZoneInfo time_zone();

} // namespace kesta::platform
