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
  static void SetGameWindow(WindowRef window);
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

  // Events.
  virtual int DoEventQuit();
  virtual int DoPelloryEventPause() { return 0; }
  virtual int DoPelloryEventUnpause() { return 0; }
  virtual bool ValidateDepth(unsigned long depth) { (void)depth; return true; }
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
  bool mDisconnectMouse = false;
  CString miChatAwayMessage;
  std::vector<CFile> mDocumentsToOpen;

 private:
  static void OpenDocumentsTimer(EventLoopTimerRef timer, void* game);
  // The start-up steps in order; the first non-zero result.
  int RunStartupSteps();
  void RunTerminateSteps();
};
