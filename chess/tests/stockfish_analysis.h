// A game analysed by Debian's stockfish at a fixed depth (one search thread
// and a fresh hash for each position, so that the result is the same on
// every run): each position's last principal variation becomes a thinking
// line and then the analysis record the game model would store.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "chess_rules_test_support.h"
#include "egtb_verify.h"
#include "engine_records.h"

namespace stockfish_analysis {

// The score of a thinking line for a UCI "score cp N" or "score mate N":
// mates are 10,001 less twice the moves to mate, negative when mated.
inline std::int32_t postScore(const std::string& kind, int value) {
  if (kind == "cp") return value;
  if (value == 0) return -10000;  // mated on the board
  return value > 0 ? 10001 - 2 * value : -(10001 + 2 * value);
}

// The thinking line of the engine's last "info ... pv" line.
inline ENGINE_POST thinkingLine(const std::vector<std::string>& output) {
  ENGINE_POST post{};
  for (const std::string& line : output) {
    if (line.rfind("info ", 0) != 0 || line.find(" score ") == std::string::npos) continue;
    std::istringstream words(line);
    std::string word;
    std::string pv;
    while (words >> word) {
      if (word == "depth") {
        words >> post.ply;
        std::snprintf(post.depthText, sizeof post.depthText, "%d", post.ply);
      } else if (word == "score") {
        std::string kind;
        int value = 0;
        words >> kind >> value;
        post.score = postScore(kind, value);
      } else if (word == "nodes") {
        words >> post.nodes;
      } else if (word == "time") {
        words >> post.time;
        post.time /= 10;
      } else if (word == "pv") {
        while (words >> word) pv += (pv.empty() ? "" : " ") + word;
      }
    }
    std::snprintf(post.pv, sizeof post.pv, "%s", pv.c_str());
  }
  return post;
}

// The record of a position with side to move: the line's moves as far as
// they are legal there.
inline AnalysisType analysisRecord(const ENGINE_POST& post, const Board88Type& board, std::uint8_t side) {
  AnalysisType record{};
  record.score = static_cast<std::int16_t>(post.score);
  record.depth = static_cast<std::uint32_t>(post.ply);
  record.thinkingTime = static_cast<std::uint32_t>(post.time);
  TestPosition position{board, side, 1};
  std::istringstream words(post.pv);
  std::string word;
  while (record.lineLength < kAnalysisLineSize && words >> word) {
    const std::vector<std::string> legal = legalMoveTexts(position.board, position.side);
    const std::vector<CHESSMOVE> moves = legalMoves(position.board, position.side);
    std::size_t found = 0;
    while (found < legal.size() && legal[found] != word) ++found;
    if (found == legal.size()) break;
    CHESSMOVE move = moves[found];
    record.line[record.lineLength++] = move;
    eMakeMove(move, position.board);
    position.side ^= board88::kColourMask;
  }
  return record;
}

// The records of every position of a game from the initial position (one
// more than its moves), or an empty list when the engine does not answer.
inline std::vector<AnalysisType> analyseGame(UciEngine& engine, const std::vector<std::string>& moves, int depth) {
  std::vector<AnalysisType> records;
  TestPosition position = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  std::string played = "startpos moves";
  for (std::size_t i = 0; i <= moves.size(); ++i) {
    const std::vector<std::string> output = engine.Search(played, "depth " + std::to_string(depth));
    if (output.empty()) return {};
    records.push_back(analysisRecord(thinkingLine(output), position.board, position.side));
    if (i == moves.size()) break;
    played += " " + moves[i];
    playMoves(position, {moves[i]});
  }
  return records;
}

}  // namespace stockfish_analysis
