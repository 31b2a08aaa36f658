// Services of the own process: the one yield through which every wait lets
// Carbon events, cooperative threads and movies run; the application-wide
// pause; opening documents, relaunching, facts about the process.
#pragma once

#include <cstdint>

#include "CString.h"
#include "CarbonEvents.h"
#include "Processes.h"

class CProcessUtilities {
 public:
  // What Yield may do, ORed into its mask.
  enum : unsigned long {
    kYieldThreads = 1,   // let cooperative threads run (any, or the one given)
    kYieldEvents = 2,    // receive and dispatch the waiting Carbon events
    kYieldMovies = 4,    // let movies play
    kYieldActivity = 8,  // tell the system that the user is active
  };

  // One pass of the work in `mask` (narrowed by the process-wide mask), or
  // passes until `duration` seconds have gone. With a minimum interval, does
  // nothing when less than that has passed since the last complete Yield.
  // Events wait up to `eventTimeout` seconds for the first one. Returns the
  // first error of the thread yield or of the activity report (skipping
  // the rest), else 0.
  static OSStatus Yield(unsigned long mask, double minimumInterval = 0, double eventTimeout = 0,
                        unsigned long thread = 0, double duration = 0);
  // New mask = (old | setBits) & ~clearBits; returns the old mask.
  static unsigned long YieldMask(unsigned long setBits, unsigned long clearBits);

  static bool IsApplicationPaused() { return sIsPaused; }
  static bool ShouldPauseTimers() { return sPauseTimers; }
  static void SetShouldPauseTimers(bool pause) { sPauseTimers = pause; }
  static void SetShouldPauseSound(bool pause) { sPauseSound = pause; }
  static void SetShouldPauseMovies(bool pause) { sPauseMovies = pause; }

  // Pauses sound mixers and players and movie players, as the settings say,
  // unless this class has paused them already. The application itself is
  // not marked paused.
  static void PauseSoundsAndMovies();
  // Marks the application paused, pauses sounds and movies, sends the pause
  // event ("Pevp"/"Pevq") to the dispatcher target, and then dispatches only
  // pause, resume, activate, quit and mouse-down events until the
  // application is resumed or the time-out (seconds; null: none) passes.
  static void PauseApplication(double* timeout);
  // Resumes what the pause stopped and sends the resume event
  // ("Pevp"/"Pevr") to the application target.
  static void UnpauseApplication();

  static bool CheckForUpdateSystemActivityAvailable();

  // Opens the files with the applications the user prefers for them, as
  // the Finder opens documents: -50 for no files, -43 when one is missing
  // (nothing is opened then), -600 when the opener cannot be started.
  static OSErr FinderOpen(long count, const FSSpec* specs);
  // The Process Manager's record of this process; its name and file point
  // to buffers of this class that the next call overwrites.
  static OSErr GetProcessInfo(ProcessInfoRec& info);
  // This process's signature; '????' when it cannot be read.
  static OSType GetProcessCreatorCode();

  // Starts a private script that waits delaySeconds, starts this program
  // again and deletes itself; the caller then quits.
  static void RelaunchSelf(unsigned long delaySeconds);
  // The script's text: four lines, the last without a line feed. It gets
  // the program as "$1" and deletes itself through "$0", so no path is
  // written into it.
  static CString GetRelaunchScript(unsigned long delaySeconds);

  static unsigned long sYieldMask;
  static double sLastYieldTime;
  static bool sCheckedUpdateSystemActivity;
  static bool sHasUpdateSystemActivity;
  static bool sIsPaused;
  static bool sSoundsAndMoviesPaused;
  static bool sPauseTimers;
  static bool sPauseSound;
  static bool sPauseMovies;
};

// The pause events of the library: class "Pevp", kinds "Pevq" and "Pevr".
constexpr std::uint32_t kEventClassPause = 0x50657670;
constexpr std::uint32_t kEventPauseApplication = 0x50657671;
constexpr std::uint32_t kEventResumeApplication = 0x50657672;
