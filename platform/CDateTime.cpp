/*
 * Keeps a moment as one signed 64-bit count of seconds, split into a signed high half and an
 * unsigned low half. Calendar fields and sums go through SetSeconds, and text is made from
 * GetSeconds, while a system record or the clock fills the halves directly and loses its fraction.
 */
#include "CDateTime.h"

CDateTime::CDateTime(const UTCDateTime& dateTime)
    : mHighSeconds(dateTime.highSeconds), mLowSeconds(dateTime.lowSeconds) {}

CDateTime::CDateTime(long year, long month, long day, long hour, long minute, long second) {
  SetTime(year, month, day, hour, minute, second);
}

void CDateTime::SetTime(long year, long month, long day, long hour, long minute, long second) {
  // Zeroing the record also sets the era to 0, which is AD.
  LongDateRec date{};
  date.year = static_cast<SInt16>(year);
  date.month = static_cast<SInt16>(month);
  date.day = static_cast<SInt16>(day);
  date.hour = static_cast<SInt16>(hour);
  date.minute = static_cast<SInt16>(minute);
  date.second = static_cast<SInt16>(second);
  LongDateTime seconds = 0;
  LongDateToSeconds(&date, &seconds);
  SetSeconds(seconds);
}

CDateTime& CDateTime::GetTimeNow() {
  LocalDateTime now{};
  if (GetLocalDateTime(&now, 0) == noErr) {
    mHighSeconds = now.highSeconds;
    mLowSeconds = now.lowSeconds;
  }
  return *this;
}

CDateTime CDateTime::operator+(const CDateTime& other) const {
  CDateTime sum;
  // Adding as unsigned makes an overflow wrap round instead of being undefined.
  sum.SetSeconds(static_cast<LongDateTime>(static_cast<UInt64>(GetSeconds()) + static_cast<UInt64>(other.GetSeconds())));
  return sum;
}

CString CDateTime::GetTimeAsString(bool withDate, bool withTime, signed char dateForm, bool withSeconds) const {
  const LongDateTime seconds = GetSeconds();
  CString text("", 0, kCFStringEncodingMacRoman);
  Str255 part;
  if (withDate) {
    LongDateString(&seconds, static_cast<DateForm>(dateForm), part);
    text += CString(part, kCFStringEncodingMacRoman);
  }
  if (withDate && withTime) text += CString(" ", 1, kCFStringEncodingMacRoman);
  if (withTime) {
    LongTimeString(&seconds, withSeconds, part);
    text += CString(part, kCFStringEncodingMacRoman);
  }
  return text;
}

LongDateTime CDateTime::GetSeconds() const {
  // The shift is done unsigned because the high half may be negative. High -1 with low 0xFFFFFFFF
  // gives -1, the second before the epoch.
  return static_cast<LongDateTime>(static_cast<UInt64>(static_cast<UInt32>(mHighSeconds)) << 32 | mLowSeconds);
}

void CDateTime::SetSeconds(LongDateTime seconds) {
  // For example, 0x100000005 splits into high 1 and low 5.
  mHighSeconds = static_cast<SInt32>(static_cast<UInt64>(seconds) >> 32);
  mLowSeconds = static_cast<UInt32>(seconds);
}
