/*
 * Scans the open base's games in header order and hands each result to a callback, which can stop
 * the scan by returning 0; a scan that runs to its end makes a closing call and returns 1. One
 * scan compares key nodes, one replays games against a target position, and one gathers the next
 * moves for a coach request. The last works through shared state: it loads a game into the
 * engine's buffer, and SearchMovesCallBack reads the next move, ratings and result from there. The
 * request hangs on the result mask, whose address travels as the context, and is released when the
 * scan is over.
 */
#include "database_searches.h"

#include <algorithm>
#include <cstring>

#include "coach_moves.h"
#include "db_engine.h"
#include "game_reading.h"
#include "position_coding.h"
#include "search_results.h"
#include "search_services.h"
#include "search_support.h"

using namespace searchsupport;

namespace {
bool skipped(const sGameHeader& header, const DBQuery& query) {
  return (header.flags & kGameDeletedFlag) && !query.includeDeleted;
}
}  // namespace

// Skipped games are not reported and not counted as examined: if game 3 is deleted and left out,
// game 4 is reported with a count of 3.
int SearchGameHdrsKeys(DBQuery* query, SearchCallback callback, long context) {
  basefile::File headers = basefile::open(".dbh", "rb");
  const long count = gameCount(headers.get());
  HeaderReader reader(headers.get());
  sGameHeader header;
  long examined = 0;
  for (long n = 1; n <= count && reader.next(header); ++n) {
    if (skipped(header, *query)) continue;
    const bool match = header.key == static_cast<std::uint32_t>(query->keyNode);
    if (!callback(match ? 1 : 0, n, ++examined, context)) return 0;
  }
  // The closing call carries no match and two equal numbers, which mark the end of the scan.
  callback(0, count, count, context);
  return 1;
}

// ---- Position search ----

namespace {
constexpr int kWhiteSide = 0, kBlackSide = 1;
int sideOf(std::uint8_t piece) { return piece & dbpiece::kWhite ? kWhiteSide : kBlackSide; }
bool isPawn(std::uint8_t piece) { return (piece & 7) == dbpiece::kPawn; }
std::uint64_t bit(int square) { return std::uint64_t{1} << square; }

// Men and pawns of each colour; both only ever fall as a game goes on.
struct Material {
  // Men include the king and the pawns; a pawn is counted in both arrays.
  int men[2] = {};
  int pawns[2] = {};
  explicit Material(const sPosition& pos) {
    for (std::uint8_t piece : pos.squares) {
      if (piece == dbpiece::kEmpty) continue;
      ++men[sideOf(piece)];
      if (isPawn(piece)) ++pawns[sideOf(piece)];
    }
  }
  // An empty square is accepted and changes nothing, so the caller need not ask whether a move
  // captured.
  void lose(std::uint8_t piece) {
    if (piece == dbpiece::kEmpty) return;
    --men[sideOf(piece)];
    if (isPawn(piece)) --pawns[sideOf(piece)];
  }
  // Captures cannot be undone, so a game with 13 white men can never reach a target with 14.
  // Having more than the target is fine, as the surplus may still be taken.
  bool covers(const Material& target) const {
    return men[0] >= target.men[0] && men[1] >= target.men[1] && pawns[0] >= target.pawns[0] &&
           pawns[1] >= target.pawns[1];
  }
};

// The target's pawns still on their starting squares: once such a square
// has been left or taken, no forward-moving pawn can stand there again.
std::uint64_t startPawnSquares(const sPosition& pos) {
  std::uint64_t squares = 0;
  // Squares 8 to 15 are White's second rank and 48 to 55 Black's seventh; each pawn found sets the
  // bit of its square.
  for (int square = 8; square < 16; ++square)
    if (pos.squares[square] == dbpiece::kWhite + dbpiece::kPawn) squares |= bit(square);
  for (int square = 48; square < 56; ++square)
    if (pos.squares[square] == dbpiece::kPawn) squares |= bit(square);
  return squares;
}

// A position in which some pawn stands behind its starting rank, from
// which it could walk onto a starting square: the rule then stays unused.
bool pawnsBehindStart(const sPosition& pos) {
  for (int square = 0; square < 8; ++square)
    if (pos.squares[square] == dbpiece::kWhite + dbpiece::kPawn) return true;
  for (int square = 56; square < 64; ++square)
    if (pos.squares[square] == dbpiece::kPawn) return true;
  return false;
}

// One game replayed against the target, left as soon as it can no longer
// reach it; the verdict is the plain replay's.
class PositionMatcher {
 public:
  // The target's material and pawn squares are worked out once and then shared by all the games of
  // a search.
  explicit PositionMatcher(const sPosition& target)
      : mTarget(target), mMaterial(target), mStartPawns(startPawnSquares(target)) {}

  // Checks the start position and the one after each ply, so a game without moves is still
  // compared once. The cheap tests that rule the target out come before the full comparison. The
  // position is passed by value because the replay changes it.
  bool matches(sPosition pos, bool whiteToMove, const unsigned char* codes, long plies) const {
    const bool targetWhite = mTarget.whiteToMove != 0;
    Material material(pos);
    bool pawnRule = !pawnsBehindStart(pos);
    for (long ply = 0;; ++ply) {
      if (!material.covers(mMaterial)) return false;
      if (pawnRule && !startPawnsInPlace(pos)) return false;
      if (whiteToMove == targetWhite && std::memcmp(pos.squares, mTarget.squares, 64) == 0) return true;
      if (ply == plies) return false;
      // Codes are stored low byte first: the bytes 0x34 and 0x12 make 0x1234.
      const sMove move = static_cast<sMove>(codes[2 * ply] | codes[2 * ply + 1] << 8);
      // play stands on the left of && because it has to run for every ply, even after the pawn
      // rule has been dropped. Once false, the rule stays off for the rest of the game.
      pawnRule = play(pos, move, whiteToMove, material) && pawnRule;
      whiteToMove = !whiteToMove;
    }
  }

 private:
  bool startPawnsInPlace(const sPosition& pos) const {
    // Each round clears the lowest set bit: 0x1100 gives square 8, then 12, then ends. The loop
    // condition also keeps zero away from __builtin_ctzll, whose result is undefined for it.
    for (std::uint64_t squares = mStartPawns; squares; squares &= squares - 1) {
      const int square = __builtin_ctzll(squares);
      if (pos.squares[square] != mTarget.squares[square]) return false;
    }
    return true;
  }
  // Plays the ply and counts what it took; false when a pawn went
  // backwards or sideways (a damaged base), which ends the pawn rule.
  static bool play(sPosition& pos, sMove move, bool whiteMoves, Material& material) {
    const int from = moveFrom(move), to = moveTo(move);
    // Both squares are read before the move is played, since quickReplayMove changes the board.
    const std::uint8_t piece = pos.squares[from], taken = pos.squares[to];
    const std::uint8_t ownPawn = whiteMoves ? dbpiece::kWhite + dbpiece::kPawn : dbpiece::kPawn;
    const bool pawn = piece == ownPawn;
    std::uint8_t takenInPassing = dbpiece::kEmpty;
    // A pawn that changes file onto an empty square takes in passing; the victim stands on the
    // rank it left and the file it enters. For e5 to d6, from 36 to 43, that is 32 + 3 = 35, or
    // d5. Pawns one step from promotion are excluded.
    if (pawn && taken == dbpiece::kEmpty && from % 8 != to % 8 && from / 8 != (whiteMoves ? 6 : 1))
      takenInPassing = pos.squares[(from / 8) * 8 + to % 8];
    const bool promotes = pawn && to / 8 == (whiteMoves ? 7 : 0);
    quickReplayMove(pos, move, whiteMoves);
    material.lose(taken);
    material.lose(takenInPassing);
    // A promoted pawn stays one of the men but is no longer a pawn, so only the pawn count falls.
    if (promotes) --material.pawns[whiteMoves ? kWhiteSide : kBlackSide];
    return !pawn || (whiteMoves ? to / 8 > from / 8 : to / 8 < from / 8);
  }

  sPosition mTarget;
  Material mMaterial;
  std::uint64_t mStartPawns;
};

// A game's start position: the standard one, or the stored one (none when
// it lies beyond the positions file).
bool startPosition(const sGameHeader& header, const std::vector<unsigned char>& positions, sPosition& pos) {
  if (header.hasStartPosition == 0) {
    pos = standardStartPosition();
    return true;
  }
  // The offset is compared first, because the unsigned subtraction after it would wrap round if
  // the offset were larger than the file.
  if (header.positionOffset > positions.size() || positions.size() - header.positionOffset < sizeof(sPosition))
    return false;
  std::memcpy(&pos, positions.data() + header.positionOffset, sizeof pos);
  return true;
}
}  // namespace

int SearchGameHdrsPosition(DBQuery* query, SearchCallback callback, long context) {
  basefile::File headers = basefile::open(".dbh", "rb");
  const long count = gameCount(headers.get());
  // Both files are held in memory for the whole scan, so replaying a game needs no further file
  // access.
  const std::vector<unsigned char> moves = readWholeFile(".dbm"), positions = readWholeFile(".dbp");
  const PositionMatcher matcher(query->position);
  HeaderReader reader(headers.get());
  sGameHeader header;
  long examined = 0;
  for (long n = 1; n <= count && reader.next(header); ++n) {
    if (skipped(header, *query)) continue;
    const std::size_t bytes = std::size_t{header.plyCount} * 2;
    sPosition start;
    // A game whose moves or start position lie outside the files is reported as no match but still
    // counts as examined.
    const bool readable = header.moveOffset <= moves.size() && moves.size() - header.moveOffset >= bytes &&
                          startPosition(header, positions, start);
    const bool match = readable && matcher.matches(start, header.whiteToMove != 0, moves.data() + header.moveOffset,
                                                   header.plyCount);
    if (!callback(match ? 1 : 0, n, ++examined, context)) return 0;
  }
  callback(0, count, count, context);
  return 1;
}

// ---- Database moves ----

namespace {
// Loads what the tally needs of a taking-part game into the game buffer;
// false when its moves lie beyond the moves file.
bool loadGameForTally(const sGameHeader& header, std::FILE* moves, std::FILE* players, std::FILE* results) {
  DatabaseEngine& engine = dbEngine();
  tag_PgnGame& game = *engine.gameBuffer;
  // Longer games are cut to what the buffer's move array can hold.
  const std::uint32_t plies = std::min<std::uint32_t>(header.plyCount, kMaxGamePlies);
  if (!basefile::readAt(moves, header.moveOffset, game.moves, sizeof(sMove), plies, sMove_ByteSwapFunc)) return false;
  game.plyCount = static_cast<std::int32_t>(plies);
  // The next move is read from where the game's classification ended, so the callback gets the
  // first move after the key node.
  engine.currentMove = static_cast<std::int32_t>(header.keyDepth);
  basefile::readText(results, header.result, kResultSize, game.resultText);
  // std::pair turns the text arrays into pointers, so writing through elo fills the game buffer
  // itself and not a copy.
  for (const auto& [index, elo] : {std::pair{header.white, game.whiteElo}, std::pair{header.black, game.blackElo}}) {
    sPlayerInfo player{};
    // Emptied first, so that a failed player read does not leave the previous game's rating to be
    // averaged. The precision in the format keeps the copy within a field that may lack a
    // terminator.
    elo[0] = '\0';
    if (basefile::readAt(players, static_cast<long>(index) * static_cast<long>(sizeof player), &player,
                         sizeof player, 1, sPlayerInfo_ByteSwapFunc))
      std::snprintf(elo, kPgnTextSize, "%.*s", static_cast<int>(sizeof player.elo), player.elo);
  }
  game.resultCode = resultIndexToCode(header.result);
  return true;
}

// A game needs at least one move to have a next one. Games with hasStartPosition equal to 1 or a
// move number offset are left out.
bool takesPart(const sGameHeader& header, const DBQuery& query) {
  return !skipped(header, query) && header.key == static_cast<std::uint32_t>(query.keyNode) && header.plyCount >= 1 &&
         header.hasStartPosition != 1 && header.moveNumberOffset == 0;
}

int tallyGames(const DBQuery& query, SearchCallback callback, long context) {
  basefile::File headers = basefile::open(".dbh", "rb"), moves = basefile::open(".dbm", "rb"),
                 players = basefile::open(".dbj", "rb"), results = basefile::open(".dbf", "rb");
  const long count = gameCount(headers.get());
  HeaderReader reader(headers.get());
  sGameHeader header;
  for (long n = 1; n <= count && reader.next(header); ++n) {
    if (!takesPart(header, query) || !loadGameForTally(header, moves.get(), players.get(), results.get())) continue;
    if (gAbortSearch) return 0;
    if (!callback(1, n, count, context)) return 0;
  }
  // If the base's last game takes part, its own call already has equal numbers and ends the tally;
  // this call ends it in the other cases.
  callback(0, count, count, context);
  return 1;
}
}  // namespace

int SearchGameHdrsMoves(DBQuery* query, SearchCallback callback, long context) {
  auto* mask = reinterpret_cast<tag_sSearchResult*>(context);
  const int completed = dbEngine().gameBuffer ? tallyGames(*query, callback, context) : 1;
  // Runs however the tally ended, and only after tallyGames has returned, since it frees the
  // buffer that the tally reads.
  endCoachRequest(mask);
  return completed;
}

namespace {
MoveTally* tallyFor(CoachRequest& request, sMove move) {
  for (MoveTally& tally : request.tallies)
    if (tally.move == move) return &tally;
  // Records filled from the key tree and moves counted so far share one capacity: with 10 records
  // and 4 in use, six different moves fit. The pointer returned is good only until the next move
  // is added.
  if (request.inUse + static_cast<int>(request.tallies.size()) >= request.capacity) return nullptr;
  request.tallies.push_back(MoveTally{move});
  return &request.tallies.back();
}

void count(MoveTally& tally, const tag_PgnGame& game) {
  ++tally.games;
  const long whiteElo = leadingNumber(game.whiteElo), blackElo = leadingNumber(game.blackElo);
  // A missing rating is left out of the average: 2400, 2500 and none give 4900 / 2 = 2450, not
  // 1633. Games with any other result code add to the games alone.
  if (whiteElo > 0) tally.whiteEloSum += static_cast<std::uint64_t>(whiteElo), ++tally.whiteEloGames;
  if (blackElo > 0) tally.blackEloSum += static_cast<std::uint64_t>(blackElo), ++tally.blackEloGames;
  tally.whiteWins += game.resultCode == 1;
  tally.draws += game.resultCode == 3;
  tally.blackWins += game.resultCode == 2;
}

// The coordinate text of a move code; no letter for a queen.
void moveText(sMove move, char text[8]) {
  // Index 0 stands for both a queen and no promotion, so neither gets a letter.
  static constexpr const char* kPromotionLetters[4] = {"", "R", "B", "N"};
  std::memset(text, 0, 8);
  std::snprintf(text, 8, "%c%c%c%c%s", 'a' + moveFrom(move) % 8, '1' + moveFrom(move) / 8, 'a' + moveTo(move) % 8,
                '1' + moveTo(move) / 8, kPromotionLetters[movePromotion(move)]);
}

std::int32_t average(std::uint64_t sum, std::uint32_t games) {
  return games ? static_cast<std::int32_t>(sum / games) : 0;
}

// Writes the counted moves into the caller's records and tells its window.
void finishTally(CoachRequest& request, DbWindow window) {
  for (const MoveTally& tally : request.tallies) {
    // Counted moves follow the records from the key tree, and a filled value of 0 tells them
    // apart. The message goes out last, with the final number of records, so the window finds them
    // complete.
    tag_DATABASEMOVE& record = request.records[request.inUse++];
    record = tag_DATABASEMOVE{sizeof(tag_DATABASEMOVE), request.callerWord, 0, {}, tally.games, tally.whiteWins,
                              tally.draws, tally.blackWins, average(tally.whiteEloSum, tally.whiteEloGames),
                              average(tally.blackEloSum, tally.blackEloGames)};
    moveText(tally.move, record.move);
  }
  request.tallies.clear();
  if (const auto post = dbSearchServices().postMessage)
    post(window, kDatabaseMovesReadyMessage, request.callerWord, request.inUse);
}
}  // namespace

int SearchMovesCallBack(unsigned int match, long gameNumber, long total, long context) {
  auto* mask = reinterpret_cast<tag_sSearchResult*>(context);
  CoachRequest* request = mask->coachRequest;
  // Once the tally has ended, further calls change nothing and keep telling the scan to stop.
  if (!request || request->ended) return 0;
  if (const auto yield = dbSearchServices().yieldThreads) yield();
  // A move code of 0 means there is no next move, and the game is not counted.
  if (!gAbortSearch && match)
    if (const sMove move = GetNextMove())
      if (MoveTally* tally = tallyFor(*request, move)) count(*tally, *dbEngine().gameBuffer);
  // The tally stops as soon as the last free record is taken, so games after that point are not
  // counted, even for moves already listed.
  const bool full = request->inUse + static_cast<int>(request->tallies.size()) >= request->capacity;
  if (gameNumber != total && !gAbortSearch && !full) return 1;
  request->ended = true;
  // An aborted search writes no records and posts no message.
  if (!gAbortSearch) finishTally(*request, mask->notifyWindow);
  return 0;
}
