// Whole online games between two online_tool copies: personalities play
// both sides through the program's engine at a Fischer clock of 1 minute
// + 1 second, to the end. Both copies print the same moves and end with
// the same status; chess.js finds every move legal; pgn-extract reads each
// copy's PGN with the same moves. A clock that runs out ends both copies
// alike.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "online_test_support.h"

namespace {

using namespace onlinetest;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The command's standard output ("" when it cannot run).
std::string OutputOf(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  pclose(pipe);
  return output;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The moves a copy printed, in order.
std::vector<std::string> MovesOf(const ToolProcess& tool) {
  std::vector<std::string> moves;
  for (const std::string& line : tool.LinesWith("move ")) moves.push_back(line.substr(5));
  return moves;
}

// The last moves, to show where two lists part.
std::string TailOf(const std::vector<std::string>& moves) {
  std::string text = std::to_string(moves.size()) + ":";
  for (size_t i = moves.size() > 4 ? moves.size() - 4 : 0; i < moves.size(); ++i) text += " " + moves[i];
  return text;
}

// Waits for the end of a game whose length the engines decide.
bool WaitForEnd(ToolProcess& tool) {
  for (int minute = 0; minute < 6; ++minute) {
    if (tool.WaitForPrefix("game-end ")) return true;
  }
  return false;
}

class OnlineWholeGameTest : public ::testing::Test {
 protected:
  std::vector<std::string> PlayerOptions(const std::string& personality, const std::string& pgn) {
    return {"--engine", QUORVIN_MT_PATH, "--personalities", PERSONALITIES_FOLDER, "--personality", personality,
            "--pgn", (mScene.home / pgn).string()};
  }
  void Connect(ToolProcess& ann, ToolProcess& ben) {
    ASSERT_TRUE(ann.WaitForLine("logged-in 1"));
    ASSERT_TRUE(ben.WaitForPrefix("user-added Ann 1"));
    ASSERT_TRUE(ann.WaitForPrefix("user-added Ben "));
  }
  void Challenge(ToolProcess& ann, ToolProcess& ben, const std::string& clock, const std::string& options = "") {
    ASSERT_EQ(ann.Ask("challenge Ben " + clock + " white" + options, "sent"), "sent 0");
    ASSERT_TRUE(ben.WaitForLine("challenged-by Ann"));
    ASSERT_EQ(ben.Ask("accept", "sent"), "sent 0");
  }

  Scene mScene;
};

TEST_F(OnlineWholeGameTest, PersonalitiesPlayOneGameOnBothCopies) {
  std::vector<std::string> annWords = PlayerOptions("Tobin - 6 ans", "ann.pgn");
  annWords.insert(annWords.end(), {"host", "--session", "Salon"});
  std::vector<std::string> benWords = PlayerOptions("Mamie Odette", "ben.pgn");
  benWords.insert(benWords.end(), {"join", "--address", "127.0.0.1"});
  ToolProcess ann(mScene, "Ann", annWords);
  ToolProcess ben(mScene, "Ben", benWords);
  Connect(ann, ben);
  Challenge(ann, ben, "1 1");
  ASSERT_TRUE(WaitForEnd(ann));
  ASSERT_TRUE(WaitForEnd(ben));
  const std::string status = ann.LinesWith("game-end ").back();
  EXPECT_EQ(ben.LinesWith("game-end ").back(), status);
  const std::vector<std::string> moves = MovesOf(ann);
  ASSERT_GT(moves.size(), 1u);
  EXPECT_EQ(MovesOf(ben), moves) << TailOf(MovesOf(ben)) << " / " << TailOf(moves);
  EXPECT_TRUE(ann.LinesWith("refused").empty());
  EXPECT_TRUE(ben.LinesWith("refused").empty());

  // chess.js plays every move; a mate on the board is a mate for it too.
  const std::string work = Words(OutputOf("bash " + Quoted(std::string(CHESSJS_SOURCES) + "/chessjs_work.sh") + " " +
                                          Quoted(CHESSJS_FOLDER) + " online_whole_game"))
                               .at(0);
  {
    std::ofstream file(mScene.home / "moves.txt");
    for (const std::string& move : moves) file << move << '\n';
  }
  OutputOf("cp " + Quoted(LEGAL_MOVES_SCRIPT) + " " + Quoted(work + "/legal_moves.mjs"));
  const std::vector<std::string> verdict =
      Words(OutputOf("cd " + Quoted(work) + " && node legal_moves.mjs " + Quoted((mScene.home / "moves.txt").string())));
  ASSERT_EQ(verdict.size(), 3u) << "chess.js said nothing of use";
  EXPECT_EQ(verdict[0] + " " + verdict[1], "legal " + std::to_string(moves.size()));
  if (status == "game-end 1" || status == "game-end 2") {
    EXPECT_EQ(verdict[2], "checkmate");
  }

  // pgn-extract reads the same moves from each copy's PGN.
  for (const char* pgn : {"ann.pgn", "ben.pgn"}) {
    std::vector<std::string> read =
        Words(OutputOf("/usr/games/pgn-extract -s -Wuci --noresults " + Quoted((mScene.home / pgn).string())));
    while (!read.empty() && read.front().front() == '[') read.erase(read.begin());
    std::vector<std::string> played;
    for (const std::string& word : read) {
      if (word.front() == '[' || word.back() == ']' || word.find('"') != std::string::npos) continue;
      std::string move = word;
      for (char& letter : move) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
      played.push_back(move);
    }
    EXPECT_EQ(played, moves) << pgn << " " << TailOf(played) << " / " << TailOf(moves);
  }
}

// No time at all but the increment: white's flag falls on both copies.
TEST_F(OnlineWholeGameTest, AClockThatRunsOutEndsBothCopiesAlike) {
  ToolProcess ann(mScene, "Ann", {"host", "--session", "Salon"});
  ToolProcess ben(mScene, "Ben", {"join", "--address", "127.0.0.1"});
  Connect(ann, ben);
  Challenge(ann, ben, "0 1", " unchecked");
  ASSERT_TRUE(ann.WaitForPrefix("game-end "));
  ASSERT_TRUE(ben.WaitForPrefix("game-end "));
  EXPECT_EQ(ann.LinesWith("game-end ").back(), "game-end 12");
  EXPECT_EQ(ben.LinesWith("game-end ").back(), "game-end 12");
}

}  // namespace
