// The built program run as a user would run it: a process of its own with
// a fresh home, preferences and run-time folders, shown on the X display
// of $DISPLAY, seen through what that display shows and driven by the X
// server's test extension. Shared by the program's tests and its start-up
// timing tool; no Mac or Xlib name appears here.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "x_display.h"

namespace programtest {

// The X display a user looks at, with the keyboard and mouse of the X
// server's test extension.
class Screen {
 public:
  // Connects to $DISPLAY; IsOpen tells whether that worked.
  Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool IsOpen() const { return mDisplay.IsOpen(); }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  // The colour (0xRRGGBB) shown at the point; 0xFFFFFFFF when unreadable.
  std::uint32_t ShownPixel(int x, int y) const;
  // A press and release of Return or Escape, with the pointer moved to the
  // point first so that the window there takes the key.
  void PressReturnAt(int x, int y);
  void PressEscapeAt(int x, int y);
  // The display itself: clicks, keys, pixels.
  xtest::XDisplay& Display() { return mDisplay; }

 private:
  mutable xtest::XDisplay mDisplay;
  int mWidth = 0;
  int mHeight = 0;
};

// What the program's screen shows, told apart by sample points: its
// desktop colour at the bottom, the options dialog (centred) over the
// middle, and the application window (centred, wider and taller than the
// dialog) at a point near its left edge that the dialog does not cover;
// the close question over the middle of that window.
class ProgramScreen {
 public:
  explicit ProgramScreen(Screen& screen) : mScreen(screen) {}
  bool ShowsTheDesktop() const;
  bool ShowsTheOptionsDialog() const;
  bool ShowsTheApplicationWindow() const;
  // The game's question before it ends ("Voulez-vous vraiment quitter
  // Quorvin ?"), over the application window, and where its "Oui" is.
  bool ShowsTheCloseQuestion() const;
  int YesX() const;
  int YesY() const;
  // Where a key reaches the dialog.
  int MiddleX() const { return mScreen.Width() / 2; }
  int MiddleY() const { return mScreen.Height() / 2; }

 private:
  bool IsDesktop(std::uint32_t colour) const;
  Screen& mScreen;
};

// A fresh home, preferences and run-time folders for the program, removed
// with this object: several starts may share them, as a user's do.
class ProgramHome {
 public:
  ProgramHome();
  ~ProgramHome();
  ProgramHome(const ProgramHome&) = delete;
  ProgramHome& operator=(const ProgramHome&) = delete;
  const std::filesystem::path& Root() const { return mRoot; }

 private:
  std::filesystem::path mRoot;
};

class RunningProgram {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Prepares a home of the program's own, or takes the given one; Start
  // runs the program there with the variables added to its environment.
  RunningProgram();
  explicit RunningProgram(const ProgramHome& home);
  // Starts the program at once, in a home of its own or in the given one;
  // Started tells whether that worked.
  explicit RunningProgram(const std::filesystem::path& program);
  RunningProgram(const std::filesystem::path& program, const ProgramHome& home);
  bool Start(const std::filesystem::path& program, const Environment& extra = {});
  // Ends the program when it still runs (killed after a minute); its own
  // home goes with it.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return mProcess > 0; }
  // The program's folders: "home", "config" (its preferences below
  // "Brevane/Quorvin"), "data" and "runtime".
  const std::filesystem::path& Root() const { return mHome->Root(); }
  pid_t Process() const { return mProcess; }
  // User and system time the process has used so far.
  std::chrono::milliseconds CpuTime() const;
  // Waits (up to the deadline) for the program to end; its exit status,
  // or -1 when it did not end or ended by a signal.
  int WaitForExit(std::chrono::seconds deadline);

 private:
  std::unique_ptr<ProgramHome> mOwnHome;
  const ProgramHome* mHome;
  pid_t mProcess = -1;
  bool mEnded = false;
};

// The login step of a start that is not about logging in: the data set's
// settings of the home at `root` (its copy in the preferences) ask the
// program to log the user in at its start, so that the lobby shows without
// the login dialog; the user's layout keeps the application window at the
// first start's place.
void LogInAtStart(const std::filesystem::path& root, const std::string& user = "Testeur");
// The program's users folder, its copy of the data set's settings and its
// folder of data the user may write, in the home at `root`.
std::filesystem::path UsersFolder(const std::filesystem::path& root);
std::filesystem::path ApplicationIni(const std::filesystem::path& root);
std::filesystem::path WritableDataFolder(const std::filesystem::path& root);

// A pause of a few milliseconds between two looks.
void SleepBriefly();

// Calls the check every few milliseconds until it holds or the deadline
// passes; whether it held.
template <class Check>
bool WaitUntil(Check check, std::chrono::seconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) return false;
    SleepBriefly();
  }
  return true;
}

}  // namespace programtest
