// A date and time: signed seconds since 1 January 1904 00:00:00, local time
// when read from the clock; 0 means no date.
#pragma once

#include "CString.h"
#include "DateTimeUtils.h"

class CDateTime {
 public:
  CDateTime() = default;
  explicit CDateTime(UInt32 seconds) : mLowSeconds(seconds) {}
  // The seconds of the record, without its fraction or any time-zone change.
  explicit CDateTime(const UTCDateTime& dateTime);
  // The calendar date and time (each field taken as 16 bits; fields beyond
  // their range carry over).
  CDateTime(long year, long month, long day, long hour, long minute, long second);
  ~CDateTime() = default;

  void SetTime(long year, long month, long day, long hour, long minute, long second);
  // Becomes the clock's current local date and time (left as it was when
  // the clock fails); returns this value.
  CDateTime& GetTimeNow();

  bool IsValid() const { return GetSeconds() != 0; }
  bool operator!=(const CDateTime& other) const { return GetSeconds() != other.GetSeconds(); }
  bool operator>=(const CDateTime& other) const { return GetSeconds() >= other.GetSeconds(); }
  CDateTime operator+(const CDateTime& other) const;

  // The date in the form dateForm (0 short, 1 long, 2 abbreviated) when
  // withDate, one space when both are asked, and the time (with seconds when
  // withSeconds) when withTime; empty when neither is asked.
  CString GetTimeAsString(bool withDate, bool withTime, signed char dateForm, bool withSeconds) const;

 private:
  LongDateTime GetSeconds() const;
  void SetSeconds(LongDateTime seconds);

  SInt32 mHighSeconds = 0;
  UInt32 mLowSeconds = 0;
};
