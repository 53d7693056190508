/*
 * Converts between calendar fields in UTC, whole seconds since 1970 and fractional seconds.
 * Conversions that keep the milliseconds, and the difference of two times, go through a single
 * count of milliseconds, built on the two whole-second functions. Failures such as null pointers
 * or fields out of range are reported by returning false.
 */
#include "include/internal/cef_time.h"

#include <chrono>
#include <cmath>

namespace {

constexpr long long kMillisecondsPerSecond = 1000;

bool ToMilliseconds(const cef_time_t* cef_time, long long* milliseconds) {
  time_t seconds;
  if (!cef_time_to_timet(cef_time, &seconds))
    return false;
  *milliseconds = static_cast<long long>(seconds) * kMillisecondsPerSecond + cef_time->millisecond;
  return true;
}

bool FromMilliseconds(long long milliseconds, cef_time_t* cef_time) {
  long long seconds = milliseconds / kMillisecondsPerSecond;
  long long remainder = milliseconds % kMillisecondsPerSecond;
  // Division rounds toward zero, but the millisecond field must not be negative. For -1500 it
  // gives -1 and -500, corrected to -2 seconds and 500 milliseconds.
  if (remainder < 0) {
    remainder += kMillisecondsPerSecond;
    --seconds;
  }
  if (!cef_time_from_timet(static_cast<time_t>(seconds), cef_time))
    return false;
  // Set last, because cef_time_from_timet clears this field.
  cef_time->millisecond = static_cast<int>(remainder);
  return true;
}

}  // namespace

// The milliseconds are checked but dropped from the result.
bool cef_time_to_timet(const cef_time_t* cef_time, time_t* time) {
  // The day is checked against 31 for every month; timegm carries any excess over, so 31 April
  // becomes 1 May.
  if (!cef_time || !time || cef_time->month < 1 || cef_time->month > 12 || cef_time->day_of_month < 1 ||
      cef_time->day_of_month > 31 || cef_time->millisecond < 0 || cef_time->millisecond > 999)
    return false;
  struct tm fields = {};
  // struct tm counts years from 1900 and months from 0, so 2024 becomes 124 and March becomes 2.
  fields.tm_year = cef_time->year - 1900;
  fields.tm_mon = cef_time->month - 1;
  fields.tm_mday = cef_time->day_of_month;
  fields.tm_hour = cef_time->hour;
  fields.tm_min = cef_time->minute;
  // timegm reads the fields as UTC, unlike mktime, which uses the local zone.
  fields.tm_sec = cef_time->second;
  *time = timegm(&fields);
  return true;
}

bool cef_time_from_timet(time_t time, cef_time_t* cef_time) {
  struct tm fields;
  if (!cef_time || !gmtime_r(&time, &fields))
    return false;
  cef_time->year = fields.tm_year + 1900;
  cef_time->month = fields.tm_mon + 1;
  cef_time->day_of_week = fields.tm_wday;
  cef_time->day_of_month = fields.tm_mday;
  cef_time->hour = fields.tm_hour;
  cef_time->minute = fields.tm_min;
  cef_time->second = fields.tm_sec;
  cef_time->millisecond = 0;
  return true;
}

bool cef_time_to_doublet(const cef_time_t* cef_time, double* time) {
  long long milliseconds;
  if (!time || !ToMilliseconds(cef_time, &milliseconds))
    return false;
  *time = static_cast<double>(milliseconds) / kMillisecondsPerSecond;
  return true;
}

bool cef_time_from_doublet(double time, cef_time_t* cef_time) {
  // Infinity and NaN have no millisecond count to convert.
  if (!std::isfinite(time))
    return false;
  // Rounds to the nearest millisecond: 1.2346 seconds becomes 1235, then 1 second and 235
  // milliseconds.
  return FromMilliseconds(std::llround(time * kMillisecondsPerSecond), cef_time);
}

bool cef_time_now(cef_time_t* cef_time) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return FromMilliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count(), cef_time);
}

// The result is the second time minus the first, so it is negative when the second is earlier.
bool cef_time_delta(const cef_time_t* cef_time1, const cef_time_t* cef_time2, long long* delta) {
  long long first, second;
  if (!delta || !ToMilliseconds(cef_time1, &first) || !ToMilliseconds(cef_time2, &second))
    return false;
  *delta = second - first;
  return true;
}
