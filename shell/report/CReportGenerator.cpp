/*
 * Builds one text report in mReport and saves it on the desktop. GenerateReport clears the text
 * and runs the Append methods in the order in which their sections appear, yielding between them,
 * then hands over to SaveReport. Checksum reporting is started before the header and finished
 * after the footer, so the application's checksum and the data listings both fall inside that
 * span. SaveReport writes a temporary file and renames it, asking the user before an existing
 * report is displaced.
 */
#include "CReportGenerator.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CDateTime.h"
#include "CFileUtilities.h"
#include "CMacGame.h"
#include "CProcessUtilities.h"
#include "CSystemUtilities.h"
#include "DataChecksums.h"
#include "DisplayInfo.h"
#include "Folders.h"
#include "ReportPrivacy.h"

const char* const kMinorSeparator =
    "---------------------------------------------------------------------------\n\n";
const char* const kMajorSeparator =
    "***************************************************************************\n\n";

namespace {

constexpr unsigned long kYieldEverything = 0xF;
constexpr int kNoProfileError = -3162;
constexpr unsigned long kReportExistsError = 25;
constexpr int kCancelAnswer = 2;
constexpr unsigned long kFirstSystemWithCrashFolder = 0x1050;
constexpr OSType kTextCreator = 0x74747874;  // 'ttxt'
constexpr OSType kTextType = 0x54455854;     // 'TEXT'
constexpr const char* kTemporaryReportName = "__Report.txt";

void YieldOnce() { CProcessUtilities::Yield(kYieldEverything); }

CString Utf8(const std::string& text) { return CString(text.c_str(), -1, kCFStringEncodingUTF8); }

// The value of the first line of a /proc file that starts with the key.
std::string ProcValue(const char* path, const std::string& key, int* count = nullptr) {
  // Reading goes on after a value is found, because count has to take in every line that starts
  // with the key. The value kept is the first one that is not empty. A file that cannot be opened
  // yields no lines, and so an empty string.
  std::ifstream in(path);
  std::string line;
  std::string value;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    if (count != nullptr) ++*count;
    if (value.empty()) {
      const std::size_t colon = line.find(':');
      value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
      // For "MemTotal:   16384 kB" the text after the colon loses its leading blanks and becomes
      // "16384 kB". If there is nothing but blanks, the search returns npos and the erase clears
      // the whole value.
      value.erase(0, value.find_first_not_of(" \t"));
    }
  }
  return value;
}

// The build's own time stamp, from the compiler's date and time texts.
CDateTime BuildTime() {
  static const char* const kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* date = __DATE__;  // "Mmm dd yyyy"
  const char* time = __TIME__;  // "hh:mm:ss"
  // The offset of the name in the packed list, divided by 3, gives the month: "Mar" stands at 6,
  // so 6 / 3 + 1 = 3.
  const long month = static_cast<long>((std::strstr(kMonths, std::string(date, 3).c_str()) - kMonths) / 3 + 1);
  // Each number is read from its fixed offset without being cut out, since atol stops at the first
  // character that is not a digit. It also skips the blank that pads a one-digit day.
  return CDateTime(std::atol(date + 7), month, std::atol(date + 4), std::atol(time), std::atol(time + 3),
                   std::atol(time + 6));
}

// An unsigned long may be 64 bits wide, so the sum is reduced to its low 32 bits before it is
// formatted.
CString ChecksumHeaderText(unsigned long sum) { return ChecksumText(static_cast<std::uint32_t>(sum)); }

// Pads on the left to 13 characters so that the header's colons line up: "App Version: " fills the
// width exactly, while "Built On: " gets three blanks. A longer label would not be shortened to
// 13, only cut at the buffer's 31 characters.
CString RightAligned(const char* label) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%13s", label);
  return CString(buffer);
}

// Preference files must be read through here, as this is the step that passes their text to
// MaskSecretValues before it enters the report.
CString ReadReportText(CFile& file) {
  const CString text = CFileUtilities::ReadText(file, kCFStringEncodingMacRoman);
  return Utf8(MaskSecretValues(text.GetUTF8()));
}

// The crash logs of the folder, in the order of their names.
std::vector<CFile> MatchingCrashLogs(const CFile& folder, const CString& productName) {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  const std::filesystem::path folderPath(folder.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
  // The error_code forms keep a missing or unreadable folder from throwing. An error ends the
  // loop, and the paths gathered up to then are still used.
  for (std::filesystem::directory_iterator it(folderPath, error), end; !error && it != end; it.increment(error)) {
    paths.push_back(it->path());
  }
  // Directory iteration has no specified order, so without the sort the sections could change
  // places from one report to the next.
  std::sort(paths.begin(), paths.end());
  std::vector<CFile> logs;
  for (const auto& path : paths) {
    CFile file(Utf8(path.string()), kCFURLPOSIXPathStyle);
    if (file.GetFileName().Contains(productName, false) && file.GetExtension() == CString("crash")) {
      logs.push_back(file);
    }
  }
  return logs;
}

}  // namespace

CReportGenerator::CReportGenerator() {
  CMacGame* game = CMacGame::GetMacGame();
  // With no game object or no such property the product name is empty, and the report name becomes
  // just " Report".
  const char* name = game != nullptr ? game->GetPropertyString(ShellCode("pnam")) : nullptr;
  mProductName = CString(name != nullptr ? name : "");
  mReportName = mProductName + CString(" Report");
  mReport = CString("");
}

bool CReportGenerator::GenerateReport() {
  // Starting from empty text lets the same object generate again without adding to its previous
  // report.
  mReport = CString("");
  StartChecksumReporting();
  AppendHeader();
  YieldOnce();
  AppendAspReport();
  YieldOnce();
  AppendDataReport();
  YieldOnce();
  AppendPrefsReport();
  YieldOnce();
  AppendDisplayReport();
  YieldOnce();
  AppendCrashLogReport();
  YieldOnce();
  AppendFooter();
  FinishChecksumReporting();
  YieldOnce();
  return SaveReport();
}

CString CReportGenerator::GetTimeText() {
  CDateTime now;
  now.GetTimeNow();
  return now.GetTimeAsString(true, true, 2, true);
}

CString CReportGenerator::GetBuildTimeText() { return BuildTime().GetTimeAsString(true, true, 2, true); }

// A line is left out when its source gives nothing, and a heading is written only when something
// stands below it. An empty result therefore means that no fact at all was found, which
// AppendAspReport relies on to choose its error text.
CString CReportGenerator::GetSystemProfile() {
  std::string hardware;
  int processors = 0;
  // The "model name" line is repeated for each logical processor, which is why the count is
  // printed as threads. Where cpuinfo has no such line, the processor entry is dropped.
  const std::string model = ProcValue("/proc/cpuinfo", "model name", &processors);
  if (!model.empty()) hardware += "      Processor: " + model + " (" + std::to_string(processors) + " threads)\n";
  const std::string memory = ProcValue("/proc/meminfo", "MemTotal");
  if (!memory.empty()) hardware += "         Memory: " + memory + "\n";
  if (GDHandle main = GetMainDevice(); main != nullptr) {
    const std::string renderer = OpenGLRendererName(main).GetUTF8();
    if (!renderer.empty()) hardware += "       Graphics: " + renderer + "\n";
  }
  std::string software;
  struct utsname system {};
  if (uname(&system) == 0) {
    software += "         System: " + std::string(system.sysname) + " " + system.release + "\n";
    software += "          Build: " + std::string(system.version) + "\n";
    software += "   Architecture: " + std::string(system.machine) + "\n";
  }
  std::string profile;
  if (!hardware.empty()) profile += "Hardware:\n\n" + hardware + "\n";
  if (!software.empty()) profile += "Software:\n\n" + software + "\n";
  return Utf8(profile);
}

CFile CReportGenerator::GetApplicationBundle() { return CFileUtilities::GetApplicationFile(); }

CFile CReportGenerator::GetCrashLogFolder() {
  // This system keeps no crash reporter's folder of its own: the user's
  // application-support folder holds the same "Logs:CrashReporter" path.
  return CFileUtilities::FindFolder(kUserDomain, kApplicationSupportFolderType, true, CString("Logs"))
      .GetChild(CString("CrashReporter"));
}

CFile CReportGenerator::GetDesktopFolder() { return CFileUtilities::GetDesktopFolder(kOnSystemDisk); }

CString CReportGenerator::GetInfoForDisplay(GDHandle device) { return GetInfoForDevice(device); }

unsigned long CReportGenerator::GetSystemVersion() { return CSystemUtilities::GetSystemVersion(); }

int CReportGenerator::AskErrorDialog(unsigned long number, const CString& text) {
  CMacGame* game = CMacGame::GetMacGame();
  // Without a game to show the dialog the answer is cancel, so callers give up rather than
  // displace an existing report.
  return game != nullptr ? game->DoErrorDialog(number, text, CString("")) : kCancelAnswer;
}

void CReportGenerator::AppendHeader() {
  const CString now = GetTimeText();
  CString header(kMajorSeparator);
  header += mReportName + CString("\n") + now + CString("\n") + CString(kMinorSeparator);
  header += RightAligned("Built On: ") + GetBuildTimeText() + CString("\n");
  header += RightAligned("App Version: ") + CMacGame::GetGameVersion() + CString("\n");
  header += RightAligned("OS Version: ") +
            CSystemUtilities::GetVersionAsString(CSystemUtilities::GetSystemVersion()) + CString("\n");
  // The file summed is looked up by product name beside the application bundle; it is not the path
  // of the bundle itself.
  const CFile application = GetApplicationBundle().GetParent().GetChild(mProductName);
  header += RightAligned("Checksum: ") + ChecksumHeaderText(CheckSumForFile(application)) + CString("\n\n");
  header += CString(kMinorSeparator);
  header += CString(CSystemUtilities::IsClassicRunning() ? "Classic is active.\n\n" : "Classic is not active.\n\n");
  header += CString(kMajorSeparator);
  mReport += header;
}

void CReportGenerator::AppendAspReport() {
  YieldOnce();
  CString profile = GetSystemProfile();
  if (profile.IsEmpty()) profile.Format("Unable to obtain ASP report due to error of type %d.\n\n", kNoProfileError);
  YieldOnce();
  // Converts the profile to Mac Roman, the encoding in which WriteTemporaryReport later writes the
  // whole report.
  const CString macRoman(profile.GetMacRoman(), -1, kCFStringEncodingMacRoman);
  mReport += CString("Apple System Profile:\n") + CString(kMinorSeparator) + macRoman + CString(kMajorSeparator);
}

CString CReportGenerator::DataSection(const CFile& folder) const {
  return mProductName + CString(" Data Files:\n") + folder.GetFullPath(kCFURLHFSPathStyle) + CString("\n") +
         CString(kMinorSeparator) + ListDirectoryChecksums(folder, 0, 0) + CString("\n") + CString(kMajorSeparator);
}

void CReportGenerator::AppendDataReport() {
  const CFile bundle = GetApplicationBundle();
  mReport += DataSection(bundle);
  // The bundle always gets a section, but a Data folder beside it is listed only if it exists.
  const CFile data = bundle.GetParent().GetChild(CString("Data"));
  if (data.DirectoryExists()) mReport += DataSection(data);
}

void CReportGenerator::AppendPrefsReport() {
  CMacGame* game = CMacGame::GetMacGame();
  // With no game the list is empty, and the section consists of its heading and the closing
  // separator.
  const CStringList paths = game != nullptr ? game->GetPrefsFilesToReport() : CStringList();
  CString section = mProductName + CString(" Preferences:\n");
  for (const CString& path : paths) {
    CFile file(path, kCFURLHFSPathStyle);
    // A missing file and one that yields no text each get a short remark, so every listed path
    // still appears in the report.
    CString content = file.FileExists() ? ReadReportText(file) : CString("Does not exist.");
    if (content.IsEmpty()) content = CString("Is empty.");
    section += CString(kMinorSeparator) + path + CString("\n") + CString(kMinorSeparator) + content + CString("\n\n");
    YieldOnce();
  }
  mReport += section + CString(kMajorSeparator);
}

void CReportGenerator::AppendDisplayReport() {
  const int count = CountDisplays();
  CString section("Display Info:\n");
  CString line;
  line.Format("%d devices available.\n", count);
  section += line;
  int number = 1;
  // The walk ends with the device list or after count devices, whichever comes first, so a heading
  // can never read "#3 of 2" if the two disagree.
  for (GDHandle device = DMGetFirstScreenDevice(true); device != nullptr && number <= count;
       device = DMGetNextScreenDevice(device, true), ++number) {
    line.Format("Information for device #%d of %d:\n", number, count);
    section += CString(kMinorSeparator) + line + CString(kMinorSeparator) + GetInfoForDisplay(device);
    YieldOnce();
  }
  mReport += section + CString(kMajorSeparator);
}

CString CReportGenerator::CrashLogSection(const CFile& log) const {
  CFile file = log;
  // A log that does not exist still makes a section, saying that no crashes were recorded.
  const CString content = file.FileExists() ? CFileUtilities::ReadText(file, kCFStringEncodingMacRoman)
                                            : CString("No crashes recorded for ") + mProductName + CString(".");
  return mProductName + CString(" Crash Log:\n") + log.GetFullPath(kCFURLHFSPathStyle) + CString("\n") +
         CString(kMinorSeparator) + content + CString("\n\n") + CString(kMajorSeparator);
}

void CReportGenerator::AppendCrashLogReport() {
  const CFile folder = GetCrashLogFolder();
  // Below this version a single log with a fixed name is reported, whether or not it exists. From
  // it on, each matching log gets its own section, and nothing is added when none match.
  if (GetSystemVersion() < kFirstSystemWithCrashFolder) {
    mReport += CrashLogSection(folder.GetChild(mProductName + CString(".crash.log")));
    return;
  }
  for (const CFile& log : MatchingCrashLogs(folder, mProductName)) mReport += CrashLogSection(log);
}

void CReportGenerator::AppendFooter() { mReport += CString("End of report.\n\n") + CString(kMajorSeparator); }

// Returns true when the report's path is free. An existing report is moved only after an answer
// other than cancel, and success is judged by looking at the path again, not by the result of the
// move.
bool CReportGenerator::MakeRoomFor(CFile& report) {
  if (!report.Exists()) return true;
  if (AskErrorDialog(kReportExistsError, mReportName) == kCancelAnswer) return false;
  CFileUtilities::FindFolder(kOnSystemDisk, kTrashFolderType, true, CString());  // made when missing
  CFileUtilities::MoveFileToTrash(report);
  // A report that could not go to the Trash is kept, never overwritten.
  return !report.Exists();
}

bool CReportGenerator::WriteTemporaryReport(CFile& file) {
  file.CreateNewFile(kTextCreator, kTextType, kDataFork, -1);  // an earlier attempt's file is reused
  if (CFileUtilities::WriteText(file, mReport, kCFStringEncodingMacRoman) == noErr) return true;
  // The half-written file has to be removed here, because SaveReport returns at once on failure
  // and does no cleaning up.
  file.Delete(false);
  return false;
}

bool CReportGenerator::SaveReport() {
  // An exception derived from std::exception, from the file or text work, becomes the same false
  // as any other failure, and GenerateReport passes it on to its caller.
  try {
    const CFile desktop = GetDesktopFolder();
    if (!desktop.DirectoryExists()) return false;
    const CString name = mReportName + CString(".txt");
    CFile report = desktop.GetChild(name);
    if (!MakeRoomFor(report)) return false;
    // Written aside first, so that a failed write leaves no partial report.
    CFile temporary = desktop.GetChild(CString(kTemporaryReportName));
    if (!WriteTemporaryReport(temporary)) return false;
    // MakeRoomFor has already found the name free, yet the rename can still fail, for instance if
    // a file of that name has appeared since. The user is then asked again, and the second
    // attempt, with true, is made only after an answer other than cancel.
    if (temporary.Rename(name, false) == noErr) return true;
    if (AskErrorDialog(kReportExistsError, mReportName) == kCancelAnswer) return false;
    return temporary.Rename(name, true) == noErr;
  } catch (const std::exception&) {
    return false;
  }
}
