// make_key_list OPENINGS GAMES... > key_tree.txt
//
// Builds the key tree's node list: the named opening lines of OPENINGS
// (tab-separated: key code, name, variation, coordinate moves) and the
// games of the PGN files (coordinate moves) are walked from the initial
// position; every distinct arrangement of the squares becomes one node, its
// parent the position it was first reached from. The list keeps the nodes
// breadth-first, each node's children by the number of games through them
// (named lines first among equals), up to the tree's fixed size. A node
// beyond a named line carries the code and texts of its deepest named
// ancestor.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "chess_rules.h"
#include "position_coding.h"

namespace {
struct Node {
  long parent = -1;
  std::string move;
  sPosition position{};
  std::uint32_t games = 0;
  bool named = false;
  std::string code, name, variation;
  std::vector<long> children;
  long lastGame = -1;
  int depth = 0;
};

constexpr long kIllegal = -1;
constexpr long kOutsideTree = -2;

class TreeBuilder {
 public:
  TreeBuilder() {
    Node root;
    root.position = standardStartPosition();
    mNodes.push_back(root);
    mIndex.emplace(key(root.position), 0);
  }

  // Walks the moves; false when one is illegal.
  bool walk(const std::vector<std::string>& moves, long game, Node* naming) {
    long at = 0;
    sPosition position = standardStartPosition();
    count(at, game);
    for (const std::string& text : moves) {
      const long next = step(at, position, text);
      if (next == kIllegal) return false;
      if (next == kOutsideTree) break;
      at = next;
      count(at, game);
    }
    if (naming) {
      Node& end = mNodes[static_cast<std::size_t>(at)];
      end.named = true;
      end.code = naming->code, end.name = naming->name, end.variation = naming->variation;
    }
    return true;
  }

  void write(std::ostream& out, std::size_t limit) {
    std::vector<long> order = breadthFirst(limit);
    std::unordered_map<long, long> number;
    for (std::size_t i = 0; i < order.size(); ++i) number[order[i]] = static_cast<long>(i);
    out << "# The opening key tree: one node a line, breadth-first, tab-separated:\n"
           "# parent, move, key code, name, variation, ply depth, source games through the node.\n"
           "# Written by database/data/make_key_list.sh; compiled into NewBase.dat by make_key_tree.\n";
    for (long index : order) {
      Node& node = mNodes[static_cast<std::size_t>(index)];
      if (!node.named && node.parent >= 0) {
        const Node& parent = mNodes[static_cast<std::size_t>(node.parent)];
        node.code = parent.code, node.name = parent.name, node.variation = parent.variation;
      }
      out << (node.parent < 0 ? -1 : number[node.parent]) << '\t' << (node.parent < 0 ? "-" : node.move) << '\t'
          << node.code << '\t' << node.name << '\t' << node.variation << '\t' << node.depth << '\t' << node.games
          << '\n';
    }
  }

 private:
  static std::string key(const sPosition& pos) { return std::string(reinterpret_cast<const char*>(pos.squares), 64); }

  void count(long at, long game) {
    Node& node = mNodes[static_cast<std::size_t>(at)];
    if (game >= 0 && node.lastGame != game) ++node.games, node.lastGame = game;
  }

  // Plays the move on the walk's own position (a node reached by
  // transposition may differ from it in side, castling or en passant).
  long step(long at, sPosition& position, const std::string& text) {
    sMove code;
    CHESSMOVE move;
    const sPosition before = position;
    if (!parseCoordinateMove(text.c_str(), code) || !findLegalMove(before, code, move)) return -1;
    Board88Type board;
    ConvertPosToBoard(board, before);
    eMakeMove(move, board);
    const sPosition after = ConvertBoardToPos(board, before.whiteToMove == 0);
    position = after;
    const auto [found, added] = mIndex.emplace(key(after), static_cast<long>(mNodes.size()));
    if (added) {
      // A new node's move must also be legal in its parent's own position,
      // which a transposition may have reached with another side to move,
      // other castling rights or another en-passant square.
      const Node& parent = mNodes[static_cast<std::size_t>(at)];
      CHESSMOVE parentMove;
      if (!findLegalMove(parent.position, code, parentMove)) {
        mIndex.erase(found);
        return kOutsideTree;
      }
      ConvertPosToBoard(board, parent.position);
      eMakeMove(parentMove, board);
      Node node;
      node.parent = at;
      node.move = text;
      node.position = ConvertBoardToPos(board, parent.position.whiteToMove == 0);
      node.depth = mNodes[static_cast<std::size_t>(at)].depth + 1;
      mNodes[static_cast<std::size_t>(at)].children.push_back(found->second);
      mNodes.push_back(node);
    }
    return found->second;
  }

  std::vector<long> breadthFirst(std::size_t limit) {
    std::vector<long> order{0};
    for (std::size_t i = 0; i < order.size() && order.size() < limit; ++i) {
      std::vector<long> children = mNodes[static_cast<std::size_t>(order[i])].children;
      std::stable_sort(children.begin(), children.end(), [&](long a, long b) {
        const Node &x = mNodes[static_cast<std::size_t>(a)], &y = mNodes[static_cast<std::size_t>(b)];
        return x.games != y.games ? x.games > y.games : x.named > y.named;
      });
      for (long child : children) {
        if (order.size() == limit) break;
        order.push_back(child);
      }
    }
    return order;
  }

  std::vector<Node> mNodes;
  std::unordered_map<std::string, long> mIndex;
};

std::vector<std::string> coordinateMoves(const std::string& text) {
  std::vector<std::string> moves;
  std::istringstream tokens(text);
  sMove code;
  for (std::string token; tokens >> token;)
    if (parseCoordinateMove(token.c_str(), code)) moves.push_back(token);
  return moves;
}

// The move texts of every game of a PGN file in coordinate moves.
std::vector<std::string> pgnGames(std::istream& in) {
  std::vector<std::string> games;
  std::string line, moves;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      if (!moves.empty()) games.push_back(moves), moves.clear();
      continue;
    }
    moves += line + ' ';
  }
  if (!moves.empty()) games.push_back(moves);
  return games;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_key_list OPENINGS GAMES.pgn... > key_tree.txt\n";
    return 2;
  }
  TreeBuilder builder;
  std::ifstream openings(argv[1]);
  std::string line;
  for (int number = 1; std::getline(openings, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Node naming;
    std::string moves;
    std::getline(fields, naming.code, '\t');
    std::getline(fields, naming.name, '\t');
    std::getline(fields, naming.variation, '\t');
    std::getline(fields, moves);
    if (!builder.walk(coordinateMoves(moves), -1, &naming)) {
      std::cerr << argv[1] << ":" << number << ": illegal move\n";
      return 1;
    }
  }
  long game = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream pgn(argv[i]);
    for (const std::string& moves : pgnGames(pgn))
      if (!builder.walk(coordinateMoves(moves), game++, nullptr)) std::cerr << argv[i] << ": game " << game << " has an illegal move\n";
  }
  builder.write(std::cout, static_cast<std::size_t>(kKeyNodeCount));
  return 0;
}
