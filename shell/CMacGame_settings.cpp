// The shell's settings: the game key's values, the registry defaults file,
// the version stamp, the command line built from the registry, the
// language resource file, versions and the preference folders.
#include "CCommandLine.h"
#include "CErrorManaager.h"
#include "CFileUtilities.h"
#include "CMacFilePath.h"
#include "CMacGame.h"
#include "CRegistry.h"
#include "CSystemUtilities.h"
#include "CTextUtilities.h"
#include "CVersionInfo.h"
#include "ShellSettings.h"
#include "VersResource.h"
#include "WinRegistry.h"
#include "WinServices.h"

namespace {

// Items in these string lists count from 1 while language codes count from 0, so code 3 is item 4.
// The methods below add or take off 1 accordingly.
constexpr short kLanguageNames = 1007;
constexpr short kLocalLanguageNames = 1012;
constexpr short kDefaultLanguageList = 1005;
constexpr std::uint16_t kRegionJapan = 14;
constexpr unsigned long kTextEncodingMacJapanese = 1;

// Returns its own copy of the key, so callers can use its c_str() for the length of a call without
// depending on the temporary CString.
std::string GameKey(CMacGame& game) { return game.GetPropertyText(ShellCode("regk")).GetNarrow(); }

bool IsJapaneseRegion() { return shell::ReadAppVersion().region == kRegionJapan; }

// A relative Windows-style path as the game's files are named, as a file.
CFile TranslatedFile(const CString& path) { return CMacFilePath(path, CMacFilePath::kConvertPath).GetFile(); }

}  // namespace

bool CMacGame::GetGameFlag(const char* name, bool missing) {
  // Set beforehand to the caller's answer for a missing value, which stands unless the registry
  // lookup replaces it.
  bool flag = missing;
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, GameKey(*this).c_str(), name, flag);
  return flag;
}

void CMacGame::SetGameFlag(const char* name, bool value) {
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, GameKey(*this).c_str(), name, value);
}

// Writes only when the value is absent, so a choice already stored is kept.
void CMacGame::SetGameFlagDefault(const char* name, bool value) {
  if (!Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, GameKey(*this).c_str(), name)) SetGameFlag(name, value);
}

// Pausing is on unless the registry says otherwise. The value is read at each call, so a change
// takes effect without a restart.
bool CMacGame::CanPause() { return GetGameFlag(shell::kRegValuePauseOnSuspend, true); }

CStringList CMacGame::GetRelaunchCommandLineArgs() {
  CStringList arguments;
  arguments.push_back(CString(shell::kCmdLineShowTestPanel));
  return arguments;
}

CString CMacGame::GetGameVersion() { return shell::ReadAppVersion().shortVersion; }

// ---------------------------------------------------------------------------
// Preference folders

CFile CMacGame::GetGamePreferences(const CString& subfolder, bool create) {
  FSSpec location{};
  Wyndle::GetRegistryLocation(&location);
  CFile folder(location);
  // An empty name asks for the preferences folder itself. An unspecified folder is returned as it
  // is, so callers should test the result.
  if (subfolder.IsEmpty() || !folder.IsSpecified()) return folder;
  CFile child = folder.GetChild(subfolder);
  // The child is returned whether or not it exists; with create false, a caller has to check
  // before using it.
  if (create && !child.Exists()) child.CreateNewDirectory();
  return child;
}

// Goes down up to two levels, skipping empty names: "A" and "B" give A/B inside the preferences
// folder, while an empty first name gives just B. Each level is made before the next, which needs
// its parent to exist.
CFile CMacGame::CheckPreferencesFolder(const CString& folder, const CString& subfolder, bool create) {
  CFile result = GetGamePreferences(CString(), false);
  for (const CString& name : {folder, subfolder}) {
    if (name.IsEmpty() || !result.IsSpecified()) continue;
    result = result.GetChild(name);
    if (create && !result.Exists()) result.CreateNewDirectory();
  }
  return result;
}

// ---------------------------------------------------------------------------
// Start-up steps

int CMacGame::InitialisePreferences() {
  // The defaults file is optional: with no path or no such file this step is skipped. A file that
  // exists but cannot be opened ends the method with the error.
  if (const CString defaultsPath = GetPropertyText(ShellCode("dreg")); !defaultsPath.IsEmpty()) {
    const CFile defaultsFile = TranslatedFile(defaultsPath);
    if (defaultsFile.FileExists()) {
      CRegistry defaults;
      defaults.SetMutable(false);  // shipped with the program: never renamed or written
      if (const OSStatus status = defaults.Open(defaultsFile); status != noErr) return status;
      if (CRegistryKey* live = Wyndle::GetRegistryKey(nullptr, nullptr); live != nullptr) {
        live->CopyFromKey(defaults.GetRoot(), false);
      }
    }
  }
  // Written after the defaults are copied, so the program's 'rwvk' property decides this flag
  // whatever the defaults file holds.
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigRemapVirtualKeys,
                          GetPropertyNumber(ShellCode("rwvk")) != 0);
  DWORD stored = 0;
  const bool haveStored =
      Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, GameKey(*this).c_str(), shell::kRegValueGameVersion, stored);
  // Any difference counts, older as well as newer, and so does a first run with nothing stored.
  // This comparison must come before ReEvaluatePrefs, which overwrites the stored number.
  if (!haveStored || stored != shell::ReadAppVersion().number) mVersionChanged = true;
  return 0;
}

// Stores the running version, so that the next start finds no change in InitialisePreferences.
int CMacGame::ReEvaluatePrefs() {
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, GameKey(*this).c_str(), shell::kRegValueGameVersion,
                           shell::ReadAppVersion().number);
  return 0;
}

// Rebuilds the command line from nothing, with the application's name as the first argument. It
// reads the registry, so it has to follow InitialisePreferences if values from the defaults file
// are to count.
int CMacGame::InitialiseCommandLine() {
  CCommandLine& commandLine = CCommandLine::GetDefaultCommandLine();
  commandLine.ClearArguments();
  commandLine.AddApplicationNameArgument(CString());
  if (GetGameFlag(shell::kRegValueGameUseCommandLine, false)) {
    commandLine.AddMultipleArguments(
        Wyndle::GetRegistryString(HKEY_CURRENT_USER, GameKey(*this).c_str(), shell::kRegValueGameCommandLine));
  }
  return 0;
}

int CMacGame::InitialiseTextEncodingOverride() {
  // The value -1 means no override. Zero cannot serve for that, because it is a real encoding, Mac
  // Roman.
  if (const long encoding = GetPropertyNumber(ShellCode("texo")); encoding != -1) {
    CTextUtilities::SetDefaultTextEncoding(static_cast<unsigned long>(encoding));
  }
  if (IsJapaneseRegion()) CTextUtilities::SetResourceTextEncoding(kTextEncodingMacJapanese);
  return 0;
}

int CMacGame::InitialiseRegion() {
  if (const CString pattern = GetPropertyText(ShellCode("mspt")); !pattern.IsEmpty()) {
    CString path = pattern;
    // The language name takes the place of %s: "Strings %s" becomes "Strings System" when no
    // language is stored.
    path.Replace(CString("%s"), GetLanguageName());
    CString hfsPath = CMacFilePath(path, CMacFilePath::kConvertPath).TranslatePath(path);
    // An alias is followed first, so that the file opened is the one it points to.
    CFileUtilities::ResolveAliasPath(hfsPath);
    mRegionResFile = CSystemUtilities::OpenResFile(hfsPath);
  }
  Wyndle::SetWyndleScriptCodeFromVers();
  // The dialog test waits until the language resources have been opened and the script code set.
  if (CCommandLine::GetDefaultCommandLine().HasArgument(CString(shell::kCmdLineTestDialogs))) DoDialogTest();
  return 0;
}

// A need of 0 means no requirement, and an equal version passes. With 5 needed and 4 present, the
// error dialog appears and the answer is false.
bool CMacGame::CheckVersion(unsigned long have, unsigned long need, unsigned long errorNumber, bool showVersion) {
  if (need == 0 || have >= need) return true;
  DoErrorDialog(errorNumber, CString(), showVersion ? CSystemUtilities::GetVersionAsString(need) : CString());
  return false;
}

// ---------------------------------------------------------------------------
// Languages

CString CMacGame::GetLanguageCode() const {
  // The Japanese region fixes the language whatever the registry holds. Code 11 is item 12 of the
  // names, the same item GetPossibleLanguageNames offers there.
  if (IsJapaneseRegion()) return CString("11");
  DWORD code = 0;
  if (Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, const_cast<CMacGame*>(this)->GetPropertyText(ShellCode("regk")).GetNarrow(),
                               shell::kRegValueLanguage, code)) {
    CString text;
    text.Format("%d", static_cast<int>(code));
    return text;
  }
  return CTextUtilities::GetLocalisedIndString(kDefaultLanguageList, 1);
}

CString CMacGame::GetLanguageName() const {
  const std::string gameKey = const_cast<CMacGame*>(this)->GetPropertyText(ShellCode("regk")).GetNarrow();
  // Tested before the code is asked for, so with nothing stored the answer is "System" in the
  // Japanese region too.
  if (!Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, gameKey.c_str(), shell::kRegValueLanguage)) {
    return CString("System");
  }
  return CTextUtilities::GetLocalisedIndString(kLanguageNames, static_cast<short>(GetLanguageCode().GetSInt32Value() + 1));
}

int CMacGame::GetLanguageCodeForName(const CString& name) const {
  // Searches from item 1 until the name matches or an empty entry marks the end of the list. A
  // match at item 3 gives code 2, and an unknown name gives -1. The test on item ends the loop
  // should the short ever wrap to a negative number.
  for (short item = 1; item > 0; ++item) {
    const CString entry = CTextUtilities::GetLocalisedIndString(kLanguageNames, item);
    if (entry == name) return item - 1;
    if (entry.IsEmpty()) break;
  }
  return -1;
}

CString CMacGame::GetLocalLanguageNameForCode(int code) const {
  return CTextUtilities::GetLocalisedIndString(kLocalLanguageNames, static_cast<short>(code + 1));
}

CStringList CMacGame::GetPossibleLanguageNames() const {
  CStringList names;
  if (IsJapaneseRegion()) {
    names.push_back(CTextUtilities::GetLocalisedIndString(kLanguageNames, 12));
    return names;
  }
  // The names are offered in this order, so item 8 comes last. The numbers are list items and not
  // codes: item 9 stands for code 8.
  for (short item : {1, 2, 3, 4, 5, 6, 7, 9, 100, 8}) {
    names.push_back(CTextUtilities::GetLocalisedIndString(kLanguageNames, item));
  }
  return names;
}
