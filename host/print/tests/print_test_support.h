// Printing tests: a screen for the dialogs, a private folder that is the
// home folder, fake `lpstat` and `lp` programs first on PATH (never a real
// printer), and the PDF readers of poppler-utils.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PMApplication.h"
#include "ProgramRunner.h"
#include "window_test_support.h"

namespace printtest {

namespace fs = std::filesystem;

// Text through /bin/sh's single quotes.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Sets up a closed printing world for each test and takes it down again. SetUp makes the folder,
// points PATH and HOME at it and writes the fake programs; tests may rewrite those before they
// print. The helpers below act on the one session, format and settings held here.
class PrintTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    // mkdtemp replaces the X's in place, so it needs a writable string.
    std::string folder = (fs::temp_directory_path() / "print-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    folder_ = folder;
    fs::create_directories(folder_ / "bin");
    fs::create_directories(folder_ / "Documents");
    // PATH must be saved first: the new PATH is built from saved_[0].
    SaveEnvironment("PATH");
    SaveEnvironment("HOME");
    // The fakes win by coming first, while the rest of PATH still leads to the PDF readers and to
    // the `cp` that the fake `lp` uses.
    setenv("PATH", ((folder_ / "bin").string() + ":" + saved_[0].second).c_str(), 1);
    setenv("HOME", folder_.c_str(), 1);
    // Both fakes exist before a test starts; this needs the bin folder made above.
    SetPrinters({}, "");
    SetLpExitStatus(0);
  }

  void TearDown() override {
    // Comes before the folder is removed, because releasing a session abandons an open document
    // and its file.
    ReleaseSession();
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    fs::remove_all(folder_);
    WindowSystemTest::TearDown();
  }

  // The fake `lpstat`: lists the printers, and the default when not empty.
  void SetPrinters(const std::vector<std::string>& printers, const std::string& defaultPrinter) {
    std::string list;
    for (const std::string& printer : printers) list += printer + "\n";
    // The list goes into the script with its real line breaks, and `printf '%s'` prints it
    // unchanged. Options other than -e and -d get no output.
    std::string script = "#!/bin/sh\ncase \"$1\" in\n  -e) printf '%s' " + ShellQuoted(list) + ";;\n";
    if (!defaultPrinter.empty()) {
      script += "  -d) echo " + ShellQuoted("system default destination: " + defaultPrinter) + ";;\n";
    } else {
      script += "  -d) echo 'no system default destination';;\n";
    }
    WriteProgram("lpstat", script + "esac\n");
  }

  // The fake `lp`: keeps its arguments (NUL after each) and a copy of the
  // file it is given, and exits with the status.
  void SetLpExitStatus(int status) {
    const std::string args = ShellQuoted((folder_ / "lp-args").string());
    const std::string copy = ShellQuoted((folder_ / "lp-copy.pdf").string());
    // The first loop's redirection empties the file, so only the latest run's arguments remain.
    // The second loop does nothing but leave `last` at the final argument, the document. The copy
    // comes before the exit, so a failing status still leaves one.
    WriteProgram("lp", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > " + args +
                           "\nfor last in \"$@\"; do :; done\ncp \"$last\" " + copy + "\nexit " +
                           std::to_string(status) + "\n");
  }

  std::vector<std::string> LpArguments() const {
    // If `lp` has not run there is no file, and the result is empty.
    std::ifstream in(folder_ / "lp-args", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0')) arguments.push_back(argument);
    return arguments;
  }

  static std::string Run(const std::vector<std::string>& arguments) {
    std::string output;
    // The exit status is not asked for, so a program that starts but fails shows only in its
    // output.
    EXPECT_TRUE(processhost::RunAndCapture(arguments, output)) << arguments[0];
    return output;
  }
  // The final "-" sends the text to standard output.
  static std::string PdfText(const fs::path& pdf) { return Run({"pdftotext", pdf.string(), "-"}); }
  // "595 x 842" from pdfinfo's "Page size:" line.
  static std::string PageSize(const fs::path& pdf) {
    const std::string info = Run({"pdfinfo", pdf.string()});
    const size_t at = info.find("Page size:");
    // An empty result makes the caller's comparison fail with a clear message.
    if (at == std::string::npos) return {};
    // 10 is the length of "Page size:". From "Page size:  595 x 842 pts (A4)" the spaces are
    // skipped and the text up to " pts" is kept.
    const size_t start = info.find_first_not_of(' ', at + 10);
    return info.substr(start, info.find(" pts", start) - start);
  }

  // The first page at 72 dots per inch (one pixel a point), as RGB rows.
  struct Raster {
    int width = 0, height = 0;
    std::string pixels;
    // Packs the pixel as 0xRRGGBB, with y counted down from the top row. The caller keeps x and y
    // inside the image.
    std::uint32_t At(int x, int y) const {
      // Three bytes a pixel, row after row: (150, 692) on a page 595 wide starts at (692 * 595 +
      // 150) * 3 = 1235670.
      const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      // Without the step through unsigned char, a byte over 0x7F could be negative and fill the
      // higher bits with ones.
      return static_cast<std::uint32_t>(static_cast<unsigned char>(pixels[at])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(pixels[at + 1])) << 8 |
             static_cast<unsigned char>(pixels[at + 2]);
    }
  };
  static Raster Rasterise(const fs::path& pdf) {
    // With no output name given, pdftoppm writes the image to standard output.
    const std::string ppm = Run({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", pdf.string()});
    Raster raster;
    int maximum = 0, consumed = 0;
    // `%n` stores how many characters were read and is not counted in the result, hence 3.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &raster.width, &raster.height, &maximum, &consumed) == 3) {
      // Exactly one whitespace character ends the header; skipping more could eat pixel bytes. For
      // "P6", "595 842" and "255" on lines of their own, consumed is 14 and the pixels start at
      // 15.
      raster.pixels = ppm.substr(static_cast<size_t>(consumed) + 1);
    }
    EXPECT_EQ(raster.pixels.size(), static_cast<size_t>(raster.width * raster.height * 3));
    return raster;
  }

  // A session with default format and settings, released by the fixture.
  void MakeSession() {
    ASSERT_EQ(PMCreateSession(&session_), noErr);
    ASSERT_EQ(PMCreatePageFormat(&format_), noErr);
    ASSERT_EQ(PMCreatePrintSettings(&settings_), noErr);
    // The new objects get their default values through the session, so all three must exist first.
    ASSERT_EQ(PMSessionDefaultPageFormat(session_, format_), noErr);
    ASSERT_EQ(PMSessionDefaultPrintSettings(session_, settings_), noErr);
  }
  void ReleaseSession() {
    // The session goes last. Null entries are skipped, so this also works when MakeSession stopped
    // halfway.
    for (PMObject object : {PMObject(settings_), PMObject(format_), PMObject(session_)}) {
      if (object != nullptr) PMRelease(object);
    }
    // Cleared so that TearDown's call does nothing after a test has released the session itself.
    session_ = nullptr;
    format_ = nullptr;
    settings_ = nullptr;
  }

  OSStatus SetFileDestination(const fs::path& path) {
    CFStringRef text = CFStringCreateWithCString(path.c_str(), kCFStringEncodingUTF8);
    // The last argument says that the path is not a folder; the file need not exist.
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false);
    const OSStatus status = PMSessionSetDestination(session_, settings_, kPMDestinationFile, nullptr, url);
    CFRelease(url);
    CFRelease(text);
    return status;
  }

  // One page: the text at (72, 720) and a red square of 100 units at (100, 100).
  OSStatus PrintPage(const char* text) {
    OSStatus status = PMSessionBeginCGDocument(session_, settings_, format_);
    // Nothing was begun, so there is no page or document to end.
    if (status != noErr) return status;
    // An ASSERT cannot be used in a function that returns a value, so these steps are checked with
    // EXPECT.
    EXPECT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);
    CGContextRef context = nullptr;
    EXPECT_EQ(PMSessionGetCGGraphicsContext(session_, &context), noErr);
    CGContextSelectFont(context, "Liberation Sans", 24, kCGEncodingMacRoman);
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    CGContextShowTextAtPoint(context, 72, 720, text, std::strlen(text));
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(100, 100, 100, 100));
    EXPECT_EQ(PMSessionEndPage(session_), noErr);
    // Failures of `lp` or of putting the file in its place come out here.
    return PMSessionEndDocument(session_);
  }

  std::vector<std::string> FilesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order. Sorting is by byte, which puts "Documents" before
    // "bin".
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  PMPrintSession session_ = nullptr;
  PMPageFormat format_ = nullptr;
  PMPrintSettings settings_ = nullptr;

 private:
  void SaveEnvironment(const char* name) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value != nullptr ? value : "");
  }
  void WriteProgram(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / "bin" / name;
    // The stream closes with the statement, so the script is complete before it can be run.
    std::ofstream(path) << text;
    // The owner's execute right lets the file be started as a program.
    fs::permissions(path, fs::perms::owner_all);
  }

  // Names and old values in the order saved, PATH first.
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace printtest
