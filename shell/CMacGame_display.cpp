// The display side of the application object: the display options in the
// registry, the start-up checks of the screen mode, the video memory and
// known card problems, the main screen's gamma, and the game window's
// placement.
#include <cmath>
#include <cstdio>
#include <memory>

#include "CCommandLine.h"
#include "CDisplayManager.h"
#include "CErrorManaager.h"
#include "CInternetUtilities.h"
#include "CMacGame.h"
#include "COpenGLBufferObject.h"
#include "COpenGLUtilities.h"
#include "COpenGLVertexProgram.h"
#include "CSystemUtilities.h"
#include "CTextUtilities.h"
#include "CImage.h"
#include "CImagePane.h"
#include "CMacFilePath.h"
#include "CMacWindow.h"
#include "CProcessUtilities.h"
#include "CWindowUtilities.h"
#include "Displays.h"
#include "MenuBar.h"
#include "PAssert.h"
#include "ShellSettings.h"
#include "VxnDirect3DTexture.h"
#include "WinMessages.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "WindowSystem.h"

namespace {

constexpr unsigned long kErrorModeTooLarge = 10;
constexpr unsigned long kErrorVRAMUnknown = 12;
constexpr unsigned long kErrorCardIssue = 28;
constexpr unsigned long kEntryBelowMinimumVRAM = 7;
constexpr unsigned long kEntryBelowRecommendedVRAM = 8;
// One MiB of slack for cards that report slightly less than their nominal memory. With a minimum
// of 128 MiB (134217728 bytes), a total of 127 MiB (133169152) still counts as too little, and one
// byte more passes.
constexpr long kVRAMTolerance = 0x100000;
constexpr int kIssueHelpButton = 3;
constexpr short kWebFormats = 1009;
constexpr short kPlatformStrings = 1010;
constexpr double kSplashFadeSeconds = 0.5;
constexpr double kSplashPumpSeconds = 0.5;
constexpr const char* kInitialBackgroundColour = "InitialWindowBackgroundColor";
// Win32 message numbers for size, activate and activate application, which SetGameWindow posts to
// the game's window.
constexpr UINT kMessageSize = 0x05;
constexpr UINT kMessageActivate = 0x06;
constexpr UINT kMessageActivateApp = 0x1C;
// The no-redraw bit (0x08) and the no-activate bit (0x10) of SetWindowPos. The keep-order bit
// (0x04) is absent, so the null window passed with these flags puts the game window on top.
constexpr UINT kNoRedrawNoActivate = 0x18;
constexpr short kWindowLeftGap = 10;
constexpr short kWindowTopGap = 30;

// The height of the menu bar over the main display; 0 while it is hidden.
short MenuBarHeight() { return IsMenuBarVisible() ? static_cast<short>(wshost::kMenuBarHeight) : 0; }

// The game's registry path below HKEY_CURRENT_USER. Callers keep the returned string in a local,
// because the registry calls take its c_str() pointer.
std::string GameKey(CMacGame& game) { return game.GetPropertyText(ShellCode("regk")).GetNarrow(); }

bool HasSwitch(const char* name) { return CCommandLine::GetDefaultCommandLine().HasArgument(CString(name)); }

// The shift drops any part of a MiB: 67108864 bytes gives "64", and so does one byte less than 65
// MiB.
CString MiBText(long bytes) {
  CString text;
  text.Format("%ld", bytes >> 20);
  return text;
}

// A DWORD of the game key, or `missing`.
DWORD GameDWord(const std::string& key, const char* name, DWORD missing) {
  // The fallback is put in first and the result of the read is not looked at, so it stands
  // whenever the read stores nothing.
  DWORD value = missing;
  Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), name, value);
  return value;
}

void SetGameDWord(const std::string& key, const char* name, DWORD value) {
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), name, value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Display options

int CMacGame::LoadDisplayOptions(VideoOptions& options) {
  const std::string key = GameKey(*this);
  // The options are built in layers: cleared, then the game's default mode from its properties,
  // then whatever the registry holds. A later layer replaces an earlier one only where it has a
  // value.
  options = VideoOptions{};
  options.width = static_cast<std::uint32_t>(GetPropertyNumber(ShellCode("dwnw")));
  options.height = static_cast<std::uint32_t>(GetPropertyNumber(ShellCode("dwnh")));
  options.depth = static_cast<std::uint32_t>(GetPropertyNumber(ShellCode("dvid")));
  // The form with an output argument tells a missing value from a stored false, so a missing flag
  // leaves the cleared option alone.
  bool flag = false;
  if (Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueUseDesktopRes, flag)) {
    options.useDesktopResolution = flag;
  }
  if (Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueUseDesktopDepth, flag)) {
    options.useDesktopDepth = flag;
  }
  options.width = GameDWord(key, shell::kRegValueScreenWidth, options.width);
  options.height = GameDWord(key, shell::kRegValueScreenHeight, options.height);
  options.depth = GameDWord(key, shell::kRegValueScreenDepth, options.depth);
  // The refresh rate is stored as the raw bits of a 16.16 fixed-point number, so 60 Hz is the
  // DWORD 3932160. 0 stands when no rate was stored.
  options.refreshRate = static_cast<Fixed>(GameDWord(key, shell::kRegValueRefreshRate, 0));
  DWORD fsaa = 0;
  // Antialiasing is kept under the Direct3D key, not the game's own; SaveDisplayOptions and
  // SaveDefaultDisplayOptions have to use the same place.
  if (Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, shell::kDirect3DConfigKey, shell::kD3DFSAALevel, fsaa)) {
    options.fsaa = fsaa;
  }
  return 0;
}

// Writes the values that LoadDisplayOptions reads, under the same names and keys. It does not
// flush the registry; DoStartupDialog does that once it has also rebuilt the command line.
int CMacGame::SaveDisplayOptions(const VideoOptions& options) {
  const std::string key = GameKey(*this);
  SetGameFlag(shell::kRegValueUseDesktopRes, options.useDesktopResolution != 0);
  SetGameFlag(shell::kRegValueUseDesktopDepth, options.useDesktopDepth != 0);
  SetGameDWord(key, shell::kRegValueScreenWidth, options.width);
  SetGameDWord(key, shell::kRegValueScreenHeight, options.height);
  SetGameDWord(key, shell::kRegValueScreenDepth, options.depth);
  SetGameDWord(key, shell::kRegValueRefreshRate, static_cast<DWORD>(options.refreshRate));
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, shell::kDirect3DConfigKey, shell::kD3DFSAALevel, options.fsaa);
  return 0;
}

// Without `force` only missing values are written, so the user's earlier choices survive each
// start; with it everything listed here goes back to its default. DoStartupDialog calls this
// before LoadDisplayOptions, which therefore finds a full set.
int CMacGame::SaveDefaultDisplayOptions(bool force) {
  const std::string key = GameKey(*this);
  // Both helpers take the key path as an argument because the defaults are spread over the game,
  // Direct3D and DirectDraw keys.
  auto dword = [&](const char* path, const char* name, DWORD value) {
    if (force || !Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, path, name)) {
      Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, path, name, value);
    }
  };
  auto flag = [&](const char* path, const char* name, bool value) {
    if (force || !Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, path, name)) {
      Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, path, name, value);
    }
  };
  dword(key.c_str(), shell::kRegValueScreenDepth, static_cast<DWORD>(GetPropertyNumber(ShellCode("dvid"))));
  dword(key.c_str(), shell::kRegValueScreenWidth, static_cast<DWORD>(GetPropertyNumber(ShellCode("dwnw"))));
  dword(key.c_str(), shell::kRegValueScreenHeight, static_cast<DWORD>(GetPropertyNumber(ShellCode("dwnh"))));
  dword(key.c_str(), shell::kRegValueRefreshRate, 0);
  flag(key.c_str(), shell::kRegValueUseDesktopRes, false);
  flag(key.c_str(), shell::kRegValueUseDesktopDepth, false);
  flag(key.c_str(), shell::kRegValueRestoreResOnSuspend, true);
  flag(key.c_str(), shell::kRegValueRestoreMouseOnSuspend, true);
  flag(key.c_str(), shell::kRegValueRunEvenIfNotEnoughVRAM, false);
  dword(shell::kDirect3DConfigKey, shell::kD3DFSAALevel, 0);
  flag(shell::kDirectDrawConfigKey, shell::kDDrawBlankAllScreens, true);
  flag(shell::kDirectDrawConfigKey, shell::kDDrawFadeOnFullScreen, true);
  RegFlushKey(HKEY_CURRENT_USER);
  return 0;
}

// ---------------------------------------------------------------------------
// Gamma

int CMacGame::SaveDisplayGammaTable() {
  // Only the first successful read is kept. A later call could otherwise replace the user's own
  // table with one the game has already altered.
  if (mHaveSavedGammaTable) return 0;
  const OSStatus result = CDisplayManager::GetGammaTable(CDisplayManager::GetScreenDevice(), mSavedGammaTable);
  // A failed read leaves the flag false, which turns RestoreDisplayGammaTable into a no-op. The
  // error itself goes back to InitialiseDisplay and becomes the result of that step.
  mHaveSavedGammaTable = result == noErr;
  return result;
}

int CMacGame::RestoreDisplayGammaTable() {
  // Without this test the member's initial contents, never read from a screen, would be loaded as
  // gamma. The flag stays set after a restore, so restoring can be repeated.
  if (!mHaveSavedGammaTable) return 0;
  return CDisplayManager::SetGammaTable(CDisplayManager::GetScreenDevice(), mSavedGammaTable);
}

// Only records the value and touches no screen. The flag tells DoStartupDialog to write the gamma
// to the registry once the dialog is confirmed.
void CMacGame::SetGameGamma(float gamma) {
  mGameGamma = gamma;
  mUseGameGamma = true;
}

// ---------------------------------------------------------------------------
// The display start-up step

int CMacGame::InitialiseDisplay() {
  const std::string key = GameKey(*this);
  CDisplayRef screen = CDisplayManager::GetScreenDevice();
  DeviceInfo card;
  CDisplayManager::GetDeviceinfo(screen, card);
  const CString renderer = COpenGLUtilities::GetGraphicsCardRenderer(screen);

  DWORD vendor = 0, device = 0;
  CString storedRenderer;
  // A change counts only when all three stored values exist and at least one differs. On a first
  // run nothing is stored, so VideoCardHasChanged is not called.
  if (Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueCardVendorID, vendor) &&
      Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueCardDeviceID, device) &&
      Wyndle::GetRegistryString(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueCardRenderer, storedRenderer) &&
      (vendor != card.vendorID || device != card.deviceID || storedRenderer != renderer)) {
    VideoCardHasChanged(screen);
  }
  // The card is recorded only after the comparison; stored earlier, the new values would match
  // themselves and no change would be noticed.
  SetGameDWord(key, shell::kRegValueCardVendorID, card.vendorID);
  SetGameDWord(key, shell::kRegValueCardDeviceID, card.deviceID);
  Wyndle::SetRegistryString(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueCardRenderer, renderer);

  // The first non-zero result skips the remaining checks, but the set-up below still runs before
  // it is returned. CheckDisplayRes has to come first, because it may write the desktop's mode
  // into the values that CheckDisplayVRAM reads.
  int result = CheckDisplayRes();
  if (result == 0) result = CheckDisplayVRAM(screen);
  if (result == 0) result = CheckDisplayIssues(screen);
  if (result == 0) result = SaveDisplayGammaTable();

  if (!Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, Wyndle::kConfigKey, kInitialBackgroundColour)) {
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, kInitialBackgroundColour, 0);
  }
  RegFlushKey(HKEY_CURRENT_USER);
  CDisplayManager::GetMsgBroadcaster().AddListener(this);
  // These switches are read after VideoCardHasChanged may have deleted them; a deleted one comes
  // back as the false given here.
  COpenGLBufferManager::SetShoudlUseVBO(GetGameFlag(shell::kRegValueUseVBO, false));
  COpenGLVertexProgram::SetShoudlUsePLVP(GetGameFlag(shell::kRegValueUsePLVP, false));
  COpenGLVertexProgram::InitializePLVPManager();
  Vexilon::VxnDirect3DTexture::UseCOpenGLTexture(GetGameFlag(shell::kRegValueUseCOpenGLTexture, false));
  return result;
}

// Forgets the rendering switches that were chosen for the previous card, so that InitialiseDisplay
// reads them as off later in the same start. Its caller ignores the -1 given when the game key
// cannot be opened.
int CMacGame::VideoCardHasChanged(CDisplayRef) {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, GameKey(*this).c_str(), &key) != ERROR_SUCCESS) return -1;
  for (const char* name : {shell::kRegValueUseVBO, shell::kRegValueUsePLVP, shell::kRegValueUseCOpenGLTexture}) {
    RegDeleteValueA(key, name);
  }
  RegCloseKey(key);
  return 0;
}

int CMacGame::CheckDisplayRes() {
  const std::string key = GameKey(*this);
  // Forbidding the monitor switch amounts to asking for both the desktop's size and its depth,
  // whatever the registry flags say.
  const bool noSwitch = HasSwitch(shell::kCmdLineNoMonitorSwitch);
  const bool desktopRes = noSwitch || GetGameFlag(shell::kRegValueUseDesktopRes, false);
  const bool desktopDepth = noSwitch || GetGameFlag(shell::kRegValueUseDesktopDepth, false);
  if (!desktopRes && !desktopDepth) return 0;
  ResInfo mode;
  // The mode is needed only when something is taken from the desktop; failing to read it then ends
  // the start.
  if (const OSStatus result = CDisplayManager::GetCurrentResolution(mode); result != noErr) return result;
  if (desktopRes) {
    SetGameDWord(key, shell::kRegValueScreenWidth, mode.width);
    SetGameDWord(key, shell::kRegValueScreenHeight, mode.height);
    // Converted to the 16.16 form that LoadDisplayOptions expects: 60.0 becomes 3932160, and 59.94
    // is rounded to 3928228.
    SetGameDWord(key, shell::kRegValueRefreshRate, static_cast<DWORD>(std::lround(mode.refreshRate * 65536.0)));
  }
  // A desktop at any other depth leaves the stored depth as it was.
  if (desktopDepth && (mode.depth == 16 || mode.depth == 32)) SetGameDWord(key, shell::kRegValueScreenDepth, mode.depth);
  return 0;
}

int CMacGame::CheckDisplayVRAM(CDisplayRef screen) {
  // The switch skips the whole step, including the error for an amount of memory that cannot be
  // determined.
  if (HasSwitch(shell::kCmdLineNoVRAMCheck)) return 0;
  const std::string key = GameKey(*this);
  const DWORD w0 = static_cast<DWORD>(GetPropertyNumber(ShellCode("dwnw")));
  const DWORD h0 = static_cast<DWORD>(GetPropertyNumber(ShellCode("dwnh")));
  const DWORD d0 = static_cast<DWORD>(GetPropertyNumber(ShellCode("dvid")));
  const long spare = GetPropertyNumber(ShellCode("spav"));
  const long minimum = GetPropertyNumber(ShellCode("minv"));
  const long recommended = GetPropertyNumber(ShellCode("recv"));

  const bool desktopRes = GameDWord(key, shell::kRegValueUseDesktopRes, 0) != 0;
  const bool desktopDepth = GameDWord(key, shell::kRegValueUseDesktopDepth, 0) != 0;
  const DWORD width = GameDWord(key, shell::kRegValueScreenWidth, w0);
  const DWORD height = GameDWord(key, shell::kRegValueScreenHeight, h0);
  const DWORD depth = GameDWord(key, shell::kRegValueScreenDepth, d0);
  // The game's own default mode is not tested, since it is also what a failed test falls back to.
  const bool chosenDiffers = desktopRes || desktopDepth || width != w0 || height != h0 || depth != d0;
  if (chosenDiffers && !CDisplayManager::CheckVRAM(static_cast<short>(width), static_cast<short>(height),
                                                   static_cast<short>(depth), static_cast<unsigned long>(spare))) {
    DoErrorDialog(kErrorModeTooLarge, CString(), CString());
    // The start goes on after this error. Both desktop flags have to be cleared with the mode, or
    // CheckDisplayRes would write the desktop's size or depth back at the next start.
    SetGameDWord(key, shell::kRegValueUseDesktopRes, 0);
    SetGameDWord(key, shell::kRegValueUseDesktopDepth, 0);
    SetGameDWord(key, shell::kRegValueScreenWidth, w0);
    SetGameDWord(key, shell::kRegValueScreenHeight, h0);
    SetGameDWord(key, shell::kRegValueScreenDepth, d0);
    SetGameDWord(key, shell::kRegValueRefreshRate, 0);
  }

  // The display manager answers 0 when no renderer tells its memory: the
  // amount cannot be determined, as a negative count would say.
  const long total = static_cast<std::int32_t>(CDisplayManager::GetTotalVRAM(screen));
  if (total <= 0) {
    DoErrorDialog(kErrorVRAMUnknown, CString(), CString());
    return shell::kResultRequirementFailed;
  }
  // Both memory alerts share this list, so their texts rely on its order: minimum first, then
  // recommended.
  CStringList explanation;
  explanation.push_back(MiBText(minimum));
  explanation.push_back(MiBText(recommended));
  const unsigned long table = static_cast<unsigned long>(GetPropertyNumber(ShellCode("erst")));
  // An unanswered minimum is 0, which makes the limit minus one MiB; the total is positive here,
  // so the test then cannot fail a card.
  if (total <= minimum - kVRAMTolerance) {
    CErrorManaager::DoErrorDialog(table, kEntryBelowMinimumVRAM, CStringList(), explanation);
    // The alert appears even when the user has chosen to run regardless; the flag only decides
    // whether the start ends. Either way the milder warning below is not shown as well.
    return GetGameFlag(shell::kRegValueRunEvenIfNotEnoughVRAM, false) ? 0 : shell::kResultRequirementFailed;
  }
  // Falling short of the recommended amount only warns and does not end the start.
  if (total <= recommended - kVRAMTolerance && !HasSwitch(shell::kCmdLineNoLowVRAMWarning)) {
    CErrorManaager::DoErrorDialog(table, kEntryBelowRecommendedVRAM, CStringList(), explanation);
  }
  return 0;
}

// Looks for the first listed problem that fits both the card and the system version. That entry
// alone decides the outcome, so the order in which GetVideoCardIssues lists them matters.
int CMacGame::CheckDisplayIssues(CDisplayRef screen) {
  std::vector<VideoCardIssue> issues;
  GetVideoCardIssues(issues);
  if (issues.empty()) return 0;
  const std::uint32_t cardType = COpenGLUtilities::GetGraphicsCardType(screen);
  const auto version = static_cast<std::int32_t>(CSystemUtilities::GetSystemVersion());
  for (const VideoCardIssue& issue : issues) {
    if (issue.mCardType != cardType) continue;
    // Both bounds are inclusive and -1 leaves a side open: with 10 and -1, version 9 is passed
    // over while 10 and everything above it match.
    if (issue.mMinSystemVersion != -1 && version < issue.mMinSystemVersion) continue;
    if (issue.mMaxSystemVersion != -1 && version > issue.mMaxSystemVersion) continue;
    // Any answer but the help button accepts the problem and lets the start go on, without looking
    // at further entries.
    if (DoErrorDialog(kErrorCardIssue, CString(), CString()) != kIssueHelpButton) return 0;
    CString address;
    // The pattern is itself a localised string, so every translation has to take these two texts
    // in this order.
    address.Format(CTextUtilities::GetLocalisedIndString(kWebFormats, 1).GetNarrow(),
                   GetPropertyText(ShellCode("fnfu")).GetNarrow(),
                   CTextUtilities::GetLocalisedIndString(kPlatformStrings, 1).GetNarrow());
    CInternetUtilities::LaunchURL(address);
    // Asking for help ends the start, leaving the user with the page just opened.
    return shell::kResultRequirementFailed;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The game window

bool CMacGame::CallbackValidateResolution(unsigned long width, unsigned long height) {
  // With no application object there is nobody to object, so every mode is accepted; the depth
  // validator does the same.
  return smMacGame == nullptr || smMacGame->ValidateResolution(width, height);
}

bool CMacGame::CallbackValidateDepth(unsigned long depth) {
  return smMacGame == nullptr || smMacGame->ValidateDepth(depth);
}

void CMacGame::SetGameWindow(WindowRef window, bool position) {
  if (smMacGame == nullptr) return;
  // Stored before anything else, because PositionGameWindow reads this member. A null window
  // clears it and skips the rest.
  smMacGame->mGameWindow = window;
  if (window == nullptr) return;
  Wyndle::SetWindowProperty(window, ShellCode("ousa"), 1);
  if (position) PositionGameWindow();
  // The splash window goes only after the game window has had its chance to be placed.
  smMacGame->CloseSplashWindow();
  smMacGame->DisconnectMouse(smMacGame->mDisconnectMouse);
  if (HWND handle = smMacGame->GameWindowHandle(); handle != nullptr) {
    // Posted rather than sent, so the window procedure gets them from the game's message loop
    // after this call has returned. The 1 in the two activation messages means active.
    PostMessageA(handle, kMessageSize, 0, 0);
    PostMessageA(handle, kMessageActivate, 1, 0);
    PostMessageA(handle, kMessageActivateApp, 1, 0);
  }
}

void CMacGame::PositionGameWindow() {
  if (smMacGame == nullptr) return;
  CMacGame& game = *smMacGame;
  // An alert could not be dealt with sensibly over a full-screen game. Nothing here turns the
  // alerts on again when the game later goes back to a window.
  if (PAssert::ShowAssertAlerts() && game.mFullScreen) PAssert::SetShowAssertAlerts(false);
  if (game.mFullScreen || !game.mGameWindowPlaced) {
    // Either kind of placement sets this flag, so a window shown after a full-screen placement is
    // not moved to the corner by a later call.
    game.mGameWindowPlaced = true;
    const CGRect screen = CGDisplayBounds(CGMainDisplayID());
    Rect placed{};
    if (game.mFullScreen) {
      // A Rect runs top, left, bottom, right: a 1920 by 1080 screen at the origin gives 0, 0,
      // 1080, 1920.
      placed = Rect{static_cast<short>(screen.origin.y), static_cast<short>(screen.origin.x),
                    static_cast<short>(screen.origin.y + screen.size.height),
                    static_cast<short>(screen.origin.x + screen.size.width)};
      // Both edges move together, so the width stays the same.
      if (placed.left < 0) {
        ++placed.left;
        ++placed.right;
      }
    } else if (game.mGameWindow != nullptr) {
      // Only the position changes; the size is that of the present content area. With the screen
      // at the origin and the menu bar hidden, an 800 by 600 window gets top 30, left 10, bottom
      // 630, right 810. A visible menu bar moves top and bottom down by its height.
      Rect port{};
      GetWindowBounds(game.mGameWindow, kWindowContentRgn, &port);
      const short top = static_cast<short>(screen.origin.y + kWindowTopGap + MenuBarHeight());
      const short left = static_cast<short>(screen.origin.x + kWindowLeftGap);
      placed = Rect{top, left, static_cast<short>(top + port.bottom - port.top),
                    static_cast<short>(left + port.right - port.left)};
    }
    // Without a game window the rectangle may still be all zeros, but then there is no handle
    // either and it is not used.
    if (HWND handle = game.GameWindowHandle(); handle != nullptr) {
      SetWindowPos(handle, nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                   kNoRedrawNoActivate);
    }
  }
  // Runs on every call, including those that leave the window where it is.
  game.DisconnectMouse(game.mDisconnectMouse);
}

// ---------------------------------------------------------------------------
// The splash window, shown only for a game that answers 'spls' (this
// program's game does not).

int CMacGame::OpenSplashWindow() {
  if (GetPropertyNumber(ShellCode("spls")) == 0) return 0;
  const CString pictureName = GetPropertyText(ShellCode("splp"));
  // Held by a unique_ptr until the pane takes it, so the early return on a failed load frees the
  // image.
  auto image = std::make_unique<CImage>(0, 0, 32, 1);
  const CMacFilePath picture(pictureName, CMacFilePath::kConvertPath);
  if (const OSStatus status = image->CreateFromFile(picture.GetFile(), true, 0, 0, false, 0, nullptr, 32);
      status != noErr) {
    // The picture's load error is the result of this start-up step, so a missing splash picture
    // ends the start.
    return status;
  }
  // Only the picture's size is used; the window's bounds start at zero whatever the origin of the
  // natural bounds.
  const CRect& natural = image->GetNaturalBounds();
  const CRect bounds(0, 0, static_cast<short>(natural.right - natural.left),
                     static_cast<short>(natural.bottom - natural.top));
  // An earlier splash window has to go before mSplashWindow is overwritten below, or nothing would
  // be left to delete it by.
  CloseSplashWindow();
  auto* window = new CMacWindow(kPlainWindowClass, kWindowNoAttributes, bounds, 0);
  new CImagePane(window->GetWindowRef(), bounds, image.release());  // the window's controls own it
  window->Reposition(nullptr, kWindowCenterOnMainScreen);
  // Made transparent before it is shown, so that the fade starts from nothing instead of after a
  // flash at full strength.
  SetWindowAlpha(window->GetWindowRef(), 0.0f);
  window->SetVisible(true);
  CWindowUtilities::FadeWindow(window->GetWindowRef(), kSplashFadeSeconds, 0.0f, 1.0f);
  mSplashWindow = window;
  return 0;
}

int CMacGame::PumpSplashWindow() {
  const EventTime end = GetCurrentEventTime() + kSplashPumpSeconds;
  // The member is tested again on each round because events handled inside Yield may close the
  // splash window. With no splash window the loop does not run at all.
  for (EventTime now = GetCurrentEventTime(); mSplashWindow != nullptr && now < end; now = GetCurrentEventTime()) {
    // Passing only the time left keeps the total near half a second however many events arrive:
    // after 0.2 seconds the next wait is given 0.3.
    CProcessUtilities::Yield(CProcessUtilities::kYieldEvents, 0, end - now);
  }
  return 0;
}

int CMacGame::CloseSplashWindow() {
  delete mSplashWindow;
  // Clearing the pointer makes repeated calls harmless, as deleting null does nothing, and it also
  // ends the loop in PumpSplashWindow.
  mSplashWindow = nullptr;
  return 0;
}
