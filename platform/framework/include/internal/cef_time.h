// Calendar time in UTC with millisecond precision, as the framework hands it
// out (script dates, timings).
#pragma once

#include <ctime>

struct cef_time_t {
  int year = 0;          // Four digits, e.g. 2012.
  int month = 0;         // 1 (January) to 12.
  int day_of_week = 0;   // 0 (Sunday) to 6; ignored when converting to a time.
  int day_of_month = 0;  // 1 to 31.
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Seconds since the epoch; false when the fields do not name a time.
bool cef_time_to_timet(const cef_time_t* cef_time, time_t* time);
bool cef_time_from_timet(time_t time, cef_time_t* cef_time);
// Seconds since the epoch with a fractional part for the milliseconds.
bool cef_time_to_doublet(const cef_time_t* cef_time, double* time);
bool cef_time_from_doublet(double time, cef_time_t* cef_time);
bool cef_time_now(cef_time_t* cef_time);
// `delta` := cef_time2 - cef_time1 in milliseconds.
bool cef_time_delta(const cef_time_t* cef_time1, const cef_time_t* cef_time2, long long* delta);

class CefTime : public cef_time_t {
 public:
  CefTime() = default;
  explicit CefTime(time_t time) { SetTimeT(time); }
  explicit CefTime(double time) { SetDoubleT(time); }

  void SetTimeT(time_t time) { cef_time_from_timet(time, this); }
  time_t GetTimeT() const {
    time_t time = 0;
    cef_time_to_timet(this, &time);
    return time;
  }
  void SetDoubleT(double time) { cef_time_from_doublet(time, this); }
  double GetDoubleT() const {
    double time = 0;
    cef_time_to_doublet(this, &time);
    return time;
  }
  void Now() { cef_time_now(this); }
  // Milliseconds from this time to `other`.
  long long Delta(const CefTime& other) const {
    long long delta = 0;
    cef_time_delta(this, &other, &delta);
    return delta;
  }
};
