// The book maker's move tree: the games' first moves merged into one tree
// that counts, per move, the games through it, their results and a few
// opening statistics; the alternatives of each branch scored by one
// criterion and turned into weight classes; branches without weight pruned;
// the tree written in book pre-order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chess_move.h"
#include "opening_book.h"

// Scoring criteria.
enum BookCriterion : int {
  kMostPlayed = 1,
  kBestForMover = 2,
  kBestForOpponent = 3,
  kMostDrawn = 4,
  kLongestGames = 5,
  kShortestGames = 6,
  kMostEarlyCaptures = 7,
  kFewestEarlyCaptures = 8,
  kKnightDevelopment = 9,
  kQueenDevelopment = 10,
  kPawnPlay = 11,
  kMaterialLead = 12,
};
inline constexpr int kBookCriterionCount = 12;

// Whose moves count: white, black, both, or none.
inline constexpr std::uint8_t kBookCountWhite = 0x10;
inline constexpr std::uint8_t kBookCountBlack = 0x20;
inline constexpr std::uint8_t kBookCountBoth = 1;
inline constexpr std::uint8_t kBookCountNone = 255;

// Plies at the start of a game that the statistics look at.
inline constexpr int kBookStatisticsPlies = 15;
inline constexpr int kBookEarlyCapturePlies = 10;

// What one game brings to every node it passes (sums per colour: index 0
// white, 1 black).
struct BookGameStatistics {
  int length = 0;  // plies of the whole game
  int earlyCaptures = 0;
  int knightDevelopment[2] = {0, 0};
  int queenDevelopment[2] = {0, 0};
  int pawnPlay[2] = {0, 0};
  int materialLead[2] = {0, 0};
};
BookGameStatistics computeBookGameStatistics(const CHESSMOVE* moves, int count);

// A game to merge: its moves from the initial position, how many of them
// enter the tree, its result (16 white won, 32 black won, anything else
// another result) and its statistics.
struct BookMakerGame {
  const CHESSMOVE* moves;
  int plies;
  int result;
  BookGameStatistics statistics;
};

// Called with (nodes done, node total) every 1,000 nodes of a walk; false
// stops the walk (cancelled).
using BookTreeProgress = std::function<bool(int done, int total)>;

class BookMakerTree {
 public:
  using NodeId = std::uint32_t;
  static constexpr NodeId kNoNode = 0xFFFFFFFF;
  // The pool grows a block at a time, up to 64 Mi nodes; small blocks keep
  // a small run (a few games) from preparing megabytes of nodes.
  static constexpr int kNodesPerBlock = 4096;
  static constexpr int kBlockLimit = 16384;

  struct Node {
    BOOKMOVE move = OBK_NO_MOVE;
    std::int32_t bookIndex = -1;  // the move's index in the input book, -1 for a new move
    std::uint32_t count = 0;      // games of the counted side that played the move
    std::uint32_t whiteWins = 0;
    std::uint32_t blackWins = 0;
    std::uint32_t otherResults = 0;
    std::uint8_t colour = 0;      // the side that made the move
    std::int64_t statisticA = 0;  // sums by criterion
    std::int64_t statisticB = 0;
    NodeId firstReply = kNoNode;
    NodeId parent = kNoNode;  // set on a first reply only
    NodeId nextAlternative = kNoNode;
    NodeId previousAlternative = kNoNode;
  };

  BookMakerTree(std::uint8_t countedColour, int criterion);

  // False when the pool cannot grow (its block limit, or no memory): the tree
  // holds what was added before.
  bool addBook(const OpeningBook& book);
  // A game's line stops before its first under-promotion: a book move keeps
  // no promotion piece and reads as the queen's promotion.
  bool addGame(const BookMakerGame& game);
  // Games whose line stopped before an under-promotion.
  int linesStoppedAtUnderPromotion() const { return linesStopped_; }
  // Plies of the games that entered the tree.
  long long gamePliesAdded() const { return gamePliesAdded_; }

  double criteriaScore(NodeId node, int minMoves) const;
  // Sets the weight classes of every level from its scores.
  bool adjustPrefs(int minMoves, const BookTreeProgress& progress);
  // Unlinks every node whose weight class, replies and later alternatives
  // all weigh nothing.
  bool deleteZeroPrefBranches(const BookTreeProgress& progress);
  // Nodes below the root.
  int countMoves() const;
  // Nodes below the root that a game went through.
  int countMovesFromGames() const;
  // The move words in pre-order with their link bits, and each one's index
  // in the input book (-1 for a new move).
  bool saveMoves(std::vector<BOOKMOVE>& words, std::vector<std::int32_t>& bookIndexes,
                 const BookTreeProgress& progress) const;

  NodeId root() const { return root_; }
  const Node& node(NodeId id) const { return blocks_[id / kNodesPerBlock][id % kNodesPerBlock]; }

 private:
  Node& at(NodeId id) { return blocks_[id / kNodesPerBlock][id % kNodesPerBlock]; }
  NodeId allocate();
  NodeId newNode(BOOKMOVE move, std::int32_t bookIndex);
  NodeId appendReply(NodeId parent, NodeId lastReply, const CHESSMOVE& move);
  void update(NodeId node, std::uint8_t colour, const BookMakerGame& game);
  void scoreLevel(NodeId first, int minMoves);
  // Every node below the root in pre-order (replies before the next alternative).
  std::vector<NodeId> preOrder() const;

  std::vector<std::unique_ptr<Node[]>> blocks_;
  NodeId nodeCount_ = 0;
  NodeId root_ = kNoNode;
  std::uint8_t countedColour_;
  int criterion_;
  int linesStopped_ = 0;
  long long gamePliesAdded_ = 0;
};
