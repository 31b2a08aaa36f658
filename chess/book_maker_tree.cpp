// The book maker's move tree: merging, scoring, weighting, pruning and
// writing out. Every walk keeps its own stack or list, so that neither a deep
// game nor a deep input book can exhaust the call stack.
#include "book_maker_tree.h"

#include <algorithm>
#include <new>

#include "book_reader.h"
#include "chess_rules.h"

namespace {

// A walk of fewer than 1,000 nodes never reaches a multiple of this step, so it runs to its end
// without a progress call and cannot be cancelled.
constexpr int kProgressStep = 1000;

int colourIndex(std::uint8_t colour) { return colour == board88::kWhite ? 0 : 1; }

// The kind is compared only when the promotion flag is set, so ordinary moves and queen promotions
// both give false.
bool isUnderPromotion(const CHESSMOVE& move) {
  return (move.flags & moveflags::kPromotion) && (move.flags & moveflags::kPromotionKindMask) != board88::kQueen;
}

// The weight class of a score relative to the best score of its level.
int weightClassOf(double ratio) {
  // The bounds are inclusive and tested from the top down. With a best score of 50, a score of 20
  // gives 0.4 and class 3, 10 gives class 2, 5 gives class 1 and 4 gives class 0.
  if (ratio >= 0.4) return 3;
  if (ratio >= 0.2) return 2;
  if (ratio >= 0.1) return 1;
  return 0;
}

// The per-colour sums of a development criterion; null for the others.
const int* developmentSums(const BookGameStatistics& statistics, int criterion) {
  switch (criterion) {
    case kKnightDevelopment: return statistics.knightDevelopment;
    case kQueenDevelopment: return statistics.queenDevelopment;
    case kPawnPlay: return statistics.pawnPlay;
    default: return nullptr;
  }
}

// True means carry on. The callback is reached only at a multiple of the step and only when one is
// set, so an empty progress function never stops a walk.
bool reportEvery(const BookTreeProgress& progress, int done, int total) {
  return done % kProgressStep != 0 || !progress || progress(done, total);
}

}  // namespace

// Replays the opening on a board of its own, because the piece that moves and the material won can
// only be known from the position. The moves must be playable from the initial position.
BookGameStatistics computeBookGameStatistics(const CHESSMOVE* moves, int count) {
  BookGameStatistics statistics;
  // The length covers the whole game, although the loop below looks at no more than the first 15
  // plies.
  statistics.length = count;
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  int balance = 0;  // material won by white less material won by black
  for (int ply = 0; ply < std::min(count, kBookStatisticsPlies); ++ply) {
    CHESSMOVE move = moves[ply];
    const int mover = colourIndex(side);
    // Earlier moves weigh more: ply 0 adds 15 and ply 14 adds 1. A knight move at ply 2 adds 13 to
    // its side's sum, and a second knight move adds again.
    const int development = kBookStatisticsPlies - ply;
    // The kind must be read before eMakeMove, while the piece still stands on its starting square.
    // A promoting move counts as a pawn move for the same reason.
    switch (board[move.from] & board88::kKindMask) {
      case board88::kKnight: statistics.knightDevelopment[mover] += development; break;
      case board88::kQueen: statistics.queenDevelopment[mover] += development; break;
      case board88::kPawn: statistics.pawnPlay[mover] += development; break;
      default: break;
    }
    const std::uint8_t captured = eMakeMove(move, board);
    if (move.flags & moveflags::kCapture) {
      if (ply < kBookEarlyCapturePlies) ++statistics.earlyCaptures;
      // An en passant capture is counted as a pawn without looking at the returned piece, since
      // the pawn taken does not stand on the target square.
      const int kind = (move.flags & moveflags::kEnPassant) ? board88::kPawn : (captured & board88::kKindMask);
      const int value = kind == board88::kKing ? 0 : PieceValues[kind];
      balance += side == board88::kWhite ? value : -value;
    }
    // A lead is added only after the side that is behind has moved, so a capture that is won back
    // at once adds nothing. A balance of -3 after white's move adds 3 to black's sum, and a lead
    // that lasts is added again after each later white move.
    if (side == board88::kWhite && balance < 0) statistics.materialLead[1] -= balance;
    if (side == board88::kBlack && balance > 0) statistics.materialLead[0] += balance;
    side ^= board88::kColourMask;
  }
  return statistics;
}

BookMakerTree::BookMakerTree(std::uint8_t countedColour, int criterion)
    : countedColour_(countedColour), criterion_(criterion) {
  // The first allocation gets id 0. If it fails, root_ stays kNoNode, which addBook, addGame and
  // preOrder each test before using it.
  root_ = newNode(OBK_NO_MOVE, -1);
}

BookMakerTree::NodeId BookMakerTree::allocate() {
  // A count that is a multiple of the block size means that all blocks are full, or that there are
  // none yet. Blocks are held by pointer, so growing the vector moves no node and references from
  // at() stay valid. A failed allocation leaves nodeCount_ as it was.
  if (nodeCount_ % kNodesPerBlock == 0) {
    if (blocks_.size() == kBlockLimit) return kNoNode;
    try {
      blocks_.push_back(std::make_unique<Node[]>(kNodesPerBlock));
    } catch (const std::bad_alloc&) {
      return kNoNode;
    }
  }
  return nodeCount_++;
}

BookMakerTree::NodeId BookMakerTree::newNode(BOOKMOVE move, std::int32_t bookIndex) {
  const NodeId id = allocate();
  if (id == kNoNode) return kNoNode;
  at(id).move = move;
  at(id).bookIndex = bookIndex;
  return id;
}

// Rebuilds the flat book as linked nodes. It must run on an empty tree, before any addGame,
// because the first book move overwrites the root's firstReply and would cut off whatever hung
// there.
bool BookMakerTree::addBook(const OpeningBook& book) {
  if (root_ == kNoNode) return false;
  const int moveCount = book.getMoveCount();
  struct Pending {
    int index;
    NodeId parent;
    NodeId previous;  // kNoNode for the parent's first reply
  };
  std::vector<Pending> pending;
  if (moveCount > 0) pending.push_back({0, root_, kNoNode});
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const BOOKMOVE word = book.getMove(next.index);
    const NodeId id = newNode(word, next.index);
    if (id == kNoNode) return false;
    if (next.previous == kNoNode) {
      at(next.parent).firstReply = id;
      at(id).parent = next.parent;
    } else {
      at(next.previous).nextAlternative = id;
      at(id).previousAlternative = next.previous;
    }
    const int alternative = book.getAlternateIndex(next.index);
    // Only a forward index is followed, so a chain of alternatives cannot loop. The alternative is
    // pushed before the reply, so the reply is taken first and nodes are created in the book's
    // pre-order.
    if (alternative > next.index && alternative < moveCount) pending.push_back({alternative, next.parent, id});
    const int reply = OpeningBook::getOffspringIndex(word, next.index);
    if (reply >= 0 && reply < moveCount) pending.push_back({reply, id, kNoNode});
  }
  return true;
}

// The new node is linked only after its allocation succeeded, so a full pool leaves the tree
// intact. Pass kNoNode as lastReply only when the parent has no replies, otherwise the existing
// ones are lost.
BookMakerTree::NodeId BookMakerTree::appendReply(NodeId parent, NodeId lastReply, const CHESSMOVE& move) {
  const NodeId id = newNode(makeBookMove(move.from, move.to, 0, 0), -1);
  if (id == kNoNode) return kNoNode;
  if (lastReply == kNoNode) {
    at(parent).firstReply = id;
    at(id).parent = parent;
  } else {
    at(lastReply).nextAlternative = id;
    at(id).previousAlternative = lastReply;
  }
  return id;
}

bool BookMakerTree::addGame(const BookMakerGame& game) {
  if (root_ == kNoNode) return false;
  int plies = 0;
  while (plies < game.plies && !isUnderPromotion(game.moves[plies])) ++plies;
  // An under-promotion beyond game.plies is not looked at and does not count as a stopped line.
  if (plies < game.plies) ++linesStopped_;
  gamePliesAdded_ += plies;
  NodeId current = root_;
  std::uint8_t colour = board88::kWhite;
  int ply = 0;
  // Along the moves the tree already holds, then one new alternative.
  while (ply < plies && at(current).firstReply != kNoNode) {
    NodeId last = kNoNode;
    NodeId match = kNoNode;
    for (NodeId reply = at(current).firstReply; reply != kNoNode; reply = at(reply).nextAlternative) {
      if (eBookMoveMatches(at(reply).move, game.moves[ply])) {
        match = reply;
        break;
      }
      last = reply;
    }
    const bool isNew = match == kNoNode;
    // When no alternative matched, last is the end of the chain, so new moves go behind the
    // existing ones and the order of the input book is kept. A failure here leaves the nodes
    // already passed with their updated counts.
    if (isNew && (match = appendReply(current, last, game.moves[ply])) == kNoNode) return false;
    update(match, colour, game);
    current = match;
    ++ply;
    colour ^= board88::kColourMask;
    // A new node has no replies to search, so the remaining plies go to the loop below.
    if (isNew) break;
  }
  // The rest of the game as a line of first replies.
  for (; ply < plies; ++ply) {
    // Here current has no replies, either because the search above ran out of them or because the
    // node is new, so linking as a first reply overwrites nothing.
    const NodeId id = appendReply(current, kNoNode, game.moves[ply]);
    if (id == kNoNode) return false;
    update(id, colour, game);
    current = id;
    colour ^= board88::kColourMask;
  }
  return true;
}

void BookMakerTree::update(NodeId id, std::uint8_t colour, const BookMakerGame& game) {
  Node& node = at(id);
  node.colour = colour;
  // Only this count depends on the counted colour. The results and statistics below are added for
  // both sides, so with kBookCountNone the count stays 0 while the results still grow.
  if (countedColour_ == kBookCountBoth || countedColour_ == colour) ++node.count;
  if (game.result == 16) ++node.whiteWins;
  else if (game.result == 32) ++node.blackWins;
  else ++node.otherResults;
  const BookGameStatistics& statistics = game.statistics;
  switch (criterion_) {
    case kLongestGames:
    case kShortestGames: node.statisticA += statistics.length; break;
    case kMostEarlyCaptures:
    case kFewestEarlyCaptures: node.statisticA += statistics.earlyCaptures; break;
    case kMaterialLead:
      node.statisticA += statistics.materialLead[0];
      node.statisticB += statistics.materialLead[1];
      break;
    default:
      // The development criteria: A sums black's figure, B white's.
      if (const int* sums = developmentSums(statistics, criterion_)) {
        // The sums are crossed over on purpose of the layout: criteriaScore reads B for a white
        // move and A for a black one, so both places must change together.
        node.statisticA += sums[1];
        node.statisticB += sums[0];
      }
      break;
  }
}

double BookMakerTree::criteriaScore(NodeId id, int minMoves) const {
  const Node& node = this->node(id);
  const double total = static_cast<double>(node.whiteWins) + node.blackWins + node.otherResults;
  // A node that came only from the input book has no results and scores 0, which also keeps the
  // divisions below from a zero total. The cast lets a negative minMoves compare as a signed
  // number.
  if (total == 0 || static_cast<std::int64_t>(node.count) < minMoves) return 0;
  const bool white = node.colour == board88::kWhite;
  const double moverWins = white ? node.whiteWins : node.blackWins;
  const double opponentWins = white ? node.blackWins : node.whiteWins;
  const double a = static_cast<double>(node.statisticA);
  const double b = static_cast<double>(node.statisticB);
  switch (criterion_) {
    case kMostPlayed: return node.count;
    // Fewer than six games score 0 however good the result: 3 wins in 5 games give 0, while 3 in 6
    // give 0.5.
    case kBestForMover: return total >= 6 ? moverWins / total : 0;
    case kBestForOpponent: return total >= 6 ? opponentWins / total : 0;
    case kMostDrawn: return total >= 6 ? node.otherResults / total : 0;
    case kLongestGames:
    case kMostEarlyCaptures: return a / total;
    // The averages turned round: shorter games, fewer captures score higher.
    case kShortestGames: return 100 - a / total;
    // Early captures are counted over ten plies, so the average is at most 10 and the score does
    // not fall below 0.
    case kFewestEarlyCaptures: return 10 - a / total;
    case kKnightDevelopment:
    case kQueenDevelopment:
    case kPawnPlay:
    case kMaterialLead: return (white ? b : a) / total;
    default: return 0;
  }
}

// Expects the first alternative of a level. The best score must be known before any ratio, hence
// two passes: scores of 50, 12 and 4 give classes 3, 2 and 0.
void BookMakerTree::scoreLevel(NodeId first, int minMoves) {
  double sum = 0;
  double best = 0;
  for (NodeId id = first; id != kNoNode; id = at(id).nextAlternative) {
    const double score = criteriaScore(id, minMoves);
    sum += score;
    best = std::max(best, score);
  }
  if (sum <= 0) return;
  for (NodeId id = first; id != kNoNode; id = at(id).nextAlternative) {
    const double score = criteriaScore(id, minMoves);
    // A move without a positive score keeps the class it already had, such as the one from the
    // input book. The test also ensures that best is above 0.
    if (score > 0) at(id).move = withBookWeightClass(at(id).move, weightClassOf(score / best));
  }
}

std::vector<BookMakerTree::NodeId> BookMakerTree::preOrder() const {
  std::vector<NodeId> order;
  std::vector<NodeId> pending;
  if (root_ != kNoNode && node(root_).firstReply != kNoNode) pending.push_back(node(root_).firstReply);
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    order.push_back(id);
    // The alternative goes on the stack first so that the whole reply subtree comes out before it.
    if (node(id).nextAlternative != kNoNode) pending.push_back(node(id).nextAlternative);
    if (node(id).firstReply != kNoNode) pending.push_back(node(id).firstReply);
  }
  return order;
}

bool BookMakerTree::adjustPrefs(int minMoves, const BookTreeProgress& progress) {
  const std::vector<NodeId> order = preOrder();
  const int total = static_cast<int>(order.size());
  for (int done = 0; done < total; ++done) {
    const NodeId id = order[static_cast<std::size_t>(done)];
    // Only the first alternative of a level has no predecessor, so each level is scored once.
    if (at(id).previousAlternative == kNoNode) scoreLevel(id, minMoves);
    if (!reportEvery(progress, done + 1, total)) return false;
  }
  return true;
}

bool BookMakerTree::deleteZeroPrefBranches(const BookTreeProgress& progress) {
  const std::vector<NodeId> order = preOrder();
  const int total = static_cast<int>(order.size());
  // The weight of each node with its replies and later alternatives; in
  // reverse pre-order both are known before the node itself.
  std::vector<std::uint32_t> weight(nodeCount_, 0);
  // Ids index the table directly, which is why it is sized by nodeCount_ and not by the number of
  // nodes still linked.
  auto weightOf = [&weight](NodeId id) { return id == kNoNode ? 0u : weight[id]; };
  for (int done = 0; done < total; ++done) {
    const NodeId id = order[static_cast<std::size_t>(total - 1 - done)];
    Node& node = at(id);
    // Later alternatives are included, so only the weightless tail of a level is cut. Classes 0,
    // 2, 0 without replies give weights 2, 2, 0: the third move goes and the first stays.
    weight[id] = static_cast<std::uint32_t>(bookWeightClass(node.move)) + weightOf(node.firstReply) +
                 weightOf(node.nextAlternative);
    if (weight[id] == 0) {
      const NodeId next = node.nextAlternative;
      // A first reply has no predecessor, so its parent's link is changed instead. The unlinked
      // node stays in the pool and its id is not used again.
      if (node.previousAlternative != kNoNode) at(node.previousAlternative).nextAlternative = next;
      else if (node.parent != kNoNode) at(node.parent).firstReply = next;
      if (next != kNoNode) {
        at(next).previousAlternative = node.previousAlternative;
        at(next).parent = node.parent;
      }
      node.nextAlternative = kNoNode;
    }
    if (!reportEvery(progress, done + 1, total)) return false;
  }
  return true;
}

int BookMakerTree::countMoves() const { return static_cast<int>(preOrder().size()); }

int BookMakerTree::countMovesFromGames() const {
  const std::vector<NodeId> order = preOrder();
  return static_cast<int>(std::count_if(order.begin(), order.end(), [this](NodeId id) {
    const Node& node = this->node(id);
    // Each game through a node adds to exactly one of the three results, so a sum of 0 marks a
    // move known only from the input book.
    return node.whiteWins + node.blackWins + node.otherResults > 0;
  }));
}

bool BookMakerTree::saveMoves(std::vector<BOOKMOVE>& words, std::vector<std::int32_t>& bookIndexes,
                              const BookTreeProgress& progress) const {
  const std::vector<NodeId> order = preOrder();
  const int total = static_cast<int>(order.size());
  words.clear();
  bookIndexes.clear();
  words.reserve(order.size());
  bookIndexes.reserve(order.size());
  for (const NodeId id : order) {
    const Node& node = this->node(id);
    // Link bits from the input book may no longer fit after merging and pruning, so they are
    // cleared and set again from the links. For a move A with reply B and alternative C, the order
    // is A, B, C: A gets neither bit, B and C get both.
    BOOKMOVE word = node.move & static_cast<BOOKMOVE>(~(OBK_LAST_ALTERNATIVE | OBK_NO_CONTINUATION));
    if (node.firstReply == kNoNode) word |= OBK_NO_CONTINUATION;
    if (node.nextAlternative == kNoNode) word |= OBK_LAST_ALTERNATIVE;
    words.push_back(word);
    bookIndexes.push_back(node.bookIndex);
    // Stopping here leaves both lists partly filled but equally long.
    if (!reportEvery(progress, static_cast<int>(words.size()), total)) return false;
  }
  return true;
}
