// The application object: exactly one exists while the program runs. It
// starts the application in a fixed sequence of overridable steps, runs the
// game's WinMain from inside the event loop, and always runs its terminate
// steps. Whatever differs between games is asked of it as four-character
// properties, answered by the game's subclass.
//
// Start-up steps return an OSStatus-style result: 0 goes on, anything else
// ends the start (the step has shown its own error alert).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "CDMModule.h"
#include "CCarbonEvent.h"
#include "CDisplayRef.h"
#include "CRect.h"
#include "CFile.h"
#include "CarbonEvents.h"
#include "CGameRanger.h"
#include "CMsgListener.h"
#include "CString.h"
#include "CTimerTask.h"
#include "MacTypes.h"
#include "MacWindows.h"
#include "Resources.h"
#include "WinTypes.h"


class CAdvancedOptionsPanel;
class CGameOptionsDialog;
class CTestingOptionsPanel;
class CMacWindow;

// A four-character code as a number, first character highest.
constexpr unsigned long ShellCode(const char (&code)[5]) {
  return (static_cast<unsigned long>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<unsigned long>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<unsigned long>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<unsigned long>(static_cast<unsigned char>(code[3]));
}

class CMacGame : public CMsgListener, public CTimerTask {
 public:
  using FileMap = std::map<CString, CString, CString_NoCaseLess>;

  CMacGame();
  ~CMacGame() override;
  CMacGame(const CMacGame&) = delete;
  CMacGame& operator=(const CMacGame&) = delete;

  // The one application object; null before construction and after
  // destruction.
  static CMacGame* GetMacGame() { return smMacGame; }
  static WindowRef GetGameWindow();
  // Called by the game once it has made its main window: the window is
  // marked as the game's ('ousa' 1), placed when asked, and told that it is
  // sized, active and in the active application.
  static void SetGameWindow(WindowRef window, bool position);
  // Places the game window: once per run in a window, on every call in full
  // screen.
  static void PositionGameWindow();
  // Gives the display manager the screen and the 'spst' list's caption
  // strings: desktop, size, refresh rate, stretched, desktop depth,
  // thousands and millions of colours (items 45 to 51).
  void InitialiseDisplayCaptions(CDisplayRef screen);
  // The video options panel's validators: they ask the application object.
  static bool CallbackValidateResolution(unsigned long width, unsigned long height);
  static bool CallbackValidateDepth(unsigned long depth);
  // The application's Carbon event handler.
  static OSStatus CallbackAppEvent(EventHandlerCallRef handler, EventRef event, void* userData);
  static CGameRanger* GetGameRanger();
  // The short version text of 'vers' resource 1; empty when it is missing.
  static CString GetGameVersion();
  // Item `index` of the localised string list 1006.
  static CString GetGameUIString(unsigned long index);
  // Called by the event loop's one-shot timer: RunSelf of the object.
  static void CallbackRunSelf();

  // The whole life of the application: start-up steps, the game, terminate
  // steps. The failing step's result, or 0 after a normal run.
  int Run();
  // What the game's WinMain answered (0 before it ran).
  int GetGameResult() const { return mGameResult; }

  // Files named on the program's own command line: each reaches DoOpenFile
  // once the event loop runs, as a request to open documents would.
  void SetDocumentsToOpen(std::vector<CFile> documents) { mDocumentsToOpen = std::move(documents); }

  void DoMessage(unsigned long message, void* data) override;
  void DoTask() override {}

  // Properties: null (data, strings) or 0 (numbers) when unanswered.
  virtual void* GetPropertyData(unsigned long code);
  virtual const char* GetPropertyString(unsigned long code);
  virtual long GetPropertyNumber(unsigned long code);
  CString GetPropertyText(unsigned long code);  // a null answer as empty text

  virtual void SetFullScreen(bool fullScreen) { mFullScreen = fullScreen; }
  bool IsFullScreen() const { return mFullScreen; }
  // The folder of the registry file, or its child of that name (made when
  // asked and missing).
  virtual CFile GetGamePreferences(const CString& subfolder, bool create);
  virtual CStringList GetRelaunchCommandLineArgs();
  virtual bool GetCanQuit();
  // The previous value.
  virtual bool SetCanQuit(bool canQuit);
  virtual bool CanPause();
  virtual void DoOpenFile(const CFile& file) { (void)file; }
  virtual CFile CheckPreferencesFolder(const CString& folder, const CString& subfolder, bool create);
  // The path and data-file maps: whether a map was supplied.
  virtual bool GetFileMappings(FileMap& map) { (void)map; return false; }
  virtual bool GetDirectoryMappings(FileMap& map);
  virtual bool GetEditableDataFilesMap(FileMap& map) { (void)map; return false; }
  virtual bool GetChangePermissionsFilesMap(FileMap& map) { (void)map; return false; }

  // Start-up steps, in the order Run takes them.
  virtual int StartInitialiseSelf();
  virtual int InitialiseToolbox();
  virtual int InitialisePreferences();
  virtual int InitialiseMenuBar();
  virtual int InitialiseCommandLine();
  virtual int InitialiseRegion();
  virtual int InitialiseTextEncodingOverride();
  virtual int DoStartupDialog();
  virtual int ReEvaluatePrefs();
  virtual int CheckSystemRequirements();
  virtual int CheckUpgrader();
  int CheckForUpdates(bool force);
  virtual int InitializeExtras();
  virtual int CopyRequiredDataFilesToPrefs();
  virtual int ChangePermissionsOfDataFiles();
  virtual int InitialiseSelf() { return 0; }
  virtual int InitialiseDisplayManagerModules();
  virtual int InitialiseDisplay();
  virtual int InitialiseMouse();
  virtual int InitialiseMultiplayer(CGameRanger* gameRanger);
  virtual int FinishInitialiseSelf();
  virtual int OpenSplashWindow();

  // Events. DoEventQuit: the user chose Quit; DoEventEndRequest: the
  // program is told to end from outside its menus (SIGTERM, SIGINT, the
  // display going, a quit request of the system), by default as Quit.
  virtual int DoEventQuit();
  virtual int DoEventEndRequest() { return DoEventQuit(); }
  virtual int DoPelloryEventPause() { return 0; }
  virtual int DoPelloryEventUnpause() { return 0; }
  virtual bool ValidateDepth(unsigned long depth) { (void)depth; return true; }
  virtual bool ValidateResolution(unsigned long width, unsigned long height) {
    (void)width;
    (void)height;
    return true;
  }
  // The application's events: 0 when consumed, eventNotHandledErr to let
  // the standard handler have them.
  OSStatus DoAppEvent(CCarbonEvent& event);
  virtual OSStatus DoEventActivate();
  virtual OSStatus DoEventDeactivate();
  OSStatus DoEventAbout();
  // The application's about box: its name, version, copyright and credit in
  // an information alert over the game window.
  void ShowAboutBox();
  virtual OSStatus DoEventTakeScreenshot();
  OSStatus DoEventGameMenu(const HICommandExtended& command);
  bool IsSuspended() const { return mSuspended; }

  // The display options in the registry and the main screen's gamma.
  virtual int LoadDisplayOptions(VideoOptions& options);
  virtual int SaveDisplayOptions(const VideoOptions& options);
  virtual int SaveDefaultDisplayOptions(bool force);
  virtual int SaveDisplayGammaTable();
  virtual int RestoreDisplayGammaTable();
  virtual void SetGameGamma(float gamma);
  // The display start-up step's parts.
  virtual int CheckDisplayRes();
  virtual int CheckDisplayVRAM(CDisplayRef screen);
  virtual int CheckDisplayIssues(CDisplayRef screen);
  virtual int VideoCardHasChanged(CDisplayRef screen);
  // A known problem of a graphics card on a range of system versions (-1:
  // no bound).
  struct VideoCardIssue {
    std::uint32_t mCardType;
    std::int32_t mMinSystemVersion;
    std::int32_t mMaxSystemVersion;
  };
  virtual void GetVideoCardIssues(std::vector<VideoCardIssue>& issues) { (void)issues; }
  // The splash window: closed and deleted; the event loop run for half a
  // second while it shows.
  virtual int CloseSplashWindow();
  virtual int PumpSplashWindow();

  // The options dialog of the start, with its panels; owned by the caller.
  virtual CGameOptionsDialog* CreateStartupDialog();
  // The advanced options tab, owned by the dialog; and the hooks that may
  // add registry-bound boxes to it and to the testing tab (none here).
  virtual CAdvancedOptionsPanel* CreateAdvancedOptionsPanel(WindowRef window, const CRect& bounds);
  virtual void AddSettingsToTestingPanel(CTestingOptionsPanel* panel) { (void)panel; }
  virtual void AddSettingsToAdvancedPanel(CAdvancedOptionsPanel* panel) { (void)panel; }
  // The registry file and the platform library's preferences file, as
  // full paths.
  virtual CStringList GetPrefsFilesToReport();
  virtual void RunSelf();
  virtual void ActivateSelf(bool displayChanged) { (void)displayChanged; }
  virtual void DeactivateSelf() {}
  virtual bool DoAttemptQuit() { return GetCanQuit(); }
  virtual void DisconnectMouse(bool disconnect);
  virtual void SetLanguageSelf(const CString& language) { (void)language; }

  // Terminate steps, in order; their results are not looked at.
  virtual int StartTerminateSelf() { return 0; }
  virtual int TerminateDisplay();
  virtual int TerminateSelf() { return 0; }
  virtual int TerminateToolbox();
  virtual int TerminateRegion();
  virtual int FinishTerminateSelf();

  // Shows the numbered error alert (numbers above 999 from the table of
  // 'gert'); the button that closed it, 0 when there is no such entry.
  int DoErrorDialog(unsigned long errorNumber, const CString& messageParameter,
                    const CString& explanationParameter);
  // Shows every entry of both error tables in turn.
  int DoDialogTest();
  // True when `need` is 0 or `have` reaches it; else shows the error
  // (with the needed version as explanation when asked) and gives false.
  bool CheckVersion(unsigned long have, unsigned long need, unsigned long errorNumber, bool showVersion);

  // Languages.
  CString GetLanguageCode() const;
  CString GetLanguageName() const;
  int GetLanguageCodeForName(const CString& name) const;
  CString GetLocalLanguageNameForCode(int code) const;
  CStringList GetPossibleLanguageNames() const;

  // Whether the user ended the start from the options dialog (Cancel, or
  // OK with a relaunch to come).
  bool WasStartEndedInDialog() const { return mStartEndedInDialog; }
  bool GetVersionChanged() const { return mVersionChanged; }
  bool GetCommandKeyDown() const { return mCommandKeyDown; }
  ResFileRefNum GetRegionResFile() const { return mRegionResFile; }
  // The game key's values, as the shell's settings read them.
  bool GetGameFlag(const char* name, bool missing);
  void SetGameFlag(const char* name, bool value);

 protected:
  // The Win32 handle of the game window; null when there is none.
  HWND GameWindowHandle() const;
  // Writes the flag only when the game key has no value of that name.
  void SetGameFlagDefault(const char* name, bool value);

  static CMacGame* smMacGame;

  WindowRef mGameWindow = nullptr;
  CGameRanger mGameRanger;
  ResInfo mSuspendedResolution{};
  ResFileRefNum mRegionResFile = -1;
  bool mSuspended = false;
  bool mFullScreen = true;
  bool mCommandKeyDown = false;
  bool mVersionChanged = false;
  bool mUseUpgrader = true;
  bool mPauseiTunes;
  bool mSetiChatAway;
  bool mCanQuit = true;
  int mGameResult = 0;
  bool mDisconnectMouse = false;
  bool mHaveSavedGammaTable = false;
  // A windowed game window is placed once per run: whether it has been.
  bool mGameWindowPlaced = false;
  GammaTable mSavedGammaTable{};
  bool mUseGameGamma = false;
  float mGameGamma = 1.0f;
  Rect mScreenBoundsAtDeactivate{};
  Point mMouseAtDeactivate{};
  CString miChatAwayMessage;
  std::vector<CFile> mDocumentsToOpen;
  EventHandlerRef mAppEventHandler = nullptr;
  bool mStartEndedInDialog = false;
  CMacWindow* mSplashWindow = nullptr;

 private:
  static void OpenDocumentsTimer(EventLoopTimerRef timer, void* game);
  // The start-up steps in order; the first non-zero result.
  int RunStartupSteps();
  void RunTerminateSteps();
  // The command-process event: by the command's identifier.
  OSStatus DoCommandEvent(CCarbonEvent& event);
  // Full-screen mouse confinement of a mouse event.
  OSStatus DoConfinedMouseEvent(CCarbonEvent& event);
};
