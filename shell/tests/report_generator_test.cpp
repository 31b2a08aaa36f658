// The support report: the whole text over a fixture bundle, data folder,
// preference files and crash-log folder against its golden text, with the
// time and the build stamp fixed; the masking of secrets; and the save on
// the Desktop with an existing report, a cancelled replacement and the
// temporary file's rename.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CFileUtilities.h"
#include "CQuorvinGame.h"
#include "CReportGenerator.h"
#include "CSystemUtilities.h"
#include "ReportPrivacy.h"
#include "shell_test_support.h"

namespace {

namespace fs = std::filesystem;
using shelltest::ShellFixture;

// Runs the real report generator with its outside sources replaced: clock, build stamp, folders,
// system profile and dialog answers. ReportTest::SetUp lays out a small tree of files and hands
// the preference paths to game_, and a FixtureReport made over the same root reads from that tree.
// Some tests call GenerateReport and then look at the Desktop folder; others call single Append
// steps and read the text back with GetReport. Answers, profile and system version have to be set
// on the report before it runs.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  // A file that is missing and one that is empty both give an empty string here, with no error, so
  // tests that care about the difference check fs::exists as well.
  text << in.rdbuf();
  return text.str();
}

// Creates the parent folders first, so callers may name deep paths in whatever order they like. An
// existing file is cut to nothing before the bytes go in, and the temporary stream is closed at
// the end of its statement, so the next statement can read the file.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The path is converted to HFS form, so the style passed with it has to be the HFS one too.
CFile FileAt(const fs::path& path) { return CFile(ShellFixture::HfsPath(path), kCFURLHFSPathStyle); }

// The game with the preference files of the fixture.
class ReportGame : public CQuorvinGame {
 public:
  CStringList GetPrefsFilesToReport() override { return prefs; }
  // Replaces the product name alone, and only once a test has set one. The returned pointer is
  // into productName, so it goes stale when that string changes or the game is destroyed.
  const char* GetPropertyString(unsigned long code) override {
    return code == ShellCode("pnam") && !productName.empty() ? productName.c_str() : CQuorvinGame::GetPropertyString(code);
  }
  CStringList prefs;
  std::string productName;
};

// A generator over the fixture's folders with a fixed clock and build
// stamp, no system profile unless given, a stand-in for each display and
// scripted answers to error dialog 25.
class FixtureReport : public CReportGenerator {
 public:
  explicit FixtureReport(const fs::path& root) : root_(root) {}
  // Used in order, one per question; a question past the end is answered 1.
  std::vector<int> answers;
  // Counts the questions so far and is also the index of the next answer.
  int asked = 0;
  std::string profile;
  // Zero stands for "not set" and lets the real system version through.
  unsigned long systemVersion = 0;

 protected:
  unsigned long GetSystemVersion() override {
    return systemVersion != 0 ? systemVersion : CReportGenerator::GetSystemVersion();
  }
  CString GetTimeText() override { return CString("16/12/2026 07:00:00"); }
  CString GetBuildTimeText() override { return CString("01/12/2026 12:34:56"); }
  CString GetSystemProfile() override { return CString(profile.c_str()); }
  CFile GetApplicationBundle() override { return FileAt(root_ / "Apps" / "Quorvin.app"); }
  CFile GetCrashLogFolder() override { return FileAt(root_ / "Logs"); }
  CFile GetDesktopFolder() override { return FileAt(root_ / "Desktop"); }
  CString GetInfoForDisplay(GDHandle) override { return CString("(the display's description)\n"); }
  // With answers = {2} the first question gets 2 and a second one would get 1. Another dialog
  // number fails the test but still gets an answer, so the generator can run on to its end.
  int AskErrorDialog(unsigned long number, const CString&) override {
    EXPECT_EQ(number, 25u);
    const int answer = asked < static_cast<int>(answers.size()) ? answers[static_cast<std::size_t>(asked)] : 1;
    ++asked;
    return answer;
  }

 private:
  fs::path root_;
};

class ReportTest : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path root = fixture_.Root();
    // The Trash of the fixture's own user.
    setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
    WriteFile(root / "Apps" / "Quorvin", "abc");
    WriteFile(root / "Apps" / "Quorvin.app" / "Contents" / "Info.plist", "plist");
    WriteFile(root / "Apps" / "Quorvin.app" / "Contents" / "MacOS" / "Quorvin", "program");
    WriteFile(root / "Apps" / "Data" / "book.bin", "");
    // One harmless value and one secret, so the masking test can tell that the first is kept and
    // the second hidden.
    WriteFile(root / "Prefs" / "Registry",
              "<value name=\"Language\" type=\"integer\">1</value>\n"
              "<value name=\"OnlinePassword\" type=\"string\">hunter2</value>\n");
    WriteFile(root / "Prefs" / "Empty", "");
    // The save needs this folder to exist; WithoutADesktopNothingIsSaved removes it again to show
    // that.
    fs::create_directories(root / "Desktop");
    // Left empty, so a test that wants crash logs writes its own.
    fs::create_directories(root / "Logs");
    // "Missing" is listed but not created, so the report meets a file with content, one of zero
    // length and one that does not exist.
    for (const char* name : {"Registry", "Empty", "Missing"}) {
      game_.prefs.push_back(ShellFixture::HfsPath(root / "Prefs" / name));
    }
  }
  // The variable belongs to the whole process, so left set it would point later tests at this
  // test's folder.
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }
  fs::path Desktop() const { return fixture_.Root() / "Desktop"; }

  // Declared before game_, so it is built first and destroyed last, and the game lives wholly
  // inside the fixture's lifetime.
  ShellFixture fixture_;
  ReportGame game_;
};

TEST_F(ReportTest, TheWholeReportEqualsItsGoldenText) {
  FixtureReport report(fixture_.Root());
  ASSERT_TRUE(report.GenerateReport());
  std::string text = ReadFile(Desktop() / "Quorvin Report.txt");
  // The fixture's own folder and the system's version vary from run to run.
  const std::string root = ShellFixture::HfsPath(fixture_.Root()).GetUTF8();
  // Each pass searches from the start again and the loop ends when no copy of the path is left, so
  // the replacement must not contain the path itself.
  for (std::size_t at; (at = text.find(root)) != std::string::npos;) text.replace(at, root.size(), "ROOT");
  const std::string version = CSystemUtilities::GetVersionAsString(CSystemUtilities::GetSystemVersion()).GetUTF8();
  // 13 is the length of " OS Version: ", so for a version text of four characters 17 are replaced.
  // If the label and version are not found, replace throws on the npos position and the test
  // fails.
  text.replace(text.find(" OS Version: " + version), 13 + version.size(), " OS Version: VERSION");
  const std::string goldenPath = std::string(QUORVIN_SHELL_FIXTURES) + "/support_report.txt";
  // Writes the text after the varying parts are replaced. The comparison below then reads back
  // what was just written, so a run with this variable set checks nothing; run again without it.
  if (std::getenv("QUORVIN_WRITE_GOLDEN") != nullptr) WriteFile(goldenPath, text);
  EXPECT_EQ(text, ReadFile(goldenPath));
}

TEST_F(ReportTest, AProfileIsCopiedAndSecretsNeverReachTheReport) {
  FixtureReport report(fixture_.Root());
  report.profile = "Hardware:\n\n      Processor: test\n\n";
  report.AppendAspReport();
  report.AppendPrefsReport();
  const std::string text = report.GetReport().GetUTF8();
  EXPECT_NE(text.find("Apple System Profile:\n"), std::string::npos);
  // The given profile already ends in a blank line, so this also checks that no second one is
  // added before the row of stars.
  EXPECT_NE(text.find("      Processor: test\n\n***"), std::string::npos) << text;
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  // The seven characters of the secret become eight stars, and the one-character secrets in
  // ReportPrivacyTest also become eight, so the mask does not give away the length.
  EXPECT_NE(text.find("<value name=\"OnlinePassword\" type=\"string\">********</value>"), std::string::npos);
  EXPECT_NE(text.find("<value name=\"Language\" type=\"integer\">1</value>"), std::string::npos);
}

TEST(ReportPrivacyTest, OnlySecretValuesAreMasked) {
  EXPECT_TRUE(IsSecretValueName("UserPassword"));
  // Case does not matter, and the telling word may stand anywhere in the name; "Pass" alone, as in
  // PassedPawns, is not enough.
  EXPECT_TRUE(IsSecretValueName("SessionTOKEN"));
  EXPECT_FALSE(IsSecretValueName("PassedPawns"));
  EXPECT_EQ(MaskSecretValues("<value name=\"pwd\" type=\"string\">x</value><value name=\"a\">b</value>"),
            "<value name=\"pwd\" type=\"string\">********</value><value name=\"a\">b</value>");
  // An element without content hides nothing, and the next is still seen.
  EXPECT_EQ(MaskSecretValues("<value name=\"pwd\"/><value name=\"secret\">s</value>"),
            "<value name=\"pwd\"/><value name=\"secret\">********</value>");
  EXPECT_EQ(MaskSecretValues("<value name=\"pwd\">unclosed"), "<value name=\"pwd\">unclosed");
}

TEST_F(ReportTest, ASecondReportAsksAndCancelKeepsTheFirst) {
  WriteFile(Desktop() / "Quorvin Report.txt", "the first report");
  FixtureReport report(fixture_.Root());
  // 2 is the answer that cancels: the save reports false, the old report stays and no temporary
  // file remains.
  report.answers = {2};
  EXPECT_FALSE(report.GenerateReport());
  EXPECT_EQ(report.asked, 1);
  EXPECT_EQ(ReadFile(Desktop() / "Quorvin Report.txt"), "the first report");
  EXPECT_FALSE(fs::exists(Desktop() / "__Report.txt"));
}

TEST_F(ReportTest, ConfirmingMovesTheFirstReportToTheTrash) {
  WriteFile(Desktop() / "Quorvin Report.txt", "the first report");
  FixtureReport report(fixture_.Root());
  report.answers = {1};
  EXPECT_TRUE(report.GenerateReport());
  // The closing line shows that the new report was written to its end before it took the name.
  EXPECT_NE(ReadFile(Desktop() / "Quorvin Report.txt").find("End of report."), std::string::npos);
  EXPECT_FALSE(fs::exists(Desktop() / "__Report.txt"));
  const CFile trash = CFileUtilities::GetTrashFolder(kOnSystemDisk);
  // Iterating over a folder that does not exist would throw, hence the assertion first.
  ASSERT_TRUE(trash.Exists());
  const fs::path trashPath(trash.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
  bool found = false;
  // Looks for the old report by its content, so the test does not depend on the name or subfolder
  // the file gets in the Trash.
  for (const auto& entry : fs::recursive_directory_iterator(trashPath)) {
    found = found || (entry.is_regular_file() && ReadFile(entry.path()) == "the first report");
  }
  EXPECT_TRUE(found);
}

TEST_F(ReportTest, ALeftoverTemporaryFileIsReusedAndRenamed) {
  WriteFile(Desktop() / "__Report.txt", "an earlier attempt, longer than nothing");
  FixtureReport report(fixture_.Root());
  EXPECT_TRUE(report.GenerateReport());
  EXPECT_FALSE(fs::exists(Desktop() / "__Report.txt"));
  // rfind with position 0 matches at the very start only, so the leftover text was replaced and
  // not added to.
  EXPECT_EQ(ReadFile(Desktop() / "Quorvin Report.txt").rfind("*****", 0), 0u);
}

TEST_F(ReportTest, WithoutADesktopNothingIsSaved) {
  fs::remove_all(Desktop());
  FixtureReport report(fixture_.Root());
  EXPECT_FALSE(report.GenerateReport());
}

// The system profile as this system gives it: read from the kernel's own
// files and the OpenGL renderer, with no shell command.
class SystemProfileReport : public CReportGenerator {
 public:
  // Makes the inherited GetSystemProfile, which FixtureReport replaces, callable from a test.
  std::string Profile() { return GetSystemProfile().GetUTF8(); }
};

TEST(SystemProfileTest, NamesTheProcessorMemoryAndSystem) {
  const std::string profile = SystemProfileReport().Profile();
  // Looks for fixed labels only, since the values differ between machines; a failure prints the
  // whole profile.
  EXPECT_NE(profile.find("Hardware:\n\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("         Memory: "), std::string::npos) << profile;
  EXPECT_NE(profile.find("         System: Linux "), std::string::npos) << profile;
}

TEST_F(ReportTest, ALongProductNameEndsUnderItsFullName) {
  game_.productName = "Quorvin Grandmaster Edition Deluxe";
  FixtureReport report(fixture_.Root());
  EXPECT_TRUE(report.GenerateReport());
  // The name has 34 + 11 = 45 characters, more than the 31 of a classic Mac file name, and must
  // not be shortened.
  EXPECT_TRUE(fs::exists(Desktop() / "Quorvin Grandmaster Edition Deluxe Report.txt"));
  EXPECT_FALSE(fs::exists(Desktop() / "__Report.txt"));
}

TEST_F(ReportTest, OnNewerSystemsEveryMatchingCrashLogHasItsSection) {
  const fs::path logs = fixture_.Root() / "Logs";
  WriteFile(logs / "Quorvin_2026-12-01.crash", "first");
  WriteFile(logs / "Other_2026-12-01.crash", "not ours");
  // The product name matches in capitals and, as in zz_quorvin, in the middle of a name, but the
  // extension must be lower-case ".crash". That leaves three of the five files.
  WriteFile(logs / "QUORVIN_2026-12-02.crash", "capitals");
  WriteFile(logs / "Quorvin_2026-12-03.Crash", "wrong extension");
  WriteFile(logs / "zz_quorvin.crash", "last listed");
  FixtureReport report(fixture_.Root());
  // 0x1050 is version 10.5; setting it keeps the result independent of the system the test runs
  // on.
  report.systemVersion = 0x1050;
  report.AppendCrashLogReport();
  const std::string text = report.GetReport().GetUTF8();
  std::size_t sections = 0;
  // Stepping one character past each hit keeps the search from finding the same heading again.
  for (std::size_t at = 0; (at = text.find("Quorvin Crash Log:\n", at)) != std::string::npos; ++at) ++sections;
  EXPECT_EQ(sections, 3u) << text;
  for (const char* content : {"first", "capitals", "last listed"}) {
    EXPECT_NE(text.find(std::string(content) + "\n\n***"), std::string::npos) << content;
  }
  EXPECT_EQ(text.find("not ours"), std::string::npos);
  EXPECT_EQ(text.find("wrong extension"), std::string::npos);

  fs::remove_all(logs);
  fs::create_directories(logs);
  // A new generator is needed because the first one already holds three sections. With an empty
  // folder the step adds nothing, not even a heading.
  FixtureReport empty(fixture_.Root());
  empty.systemVersion = 0x1050;
  empty.AppendCrashLogReport();
  EXPECT_TRUE(empty.GetReport().IsEmpty());
}

}  // namespace
