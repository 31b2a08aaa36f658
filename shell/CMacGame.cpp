/*
 * Carries a Windows game through its life as a Mac application. Run performs the startup steps,
 * enters the Carbon event loop, whose callback hands control to the game's own WinMain, and
 * finishes with the terminate steps. The first startup step that returns a non-zero result ends
 * the start, but the terminate steps still run, so they have to cope with a start that stopped
 * halfway. Settings are looked up by four-letter codes through the GetProperty methods, where an
 * unknown code gives 0 or null. Static callbacks and getters reach the one current game through
 * smMacGame.
 */
#include "CMacGame.h"

#include "CCarbonUtilities.h"
#include "CCommandLine.h"
#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "CErrorManaager.h"
#include "CKeyboardUtilities.h"
#include "CMouseUtilities.h"
#include "COpenGLUtilities.h"
#include "CProcessUtilities.h"
#include "CSessionManager.h"
#include "CSystemUtilities.h"
#include "MenuResources.h"
#include "Menus.h"
#include "CTextUtilities.h"
#include "VersResource.h"
#include "CWindowManager.h"
#include "CiLifeExtras.h"
#include "Displays.h"
#include "QDCursors.h"
#include "ShellSettings.h"
#include "VxnSystem.h"
#include "WinMessages.h"
#include "WinModules.h"
#include "WinRegistry.h"
#include "WinWindows.h"

CMacGame* CMacGame::smMacGame = nullptr;

namespace {

// Error numbers from here up belong to the game's own table; DoErrorDialog subtracts this base
// before looking them up.
constexpr unsigned long kFirstGameErrorNumber = 1000;
constexpr short kUIStringList = 1006;
constexpr short kAwayMessageList = 1008;
constexpr short kAwayMessageItem = 74;
constexpr UINT kMessageQuit = 0x12;

// The Win32 handle the window layer records on each of its top-level Mac
// windows; null for a window it did not make.
HWND Win32Handle(WindowRef window) {
  constexpr PropertyCreator kWin32Creator = ShellCode("wynd");
  constexpr PropertyTag kWin32HandleTag = ShellCode("whnd");
  HWND handle = nullptr;
  // The size passed is that of a handle, and anything but noErr is treated as a window without
  // one, so callers need to test only for null.
  if (window == nullptr ||
      GetWindowProperty(window, kWin32Creator, kWin32HandleTag, sizeof handle, nullptr, &handle) != noErr) {
    return nullptr;
  }
  return handle;
}

using WinMainProc = int (*)(HINSTANCE, HINSTANCE, char*, int);

// The property as the base class answers it, for the constructor, which
// must not reach a subclass.
long BaseNumber(unsigned long code) {
  // Repeats the answers GetPropertyNumber gives for these codes; a change to 'itun' or 'icht'
  // there has to be made here as well.
  if (code == ShellCode("itun")) return 1;
  return 0;
}

}  // namespace

HWND CMacGame::GameWindowHandle() const { return Win32Handle(mGameWindow); }

// With the base numbers mPauseiTunes starts true and mSetiChatAway false. The away message is
// fetched in either case. From here on the static getters and the event loop's callback find this
// object.
CMacGame::CMacGame()
    : mPauseiTunes(BaseNumber(ShellCode("itun")) != 0),
      mSetiChatAway(BaseNumber(ShellCode("icht")) != 0),
      miChatAwayMessage(CTextUtilities::GetLocalisedIndString(kAwayMessageList, kAwayMessageItem)) {
  smMacGame = this;
}

CMacGame::~CMacGame() {
  // Named with its class because a destructor no longer reaches a subclass's version; the
  // qualification makes that plain. The pointer is cleared afterwards, so the static getters still
  // work while the splash closes.
  CMacGame::CloseSplashWindow();
  smMacGame = nullptr;
}

WindowRef CMacGame::GetGameWindow() { return smMacGame != nullptr ? smMacGame->mGameWindow : nullptr; }

// The address lies inside the game object, so it must not be kept beyond that object's life.
CGameRanger* CMacGame::GetGameRanger() { return smMacGame != nullptr ? &smMacGame->mGameRanger : nullptr; }

CString CMacGame::GetGameUIString(unsigned long index) {
  return CTextUtilities::GetLocalisedIndString(kUIStringList, static_cast<short>(index));
}

// The event loop takes a plain function, so the object is found through smMacGame; once the game
// is destroyed the call does nothing.
void CMacGame::CallbackRunSelf() {
  if (smMacGame != nullptr) smMacGame->RunSelf();
}

// Returns the startup result, not the game's: what WinMain returns is kept in mGameResult. When
// startup fails the event loop is skipped and the failing step's number comes back after the
// terminate steps.
int CMacGame::Run() {
  InitialiseTextEncodingOverride();
  // Read before the startup steps, which take time, so that it records whether the key was down at
  // launch.
  mCommandKeyDown = CKeyboardUtilities::IsCommandDown();
  mGameResult = 0;
  const int result = RunStartupSteps();
  if (result == 0) {
    EventLoopTimerRef documentsTimer = nullptr;
    if (!mDocumentsToOpen.empty()) {
      // A delay and an interval of 0 make a timer that fires once, as soon as the event loop runs.
      // The documents are thus opened from inside the loop and not during startup.
      InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &CMacGame::OpenDocumentsTimer, this, &documentsTimer);
    }
    CCarbonUtilities::RunApplicationEventLoopThroughTimer(&CMacGame::CallbackRunSelf);
    if (documentsTimer != nullptr) RemoveEventLoopTimer(documentsTimer);
  }
  RunTerminateSteps();
  return result;
}

void CMacGame::OpenDocumentsTimer(EventLoopTimerRef, void* game) {
  auto* self = static_cast<CMacGame*>(game);
  // The list is taken over and emptied before the first file is opened, so a document queued while
  // another is opening cannot disturb the loop over this one.
  const std::vector<CFile> documents = std::move(self->mDocumentsToOpen);
  self->mDocumentsToOpen.clear();
  for (const CFile& document : documents) self->DoOpenFile(document);
}

int CMacGame::RunStartupSteps() {
  using Step = int (CMacGame::*)();
  // The order matters: StartInitialiseSelf stores the default flags and initialises the GameRanger
  // bridge before anything further down can ask for them. A new step belongs after those whose
  // work it uses.
  for (Step step : {&CMacGame::StartInitialiseSelf, &CMacGame::InitialiseDisplayManagerModules,
                    &CMacGame::InitialiseToolbox, &CMacGame::InitialisePreferences, &CMacGame::InitialiseCommandLine,
                    &CMacGame::InitialiseRegion, &CMacGame::CheckSystemRequirements, &CMacGame::CheckUpgrader,
                    &CMacGame::DoStartupDialog}) {
    if (const int result = (this->*step)(); result != 0) return result;
  }
  OpenSplashWindow();  // a splash that cannot be shown does not stop the start
  if (const int result = CheckForUpdates(false); result != 0) return result;
  if (const int result = InitializeExtras(); result != 0) return result;
  if (const int result = CopyRequiredDataFilesToPrefs(); result != 0) return result;
  // The permissions are changed in every case, but a failure stops the start only when 'rprm' is
  // non-zero, as it is in the base class.
  const int permissions = ChangePermissionsOfDataFiles();
  if (GetPropertyNumber(ShellCode("rprm")) != 0 && permissions != 0) return permissions;
  for (Step step : {&CMacGame::InitialiseSelf, &CMacGame::InitialiseDisplay, &CMacGame::InitialiseMouse}) {
    if (const int result = (this->*step)(); result != 0) return result;
  }
  // StartInitialiseSelf has already initialised the SDK by this point. An ordinary single-machine
  // start leaves the lobby information unset.
  if (mGameRanger.IsHostOrClient()) {
    if (const int result = InitialiseMultiplayer(&mGameRanger); result != 0) return result;
  }
  return FinishInitialiseSelf();
}

// Also called after a failed start. The display is given back before the subclass hook and the
// toolbox go, and FinishTerminateSelf comes last, mirroring FinishInitialiseSelf at the end of
// startup.
void CMacGame::RunTerminateSteps() {
  StartTerminateSelf();
  TerminateDisplay();
  TerminateSelf();
  TerminateToolbox();
  TerminateRegion();
  FinishTerminateSelf();
}

void CMacGame::RunSelf() {
  // Starts at argument 1 because a WinMain command line, by Windows convention, leaves out the
  // program's name.
  const CString arguments = CCommandLine::GetDefaultCommandLine().GetArguments(1, -1);
  HMODULE module = GetModuleHandleA(nullptr);
  auto winMain = reinterpret_cast<WinMainProc>(GetPropertyData(ShellCode("main")));
  // The base class answers null for 'main', so without a subclass that supplies the entry point
  // nothing runs and mGameResult stays 0.
  if (winMain == nullptr) return;
  // WinMain takes a writable char pointer, so it gets the buffer of this local string, which lives
  // until the call returns.
  std::string narrow = arguments.GetNarrow();
  mGameResult = winMain(module, nullptr, narrow.data(), 0);
}

// Acts only on 'dmsf': notes the current resolution, pauses sound and films if the game allows it,
// puts the game's picture in the Dock and then hides the windows. The last part is skipped by the
// debug switch or when 'isfs' is 0.
void CMacGame::DoMessage(unsigned long message, void*) {
  if (message != ShellCode("dmsf")) return;
  CDisplayManager::GetCurrentResolution(mSuspendedResolution);
  if (mGameWindow != nullptr) {
    if (CanPause()) CProcessUtilities::PauseSoundsAndMovies();
    Rect bounds{};
    GetWindowBounds(mGameWindow, kWindowContentRgn, &bounds);
    // Done before the windows are hidden, with the size of the content area: edges 100 and 900
    // across, 50 and 650 down, give 800 by 600.
    COpenGLUtilities::SetDockIconToCurrentContext(static_cast<std::uint32_t>(bounds.right - bounds.left),
                                                  static_cast<std::uint32_t>(bounds.bottom - bounds.top));
  }
  if (CCommandLine::GetDefaultCommandLine().HasArgument(CString(shell::kCmdLineDebugIgnoreSuspend))) return;
  if (GetPropertyNumber(ShellCode("isfs")) == 0) return;
  // Begins at the game window and goes on to those behind it. The false argument lets hidden
  // windows count too.
  for (WindowRef window = mGameWindow; window != nullptr;
       window = GetNextWindowOfClass(window, kAllWindowClasses, false)) {
    HideWindow(window);
  }
}

// ---------------------------------------------------------------------------
// Properties

void* CMacGame::GetPropertyData(unsigned long code) {
  // The validator is a function, so its address is cast to fit the untyped return value; whoever
  // asks for 'dclb' must cast it back to the same type.
  if (code == ShellCode("dclb")) {
    return reinterpret_cast<void*>(&CDisplayManager::Accelerated16Or32BitOpenGLDisplayValidator);
  }
  return nullptr;
}

const char* CMacGame::GetPropertyString(unsigned long code) {
  switch (code) {
    case ShellCode("cnam"): return "Company Name";
    case ShellCode("pnam"): return "App Name";
    case ShellCode("afan"): return "AppFolder";
    case ShellCode("fnfe"): return "Game Name Email";
    case ShellCode("fnfu"): return "Game Name URL";
    case ShellCode("pcod"): return "????";
    case ShellCode("regk"): {
      // Formatted once, on first use, and kept for the rest of the run.
      static std::string gameKey;
      if (gameKey.empty()) {
        // Built from the properties themselves, so with the names above it reads Software\Company
        // Name\App Name\Setup. The string is static, which keeps the returned pointer valid after
        // the call.
        gameKey = std::string("Software\\") + GetPropertyText(ShellCode("cnam")).GetNarrow() + "\\" +
                  GetPropertyText(ShellCode("pnam")).GetNarrow() + "\\Setup";
        if (gameKey.size() > 255) gameKey.resize(255);
      }
      return gameKey.c_str();
    }
    default: return nullptr;
  }
}

// Codes not listed give 0, which callers read as off or none: 'gert', 'dmou' and 'grid' are asked
// for elsewhere and get 0 here.
long CMacGame::GetPropertyNumber(unsigned long code) {
  switch (code) {
    case ShellCode("doct"): return static_cast<long>(ShellCode("????"));
    case ShellCode("appt"): return static_cast<long>(ShellCode("????"));
    case ShellCode("dwnw"): return 800;
    case ShellCode("dwnh"): return 600;
    case ShellCode("dvid"): return 16;
    case ShellCode("dmdl"): return 1;
    case ShellCode("isfs"): return 1;
    case ShellCode("itun"): return 1;
    case ShellCode("erst"): return 1000;
    case ShellCode("nocl"): return 1;
    case ShellCode("rosx"): return -1;
    case ShellCode("rqtm"): return 0x300;
    case ShellCode("minv"): return 0x400000;
    case ShellCode("recv"): return 0x1000000;
    case ShellCode("spav"): return 0x200000;
    case ShellCode("rtvr"): return 0x400000;
    case ShellCode("stfe"): return -1;
    case ShellCode("spst"): return 1008;
    case ShellCode("upda"): return 1;
    case ShellCode("test"):
      // Looked up at each call, unlike the fixed numbers around it.
      return CCommandLine::GetDefaultCommandLine().HasArgument(CString(shell::kCmdLineShowTestPanel)) ? 1 : 0;
    case ShellCode("texo"): return shell::ReadAppVersion().region == 14 ? 1 : -1;
    case ShellCode("rprm"): return 1;
    case ShellCode("pbby"): return 64;
    case ShellCode("dvby"): return 90;
    case ShellCode("rcar"): return 352;
    case ShellCode("aram"): return 0x10000000;
    case ShellCode("mabm"): return 0x800000;
    case ShellCode("r3df"):
    case ShellCode("rmwr"):
    case ShellCode("rgla"):
    case ShellCode("rgli"): return 1;
    case ShellCode("ros9"): return -1;
    default: return 0;
  }
}

CString CMacGame::GetPropertyText(unsigned long code) {
  const char* text = GetPropertyString(code);
  // Turns a missing property into an empty string, so callers can join the result with other text
  // without a null test.
  return CString(text != nullptr ? text : "");
}

// ---------------------------------------------------------------------------
// Quitting, the mouse and the error alerts

bool CMacGame::GetCanQuit() {
  // An application-modal window blocks quitting even while mCanQuit is true.
  if (CWindowManager::GetWindowManager().GetAppModal() != nullptr) return false;
  return mCanQuit;
}

// Hands back the earlier setting so that a caller can forbid quitting for a while and then restore
// what it found.
bool CMacGame::SetCanQuit(bool canQuit) {
  const bool previous = mCanQuit;
  mCanQuit = canQuit;
  return previous;
}

int CMacGame::DoEventQuit() {
  // The Mac quit event is passed on as a Windows message, because the game is running its own loop
  // inside WinMain. Not handled is returned either way, which leaves the event open to other
  // handlers.
  if (DoAttemptQuit()) PostMessageA(GameWindowHandle(), kMessageQuit, 0, 0);
  return shell::kEventNotHandled;
}

void CMacGame::DisconnectMouse(bool disconnect) {
  // A request to disconnect without a game window falls to the other branch and reconnects, since
  // there is no centre to hold the cursor at.
  if (disconnect && mGameWindow != nullptr) {
    Rect bounds{};
    GetWindowBounds(mGameWindow, kWindowContentRgn, &bounds);
    // A Point holds the vertical value first. Edges of 50 and 650 down and 100 and 900 across give
    // 350, 500.
    const Point centre{static_cast<short>((bounds.top + bounds.bottom) / 2),
                       static_cast<short>((bounds.left + bounds.right) / 2)};
    CMouseUtilities::SetAssociateMouseAndMouseCursorPosition(false);
    CMouseUtilities::SetCursorPosition(centre);
    // QuickDraw counts hides, so each HideCursor needs its own ShowCursor before the cursor is
    // seen again.
    HideCursor();
  } else {
    CMouseUtilities::SetAssociateMouseAndMouseCursorPosition(true);
    ShowCursor();
  }
}

int CMacGame::DoErrorDialog(unsigned long errorNumber, const CString& messageParameter,
                            const CString& explanationParameter) {
  // The player needs a free, visible cursor to press a button. InitCursor also resets the hide
  // count, which a single ShowCursor might leave above zero.
  DisconnectMouse(false);
  InitCursor();
  unsigned long table = static_cast<unsigned long>(GetPropertyNumber(ShellCode("erst")));
  // Error 1005, for example, becomes number 5 in the table named by 'gert', while 42 stays 42 in
  // the 'erst' table.
  if (errorNumber >= kFirstGameErrorNumber) {
    errorNumber -= kFirstGameErrorNumber;
    table = static_cast<unsigned long>(GetPropertyNumber(ShellCode("gert")));
  }
  CStringList message, explanation;
  message.push_back(messageParameter);
  explanation.push_back(explanationParameter);
  const int button = CErrorManaager::DoErrorDialog(table, errorNumber, message, explanation);
  // Goes back to the configured state from InitialiseMouse, not to whatever held before the alert.
  DisconnectMouse(mDisconnectMouse);
  return button;
}

int CMacGame::DoDialogTest() {
  CErrorManaager::TestErrorDialogs(static_cast<unsigned long>(GetPropertyNumber(ShellCode("erst"))));
  CErrorManaager::TestErrorDialogs(static_cast<unsigned long>(GetPropertyNumber(ShellCode("gert"))));
  return 0;
}

// ---------------------------------------------------------------------------
// The menu bar

namespace {

constexpr ResType kMenuBarType = ShellCode("MBAR");
constexpr ResType kMenuType = ShellCode("MENU");
constexpr ResID kClassicMenuBar = 128;
constexpr ResID kAquaMenuBar = 129;
constexpr MenuID kQuitMenu = 132;
constexpr MenuID kApplicationMenu = 128;
constexpr MenuID kEditMenu = 130;

// The commands of the bar's items, by their places: the application menu's
// About and Quit, the File menu's Quit, the Edit menu's editing commands.
struct ItemCommand {
  MenuID menu;
  MenuItemIndex item;
  MenuCommand command;
};
// Places count from 1 and include separators, so the table has to follow the menu resources:
// moving an item there would give its command to another.
constexpr ItemCommand kItemCommands[] = {
    {kApplicationMenu, 1, kHICommandAbout}, {kApplicationMenu, 3, kHICommandQuit}, {kQuitMenu, 1, kHICommandQuit},
    {kEditMenu, 1, kHICommandUndo},         {kEditMenu, 3, kHICommandCut},         {kEditMenu, 4, kHICommandCopy},
    {kEditMenu, 5, kHICommandPaste}};

MenuCommand CommandOfItem(MenuID menu, MenuItemIndex item) {
  for (const ItemCommand& known : kItemCommands) {
    if (known.menu == menu && known.item == item) return known.command;
  }
  return 0;
}

// A resource item whose text is "-" is a separator line.
bool IsSeparatorText(const std::string& text) { return text == "-"; }

template <class Record, class ReadProc>
std::optional<Record> ReadResource(ResType type, ResID id, ReadProc read) {
  Handle resource = GetResource(type, id);
  // A missing resource and one the reader rejects both reach the caller as an empty optional.
  if (resource == nullptr) return std::nullopt;
  return read(reinterpret_cast<const std::uint8_t*>(*resource), static_cast<std::size_t>(GetHandleSize(resource)));
}

// The caller owns the new string and must release it.
CFStringRef MacRomanText(const std::string& text) {
  return CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                 kCFStringEncodingMacRoman, false);
}

// A menu of the bar, made from its resource; null when that is missing or
// malformed.
MenuRef MakeMenu(MenuID id) {
  const std::optional<shell::MenuResource> resource =
      ReadResource<shell::MenuResource>(kMenuType, id, &shell::ReadMenuResource);
  MenuRef menu = nullptr;
  // The resource is tested first, so a missing one leaves no half-made menu behind.
  if (!resource || CreateNewMenu(id, 0, &menu) != noErr) return nullptr;
  CFStringRef title = MacRomanText(resource->title);
  SetMenuTitleWithCFString(menu, title);
  CFRelease(title);
  for (const shell::MenuItemResource& item : resource->items) {
    const bool separator = IsSeparatorText(item.text);
    CFStringRef text = MacRomanText(separator ? std::string() : item.text);
    MenuItemIndex index = 0;
    // Taken before the item is appended: with two items present the new one is at place 3, which
    // in menu 128 gets the Quit command.
    const MenuItemIndex place = static_cast<MenuItemIndex>(CountMenuItems(menu) + 1);
    const MenuItemAttributes attributes = separator ? MenuItemAttributes{kMenuItemAttrSeparator} : 0;
    AppendMenuItemTextWithCFString(menu, text, attributes, CommandOfItem(id, place), &index);
    CFRelease(text);
    // A key of 0 means no shortcut. The false argument says that the key is a character, not a
    // virtual key code.
    if (item.key != 0 && !separator) SetMenuItemCommandKey(menu, index, false, item.key);
    if (!item.enabled) DisableMenuItem(menu, index);
  }
  return menu;
}

}  // namespace

int CMacGame::InitialiseMenuBar() {
  const ResID barID = CSystemUtilities::HasAquaAppearance() ? kAquaMenuBar : kClassicMenuBar;
  const std::optional<std::vector<std::int16_t>> bar =
      ReadResource<std::vector<std::int16_t>>(kMenuBarType, barID, &shell::ReadMenuBarResource);
  // Read before the old menus are touched, so a missing bar resource leaves the present bar as it
  // was. A single missing menu is merely left out below.
  if (!bar) return shell::kResultNoMenuBar;
  // The bar only lists its menus: those an earlier start made are the
  // application's to dispose of.
  for (std::int16_t id : *bar) DisposeMenu(GetMenuRef(id));
  ClearMenuBar();
  for (std::int16_t id : *bar) {
    // Inserting before menu 0 puts each one after those already there, which keeps the resource's
    // order.
    if (MenuRef menu = MakeMenu(id); menu != nullptr) InsertMenu(menu, 0);  // the bar keeps it
  }
  if (MenuRef quit = GetMenuRef(kQuitMenu); quit != nullptr) DisposeMenu(quit);  // Quit is in the application menu
  DrawMenuBar();
  return 0;
}

// ---------------------------------------------------------------------------
// Start-up and terminate steps of this Part

int CMacGame::StartInitialiseSelf() {
  SetGameFlagDefault(shell::kRegValueShowAssertAlerts, false);
  const CString gameKey = GetPropertyText(ShellCode("regk"));
  // Written only when absent, so a name the player has chosen survives the next start. The first
  // one is App Name Picture with the base names.
  if (!Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, gameKey.GetNarrow(), shell::kRegValueCGScreenshotName)) {
    Wyndle::SetRegistryString(HKEY_CURRENT_USER, gameKey.GetNarrow(), shell::kRegValueCGScreenshotName,
                              GetPropertyText(ShellCode("pnam")) + CString(" Picture"));
  }
  for (const char* name : {shell::kRegValuePauseOnSuspend, shell::kRegValuePauseTimersOnSuspend,
                           shell::kRegValuePauseSoundOnSuspend, shell::kRegValuePauseMoviesOnSuspend}) {
    SetGameFlagDefault(name, true);
  }
  // Read after the loop above has set the defaults, so on a first start the switches take those
  // and not the false given here.
  CProcessUtilities::SetShouldPauseTimers(GetGameFlag(shell::kRegValuePauseTimersOnSuspend, false));
  CProcessUtilities::SetShouldPauseSound(GetGameFlag(shell::kRegValuePauseSoundOnSuspend, false));
  CProcessUtilities::SetShouldPauseMovies(GetGameFlag(shell::kRegValuePauseMoviesOnSuspend, false));
  // The result is not used: a start goes on without the matchmaking service.
  mGameRanger.InitialiseSelf();
  return 0;
}

int CMacGame::InitialiseDisplayManagerModules() {
  // The module has to be added before its type can be chosen on the next line.
  CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG());
  if (GetPropertyNumber(ShellCode("dmdl")) != 0) CDisplayManager::UseDMModuleType(kCDMModuleTypeCoreGraphics);
  return 0;
}

int CMacGame::InitialiseMouse() {
  // These three values are written at every start, so changes made to them between runs do not
  // last.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigMouseModifierMiddle, 0x4800);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigMouseModifierRight, 0x9000);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigMouseModifierLeftAndRight,
                           0x2200);
  // The base class gives 0 for 'dmou', which leaves the mouse connected after an error alert as
  // well.
  mDisconnectMouse = GetPropertyNumber(ShellCode("dmou")) != 0;
  return 0;
}

int CMacGame::InitialiseMultiplayer(CGameRanger* gameRanger) {
  Vexilon::VxnLobbyInfo info;
  // Startup comes here only for a host or a client, so 0 means a client. A run that is both counts
  // as a host.
  info.host = gameRanger->IsHost() ? 1 : 0;
  info.maxPlayers = static_cast<uint32_t>(gameRanger->GetHostMaxPlayers());
  info.gameName = gameRanger->GetHostGameName();
  info.playerName = gameRanger->GetGamePlayerName();
  info.serverAddress = gameRanger->GetGameServerAddress();
  info.serverPort = gameRanger->GetGameServerPort();
  // Passed on before the event loop starts, so the information is in place when WinMain runs.
  Vexilon::VxnSystem::SetLobbyInfo(info);
  return 0;
}

int CMacGame::FinishInitialiseSelf() {
  // Both flags come from the constructor; FinishTerminateSelf tests the same two.
  if (mPauseiTunes) CiLifeExtras::PauseiTunes();
  if (mSetiChatAway) {
    CiLifeExtras::SetiChatMessage(miChatAwayMessage);
    CiLifeExtras::SetiChatToAway();
  }
  return 0;
}

int CMacGame::TerminateDisplay() {
  RestoreDisplayGammaTable();
  // The display manager may not exist if the start stopped early, so it is tested before the
  // full-screen question.
  if (CDisplayManager::GetDisplayManager() != nullptr && CDisplayManager::IsFullScreen()) {
    CDisplayManager::EndFullScreen(true);
  }
  // Takes away the picture that DoMessage put in the Dock.
  COpenGLUtilities::ResetDockIconToAppIcon();
  return 0;
}

int CMacGame::TerminateToolbox() {
  // Null when the start ended before a handler was installed; clearing it afterwards keeps a
  // second call from removing the handler twice.
  if (mAppEventHandler != nullptr) RemoveEventHandler(mAppEventHandler);
  mAppEventHandler = nullptr;
  CSessionManager::ExitSession(1);
  return 0;
}

int CMacGame::TerminateRegion() {
  // -1 marks that no region file is open, and putting it back prevents a second close.
  if (mRegionResFile != -1) {
    CloseResFile(mRegionResFile);
    mRegionResFile = -1;
  }
  return 0;
}

int CMacGame::FinishTerminateSelf() {
  if (mPauseiTunes) CiLifeExtras::PlayiTunes();
  if (mSetiChatAway) CiLifeExtras::SetiChatToAvailable();
  return 0;
}
