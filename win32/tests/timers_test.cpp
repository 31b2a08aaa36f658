/*
 * Checks the multimedia timers, the tick clocks and the file, system and local time calls. Timer
 * tests start timers with timeSetEvent and then move a simulated clock with Pass, which turns the
 * event loop after each step so that due timers can fire. Record and KillSelf append what they are
 * called with to gFired, and the tests compare its size and entries with the clock. SetUp empties
 * gFired, and TearDown lifts the pause flag before the base fixture is torn down. The date tests
 * use the output of the date command as their reference.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CProcessUtilities.h"
#include "WinKernel.h"
#include "win32_test_support.h"

namespace win32test {
namespace {

struct Fired {
  UINT id;
  UINT message;
  DWORD_PTR user;
  DWORD time;
};
std::vector<Fired> gFired;

// Stamps each call with GetTickCount at the moment it is made, so a test can check when a timer
// fired as well as how often.
void CALLBACK Record(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  gFired.push_back(Fired{id, message, user, GetTickCount()});
}

// timeSetEvent reports failure through the same return value as an id, so a usable id is one that
// equals none of the three error codes.
bool IsTimerId(MMRESULT id) { return id != TIMERR_NOCANDO && id != TIMERR_NOMEMORY && id != TIMERR_PULSE; }

class Win32TimerTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    gFired.clear();
  }
  void TearDown() override {
    // The flag is static and outlives the fixture. A test that stops early at a failed ASSERT
    // while paused would otherwise leave the timers of later tests paused.
    CProcessUtilities::sIsPaused = false;
    Win32Test::TearDown();
  }
  // Moves the clock in steps of `step`, turning the event loop after each.
  static void Pass(std::chrono::milliseconds total, std::chrono::milliseconds step = 10ms) {
    // Whole steps are taken until the total is reached, so a total that is no multiple of the step
    // overshoots: 49ms in steps of 10ms would move the clock by 50ms. Tests that need the exact
    // edge pass a step of 1ms.
    for (auto passed = 0ms; passed < total; passed += step) {
      Advance(step);
      TurnEventLoop();
    }
  }
};

TEST_F(Win32TimerTest, PeriodicTimerCallsEveryPeriodWithItsIdAndUserValue) {
  const MMRESULT id = timeSetEvent(50, 0, Record, 0xFEEDFACECAFE, TIME_PERIODIC);
  ASSERT_TRUE(IsTimerId(id));
  const DWORD start = GetTickCount();
  // Stops one millisecond short of the first period, so nothing may have fired yet.
  Pass(49ms, 1ms);
  EXPECT_TRUE(gFired.empty());
  // 49 + 101 = 150ms in all, which gives ticks at 50, 100 and 150.
  Pass(101ms, 1ms);
  ASSERT_EQ(gFired.size(), 3u);
  for (size_t tick = 0; tick < gFired.size(); ++tick) {
    EXPECT_EQ(gFired[tick].id, id);
    EXPECT_EQ(gFired[tick].message, 0u);
    EXPECT_EQ(gFired[tick].user, 0xFEEDFACECAFEu);
    // The match is exact because the loop is turned after each millisecond; a coarser step could
    // deliver a tick late.
    EXPECT_EQ(gFired[tick].time - start, 50 * (tick + 1));
  }
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
  Pass(200ms);
  EXPECT_EQ(gFired.size(), 3u);
}

TEST_F(Win32TimerTest, OneShotTimerFiresOnceAndIsKilledLater) {
  const MMRESULT id = timeSetEvent(30, 5, Record, 7, TIME_ONESHOT);
  Pass(200ms);
  ASSERT_EQ(gFired.size(), 1u);
  EXPECT_EQ(gFired[0].id, id);
  // A one-shot that has fired keeps its id until it is killed, so this first kill still succeeds.
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
}

TEST_F(Win32TimerTest, EventSetTimerSetsTheEventInPlaceOfACall) {
  // The event resets itself when a wait succeeds and starts unset. The waits below have a timeout
  // of 0 and so only poll: unset at 10ms, set at 20ms.
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const MMRESULT id =
      timeSetEvent(20, 0, reinterpret_cast<LPTIMECALLBACK>(event), 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
  Pass(10ms);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  Pass(10ms);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  timeKillEvent(id);
  // An event closed before its timer fires is left alone.
  const MMRESULT late =
      timeSetEvent(20, 0, reinterpret_cast<LPTIMECALLBACK>(event), 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
  CloseHandle(event);
  Pass(40ms);
  timeKillEvent(late);
}

TEST_F(Win32TimerTest, WorkerWaitingForAnEventSetByATimerWakes) {
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const MMRESULT id =
      timeSetEvent(100, 0, reinterpret_cast<LPTIMECALLBACK>(event), 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
  // Differs from WAIT_OBJECT_0, so the later check passes only if the worker has stored its own
  // wait result.
  DWORD result = 0xDEAD;
  const HANDLE worker = StartWorker([&] { result = WaitForSingleObject(event, INFINITE); });
  // This thread blocks in the next wait and cannot call Pass, so the clock has to be moved for it
  // until the worker is done.
  const ClockMover mover(10ms);
  // Waiting for the worker to end comes before reading result, which the worker writes through a
  // reference.
  EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(result, WAIT_OBJECT_0);
  timeKillEvent(id);
  CloseHandle(worker);
  CloseHandle(event);
}

TEST_F(Win32TimerTest, PulseIsRefusedWith8) {
  EXPECT_EQ(timeSetEvent(10, 0, Record, 0, TIME_PERIODIC | TIME_CALLBACK_EVENT_PULSE), TIMERR_PULSE);
  Pass(50ms);
  EXPECT_TRUE(gFired.empty());
}

TEST_F(Win32TimerTest, WhilePausedPeriodicTicksAreSkippedAndOneShotsPutOffASecond) {
  const MMRESULT periodic = timeSetEvent(50, 0, Record, 1, TIME_PERIODIC);
  const MMRESULT oneShot = timeSetEvent(50, 0, Record, 2, TIME_ONESHOT);
  CProcessUtilities::sIsPaused = true;
  // Ticks due at 50, 100 and 150ms fall into the pause and are dropped, not saved up for later.
  Pass(150ms);
  EXPECT_TRUE(gFired.empty());
  CProcessUtilities::sIsPaused = false;
  // The clock goes from 150 to 210ms, which takes in the periodic tick at 200 only.
  Pass(60ms);  // the periodic timer ticks again; the one-shot waits out its second
  ASSERT_EQ(gFired.size(), 1u);
  EXPECT_EQ(gFired[0].user, 1u);
  // Killed before the long pass, or its further ticks would be counted along with the one-shot.
  timeKillEvent(periodic);
  Pass(1s);
  ASSERT_EQ(gFired.size(), 2u);
  EXPECT_EQ(gFired[1].user, 2u);
  timeKillEvent(oneShot);
}

// Ids are not reused: a second kill of an old id cannot end a newer timer.
TEST_F(Win32TimerTest, KilledIdsAreNeverHandedOutAgain) {
  std::vector<MMRESULT> ids;
  for (int round = 0; round < 20; ++round) {
    const MMRESULT id = timeSetEvent(10, 0, Record, 0, TIME_ONESHOT);
    ASSERT_TRUE(IsTimerId(id));
    for (MMRESULT old : ids) ASSERT_NE(id, old);
    ids.push_back(id);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
  }
  const MMRESULT newer = timeSetEvent(10, 0, Record, 9, TIME_ONESHOT);
  // All the old ids are killed while the newer timer is pending. Had one of them been reused, the
  // kill would succeed and the timer would not fire below.
  for (MMRESULT old : ids) EXPECT_EQ(timeKillEvent(old), MMSYSERR_INVALPARAM);
  Pass(20ms);
  ASSERT_EQ(gFired.size(), 1u);
  EXPECT_EQ(gFired[0].user, 9u);
  timeKillEvent(newer);
}

TEST_F(Win32TimerTest, KillingFailureAnswersAndUnknownIdsDoesNothing) {
  const MMRESULT live = timeSetEvent(10, 0, Record, 3, TIME_PERIODIC);
  // A caller may pass on what a failed timeSetEvent returned, so the error codes must not match a
  // live timer. The tick after 10ms shows that the live one survived.
  for (UINT id : {0u, TIMERR_NOCANDO, TIMERR_NOMEMORY, TIMERR_PULSE, 0xFFFFFFFFu}) {
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
  }
  Pass(10ms);
  EXPECT_EQ(gFired.size(), 1u);
  timeKillEvent(live);
}

UINT gKillFromCallback = 0;

void CALLBACK KillSelf(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  gFired.push_back(Fired{id, 0, 0, GetTickCount()});
  // The kill happens while the timer's own callback is running, so the timer code must cope with
  // losing the timer before the callback returns.
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
  gKillFromCallback = id;
}

TEST_F(Win32TimerTest, CallbackMayKillItsOwnTimer) {
  const MMRESULT id = timeSetEvent(10, 0, KillSelf, 0, TIME_PERIODIC);
  // Long enough for five ticks; the kill in the first one must stop the other four.
  Pass(50ms);
  EXPECT_EQ(gFired.size(), 1u);
  EXPECT_EQ(gKillFromCallback, id);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST_F(Win32TimerTest, ClocksCountFromStartUp) {
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  // One count is a microsecond, so the 1234ms advance below has to add 1,234,000 counts.
  EXPECT_EQ(frequency.QuadPart, 1'000'000);
  LARGE_INTEGER before{}, after{};
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  const DWORD tick = GetTickCount();
  const DWORD mmTime = timeGetTime();
  Advance(1234ms);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_EQ(after.QuadPart - before.QuadPart, 1'234'000);
  EXPECT_EQ(GetTickCount() - tick, 1234u);
  EXPECT_EQ(timeGetTime() - mmTime, 1234u);
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_EQ(GetCaretBlinkTime(), 533u);  // 32 ticks
}

// The output of GNU date for a command line, without its line feed.
std::string RunDate(const std::string& arguments) {
  // The pipe is closed by pclose on each way out; unique_ptr does not call its deleter for a null
  // pipe. Failure gives an empty string, on which std::stoll in a caller would throw.
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("date " + arguments).c_str(), "r"), pclose);
  if (!pipe) return {};
  char line[64] = {};
  if (std::fgets(line, sizeof line, pipe.get()) == nullptr) return {};
  line[std::strcspn(line, "\n")] = '\0';
  return line;
}

constexpr ULONGLONG kFileTimeUnitsPerSecond = 10'000'000;
// FILETIME counts units of 100 nanoseconds from the start of 1601, which is 11,644,473,600 seconds
// before the Unix epoch.
constexpr ULONGLONG kUnixEpochInFileTime = 11'644'473'600ull * kFileTimeUnitsPerSecond;

// Both sides are made signed before the subtraction, so that dates before 1970, such as the one in
// 1904, come out negative. The high half is widened before the shift, or its bits would be lost.
long long UnixSecondsOf(const FILETIME& time) {
  const ULONGLONG units = ULONGLONG{time.dwHighDateTime} << 32 | time.dwLowDateTime;
  return (static_cast<long long>(units) - static_cast<long long>(kUnixEpochInFileTime)) /
         static_cast<long long>(kFileTimeUnitsPerSecond);
}

TEST_F(Win32TimerTest, FileTimesAgreeWithGnuDate) {
  // The third field is the day of the week and the fourth the day of the month. The dates include
  // one before 1970, a leap day in 2000, the second at which a signed 32-bit Unix time overflows,
  // and the first of March in 2100, which is no leap year.
  const SYSTEMTIME dates[] = {
      {1904, 1, 5, 1, 0, 0, 0, 0},     {1970, 1, 4, 1, 0, 0, 0, 0},   {2000, 2, 2, 29, 12, 30, 45, 0},
      {2004, 1, 6, 31, 23, 59, 59, 0}, {2038, 1, 2, 19, 3, 14, 8, 0}, {2100, 3, 1, 1, 6, 7, 8, 0},
      {1999, 12, 5, 31, 23, 59, 59, 0},
  };
  for (const SYSTEMTIME& date : dates) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", date.wYear, date.wMonth, date.wDay,
                  date.wHour, date.wMinute, date.wSecond);
    SCOPED_TRACE(text);
    FILETIME fileTime{};
    ASSERT_TRUE(SystemTimeToFileTime(&date, &fileTime));
    EXPECT_EQ(std::to_string(UnixSecondsOf(fileTime)), RunDate("-u -d '" + std::string(text) + "' +%s"));
  }
  FILETIME epoch{};
  // Second 0 is the start of 1904, 9,561,628,800 seconds after the start of 1601. Times 10,000,000
  // that gives the two halves checked here.
  Wyndle::MacSecondsToFileTime(0, epoch);
  EXPECT_EQ(epoch.dwHighDateTime, 0x0153B281u);
  EXPECT_EQ(epoch.dwLowDateTime, 0xE0FB4000u);
  EXPECT_FALSE(SystemTimeToFileTime(nullptr, &epoch));
  EXPECT_FALSE(SystemTimeToFileTime(&dates[0], nullptr));
}

TEST_F(Win32TimerTest, SystemTimeIsUniversalTimeNow) {
  // The date command is run before and after the call, so the result must lie between the two even
  // if a second passes meanwhile.
  const long long before = std::stoll(RunDate("-u +%s"));
  SYSTEMTIME now{};
  GetSystemTime(&now);
  const long long after = std::stoll(RunDate("-u +%s"));
  // The time is given in whole seconds, which also lets it be compared with the bounds from date.
  EXPECT_EQ(now.wMilliseconds, 0);
  FILETIME fileTime{};
  ASSERT_TRUE(SystemTimeToFileTime(&now, &fileTime));
  const long long seconds = UnixSecondsOf(fileTime);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  EXPECT_EQ(RunDate("-u -d @" + std::to_string(seconds) + " +%w"), std::to_string(now.wDayOfWeek));
  GetSystemTime(nullptr);
}

TEST_F(Win32TimerTest, LocalTimeAndDateTexts) {
  // Filled with letters and without room to spare, so a missing terminator or separator shows.
  // Only the shape is checked, since the values depend on when the test runs.
  char time[9] = "xxxxxxxx";
  char date[9] = "xxxxxxxx";
  EXPECT_EQ(Wyndle::_strtime(time), time);
  EXPECT_EQ(Wyndle::_strdate(date), date);
  EXPECT_EQ(std::strlen(time), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  EXPECT_EQ(std::strlen(date), 8u);
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
  EXPECT_EQ(Wyndle::_strtime(nullptr), nullptr);
}

}  // namespace
}  // namespace win32test
