// What Debian's xboard engines print (transcripts recorded once by
// xboard_transcripts/make_transcripts.sh) is read into the records its
// lines hold: the driver's reading of every line is compared with awk's,
// written beside each transcript, and a few facts checked by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "xboard.h"
#include "xboard_test_support.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The driver's reading of one line, in the form the awk reading is written.
std::string Reading(const DriverRecorder& recorder) {
  if (recorder.records.empty()) return "unreadable";
  const DriverRecorder::Record& record = recorder.records.back();
  char text[2 * kWbWordSize];
  if (record.move) return "move " + MoveText(*record.move);
  if (record.thinking) {
    const WB_THINKING& t = *record.thinking;
    std::snprintf(text, sizeof text, "thinking|%s|%d|%d|%d|%u|%s", t.plyText, t.ply, t.score, t.time, t.nodes,
                  t.variation);
    return text;
  }
  if (record.stat) {
    const WB_STAT& s = *record.stat;
    std::snprintf(text, sizeof text, "stat|%d|%u|%d|%d|%d|%s", s.time, s.nodes, s.ply, s.movesLeft, s.totalMoves,
                  s.currentMove);
    return text;
  }
  return "text";
}

TEST(XboardTranscriptsTest, EveryLineIsReadAsItHolds) {
  struct Case {
    const char* engine;
    int thinkingLines;
    std::vector<std::string> moves;
    const char* firstThinking;  // the first thinking line's reading, checked by hand
  };
  const Case cases[] = {
      {"fairymax", 20, {"move c2c4", "move g8f6"}, "thinking||1|6|0|7|a2a4"},
      {"phalanx", 23, {"move d2d4", "move e7e5"}, "thinking||3|56|0|520|Ng1-f3  Ng8-f6  d2-d4  "},
      {"gnuchess", 35, {"move g1f3", "move d7d5"}, "thinking||1|26|0|2|Na3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    const std::string base = std::string(TRANSCRIPT_DIR) + "/" + c.engine;
    const std::vector<std::string> lines = ReadLines(base + ".transcript");
    const std::vector<std::string> expected = ReadLines(base + ".expected");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.size(), expected.size());
    int thinkingLines = 0;
    std::vector<std::string> moves;
    std::string firstThinking;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i]);
      DriverRecorder recorder;
      WB_ENGINE engine{};
      engine.identity.side = kWbSideWhite;
      engine.callback = DriverRecorder::Callback;
      wbHandleMessage((lines[i] + "\n").c_str(), &engine);
      const std::string reading = Reading(recorder);
      EXPECT_EQ(reading, expected[i]);
      if (reading.rfind("thinking", 0) == 0 && thinkingLines++ == 0) firstThinking = reading;
      if (reading.rfind("move", 0) == 0) moves.push_back(reading);
      EXPECT_EQ(recorder.logs.size(), 1u);
    }
    EXPECT_EQ(thinkingLines, c.thinkingLines);
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(firstThinking, c.firstThinking);
  }
}

}  // namespace
