#pragma once

#include <chrono>

// A point in time with sub-second precision, as seconds since 1970-01-01T00:00:00Z.
using Seconds = std::chrono::duration<double>;
using Instant = std::chrono::time_point<std::chrono::system_clock, Seconds>;

inline Instant instantFromSecondsSince1970(double seconds)
{
    return Instant(Seconds(seconds));
}

inline double secondsSince1970(Instant instant)
{
    return instant.time_since_epoch().count();
}

// 2001-01-01T00:00:00Z, the epoch of the rate cache's timestamps.
constexpr double secondsFrom1970To2001 = 978307200.0;

inline Instant currentInstant()
{
    return std::chrono::time_point_cast<Seconds>(std::chrono::system_clock::now());
}
