// Chat between online_tool copies on loopback, through the same chat code
// as the window's send button: a private message reaches only the player
// addressed, a shout everybody but the sender, my banned text never
// leaves, a receiver's own "filter.txt" drops what it bans, and ignored
// shouts are dropped. Also online_tool filter as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "online_test_support.h"

namespace {

using namespace onlinetest;

// Ann hosts, Ben and Cid join, each in a process of his own. The copies are driven by commands and
// checked by the lines they print.
class ChatSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(mScene.home / "Cid");
    // Written before Cid's copy starts, in the folder of his name, so the list is there whenever
    // that copy loads it. Ann and Ben get no such file.
    std::ofstream(mScene.home / "Cid" / "filter.txt") << "pomme\n";
    mAnn = std::make_unique<ToolProcess>(mScene, "Ann", std::vector<std::string>{"host", "--session", "Salon"});
    // The session has to be open before anyone can join it.
    ASSERT_TRUE(mAnn->WaitForLine("logged-in 1"));
    mBen = std::make_unique<ToolProcess>(mScene, "Ben", std::vector<std::string>{"join", "--address", "127.0.0.1"});
    ASSERT_TRUE(mBen->WaitForPrefix("user-added Ann 1"));
    mCid = std::make_unique<ToolProcess>(mScene, "Cid", std::vector<std::string>{"join", "--address", "127.0.0.1"});
    // Each copy must know the others before a test speaks: a player not yet added could not be
    // addressed by nick, and a shout would miss him.
    ASSERT_TRUE(mCid->WaitForPrefix("user-added Ben "));
    ASSERT_TRUE(mAnn->WaitForPrefix("user-added Cid "));
    ASSERT_TRUE(mBen->WaitForPrefix("user-added Cid "));
  }
  void TearDown() override {
    if (!HasFailure()) return;
    for (ToolProcess* tool : {mAnn.get(), mBen.get(), mCid.get()}) {
      tool->ReadAvailable();
      std::string text;
      for (const std::string& line : tool->Lines()) text += "  " + line + "\n";
      ADD_FAILURE() << "copy printed:\n" << text;
    }
  }
  // Declared before the processes that are given it, so it is destroyed after them.
  Scene mScene;
  std::unique_ptr<ToolProcess> mAnn, mBen, mCid;
};

TEST_F(ChatSessionTest, MessagesReachThoseAddressedAndBannedOnesNeverLeave) {
  // The answer is "cleared" for a banned text too; only the drop line that follows, kind 1 and
  // reason 4, tells that it was held back.
  ASSERT_EQ(mAnn->Ask("say Ben quel connard", "said"), "said cleared");
  ASSERT_TRUE(mAnn->WaitForLine("chat-dropped Ann 1 4")) << "held back by the filter";
  ASSERT_EQ(mAnn->Ask("say Ben bonjour Ben", "said"), "said cleared");
  ASSERT_TRUE(mBen->WaitForLine("chat Ann 1 bonjour Ben"));
  ASSERT_EQ(mAnn->Ask("say * bonjour tout le monde", "said"), "said cleared");
  ASSERT_TRUE(mBen->WaitForLine("chat Ann 3 bonjour tout le monde"));
  ASSERT_TRUE(mCid->WaitForLine("chat Ann 3 bonjour tout le monde"));
  // Looked at only after Ann's later shout has come in, so that a text sent before it has had its
  // time to arrive.
  EXPECT_TRUE(mBen->LinesWith("chat Ann 1 quel").empty()) << "the banned text was never sent";
  EXPECT_TRUE(mCid->LinesWith("chat Ann 1").empty()) << "the private message reached only Ben";
  EXPECT_EQ(mAnn->Ask("say * bonjour tout le monde", "said"), "said kept") << "the same text within five seconds";
}

TEST_F(ChatSessionTest, ReceiversDropWhatTheirFiltersAndOptionsRefuse) {
  // Two receivers make it kind 2. Ann's own filter lets the text out, and each receiver then
  // judges it by his own list.
  ASSERT_EQ(mAnn->Ask("say Ben,Cid une pomme ?", "said"), "said cleared");
  ASSERT_TRUE(mBen->WaitForLine("chat Ann 2 une pomme ?")) << "Ben has no word list of his own";
  ASSERT_TRUE(mCid->WaitForLine("chat-dropped Ann 2 3")) << "Cid's filter.txt bans it";
  // The answer is waited for before Ann speaks, or her shout could reach Cid while he still
  // accepts shouts.
  ASSERT_EQ(mCid->Ask("ignore-shouts", "ignore-shouts"), "ignore-shouts 1");
  ASSERT_EQ(mAnn->Ask("say * salut", "said"), "said cleared");
  ASSERT_TRUE(mCid->WaitForLine("chat-dropped Ann 3 2"));
  ASSERT_TRUE(mBen->WaitForLine("chat Ann 3 salut"));
}

// online_tool filter: one verdict a text, with the user's file or without.
TEST(ChatFilterToolTest, PrintsAVerdictPerText) {
  // The process id in the name keeps runs at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("chat-filter-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // "pomme" is banned anywhere in a text, but " poire " keeps its blanks and so matches the whole
  // word only: "des poires" passes, while "une poire" is banned because the text is padded at its
  // end.
  std::ofstream(folder / "words.txt") << "pomme\n poire \n";
  // The tool is started from inside the folder, so that the relative name "words.txt" finds the
  // list.
  const std::string command = "cd '" + folder.string() + "' && '" + QUORVIN_ONLINE_TOOL +
                              "' filter --file words.txt 'une POMME' 'des poires' 'une poire' 'CONNARD' 'bonjour'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  // A banned text is a normal result, so the tool's exit status stays 0.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(output, "banned\npassed\nbanned\nbanned\npassed\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
