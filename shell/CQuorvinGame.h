// The game's application object: answers the game's properties, presets
// the Win32 and DirectX layers' switches the game needs, registers and
// loads the in-application modules around the game's run, names the Mac
// types of the files the game creates, hands Finder open requests to the
// game's load command, and ends stray engine processes.
#pragma once

#include "CMacGame.h"
#include "WinTypes.h"

class CQuorvinGame : public CMacGame {
 public:
  // The game's load-game command.
  static constexpr UINT kLoadGameCommand = 40014;
  // The module files, in the order they are loaded.
  static constexpr const char* kSoundModule = "ChessSnd.dll";
  static constexpr const char* kTextModule = "CTTMain.dll";
  static constexpr const char* kGUIModule = "CustomGUI.dll";
  static constexpr const char* kMemoryModule = "MemManage.dll";
  static constexpr const char* kResourceModule = "QuorvinFR.dll";

  CQuorvinGame();

  void* GetPropertyData(unsigned long code) override;
  const char* GetPropertyString(unsigned long code) override;
  long GetPropertyNumber(unsigned long code) override;

  int StartInitialiseSelf() override;
  int InitialiseMouse() override;
  int InitialiseDisplayManagerModules() override;
  void RunSelf() override;
  int FinishTerminateSelf() override;
  int DoPelloryEventPause() override;
  int DoPelloryEventUnpause() override;
  int DoEventQuit() override;
  void DoOpenFile(const CFile& file) override;

  bool GetFileMappings(FileMap& map) override;
  bool GetDirectoryMappings(FileMap& map) override;
  bool GetEditableDataFilesMap(FileMap& map) override;
  bool GetChangePermissionsFilesMap(FileMap& map) override;

  // Ends the engine processes this process started and orphaned engines of
  // this user; engines of another running copy are left alone.
  static void KillEngines();
  // Sets the Mac type (and, for text and pictures, creator) of a file the
  // game creates by its extension.
  static void TypeCreatorProc(const CFile& file, OSType& type, OSType& creator);
  // The file of the open request being handled; unspecified otherwise.
  static CFile GetFileToOpen() { return mOpenFile; }

  // Why the last RunSelf did not run the game: the first required module
  // file that did not load (reported on standard error and in alert 1);
  // empty when the game ran.
  const CString& GetMissingModule() const { return mMissingModule; }

 protected:
  // Tells the user that a file cannot be opened now: a beep.
  virtual void RefuseOpen();

 private:
  // Loads the module; records its name when it does not load.
  HMODULE LoadModule(const char* name);

  static CFile mOpenFile;
  CString mMissingModule;
};
