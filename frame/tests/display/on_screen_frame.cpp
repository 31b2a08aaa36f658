/*
 * Puts a plain application window on a real X display for each test, with its skin, font and the
 * program's globals set, and removes it again afterwards. Tests click through x_ and read back the
 * pixels shown, so they have to turn the message and event loops themselves; PumpUntil, PumpFor
 * and the settling of pixels share DispatchWaiting for that. When the code under test blocks in a
 * modal loop of its own, WhileInsideTheLoop and RunSteps act from a timer instead, and must be
 * armed before the blocking call. File globals hold one such timer and one step at a time.
 */
#include "on_screen_frame.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "CFRunLoop.h"
#include "MacWindows.h"
#include "ScreenSession.h"
#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "WindowSystem.h"
#include "cc_skin.h"
#include "cwframe.h"
#include "skinned_toolkit.h"
#include "status_bar.h"
#include "app_window.h"
#include "golden_frames.h"
#include "gui_setup.h"
#include "message_boxes.h"
#include "startup_standins.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace frametest {

namespace {

constexpr const char* kAppClass = "FrameTestApplication";

LRESULT CALLBACK AppProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// A skip or failed assertion leaves this function at once, yet TearDown still runs, so TearDown
// has to cope with whatever was set up by then. Derived fixtures must check IsSkipped before they
// go on.
void OnScreenFrame::SetUp() {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  std::unique_ptr<sdlhost::ScreenSession> session = sdlhost::ScreenSession::Open("Quorvin");
  if (session == nullptr) GTEST_SKIP() << "the X display cannot be opened";
  session_ = std::shared_ptr<sdlhost::ScreenSession>(std::move(session));
  ASSERT_TRUE(x_.IsOpen());
  // The work area is the display manager's screen's.
  CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
  CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  app_ = std::make_unique<AppFolder>();
  // Each case is a fresh start: the boxes read their position again.
  msgboxResetPlacement();
  app_->LinkBuilt(kGUIResourceModuleName);
  skin_ = LoadLibraryA(kGUIResourceModuleName);
  ASSERT_NE(skin_, nullptr);
  toolkit_ = std::make_shared<SkinnedToolkit>();
  ASSERT_TRUE(toolkit_->Up(skin_));
  // The game's font as GUI set-up makes it.
  hChessFont = createSimpleFont("Quorvin", 10, 800, 0);
  ASSERT_NE(hChessFont, nullptr);
  // The instance handle stays null, and TearDown unregisters the class with the same null handle;
  // otherwise the next test could not register the name again.
  WNDCLASSA record{};
  record.lpfnWndProc = &AppProcedure;
  record.lpszClassName = kAppClass;
  record.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  ASSERT_NE(RegisterClassA(&record), 0);
  appWindow_ = CreateWindowExA(0, kAppClass, "Quorvin", WS_CAPTION | WS_VISIBLE, 20, 40, 900, 700, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(appWindow_, nullptr);
  hWndApp = appWindow_;
  cwSetAppMainWindow(nullptr, appWindow_);
  SelectWindow(Wyndle::GetWindowRef(appWindow_));
  PumpFor(std::chrono::milliseconds(100));
}

// For tests in which the program made its own application window: hWndApp must name that window on
// entry, not the fixture's. The messages still waiting are dropped undispatched, and hWndApp then
// points to the fixture's window again.
void OnScreenFrame::EndTheProgramsAppWindow() {
  if (IsWindow(hWndApp)) DestroyWindow(hWndApp);
  MSG leftover{};
  while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
  }
  unregisterAppWindow();
  hWndApp = appWindow_;
}

void OnScreenFrame::TearDown() {
  // No session means that SetUp skipped before it built anything.
  if (session_ == nullptr) return;
  msgboxShutdown();
  if (appWindow_ != nullptr && IsWindow(appWindow_)) DestroyWindow(appWindow_);
  hWndApp = nullptr;
  if (hChessFont != nullptr) DeleteObject(hChessFont);
  hChessFont = nullptr;
  UnregisterClassA(kAppClass, nullptr);
  // The toolkit was brought up from the skin library, so it goes down before the library is freed.
  if (toolkit_ != nullptr) toolkit_->Down();
  if (skin_ != nullptr) FreeLibrary(skin_);
  app_.reset();
  CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  session_.reset();
}

namespace {

// One turn of the main loop: waiting messages through the modeless boxes'
// filter, then the event loop.
void DispatchWaiting(double seconds) {
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (IsQVOMsgboxMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  RunCurrentEventLoop(seconds);
}

std::function<bool()> gInsideStep;
UINT_PTR gInsideTimer = 0;

// A step that pumps messages itself (waiting for a settled picture, say)
// meets its own timer again: that nested turn is skipped, so the step is
// never run inside itself nor destroyed while it runs.
void CALLBACK RunInsideStep(HWND, UINT, UINT_PTR, DWORD) {
  static bool running = false;
  if (running) return;
  running = true;
  // An empty step counts as finished, which stops the timer.
  const bool finished = !gInsideStep || gInsideStep();
  running = false;
  if (finished) {
    KillTimer(nullptr, gInsideTimer);
    gInsideTimer = 0;
    gInsideStep = nullptr;
  }
}

}  // namespace

// The condition is tested before the first turn and once more for the result, so it must bear
// repeated calls without side effects. After 60 seconds the result is false unless the condition
// holds at that last look.
bool OnScreenFrame::PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < deadline) DispatchWaiting(0.02);
  return done();
}

void OnScreenFrame::PumpFor(std::chrono::milliseconds time) {
  x_.Sync();
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) DispatchWaiting(0.01);
}

// Returns at once; the step then runs about every 20 ms until it returns true. A new step replaces
// one still pending and takes over its timer.
void OnScreenFrame::WhileInsideTheLoop(std::function<bool()> step) {
  constexpr UINT kStepMilliseconds = 20;
  gInsideStep = std::move(step);
  if (gInsideTimer == 0) gInsideTimer = SetTimer(nullptr, 0, kStepMilliseconds, &RunInsideStep);
}

// Each step takes at least two timer turns, one to act and a later one to see the effect. With two
// steps whose effects show at once, turn 1 acts, turn 2 moves next to 1, turn 3 acts, and turn 4
// moves next to 2 and ends the script.
void OnScreenFrame::RunSteps(std::vector<UserStep> steps, std::function<HWND()> shownWindow,
                             std::function<void()> giveUp) {
  struct Progress {
    std::size_t next = 0;
    bool acted = false;
    bool acting = false;  // a step that pumps messages itself is not entered again
    std::chrono::steady_clock::time_point since;
  };
  // The step is stored as a copyable std::function that outlives this call, so progress and script
  // are held by shared pointers.
  auto progress = std::make_shared<Progress>();
  auto script = std::make_shared<std::vector<UserStep>>(std::move(steps));
  WhileInsideTheLoop([progress, script, shownWindow, giveUp] {
    const HWND window = shownWindow();
    // Neither acting nor checking happens while the window is missing or hidden, and this wait has
    // no time limit.
    if (window == nullptr || !Wyndle::IsWindowVisible(window)) return false;
    Progress& p = *progress;
    if (p.acting) return false;
    if (p.next >= script->size()) return true;
    if (!p.acted) {
      p.acted = true;
      p.since = std::chrono::steady_clock::now();
      p.acting = true;
      (*script)[p.next].act();
      p.acting = false;
      return false;
    }
    if ((*script)[p.next].shown()) {
      ++p.next;
      p.acted = false;
    } else if (std::chrono::steady_clock::now() - p.since > std::chrono::seconds(30)) {
      // The failure does not stop the test by itself; giveUp lets the caller end the loop the test
      // is blocked in. It is called unchecked, so it must not be empty.
      ADD_FAILURE() << "step " << p.next << " did not take effect";
      giveUp();
      return true;
    }
    return p.next >= script->size();
  });
}

RECT OnScreenFrame::ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

void OnScreenFrame::Click(HWND window) {
  // Clicks alternate a little left and right of the middle: two quick
  // clicks at one place would make a double click.
  static int side = 1;
  side = -side;
  constexpr int kAside = 6;
  const RECT rect = ScreenRect(window);
  // For a window from 100 to 200 the clicks fall at 144 and 156 in turn. A window narrower than 13
  // pixels would be missed by some of them.
  x_.Click((rect.left + rect.right) / 2 + side * kAside, (rect.top + rect.bottom) / 2);
}

std::vector<std::uint32_t> OnScreenFrame::SettledPixels(HWND window) {
  return SettledPixelsIn([window] { return ScreenRect(window); });
}

// The place is asked for again at each look, since the window may move or grow meanwhile. Two
// equal pictures in a row count as settled; after 50 looks, about three seconds, the last picture
// is returned without a failure.
std::vector<std::uint32_t> OnScreenFrame::SettledPixelsIn(const std::function<RECT()>& place) {
  const auto shown = [&] {
    const RECT rect = place();
    return x_.ShownPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  };
  std::vector<std::uint32_t> before = shown();
  for (int look = 0; look < 50; ++look) {
    DispatchWaiting(0.06);
    std::vector<std::uint32_t> now = shown();
    if (now == before) return now;
    before = std::move(now);
  }
  return before;
}

RECT OnScreenFrame::FramedRect(HWND window) {
  Rect structure{};
  const WindowRef ref = Wyndle::GetWindowRef(window);
  if (ref == nullptr || GetWindowBounds(ref, kWindowStructureRgn, &structure) != noErr) return ScreenRect(window);
  return RECT{structure.left, structure.top, structure.right, structure.bottom};
}

void OnScreenFrame::ExpectMatchesGolden(HWND window, const std::string& name) {
  // The whole window as the user sees it, once it has stopped changing: its
  // content and the frame the window system draws around it (a title bar
  // and borders, or none for a bare pop-up).
  SettledPixelsIn([window] { return FramedRect(window); });
  // Measured only after settling, so that the shot has the final bounds.
  const RECT rect = FramedRect(window);
  const std::filesystem::path shot = app_->Root() / (name + ".png");
  ASSERT_TRUE(x_.SavePng(shot.string(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
  // With this variable set, the shot is copied out as a new golden picture and nothing is
  // compared.
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    std::filesystem::copy_file(shot, std::filesystem::path(out) / (name + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  const std::filesystem::path golden = std::filesystem::path(QUORVIN_MESSAGE_BOX_GOLDEN) / (name + ".png");
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
  const long differing = d3dtest::DifferingPixels(golden, shot);
  // A negative count would pass the upper limit below, so it is checked separately.
  EXPECT_GE(differing, 0) << "compare could not compare " << golden;
  // Half a percent of the pixels may differ: 400 for a window of 400 by 200.
  EXPECT_LE(differing, (rect.right - rect.left) * (rect.bottom - rect.top) / 200) << name;
}

std::string OnScreenFrame::StatusPaneText(HWND window, int pane) {
  // Starts empty, so a window that does not answer the message gives an empty string.
  char text[kStatusTextSize] = "";
  SendMessageA(window, kCwStatusGetText, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace frametest
