// The chat word filter: the built-in list and the user's "filter.txt" as
// tables of texts banned and passed, and the file's loading rules (line
// ends, NUL bytes, where it is looked for, the size limit).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "headless_player_services.h"
#include "online_chat_filter.h"
#include "online_inprocess_support.h"

namespace {

using onlinetest::ScratchFolder;

bool Banned(const std::string& text) { return BannedString(text.data(), text.size()) != 0; }

class ChatWordFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<ScratchFolder>("chat_filter");
    CMacFilePath::SetLibraryConvertsPaths(true);
    previous_ = setPlayerServices(&players_);
  }
  void TearDown() override {
    setPlayerServices(previous_);
    CMacFilePath::SetLibraryConvertsPaths(false);
    folder_.reset();
    LoadWordListFromBytes(nullptr, 0);
  }
  void WriteFile(const std::filesystem::path& name, const std::string& bytes) const {
    std::filesystem::create_directories((folder_->Path() / name).parent_path());
    std::ofstream(folder_->Path() / name, std::ios::binary) << bytes;
  }
  void UseList(const std::string& bytes) { ASSERT_EQ(LoadWordListFromBytes(bytes.data(), bytes.size()), 1); }

  std::unique_ptr<ScratchFolder> folder_;
  HeadlessPlayerServices players_;
  PlayerServices* previous_ = nullptr;
};

TEST_F(ChatWordFilterTest, TextsAreBannedOrPassedByBothLists) {
  UseList("chien\n chat \r\n  \nmauvais mot\n");
  const struct {
    const char* text;
    bool banned;
  } kCases[] = {
      // Built-in words: a plain entry anywhere, in any case; " con " whole.
      {"quel CONNARD", true},
      {"connards", true},
      {"un con ici", true},
      {"CON", true},
      {"un conseil", false},
      {"Bonjour à tous", false},
      // The user's words: "chien" inside words, " chat " whole only, the
      // text's tabs and line ends taken as blanks.
      {"ChienNe", true},
      {"chaton", false},
      {"un\tchat\n", true},
      {"mon chat", true},
      {"un MAUVAIS MOT", true},
      // A blank-only text is padded like any other: the two-blank word
      // bans it.
      {"\t", true},
      {"", false},
      // Bytes outside ASCII and format-like texts are only texts.
      {"%s%n\xff", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(Banned(c.text), c.banned) << '"' << c.text << '"';
  UseList("x\n");
  EXPECT_FALSE(Banned(" ")) << "without a blank word a blank text passes";
  EXPECT_TRUE(Banned(std::string("a\0CONNARD", 9))) << "a NUL in the text is a blank";
}

TEST_F(ChatWordFilterTest, TheFilesLinesMakeItsWords) {
  const struct {
    std::string file;
    std::size_t words;
    const char* banned;
    const char* passed;
  } kCases[] = {
      {"un\ndernier", 1, "un", "dernier"},          // the last line has no line end
      {"un\r\ndeux\r\n", 2, "deux", "trois"},       // CR LF: each word once
      {"un\rdeux\r\n\r\n\ntrois\n", 3, "trois", "quatre"},
      {std::string("ab\0cd\nef\n", 9), 2, "ab", "cd"},  // a word ends at a NUL
      {"\n\r\n", 0, nullptr, "anything"},
  };
  for (const auto& c : kCases) {
    UseList(c.file);
    EXPECT_EQ(UserWordCount(), c.words) << c.file;
    if (c.banned != nullptr) {
      EXPECT_TRUE(Banned(c.banned)) << c.file;
    }
    EXPECT_FALSE(Banned(c.passed)) << c.file;
  }
  EXPECT_GT(BuiltInWordCount(), 0u);
}

TEST_F(ChatWordFilterTest, TheUsersFileIsReadFromHisFolderElseTheDataFolder) {
  EXPECT_EQ(LoadWordList(), 0) << "no filter.txt";
  EXPECT_GT(BuiltInWordCount(), 0u) << "the built-in list stays";
  EXPECT_TRUE(Banned("connard"));

  WriteFile(kWordListFileName, "pomme\n");
  EXPECT_EQ(LoadWordList(), 1);
  EXPECT_TRUE(Banned("pommes"));

  players_.folder = "Me";
  WriteFile(std::filesystem::path("Me") / kWordListFileName, "poire\n");
  EXPECT_EQ(LoadWordList(), 1);
  EXPECT_TRUE(Banned("poire"));
  EXPECT_FALSE(Banned("pomme")) << "the user's own file, not the data folder's";
}

TEST_F(ChatWordFilterTest, FilesOverOneMebibyteAreRefused) {
  WriteFile(kWordListFileName, std::string(kMaxWordListBytes, 'a') + "\n");
  EXPECT_EQ(LoadWordList(), 0);
  EXPECT_EQ(UserWordCount(), 0u);
  EXPECT_TRUE(Banned("connard"));
  // A sparse file of 2 GiB is refused without being read.
  std::filesystem::resize_file(folder_->Path() / kWordListFileName, 2ull << 30);
  EXPECT_EQ(LoadWordList(), 0);
  std::filesystem::resize_file(folder_->Path() / kWordListFileName, (4ull << 30) + 5);
  EXPECT_EQ(LoadWordList(), 0) << "over 4 GiB: the low word of its size is small";
  WriteFile(kWordListFileName, std::string(kMaxWordListBytes - 1, 'a') + "\n");
  EXPECT_EQ(LoadWordList(), 1) << "exactly the limit";
}

}  // namespace
