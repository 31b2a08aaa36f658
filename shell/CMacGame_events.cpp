// The application's Carbon events: activation and suspension, quit, the
// library's pause and resume, mouse confinement in full screen, window
// activation and the application-level commands.
#include <algorithm>
#include <cmath>

#include "CCommandLine.h"
#include "CDateTime.h"
#include "CDisplayManager.h"
#include "CImage.h"
#include "CMacGame.h"
#include "CMenuUtilities.h"
#include "CMouseUtilities.h"
#include "COpenGLUtilities.h"
#include "CProcessUtilities.h"
#include "CTextUtilities.h"
#include "CiLifeExtras.h"
#include "CGDirectDisplay.h"
#include "Displays.h"
#include "Events.h"
#include "HIView.h"
#include "QDCursors.h"
#include "QDOffscreen.h"
#include "ShellSettings.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"

namespace {

// DoConfinedMouseEvent puts this mark on an event before passing it on, so that the same event
// arriving a second time is recognised and not sent round again.
constexpr EventParamName kParamMouseHandled = ShellCode("pmhd");
constexpr EventParamName kParamWindowMouseLocation = ShellCode("wmou");
constexpr EventParamName kParamWindowRef = ShellCode("wind");
// Win32 message numbers. The shell posts these to the game's window so that a Carbon event reaches
// the game in the form its window procedure expects.
constexpr UINT kMessageSize = 0x05;
constexpr UINT kMessageActivate = 0x06;
constexpr UINT kMessageKillFocus = 0x08;
constexpr UINT kMessageActivateApp = 0x1C;
constexpr UINT kMessageCommand = 0x111;
// The low word of this activation parameter is 0, meaning inactive, and the high word is 1,
// meaning minimised.
constexpr WPARAM kInactiveMinimised = 0x10000;

// A game that draws its window without OpenGL (through the Win32 layer
// alone) has no context to read: its picture is the window's content as
// its port holds it.
void SaveWindowScreenshot(WindowRef window, const CString& name, const CString& comment) {
  CGrafPtr port = GetWindowPort(window);
  PixMapHandle pixels = GetPortPixMap(port);
  // The image format used below has four bytes to a pixel, so other depths are declined. The lock
  // is tried last: if an earlier test fails, nothing has been locked and returning needs no
  // unlock.
  if (pixels == nullptr || GetPixDepth(pixels) != 32 || LockPortBits(port) != noErr) return;
  Rect bounds{};
  GetPortBounds(port, &bounds);
  // The row length comes from the pixel map and not from the width, because rows in a port may be
  // padded beyond the last visible pixel.
  const CImageBuffer content(static_cast<uint32_t>(bounds.right - bounds.left),
                             static_cast<uint32_t>(bounds.bottom - bounds.top), kIBFormatXRGB8888,
                             GetPixRowBytes(pixels), static_cast<const void*>(GetPixBaseAddr(pixels)));
  content.SaveScreenshot(name, comment);
  // Unlocked only after the save, since the base address handed to the image buffer can be relied
  // on only while the bits are locked.
  UnlockPortBits(port);
}
constexpr UINT kInformationStyle = 0x40;
// Windows whose 'ousa' property has this value are passed over when DoEventActivate shows the
// windows again.
constexpr std::uintptr_t kRenderWindowMark = 2;
constexpr short kVersionList = 1000;
constexpr short kLabelList = 1004;

// Turns origin and size into edges, in QuickDraw's order of top, left, bottom, right. A 1024 by
// 768 screen at the origin gives 0, 0, 768, 1024.
Rect MainScreenBounds() {
  const CGRect bounds = CGDisplayBounds(CGMainDisplayID());
  return Rect{static_cast<short>(bounds.origin.y), static_cast<short>(bounds.origin.x),
              static_cast<short>(bounds.origin.y + bounds.size.height),
              static_cast<short>(bounds.origin.x + bounds.size.width)};
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The main screen's gamma set to the game's: each channel's ramp raised to
// 1 / gamma.
void ApplyGameGamma(float gamma) {
  // Zero would divide by zero below and a negative gamma has no meaning, so the screen's table is
  // left as it is.
  if (gamma <= 0.0f) return;
  GammaTable table{};
  table.entriesInUse = kGammaTableSize;
  for (std::uint32_t n = 0; n < kGammaTableSize; ++n) {
    // Dividing by the size less one makes the last entry exactly 1, so black and white stay fixed
    // and only the levels between move. With a gamma of 2, a level of 0.25 becomes 0.5.
    const float level = std::pow(static_cast<float>(n) / (kGammaTableSize - 1), 1.0f / gamma);
    table.red[n] = table.green[n] = table.blue[n] = level;
  }
  CDisplayManager::SetGammaTable(CDisplayManager::GetScreenDevice(), table);
}

bool HasSwitch(const char* name) { return CCommandLine::GetDefaultCommandLine().HasArgument(CString(name)); }

}  // namespace

// Carbon calls a plain function, so this static method finds the game through smMacGame and hands
// the event to its DoAppEvent. While there is no game object, events are declined.
OSStatus CMacGame::CallbackAppEvent(EventHandlerCallRef, EventRef event, void*) {
  if (smMacGame == nullptr) return shell::kEventNotHandled;
  CCarbonEvent wrapped(event);
  return smMacGame->DoAppEvent(wrapped);
}

// Sorts events by class and then by kind. The status returned matters: the not-handled value lets
// Carbon offer the event to further handlers, while noErr ends its journey. Activation and
// deactivation are declined even after the work is done, so the standard handling still takes
// place.
OSStatus CMacGame::DoAppEvent(CCarbonEvent& event) {
  switch (event.GetClass()) {
    case kEventClassApplication:
      if (event.IsKind(kEventAppDeactivated)) return DoEventDeactivate();
      if (event.IsKind(kEventAppQuit)) return DoEventEndRequest();
      if (event.IsKind(kEventAppActivated)) return DoEventActivate();
      return shell::kEventNotHandled;
    case kEventClassPause:
      if (event.IsKind(kEventPauseApplication)) return DoPelloryEventPause();
      if (event.IsKind(kEventResumeApplication)) return DoPelloryEventUnpause();
      return shell::kEventNotHandled;
    case kEventClassMouse:
      // The mouse is confined only in full screen; otherwise its events go on untouched.
      if (mGameWindow == nullptr || !mFullScreen) return shell::kEventNotHandled;
      return DoConfinedMouseEvent(event);
    case kEventClassWindow: {
      // This branch only watches the game window gain and lose activation in order to switch the
      // mouse connection. It declines the event in every case, so the window's normal activation
      // goes ahead.
      if (!mDisconnectMouse) return shell::kEventNotHandled;
      WindowRef window = nullptr;
      event.GetParameter(kEventParamDirectObject, typeWindowRef, sizeof window, &window);
      if (window != mGameWindow) return shell::kEventNotHandled;
      if (event.IsKind(kEventWindowActivated)) DisconnectMouse(true);
      if (event.IsKind(kEventWindowDeactivated)) DisconnectMouse(false);
      return shell::kEventNotHandled;
    }
    case kEventClassCommand:
      if (event.IsKind(kEventCommandProcess)) return DoCommandEvent(event);
      return shell::kEventNotHandled;
    default: return shell::kEventNotHandled;
  }
}

// The shell's own commands are matched first. Any other command chosen from a menu is offered to
// DoEventGameMenu, and the rest are declined.
OSStatus CMacGame::DoCommandEvent(CCarbonEvent& event) {
  HICommandExtended command{};
  if (event.GetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command) != noErr) {
    return shell::kEventNotHandled;
  }
  switch (command.commandID) {
    case ShellCode("tfls"): SetFullScreen(!mFullScreen); return noErr;
    case ShellCode("abou"): return DoEventAbout();
    case ShellCode("quit"):
      // Quit from the menus asks; a quit posted from outside them (the
      // program told to end) does not.
      return (command.attributes & kHICommandFromMenu) != 0 ? DoEventQuit() : DoEventEndRequest();
    case ShellCode("tpfl"): return noErr;
    case ShellCode("tsst"): return DoEventTakeScreenshot();
    default:
      // The menu fields of the command's source hold meaningful values only when it came from a
      // menu, and DoEventGameMenu reads them, so this test has to come first.
      if ((command.attributes & kHICommandFromMenu) != 0) return DoEventGameMenu(command);
      return shell::kEventNotHandled;
  }
}

// Keeps the pointer inside the game window's content, corrects the event to match and then sends
// it straight to the window. Its status is whatever the window's handlers return.
OSStatus CMacGame::DoConfinedMouseEvent(CCarbonEvent& event) {
  if (event.GetParameterBool(kParamMouseHandled)) return noErr;
  const unsigned char handled = 1;
  // The mark must be set before the send at the end. An event the window does not handle travels
  // on to the application's handlers, which would bring it back here and send it without end.
  event.SetParameter(kParamMouseHandled, typeBoolean, sizeof handled, &handled);
  CGPoint location{};
  if (const OSStatus status = event.GetParameter(kEventParamMouseLocation, typeHIPoint, sizeof location, &location);
      status != noErr) {
    return status;
  }
  Rect content{};
  if (const OSStatus status = GetWindowBounds(mGameWindow, kWindowContentRgn, &content); status != noErr) {
    return status;
  }
  CGPoint clamped = location;
  // The right and bottom edges lie just outside the content, hence the 1 taken off. With content
  // from 0 to 800, an x of 805 becomes 799.
  clamped.x = std::clamp<double>(location.x, content.left, content.right - 1);
  clamped.y = std::clamp<double>(location.y, content.top, content.bottom - 1);
  if (clamped.x != location.x || clamped.y != location.y) {
    // The real cursor is pulled back as well, so that what the player sees agrees with the
    // position in the event. A Point takes the vertical value first.
    CMouseUtilities::SetCursorPosition(Point{static_cast<short>(clamped.y), static_cast<short>(clamped.x)});
  }
  event.SetParameter(kEventParamMouseLocation, typeHIPoint, sizeof clamped, &clamped);
  // The event also carries a position relative to the window, which must follow the clamped one. A
  // pointer at 130, 70 over content starting at 100, 50 gives 30, 20.
  const CGPoint local{clamped.x - content.left, clamped.y - content.top};
  if (event.SetParameter(kParamWindowMouseLocation, typeHIPoint, sizeof local, &local) != noErr) {
    return shell::kEventNotHandled;
  }
  return SendEventToEventTarget(event.GetEvent(), GetWindowEventTarget(mGameWindow));
}

// Suspends the game. mSuspended makes a second deactivation do nothing and tells DoEventActivate
// that there is something to undo. What the return needs is recorded before the windows, gamma and
// resolution are changed.
OSStatus CMacGame::DoEventDeactivate() {
  if (mGameWindow == nullptr || mSuspended) return shell::kEventNotHandled;
  if (CanPause()) CProcessUtilities::PauseSoundsAndMovies();
  if (mSetiChatAway) CiLifeExtras::SetiChatToAvailable();
  mSuspended = true;
  // Taken before full screen may be ended below. DoEventActivate compares it with the bounds it
  // finds on return.
  mScreenBoundsAtDeactivate = MainScreenBounds();
  if (GetGameFlag(shell::kRegValueRestoreMouseOnSuspend, false)) GetGlobalMouse(&mMouseAtDeactivate);
  if (HWND handle = GameWindowHandle(); handle != nullptr) {
    // These messages are posted and not sent, so they wait in the queue until the game's own
    // message loop fetches them.
    PostMessageA(handle, kMessageActivateApp, 0, 0);
    PostMessageA(handle, kMessageActivate, kInactiveMinimised, 0);
    PostMessageA(handle, kMessageSize, 0, 0);
    PostMessageA(handle, kMessageKillFocus, reinterpret_cast<WPARAM>(handle), 0);
  }
  DeactivateSelf();
  if (!HasSwitch(shell::kCmdLineDebugIgnoreSuspend) && GetPropertyNumber(ShellCode("isfs")) != 0) {
    // Starts at the game window and walks to those behind it, hidden ones included; windows in
    // front of it are not visited.
    for (WindowRef window = mGameWindow; window != nullptr;
         window = GetNextWindowOfClass(window, kAllWindowClasses, false)) {
      HideWindow(window);
    }
  }
  // Gives the displays back their ColorSync settings, undoing ApplyGameGamma while other programs
  // are in front.
  if (mUseGameGamma) CGDisplayRestoreColorSyncSettings();
  if (mFullScreen && GetGameFlag(shell::kRegValueRestoreResOnSuspend, false) &&
      CDisplayManager::GetDisplayManager() != nullptr && CDisplayManager::IsFullScreen() &&
      CDisplayManager::GetScreenDevice().IsValid()) {
    CDisplayManager::EndFullScreen(false);
  }
  if (mPauseiTunes) CiLifeExtras::PlayiTunes();
  // The pause itself comes last, once the windows, gamma and resolution have been dealt with.
  if (CanPause()) {
    double noWait = 0.0;
    CProcessUtilities::PauseApplication(&noWait);
  }
  return shell::kEventNotHandled;
}

// Undoes DoEventDeactivate, and does nothing unless a suspension came first, as with the
// activation at launch. The screen mode comes back before the gamma, the mouse and the windows,
// which all depend on it.
OSStatus CMacGame::DoEventActivate() {
  if (!mSuspended) return shell::kEventNotHandled;
  if (mPauseiTunes) CiLifeExtras::PauseiTunes();
  if (mSetiChatAway) {
    CiLifeExtras::SetiChatMessage(miChatAwayMessage);
    CiLifeExtras::SetiChatToAway();
  }
  const bool restoreResolution = GetGameFlag(shell::kRegValueRestoreResOnSuspend, false);
  if (mFullScreen) {
    COpenGLUtilities::ResetDockIconToAppIcon();
    // Full screen is begun again only if it is not already in force, using the resolution kept in
    // mSuspendedResolution.
    if (restoreResolution && CDisplayManager::GetDisplayManager() != nullptr && !CDisplayManager::IsFullScreen() &&
        CDisplayManager::GetScreenDevice().IsValid()) {
      const std::string ddraw = shell::kDirectDrawConfigKey;
      CDisplayManager::BeginFullScreen(
          CDisplayManager::GetScreenDevice(), static_cast<short>(mSuspendedResolution.width),
          static_cast<short>(mSuspendedResolution.height), mSuspendedResolution.depth, 0,
          Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, ddraw.c_str(), shell::kDDrawBlankAllScreens),
          Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, ddraw.c_str(), shell::kDDrawFadeOnFullScreen), nullptr);
    }
  }
  if (mUseGameGamma) ApplyGameGamma(mGameGamma);
  // The saved position belongs to the screen as it was before suspension, so it is applied only
  // after the resolution is back.
  if (GetGameFlag(shell::kRegValueRestoreMouseOnSuspend, false)) CMouseUtilities::SetCursorPosition(mMouseAtDeactivate);
  for (WindowRef window = mGameWindow; window != nullptr;
       window = GetNextWindowOfClass(window, kAllWindowClasses, false)) {
    if (Wyndle::GetWindowProperty(window, ShellCode("ousa")) == kRenderWindowMark) continue;
    HWND handle = Wyndle::GetWindowHandle(window);
    // A window without a Win32 handle is shown regardless. One with a handle is shown only if the
    // Win32 layer counts it as visible, so a window the game itself had hidden stays hidden.
    if (handle == nullptr || Wyndle::IsWindowVisible(handle)) ShowWindow(window);
  }
  // The argument is true when the main screen differs from the one left behind, for example 800 by
  // 600 then and 1024 by 768 now.
  ActivateSelf(!SameRect(MainScreenBounds(), mScreenBoundsAtDeactivate));
  if (HWND handle = GameWindowHandle(); handle != nullptr) {
    PostMessageA(handle, kMessageSize, 0, 0);
    PostMessageA(handle, kMessageActivate, 1, 0);
    PostMessageA(handle, kMessageActivateApp, 1, 0);
  }
  if (mFullScreen) {
    SelectWindow(mGameWindow);
    if (restoreResolution) PositionGameWindow();
  }
  // Cleared at the end, which lets the next deactivation do its work again.
  mSuspended = false;
  mScreenBoundsAtDeactivate = Rect{};
  if (CanPause()) CProcessUtilities::UnpauseApplication();
  return shell::kEventNotHandled;
}

OSStatus CMacGame::DoEventAbout() {
  // A non-zero property is the number of the game's own about command, which is posted as if
  // chosen from its menu. Zero means the shell shows its own box.
  if (const long command = GetPropertyNumber(ShellCode("abou")); command != 0) {
    PostMessageA(GameWindowHandle(), kMessageCommand, static_cast<WPARAM>(command), 0);
    return noErr;
  }
  ShowAboutBox();
  return noErr;
}

void CMacGame::ShowAboutBox() {
  const CString name = GetPropertyText(ShellCode("pnam"));
  const CString version = GetGameVersion();
  CString title, text;
  title.Format("%s %s", name.GetNarrow(), version.GetNarrow());
  text.Format("%s %s\r%s\r\r%s\r", name.GetNarrow(), version.GetNarrow(),
              CTextUtilities::GetLocalisedIndString(kVersionList, 3).GetNarrow(),
              CTextUtilities::GetLocalisedIndString(kLabelList, 90).GetNarrow());
  // The arrow must be visible for the player to use the box. InitCursor also resets the hide
  // count, so the single HideCursor afterwards is enough in full screen.
  InitCursor();
  MessageBoxA(GameWindowHandle(), text.GetNarrow(), title.GetNarrow(), kInformationStyle);
  if (GetPropertyNumber(ShellCode("isfs")) != 0) HideCursor();
}

// Saves the OpenGL picture where there is one and the window's content otherwise. It answers noErr
// on every path, so the command goes no further.
OSStatus CMacGame::DoEventTakeScreenshot() {
  if (mGameWindow == nullptr) return noErr;
  CString name = Wyndle::GetRegistryString(HKEY_CURRENT_USER, GetPropertyText(ShellCode("regk")).GetNarrow(),
                                           shell::kRegValueCGScreenshotName);
  if (name.IsEmpty()) name = CString("CMacGame Picture");
  CDateTime now;
  now.GetTimeNow();
  const CString comment = CString("Application: ") + GetPropertyText(ShellCode("pnam")) + CString("\n") +
                          CString("Build: ") + GetGameVersion() + CString("\n") + CString("ScreenShot Taken: ") +
                          now.GetTimeAsString(true, true, 2, true) + CString("\n");
  COpenGLContext* context = COpenGLUtilities::GetCurrentContext();
  if (context == nullptr) {
    SaveWindowScreenshot(mGameWindow, name, comment);
    return noErr;
  }
  Rect port{};
  GetWindowBounds(mGameWindow, kWindowContentRgn, &port);
  // The area has the size of the window's content but starts at 0, 0, because it is measured
  // within the context and not on the screen.
  const CRect area(0, 0, static_cast<short>(port.right - port.left), static_cast<short>(port.bottom - port.top));
  // The image starts with no size, so a width still at zero after the read shows that no picture
  // was obtained.
  CImage image(0, 0, 32, 1);
  COpenGLUtilities::GetImageOfContext(context, area, image);
  CImageBuffer* buffer = image.GetImageBuffer();
  // A current context that draws nowhere (made but not yet attached to a
  // window) has no frame to read: the picture is then the window's own
  // content, instead of no picture at all.
  if (buffer == nullptr || buffer->GetWidth() == 0) {
    SaveWindowScreenshot(mGameWindow, name, comment);
    return noErr;
  }
  buffer->SaveScreenshot(name, comment);
  return noErr;
}

// A game's menu item carries its Win32 command number in 'wmen' and may name a receiving window in
// 'wmtg'. An item without a number is declined, as there is nothing to post.
OSStatus CMacGame::DoEventGameMenu(const HICommandExtended& command) {
  const unsigned long identifier = CMenuUtilities::GetMenuItemProperty(command.source.menu.menuRef,
                                                                       command.source.menu.menuItemIndex,
                                                                       ShellCode("wmen"));
  if (identifier == 0) return shell::kEventNotHandled;
  auto target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(
      CMenuUtilities::GetMenuItemProperty(command.source.menu.menuRef, command.source.menu.menuItemIndex,
                                          ShellCode("wmtg"))));
  // Without a window of its own, the item's command goes to the game window.
  if (target == nullptr) target = GameWindowHandle();
  PostMessageA(target, kMessageCommand, identifier, 0);
  return noErr;
}
