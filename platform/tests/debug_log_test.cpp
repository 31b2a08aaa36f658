// The data dump and the debug log: which files they open, what they write.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "CDataDump.h"
#include "CDebugLog.h"
#include "CFileUtilities.h"
#include "CProcessUtilities.h"
#include "file_test_support.h"

namespace {

using filetest::EnvironmentScope;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

CString Text(const std::string& text) { return CString(text.c_str(), -1, kCFStringEncodingUTF8); }

// The folder that holds this program, where dump files are looked for;
// names of this process's own, since other test processes share it.
class DataDumpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& name : made_) fs::remove_all(AppFolder() / name);
  }
  static fs::path AppFolder() {
    return CFileUtilities::GetApplicationFile().GetParent().GetFullPath(kCFURLPOSIXPathStyle).GetUTF8();
  }
  // A name in the application's folder, removed after the test.
  std::string Name(const std::string& stem) {
    const std::string name = stem + "-" + std::to_string(getpid());
    for (const char* suffix : {"", "1", "2"}) made_.push_back(name + suffix);
    return name;
  }

 private:
  std::vector<std::string> made_;
};

TEST_F(DataDumpTest, WithoutItsFileTheChannelWritesNothing) {
  const std::string name = Name("absent.log");
  CDataDump dump(Text(name));
  EXPECT_FALSE(dump.IsActive());
  dump.DumpString("nothing %d", 1);
  dump.DumpHex(3, "ABC", '>');
  EXPECT_FALSE(fs::exists(AppFolder() / name));
}

TEST_F(DataDumpTest, AnExistingFileIsEmptiedAndGetsLinesAndHexDumps) {
  const std::string name = Name("traffic.log");
  WriteAll(AppFolder() / name, "old contents\n");
  CDataDump dump(Text(name));
  ASSERT_TRUE(dump.IsActive());
  dump.DumpString("* %d, SendMessageTo(%s)", 7, "x");
  dump.DumpHex(4, "a%sb", '>');
  // Each write is flushed: the file holds it while the channel is open.
  EXPECT_EQ(ReadAll(AppFolder() / name), "* 7, SendMessageTo(x)\n" +
                                             std::string(CDebugLog::GetHexDump(4, "a%sb", '>', false).GetUTF8()) +
                                             "\n");
  dump.StopDump();
  EXPECT_FALSE(dump.IsActive());
  dump.DumpString("after");
  EXPECT_EQ(ReadAll(AppFolder() / name).find("after"), std::string::npos);
}

// A folder of the file's name cannot be opened as a file: the name with 1
// appended is opened beside it.
TEST_F(DataDumpTest, AFileThatCannotBeOpenedGivesWayToANumberedOne) {
  const std::string name = Name("busy.log");
  fs::create_directory(AppFolder() / name);
  CDataDump dump(Text(name));
  ASSERT_TRUE(dump.IsActive());
  dump.DumpString("here");
  EXPECT_EQ(ReadAll(AppFolder() / (name + "1")), "here\n");
}

TEST_F(DataDumpTest, ADumpFolderGetsItsFileMade) {
  const std::string folder = Name("dumps");
  fs::create_directory(AppFolder() / folder);
  CDataDump dump(Text(""));
  dump.SetDumpFolder(Text(folder));
  dump.SetDumpFile(Text("server.log"));
  ASSERT_TRUE(dump.IsActive());
  dump.DumpString("made");
  EXPECT_EQ(ReadAll(AppFolder() / folder / "server.log"), "made\n");
  const CFile made = CFileUtilities::GetFileInAppFolder(Text(folder)).GetChild(Text("server.log"));
  EXPECT_EQ(made.GetFileType(), 0x3F3F3F3Fu);
  EXPECT_EQ(made.GetFileCreator(), CProcessUtilities::GetProcessCreatorCode());

  // Back to the application's folder, where no file of that name lies.
  dump.SetDumpFolder(Text(""));
  EXPECT_FALSE(dump.IsActive());
  dump.SetDumpFile(Text("server.log"));
  EXPECT_FALSE(dump.IsActive());
}

TEST_F(DataDumpTest, AMissingDumpFolderOpensNoFileAtAll) {
  const std::string name = Name("beside.log");
  WriteAll(AppFolder() / name, "");
  CDataDump dump(Text(""));
  dump.SetDumpFolder(Text(Name("no-such-folder")));
  dump.SetDumpFile(Text(name));
  EXPECT_FALSE(dump.IsActive());
}

TEST_F(DataDumpTest, LinesOfTwoThreadsStayWhole) {
  const std::string name = Name("threads.log");
  WriteAll(AppFolder() / name, "");
  CDataDump dump(Text(name));
  const std::string line(200, 'x');
  auto writer = [&dump, &line](char mark) {
    for (int i = 0; i < 200; ++i) dump.DumpString("%c%s", mark, line.c_str());
  };
  std::thread first(writer, 'A');
  std::thread second(writer, 'B');
  first.join();
  second.join();
  dump.StopDump();
  std::ifstream in(AppFolder() / name);
  int lines = 0;
  for (std::string read; std::getline(in, read); ++lines) {
    ASSERT_TRUE(read == "A" + line || read == "B" + line) << read;
  }
  EXPECT_EQ(lines, 400);
}

// The log file lies in a user folder of the test's own, through the
// configuration folder's environment variable.
class DebugLogTest : public filetest::ScratchTest {
 protected:
  static constexpr OSType kPreferences = 0x70726566;  // 'pref'
  fs::path LogIn(const std::string& folder) const { return fs::path(Path(folder)) / "platform_tests log.txt"; }
};

TEST_F(DebugLogTest, TheLogFileIsNamedAfterTheProcessAndStartsEmpty) {
  EnvironmentScope config("XDG_CONFIG_HOME", Path("config"));
  CDebugLog log(0);
  log.SetLogFolderKind(kPreferences);
  log.SetLogOutputs(CDebugLog::kLogToFile);
  ASSERT_TRUE(fs::exists(LogIn("config"))) << "the folder is made when missing";
  EXPECT_EQ(ReadAll(LogIn("config")), "");

  // Switched on again while open, it stays as it is; off and on, it is
  // emptied again.
  WriteAll(LogIn("config"), "earlier run\n");
  log.SetLogOutputs(CDebugLog::kLogToFile | CDebugLog::kLogToConsole);
  EXPECT_EQ(ReadAll(LogIn("config")), "earlier run\n");
  log.SetLogOutputs(CDebugLog::kLogToConsole);
  log.SetLogOutputs(CDebugLog::kLogToFile);
  EXPECT_EQ(ReadAll(LogIn("config")), "");
  EXPECT_EQ(log.GetLogOutputs(), CDebugLog::kLogToFile);
}

TEST_F(DebugLogTest, APathOverTheLimitLeavesTheFileClosed) {
  const std::string deep = "config/" + std::string(250, 'd') + "/" + std::string(250, 'e') + "/" +
                           std::string(250, 'f') + "/" + std::string(250, 'g') + "/" + std::string(250, 'h') + "/" +
                           std::string(250, 'i') + "/" + std::string(250, 'j') + "/" + std::string(250, 'k');
  EnvironmentScope config("XDG_CONFIG_HOME", Path(deep));
  CDebugLog log(0);
  log.SetLogFolderKind(kPreferences);
  log.SetLogOutputs(CDebugLog::kLogToFile);
  EXPECT_FALSE(fs::exists(LogIn(deep)));
  EXPECT_EQ(log.GetLogOutputs(), CDebugLog::kLogToFile) << "the set is kept all the same";
}

// The one test that writes the log beside this program.
TEST_F(DebugLogTest, TheSharedLogHasNoOutputsUntilToldAndLogsBesideTheApplication) {
  CDebugLog& shared = CDebugLog::GetDebugLog();
  EXPECT_EQ(&shared, &CDebugLog::GetDebugLog());
  EXPECT_EQ(shared.GetLogOutputs(), 0u);
  EXPECT_EQ(std::string(CDebugLog::GetAppName().GetUTF8()), "platform_tests");

  const fs::path beside = fs::path(CFileUtilities::GetApplicationFile().GetParent().GetFullPath(kCFURLPOSIXPathStyle)
                                       .GetUTF8()) / "platform_tests log.txt";
  WriteAll(beside, "earlier run\n");
  shared.SetLogOutputs(CDebugLog::kLogToFile);
  EXPECT_EQ(ReadAll(beside), "");
  shared.SetLogOutputs(0);
  fs::remove(beside);
}

}  // namespace
