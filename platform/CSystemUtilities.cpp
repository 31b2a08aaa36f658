/*
 * Asks Gestalt about the machine, looks up functions in frameworks, runs other programs and opens
 * resource files. Every Gestalt selector goes through Ask, where 0 means either a failed call or a
 * zero answer, so the yes/no tests read an unknown as no. Function look-up goes from framework
 * name to loaded bundle to address. Both BsdSystemOutput forms build a word list and hand it to
 * RunArguments, which waits for output or detaches. The system version and the application's
 * resource file are kept in static members between calls.
 */
#include "CSystemUtilities.h"

#include <string>
#include <vector>

#include "BundleResources.h"
#include "CFile.h"
#include "CoreServices.h"
#include "ProgramRunner.h"

unsigned long CSystemUtilities::mSystemVersion = 0;
// Holds the resource file current at static initialization until the first GetAppResFile call
// replaces it.
ResFileRefNum CSystemUtilities::mAppResFile = CurResFile();

namespace {

constexpr OSStatus kFrameworkNotLoadable = -4960;

constexpr OSType FourCC(const char (&code)[5]) {
  return static_cast<OSType>(code[0]) << 24 | static_cast<OSType>(code[1]) << 16 |
         static_cast<OSType>(code[2]) << 8 | static_cast<OSType>(code[3]);
}

// Gestalt's answer as an unsigned value; 0 when it has none.
unsigned long Ask(OSType selector) {
  std::int32_t response = 0;
  if (Gestalt(selector, &response) != 0) return 0;
  // The 32-bit unsigned step stops sign extension where unsigned long has 64 bits: a clock of
  // 3,000,000,000 Hz is negative in response but returns as 3,000,000,000.
  return static_cast<std::uint32_t>(response);
}

// Program output is UTF-8 here; text that is not reads as Mac Roman, in
// which every byte is a character.
CString OutputText(const std::string& output) {
  CString text(output.data(), static_cast<long>(output.size()), kCFStringEncodingUTF8);
  // Bytes invalid in UTF-8 give no text, so an empty string from non-empty output marks a failed
  // decode.
  if (text.IsEmpty() && !output.empty()) {
    text = CString(output.data(), static_cast<long>(output.size()), kCFStringEncodingMacRoman);
  }
  return text;
}

CString RunArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return CString("");
  // This last "&" is only a marker and is left out of the words passed on.
  if (arguments.back() == "&") {
    processhost::StartDetached(std::vector<std::string>(arguments.begin(), arguments.end() - 1));
    return CString("");
  }
  std::string output;
  if (!processhost::RunAndCapture(arguments, output)) return CString("");
  return OutputText(output);
}

}  // namespace

unsigned long CSystemUtilities::GetSystemVersion() {
  if (mSystemVersion == 0) mSystemVersion = Ask(FourCC("sysv"));
  return mSystemVersion;
}

bool CSystemUtilities::IsRunningOnX() { return GetSystemVersion() > 0x0FFF; }

bool CSystemUtilities::IsRunningInClassic() { return (Ask(FourCC("bbox")) & 1) != 0; }

bool CSystemUtilities::IsClassicRunning() {
  const CString processes = BsdSystemOutput(CStringList{CString("ps"), CString("-awwx")});
  return processes.Contains(CString("TruBlueEnvironment"), true);
}

bool CSystemUtilities::HasAquaAppearance() { return (Ask(FourCC("menu")) & 2) != 0; }

unsigned long CSystemUtilities::GetQuickTimeVersion() { return Ask(FourCC("qtim")) >> 16; }

// The second shift leaves the major byte: 0x0502 becomes 5.
bool CSystemUtilities::HasQuickTime5() { return (GetQuickTimeVersion() >> 8) == 5; }

unsigned long CSystemUtilities::GetCPUSpeed() {
  // Read as unsigned, the hertz count holds clocks up to 4.29 GHz.
  return static_cast<unsigned long>(static_cast<float>(Ask(FourCC("pclk"))) * 0.000001f);
}

unsigned long CSystemUtilities::GetPhysicalMemory() { return Ask(FourCC("ram ")); }

// The digits are already decimal in hexadecimal form, hence "%lx": 0x1039 splits into 0x10, 3 and
// 9 and prints "10.3.9", while 0x1040 prints "10.4".
CString CSystemUtilities::GetVersionAsString(unsigned long version) {
  const unsigned long major = (version >> 8) & 0xFF;
  const unsigned long minor = (version >> 4) & 0xF;
  const unsigned long bugFix = version & 0xF;
  CString text;
  if (bugFix != 0) {
    text.Format("%lx.%lx.%lx", major, minor, bugFix);
  } else {
    text.Format("%lx.%lx", major, minor);
  }
  return text;
}

OSStatus CSystemUtilities::LoadFrameworkBundle(CFStringRef name, CFBundleRef* bundle) {
  *bundle = nullptr;
  CFBundleRef loaded = HostLoadSystemFramework(CString(name, false).GetUTF8());
  if (loaded == nullptr) return kFrameworkNotLoadable;
  *bundle = loaded;
  return 0;
}

void* CSystemUtilities::GetFrameworkFunction(const CString& framework, const CString& function) {
  CFBundleRef bundle = nullptr;
  if (LoadFrameworkBundle(framework.GetCFString(), &bundle) != 0) return nullptr;
  return HostFrameworkFunction(bundle, function.GetUTF8());
}

void* CSystemUtilities::GetLibraryFunction(const CString& framework, const CString& function) {
  if (!IsRunningOnX() || IsRunningInClassic()) return nullptr;
  // ReverseFind gives -1 for no match and 0 for a match at the very start, and both are refused;
  // "Carbon.framework" gives 6 and passes.
  if (framework.GetLower().ReverseFind(CString(".framework")) < 1) return nullptr;
  return GetFrameworkFunction(framework, function);
}

CString CSystemUtilities::BsdSystemOutput(const CString& command) {
  std::vector<std::string> words;
  const std::string text = command.GetUTF8();
  size_t start = 0;
  // Repeated spaces make end equal start and add no word. After the last word start becomes size +
  // 1, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return RunArguments(words);
}

CString CSystemUtilities::BsdSystemOutput(const CStringList& arguments) {
  std::vector<std::string> words;
  for (const CString& argument : arguments) words.emplace_back(argument.GetUTF8());
  return RunArguments(words);
}

ResFileRefNum CSystemUtilities::GetAppResFile() {
  static bool opened = false;
  // The flag decides, not the value, so a result of -1 is kept too and the open is not tried
  // again.
  if (!opened) mAppResFile = CFBundleOpenBundleResourceMap(CFBundleGetMainBundle());
  opened = true;
  return mAppResFile;
}

ResFileRefNum CSystemUtilities::OpenResFile(const CString& path) {
  const CFile file(path, kCFURLHFSPathStyle);
  if (!file.IsSpecified()) return -1;
  return HostOpenResourceFile(file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
}
