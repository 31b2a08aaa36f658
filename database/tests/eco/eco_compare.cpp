// database_eco_compare ECO-LINES CLASSIFIED TEMPLATE
//
// ECO-LINES: pgn-extract's ECO file in coordinate moves; CLASSIFIED: games
// in coordinate moves with the ECO, Opening, Variation and SubVariation
// tags pgn-extract gave them; TEMPLATE: the key tree of new bases. For
// every game, the line pgn-extract named is the ECO file's entry with the
// game's tags whose final position the game passes through; where that
// position is a node of the key tree, the node's key code must equal the
// game's ECO tag. Fails on a difference, on a game whose line is not found,
// and when too few games meet the tree for the comparison to say anything.
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "db_engine.h"
#include "db_services.h"
#include "key_tree.h"
#include "position_coding.h"

namespace {
struct PgnGame {
  std::map<std::string, std::string> tags;
  std::vector<sPosition> positions;  // the start and the position after every ply
  bool legal = true;
};

std::string tagValue(const std::string& line, std::string& name) {
  const std::size_t space = line.find(' '), open = line.find('"'), close = line.rfind('"');
  name = line.substr(1, space - 1);
  return open < close ? line.substr(open + 1, close - open - 1) : std::string();
}

void playMoves(const std::string& line, PgnGame& game) {
  std::istringstream tokens(line);
  for (std::string token; tokens >> token && game.legal;) {
    sMove code;
    if (!parseCoordinateMove(token.c_str(), code)) continue;  // numbers and results
    sPosition position = game.positions.back();
    CHESSMOVE move;
    if (!findLegalMove(position, code, move)) {
      game.legal = false;
      break;
    }
    PlayMove(position, code, GetMoveInfo(position, code));
    game.positions.push_back(position);
  }
}

std::vector<PgnGame> readGames(const char* path) {
  std::ifstream in(path);
  std::vector<PgnGame> games;
  bool inMoves = true;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      if (inMoves) games.emplace_back().positions.push_back(standardStartPosition()), inMoves = false;
      std::string name;
      const std::string value = tagValue(line, name);
      games.back().tags[name] = value;
    } else if (!games.empty() && !line.empty()) {
      inMoves = true;
      playMoves(line, games.back());
    }
  }
  return games;
}

std::string lineName(const PgnGame& game) {
  auto tag = [&](const char* name) {
    const auto found = game.tags.find(name);
    return found == game.tags.end() ? std::string() : found->second;
  };
  return tag("ECO") + " | " + tag("Opening") + " | " + tag("Variation") + " | " + tag("SubVariation");
}

bool samePosition(const sPosition& a, const sPosition& b) {
  return std::memcmp(a.squares, b.squares, 64) == 0 && (a.whiteToMove != 0) == (b.whiteToMove != 0);
}

// The ply of the game's deepest position that ends one of the lines; -1 when none.
int deepestLineEnd(const PgnGame& game, const std::vector<const PgnGame*>& lines) {
  for (int ply = static_cast<int>(game.positions.size()) - 1; ply >= 0; --ply)
    for (const PgnGame* line : lines)
      if (samePosition(game.positions[static_cast<std::size_t>(ply)], line->positions.back())) return ply;
  return -1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return std::cerr << "usage: database_eco_compare ECO-LINES CLASSIFIED TEMPLATE\n", 2;
  std::multimap<std::string, const PgnGame*> linesByName;
  const std::vector<PgnGame> lines = readGames(argv[1]);
  for (const PgnGame& line : lines)
    if (line.legal) linesByName.emplace(lineName(line), &line);
  dbUseTemplateFile(argv[3]);
  std::vector<sPosition> tree(kKeyNodeCount);
  std::ifstream treeFile(argv[3], std::ios::binary);
  treeFile.seekg(kTemplatePositionsOffset);
  if (!treeFile.read(reinterpret_cast<char*>(tree.data()), kKeyNodeCount * sizeof(sPosition)))
    return std::cerr << argv[3] << ": too short for the key positions\n", 1;
  const std::vector<PgnGame> games = readGames(argv[2]);
  int compared = 0, outside = 0, failures = 0;
  for (std::size_t index = 0; index < games.size(); ++index) {
    const PgnGame& game = games[index];
    const std::string name = lineName(game), where = "game " + std::to_string(index + 1) + " (" + name + "): ";
    const auto [first, last] = linesByName.equal_range(name);
    std::vector<const PgnGame*> candidates;
    for (auto it = first; it != last; ++it) candidates.push_back(it->second);
    const int ply = deepestLineEnd(game, candidates);
    if (ply < 0) {
      ++failures, std::cerr << where << "pgn-extract's line is not in the game\n";
      continue;
    }
    const sPosition& end = game.positions[static_cast<std::size_t>(ply)];
    const long key = scanKeyPositions(tree.data(), kKeyNodeCount, end);
    if (key < 0 || !samePosition(tree[static_cast<std::size_t>(key)], end)) {
      ++outside;
      continue;
    }
    ++compared;
    sDBInfo info;
    GetKeyInfo(key, &info);
    if (game.tags.at("ECO") != info.keyCode)
      ++failures, std::cerr << where << "key " << key << " at ply " << ply << " has code " << info.keyCode << "\n";
  }
  std::cout << games.size() << " games, " << compared << " lines in the tree, " << outside << " beyond it, "
            << failures << " differences\n";
  return failures == 0 && compared >= static_cast<int>(games.size()) / 2 ? 0 : 1;
}
