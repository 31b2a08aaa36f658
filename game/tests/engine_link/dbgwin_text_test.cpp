// The engine monitors' text: room made by dropping old lines, conversion,
// pause, the log file and typed commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dbgwin_text.h"
#include "xboard.h"
#include "xboard_test_support.h"

namespace {

// Feeds text into one monitor's buffer and checks what comes back, what the refresh callback
// reports and what reaches a log file. The fixture gives each test its own data object, with its
// counters registered as the callback's window pointer, and a temporary folder for logs. Text goes
// in through dbgwinODS and is read back whole with dbgwinGetText, while the counters show how much
// old text was dropped to make room. They add up over calls, so a test that measures one append
// resets them after filling the buffer.
struct Refreshes {
  static void Record(void* window, std::size_t bytes, std::size_t lines) {
    auto* refreshes = static_cast<Refreshes*>(window);
    ++refreshes->calls;
    refreshes->bytes += bytes;
    refreshes->lines += lines;
  }
  int calls = 0;
  // Amounts removed from the front of the text, not amounts added: an append that fits adds zero
  // to both.
  std::size_t bytes = 0;
  std::size_t lines = 0;
};

class DbgwinTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = dbgwinDataCreate(25);
    ASSERT_NE(data_, nullptr);
    dbgwinSetRefresh(data_, Refreshes::Record, &refreshes_);
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("dbgwin-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // Destroying the data closes a log that is still open, so it comes before its folder is
    // removed.
    dbgwinDataDestroy(data_);
    std::filesystem::remove_all(folder_);
  }

  static std::string FileText(const std::filesystem::path& path) {
    // Binary mode keeps CR LF as stored, so the log can be compared byte for byte.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  tag_DBGWINDATA* data_ = nullptr;
  Refreshes refreshes_;
  std::filesystem::path folder_;
};

TEST_F(DbgwinTextTest, TabsAndLineEndsAreConvertedAndControlBytesDropped) {
  dbgwinODS(data_, "a\tb\n");
  // The lone CR and both control bytes vanish, while the LF grows to CR LF.
  dbgwinODS(data_, "c\rd\x01\x1f%s\n", "e");
  EXPECT_EQ(dbgwinGetText(data_), "a   b\r\ncde\r\n");
  EXPECT_EQ(refreshes_.calls, 2);
  EXPECT_EQ(refreshes_.bytes, 0u);
}

TEST_F(DbgwinTextTest, FullTextDropsWholeLinesAndReportsThem) {
  // 999 lines of 30 bytes with their CR LF: 29,970 bytes.
  const std::string line = std::string(27, 'x') + "-\n";
  for (int i = 0; i < 999; ++i) dbgwinODS(data_, "%s", line.c_str());
  ASSERT_EQ(dbgwinGetText(data_).size(), 29970u);
  refreshes_ = {};
  // The new line takes 72 bytes, and 29,970 + 72 = 30,042 is 43 over the limit of 29,999. One old
  // line frees only 30, so two must go, which leaves 29,982.
  dbgwinODS(data_, "%s", (std::string(70, 'n') + "\n").c_str());
  const std::string text = dbgwinGetText(data_);
  EXPECT_EQ(refreshes_.lines, 2u);
  EXPECT_EQ(refreshes_.bytes, 60u);
  EXPECT_EQ(text.size(), 29970u - 60 + 72);
  EXPECT_EQ(text.substr(0, 30), std::string(27, 'x') + "-\r\n") << "whole lines went";
  EXPECT_EQ(text.substr(text.size() - 72), std::string(70, 'n') + "\r\n");
}

TEST_F(DbgwinTextTest, TextWithoutLineBreaksDropsTheOldestBytes) {
  const std::string chunk(4000, 'a');
  for (int i = 0; i < 7; ++i) dbgwinODS(data_, "%s", chunk.c_str());
  refreshes_ = {};
  // The text holds 28,000 bytes here. Dropping 2,000 leaves 26,000; after 3,996 new bytes it
  // reaches 29,996, loses 1,024 more and takes the last 4, ending at 28,976.
  dbgwinODS(data_, "%s", std::string(4000, 'b').c_str());
  const std::string text = dbgwinGetText(data_);
  // 2,000 bytes make room before copying; reaching 29,996 bytes while
  // copying takes 1,024 more.
  EXPECT_EQ(refreshes_.lines, 0u);
  EXPECT_EQ(refreshes_.bytes, 2000u + 1024u);
  EXPECT_EQ(text.size(), 28000u - 2000 + 4000 - 1024);
  EXPECT_EQ(text.substr(text.size() - 4000), std::string(4000, 'b'));
}

TEST_F(DbgwinTextTest, NeverMoreThan29999BytesEvenWithShortLines) {
  // Tabs and line ends grow as they are copied, so room is made while
  // copying; a first line of two bytes frees less than a tab's three.
  const std::string tabs(4095, '\t');
  // 4,095 bytes is the most one call keeps. A round of tabs grows to 12,285 bytes and one of line
  // ends to 8,190, so the third call already passes the limit.
  const std::string breaks(4095, '\n');
  for (int i = 0; i < 12; ++i) {
    dbgwinODS(data_, "%s", (i % 2 == 0 ? tabs : breaks).c_str());
    EXPECT_LE(dbgwinGetText(data_).size(), 29999u);
  }
  // Shows that the loop really forced drops; otherwise the size checks would prove nothing.
  EXPECT_GT(refreshes_.bytes, 0u);
}

TEST_F(DbgwinTextTest, FormattedTextIsCutTo4095Bytes) {
  // The cut falls inside the first argument, so nothing of the second survives.
  dbgwinODS(data_, "%s%s", std::string(5000, 'a').c_str(), "tail");
  EXPECT_EQ(dbgwinGetText(data_), std::string(4095, 'a'));
}

TEST_F(DbgwinTextTest, PausedTextIsLostAlsoForTheLog) {
  const auto log = folder_ / "paused.log";
  ASSERT_TRUE(dbgwinSetLogFile(data_, log.c_str()));
  dbgwinSetPaused(data_, true);
  // Pausing discards text instead of holding it back: resuming does not bring this line up.
  dbgwinODS(data_, "lost\n");
  dbgwinSetPaused(data_, false);
  dbgwinODS(data_, "kept\n");
  EXPECT_EQ(dbgwinGetText(data_).find("lost"), std::string::npos);
  EXPECT_NE(dbgwinGetText(data_).find("kept\r\n"), std::string::npos);
  EXPECT_EQ(FileText(log).find("lost"), std::string::npos);
}

TEST_F(DbgwinTextTest, LogGetsTheConvertedTextBetweenHeaders) {
  const auto log = folder_ / "engine.log";
  ASSERT_TRUE(dbgwinSetLogFile(data_, log.c_str()));
  dbgwinODS(data_, "a\tb\n");
  dbgwinCloseLog(data_);
  dbgwinODS(data_, "after\n");
  const std::string text = FileText(log);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check. What follows "Log opened: " is left open.
  EXPECT_EQ(text.rfind("---------------------------\r\n--- Log opened: ", 0), 0u) << text;
  EXPECT_NE(text.find("---------------------------\r\na   b\r\n---------------------------\r\n--- Log closed: "),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("after"), std::string::npos);
  EXPECT_NE(dbgwinGetText(data_).find("--- Log opened: "), std::string::npos) << "the headers show in the window";
}

TEST_F(DbgwinTextTest, ReopenedLogAppendsAfterANewHeader) {
  const auto log = folder_ / "reopened.log";
  ASSERT_TRUE(dbgwinSetLogFile(data_, log.c_str()));
  dbgwinODS(data_, "first game\n");
  dbgwinDataDestroy(data_);  // closes the log without its closing header
  // The new object takes the fixture's pointer, so TearDown destroys this one and not the one
  // already gone.
  data_ = dbgwinDataCreate(25);
  ASSERT_TRUE(dbgwinSetLogFile(data_, log.c_str()));
  dbgwinODS(data_, "second game\n");
  const std::string text = FileText(log);
  const std::size_t first = text.find("first game\r\n");
  // Searching from the first game's text onwards proves the order: the old content is kept and the
  // new header comes after it.
  const std::size_t second = text.find("--- Log opened: ", first);
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(text.find("second game\r\n", second), std::string::npos);
  EXPECT_EQ(text.find("Log closed"), std::string::npos);
}

TEST_F(DbgwinTextTest, LogThatCannotBeOpenedLeavesLoggingOff) {
  // The folder "missing" is never created, so the file cannot be created in it either.
  EXPECT_FALSE(dbgwinSetLogFile(data_, (folder_ / "missing" / "x.log").c_str()));
  EXPECT_FALSE(dbgwinSetLogFile(data_, nullptr));
  EXPECT_FALSE(dbgwinSetLogFile(data_, std::string(300, 'p').c_str()));
  EXPECT_EQ(data_->logFile, nullptr);
  dbgwinODS(data_, "still shown\n");
  // The exact match also shows that the three refused names left no message in the window.
  EXPECT_EQ(dbgwinGetText(data_), "still shown\r\n");
}

TEST_F(DbgwinTextTest, LogThatCannotBeWrittenIsClosedAndSaysSo) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // This device opens normally but fails each write for lack of space, so the failure must be
  // noticed while the opening header is written, within this call.
  EXPECT_FALSE(dbgwinSetLogFile(data_, "/dev/full"));
  EXPECT_EQ(data_->logFile, nullptr);
  EXPECT_NE(dbgwinGetText(data_).find("could not be written"), std::string::npos);
  dbgwinODS(data_, "goes on\n");
  EXPECT_NE(dbgwinGetText(data_).find("goes on\r\n"), std::string::npos);
}

TEST_F(DbgwinTextTest, ClearEmptiesTheText) {
  dbgwinODS(data_, "old\n");
  dbgwinClear(data_);
  EXPECT_EQ(dbgwinGetText(data_), "");
  dbgwinODS(data_, "new\n");
  EXPECT_EQ(dbgwinGetText(data_), "new\r\n");
}

TEST_F(DbgwinTextTest, TypedCommandsGoToTheEngineSet) {
  DriverRecorder recorder;
  WB_ENGINE engine{};
  engine.callback = DriverRecorder::Callback;
  EXPECT_EQ(dbgwinSendCommand(data_, "post"), kCFMessagePortIsInvalid) << "no engine set";
  dbgwinSetBrain(data_, &engine);
  dbgwinSendCommand(data_, "bk");
  // The engine is a local that ends before TearDown destroys the data, so the pointer to it is
  // taken back here.
  dbgwinSetBrain(data_, nullptr);
  dbgwinSendCommand(data_, "hint");
  // Only the command sent while an engine was set arrives; the earlier and later ones are not
  // queued for it.
  EXPECT_EQ(recorder.SentCommands(), std::vector<std::string>{"bk"});
}

// The calls without an expectation pass simply by returning; the two that give a result must
// answer false and an empty text.
TEST(DbgwinTextNullTest, MissingDataIsIgnored) {
  dbgwinODS(nullptr, "x");
  dbgwinClear(nullptr);
  dbgwinSetPaused(nullptr, true);
  dbgwinCloseLog(nullptr);
  dbgwinSetBrain(nullptr, nullptr);
  dbgwinDataDestroy(nullptr);
  EXPECT_FALSE(dbgwinSetLogFile(nullptr, "/tmp/x"));
  EXPECT_EQ(dbgwinGetText(nullptr), "");
}

}  // namespace
