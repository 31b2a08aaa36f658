/*
 * Hands documents and web addresses to the system's applications. A document path is translated to
 * the platform's form and launched as a file. An address goes to the shell first, and if that
 * fails, to the browser command found in the registry. The message box belongs to the outermost
 * call, so the inner one can fail silently.
 */
#include "web_pages.h"

#include <cstdint>
#include <string>

#include "CFile.h"
#include "CInternetUtilities.h"
#include "CMacFilePath.h"
#include "Sound.h"
#include "WinRegistry.h"
#include "WinServices.h"
#include "message_boxes.h"
#include "win32_helpers.h"

namespace {

constexpr UINT kPageNotOpenedString = 1244;
constexpr LONG kRegistryTextSize = 260;
// The two calls report success differently: ShellExecute by a value above 32, WinExec by one above
// 31.
constexpr INT_PTR kShellExecuteSucceeded = 32;
constexpr UINT kWinExecSucceeded = 31;

// The browser's command line with the address in place of its "%1"
// placeholder (quoted or not), or appended; empty when the registry names
// no browser.
std::string BrowserCommand(LPCSTR url) {
  // Two lookups: the extension gives a file type, and the type's open command gives the program.
  char type[kRegistryTextSize] = "";
  LONG size = sizeof type;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, ".htm", type, &size) != ERROR_SUCCESS || type[0] == '\0') return {};
  const std::string key = std::string(type) + "\\shell\\open\\command";
  char command[kRegistryTextSize] = "";
  // The first query replaced the size with the length it read, so the full buffer size is set
  // again.
  size = sizeof command;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), command, &size) != ERROR_SUCCESS || command[0] == '\0') {
    return {};
  }
  std::string line = command;
  // The quoted form is tried first so that its opening quote is cut off too. Everything from the
  // placeholder on is dropped, so arguments behind it are lost.
  std::size_t placeholder = line.find("\"%1\"");
  if (placeholder == std::string::npos) placeholder = line.find("%1");
  if (placeholder != std::string::npos) line.resize(placeholder);
  return line + " " + url;
}

}  // namespace

int LaunchFile(LPCSTR path, int) {
  if (path != nullptr && path[0] != '\0') {
    // The path is read in the HFS style and launched in the POSIX style, and only if the file
    // exists.
    const CMacFilePath translated(CString(path), CMacFilePath::kLibraryDefault);
    const CFile file(translated.GetPath(), kCFURLHFSPathStyle);
    if (file.Exists() && CInternetUtilities::LaunchURL(file.GetFullPath(kCFURLPOSIXPathStyle)) == noErr) return 1;
  }
  constexpr std::int16_t kBeepLength = 1;
  SysBeep(kBeepLength);
  return 0;
}

int GotoURL(LPCSTR url, int showCommand) {
  if (url == nullptr) return 0;
  const auto opened = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", url, nullptr, "", showCommand));
  if (opened > kShellExecuteSucceeded) return 1;
  const std::string command = BrowserCommand(url);
  if (command.empty()) return 0;
  return WinExec(command.c_str(), static_cast<UINT>(showCommand)) > kWinExecSucceeded ? 1 : 0;
}

int InvokeWebPage(LPCSTR url) {
  if (url == nullptr || url[0] == '\0') return 0;
  const int opened = GotoURL(url, 1);
  if (opened == 0) QVMessageBox(getStringResource(kPageNotOpenedString), 0);
  return opened;
}
