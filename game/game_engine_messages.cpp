// What engines send: queued by the driver's callback, handled on the main
// thread, and engine move text read against a position.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "chess_rules.h"
#include "game_clock.h"
#include "game_engine.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_mentor.h"
#include "game_analysis.h"
#include "game_services.h"
#include "game_status.h"
#include "move_notation.h"

using namespace board88;

namespace {

// Copies the text, cut to the field's size.
template <std::size_t N>
void copyCut(char (&out)[N], const char* text) {
  // A null text gives an empty field, and a longer one is cut to N - 1 characters so that the
  // terminator still fits.
  const std::size_t length = text != nullptr ? strnlen(text, N - 1) : 0;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// File and rank come as characters, and rows count down from the eighth rank: 'e' and '2' give row
// 6, column 4. Nothing is range-checked here, so the legality check on the finished move has to
// catch a bad square.
int square88(std::int32_t file, std::int32_t rank) { return squareAt('8' - rank, file - 'a'); }

// Returns a pointer into the game itself, so what the handlers write through it stays with the
// game. A seat other than white or black gives the third player.
tag_PLAYER* playerOfSeat(tag_GAME& game, int seat) {
  if (seat == kEngineSeatWhite) return &game.white;
  if (seat == kEngineSeatBlack) return &game.black;
  return &game.third;
}

// The score as the game keeps it: from white's side for the players'
// engines, but an analysing engine's (clock kind 7) from the side to move's.
std::int32_t normalisedScore(const tag_GAME& game, int seat, std::int32_t score) {
  // The side to move is read when the line arrives, before it is queued, so a move played while
  // the post waits does not change its sign.
  const bool blackToMove = game.side == kBlack;
  const auto analyses = [&game](const tag_PLAYER& player) {
    return gameEngineClockKind(&game, player) == clockkind::kNoLimit;
  };
  if (seat == kEngineSeatThird) return blackToMove ? -score : score;
  // With black to move, a score of 50 from white's engine stays 50 if that engine plays, but
  // becomes -50 if it analyses.
  if (seat == kEngineSeatWhite) return blackToMove && analyses(game.white) ? -score : score;
  if (analyses(game.black)) return blackToMove ? -score : score;
  // A playing black engine reports from its own side, so its 50 is kept as -50 whoever is to move.
  return -score;
}

// An engine's move is timed to the moment its line arrived at our port:
// the link's and the room timer's delays before it is played are not the
// engine's (a move of no time would be timed again when played).
CHESSMOVE* newEngineMove(const tag_GAME& game, const WB_MOVE& wb, std::uint32_t arrival) {
  auto* move = static_cast<CHESSMOVE*>(gameAllocate(sizeof(CHESSMOVE)));
  if (move == nullptr) return nullptr;
  move->from = static_cast<std::uint8_t>(square88(wb.fromFile, wb.fromRank));
  move->to = static_cast<std::uint8_t>(square88(wb.toFile, wb.toRank));
  // Other promotion values add no promotion flag. The move is not yet checked here;
  // gameEngineHandleMove does that against the board when the message is handled.
  if (wb.promotion >= 1 && wb.promotion <= 4) {
    move->flags = static_cast<std::uint16_t>(moveflags::kPromotion | wb.promotion);
  }
  // An arrival of 0 means there is no stamp, and the time is then measured up to this call. The
  // lower bound turns a measured 0 into 1.
  move->moveTime = std::max<std::uint32_t>(arrival != 0 ? GTCcurrentMoveTimeAt(&game, arrival)
                                                         : GTCcurrentMoveTime(&game), 1);
  return move;
}

// Copies everything the main thread will need, because the driver's structure is not kept. Null
// when there is no memory, and the callback then drops the line.
ENGINE_POST* newPost(const tag_GAME& game, int seat, const WB_THINKING& thinking) {
  auto* post = static_cast<ENGINE_POST*>(gameAllocate(sizeof(ENGINE_POST)));
  if (post == nullptr) return nullptr;
  copyCut(post->depthText, thinking.plyText);
  post->ply = thinking.ply;
  post->score = normalisedScore(game, seat, thinking.score);
  post->time = thinking.time;
  post->nodes = thinking.nodes;
  copyCut(post->pv, thinking.variation);
  return post;
}

ENGINE_STAT* newStat(const WB_STAT& stat) {
  auto* copy = static_cast<ENGINE_STAT*>(gameAllocate(sizeof(ENGINE_STAT)));
  if (copy == nullptr) return nullptr;
  copy->time = stat.time;
  copy->nodes = stat.nodes;
  copy->depth = stat.ply;
  copy->movesLeft = stat.movesLeft;
  copy->totalMoves = stat.totalMoves;
  copyCut(copy->currentMove, stat.currentMove);
  return copy;
}

// A copy of the text cut to a kept line's size.
char* newText(const char* text) {
  // The block has the full line size whatever the text's length, and snprintf cuts and terminates
  // a longer text.
  auto* copy = static_cast<char*>(gameAllocate(kEnginePostLineSize));
  if (copy != nullptr) std::snprintf(copy, kEnginePostLineSize, "%s", text);
  return copy;
}

// The current game, when it is the game of that identifier and still goes on.
tag_GAME* runningCurrentGame(const GUID* gameId) {
  // Used before a text may end a game or offer a draw: a resignation that arrives late, after the
  // game was finished or another one became current, finds null here and changes nothing.
  tag_GAME* game = getCurrentGame();
  if (game == nullptr || gameId == nullptr || std::memcmp(&game->id, gameId, sizeof(GUID)) != 0) return nullptr;
  if (game->result != 0 || gameStatus(game) != 0) return nullptr;
  return game;
}

// An engine's refusal of the position it was set up with: "Error (...):"
// followed by the set-up command ("setboard", or "edit" for an outside engine).
bool refusesPosition(const char* text) {
  // "Error (bad position): setboard ..." is a refusal, while "Error (unknown command): level ..."
  // is not, as the command after "): " must begin with one of the two set-up words.
  if (std::strncmp(text, "Error (", 7) != 0) return false;
  const char* command = std::strstr(text, "): ");
  if (command == nullptr) return false;
  command += 3;
  for (const char* setUp : {"setboard", "edit"})
    if (std::strncmp(command, setUp, std::strlen(setUp)) == 0) return true;
  return false;
}

// Move text with its decorations dropped and cut at an en-passant mark,
// at most kEngineWordLimit characters kept.
std::string plainMoveText(const char* text) {
  // Used on both the engine's word and our own notation, so decorations cannot make them differ:
  // "Nf3xe5+" becomes "Nf3e5" and "exd6e.p." becomes "ed6". The hyphen is kept because the
  // castling spellings below are recognised by it.
  std::string plain;
  for (const char* at = text; *at != '\0' && plain.size() < kEngineWordLimit; ++at) {
    if (std::strchr("xX.=+/\\()#", *at) != nullptr) continue;
    plain.push_back(*at);
  }
  for (const char* mark : {"ep", "EP"}) {
    const std::size_t found = plain.find(mark);
    if (found != std::string::npos) plain.resize(found);
  }
  // Must follow the dropping of decorations, so that "0-0+" is also recognised. Castling with
  // zeros then equals castling with the letter O.
  if (plain == "0-0") plain = "O-O";
  if (plain == "0-0-0") plain = "O-O-O";
  return plain;
}

// Switches the notation language to English for the lifetime of the object.
class EnglishNotation {
 public:
  // The language is a shared setting, so it is saved before the switch and put back by the
  // destructor on whichever return path leaves the scope.
  EnglishNotation() : saved_(eGetNotationLanguage()) { eSetNotationLanguage(kEnglish); }
  ~EnglishNotation() { eSetNotationLanguage(saved_); }
  EnglishNotation(const EnglishNotation&) = delete;
  EnglishNotation& operator=(const EnglishNotation&) = delete;

 private:
  int saved_;
};

// Tries the spellings an engine may use for one move: long algebraic with and without punctuation,
// short algebraic, then the special forms of levels 2 to 4. The list must hold the legal moves of
// the position, wanted must already have gone through plainMoveText, and the notation language
// must be English.
bool writtenAs(const Board88Type& board, const CHESSMOVE* list, int count, int index, const std::string& wanted) {
  char text[kMoveTextSize];
  eNotateSingleMove(board, list, count, index, kLongAlgebraic, DefaultPunctuation[kLongAlgebraic], text);
  if (plainMoveText(text) == wanted) return true;
  eNotateSingleMove(board, list, count, index, kLongAlgebraic, NoPunctuation, text);
  if (plainMoveText(text) == wanted) return true;
  eNotateSingleMove(board, list, count, index, kShortAlgebraic, DefaultPunctuation[kShortAlgebraic], text);
  if (plainMoveText(text) == wanted) return true;
  for (int level = 2; level <= 4; ++level) {
    eNotateSpecMove(board, list, index, kShortAlgebraic, DefaultPunctuation[kShortAlgebraic], level, text);
    if (text[0] != '\0' && plainMoveText(text) == wanted) return true;
  }
  return false;
}

}  // namespace

void gameEngineRcvMsg(const WB_ENGINEID* engine, const WB_MOVE* move, const WB_THINKING* thinking,
                      const WB_STAT* stat, const char* text, int logFlag) {
  if (engine == nullptr) return;
  tag_GAME* game = getGameFromID(&engine->gameId);
  if (game == nullptr) return;
  const int seat = engine->side;
  // Log lines go straight to the monitor window and are never queued, whether or not they are
  // shown.
  if (logFlag != 0) {
    if (engine->noDebugWindow == 0 && text != nullptr) gameServices().engineMonitorText(seat, text);
    return;
  }
  // One message carries one payload, chosen in the order move, thinking, status, text. If the
  // driver passes a move together with a thinking line, only the move is copied.
  CHESSMOVE* moveCopy = move != nullptr ? newEngineMove(*game, *move, engine->lineArrival) : nullptr;
  ENGINE_POST* postCopy = move == nullptr && thinking != nullptr ? newPost(*game, seat, *thinking) : nullptr;
  ENGINE_STAT* statCopy = move == nullptr && thinking == nullptr && stat != nullptr ? newStat(*stat) : nullptr;
  char* textCopy = move == nullptr && thinking == nullptr && stat == nullptr && text != nullptr ? newText(text) : nullptr;
  // Reached with nothing to send, or when the copy could not be allocated; no empty message is
  // queued.
  if (moveCopy == nullptr && postCopy == nullptr && statCopy == nullptr && textCopy == nullptr) return;
  // A successful call hands the copy over to the queue, and gameEngineHandleMsgQueue releases it
  // later. Only a refused copy is released below, where at least three of the pointers are null.
  if (gameServices().queueEngineMessage(game->id, seat, moveCopy, postCopy, statCopy, textCopy)) return;
  gameRelease(moveCopy);
  gameRelease(postCopy);
  gameRelease(statCopy);
  gameRelease(textCopy);
}

int gameEngineHandleMsgQueue(const GUID* gameId, int seat, CHESSMOVE* move, ENGINE_POST* post, ENGINE_STAT* stat,
                             char* text) {
  if (move != nullptr) {
    const tag_GAME* current = getCurrentGame();
    // While a blunder check or analysis runs, a player's move must wait. The third seat's moves
    // are let through, as they go to the mentor and not to the board.
    const bool heldBack = current != nullptr && seat != kEngineSeatThird &&
                          (current->mentorMode & (kMentorBlunderCheck | kMentorBlunderAnalysis)) != 0;
    // Queued again, the payloads belong to the queue once more, so this path must return without
    // releasing them.
    if (heldBack && gameId != nullptr && gameServices().queueEngineMessage(*gameId, seat, move, post, stat, text)) {
      return 1;
    }
    if (!heldBack) gameEngineHandleMove(gameId, seat, move);
    gameRelease(move);
    gameRelease(post);
    gameRelease(stat);
    gameRelease(text);
    return 0;
  }
  // The handlers only borrow the payloads and copy what they keep, which is why everything can be
  // released straight after them.
  if (post != nullptr) gameEngineHandlePost(gameId, seat, post);
  if (stat != nullptr) gameEngineHandleUpdate(gameId, seat, stat);
  if (text != nullptr) gameEngineHandleText(gameId, seat, text);
  gameRelease(post);
  gameRelease(stat);
  gameRelease(text);
  return 1;
}

void gameEngineHandleMove(const GUID* gameId, int seat, CHESSMOVE* move) {
  if (move == nullptr) return;
  if (seat == kEngineSeatThird) {
    gameEngineMentorRcvMove(gameId, move);
    return;
  }
  tag_GAME* game = getCurrentGame();
  // A move may have waited in the queue while its game ended or another became current; it is then
  // dropped. The identifier is compared, not just the presence of a game.
  if (game == nullptr || gameId == nullptr || std::memcmp(&game->id, gameId, sizeof(GUID)) != 0 || game->result != 0) {
    return;
  }
  // Validated against the board as it is now, not as it was when the engine sent the move. An
  // illegal move is dropped before anything in the game changes.
  eValidateMoveFlags(game->board, game->side, move, 1);
  if (move->flags == moveflags::kIllegal) return;
  // Cleared before the move is played, while gamePlayerOnMove still names the player who makes it:
  // the hint belonged to the position now being left.
  gamePlayerOnMove(game)->hintMove = CHESSMOVE{};
  gameHandleNewMove(game, move, 1, 0);
}

void gameEngineHandlePost(const GUID* gameId, int seat, const ENGINE_POST* post) {
  tag_GAME* game = gameId != nullptr ? getGameFromID(gameId) : nullptr;
  if (game == nullptr || post == nullptr) return;
  // Stored before the displays are told, so that they find the new line in the game. The
  // "qv_solve" branch of gameEngineHandleText also relies on it to know that a line has arrived.
  playerOfSeat(*game, seat)->lastPost = *post;
  GameServices& services = gameServices();
  services.bestLinePosted(game);
  if (seat != kEngineSeatThird) {
    services.engineThinkingShown(game, seat, true);
    return;
  }
  services.mentorLinesShown(game, true);
  if ((game->mentorMode & mentormode::kMateSearch) != 0) {
    // The task gets the pointer itself, and the queue handler releases the post soon after, so the
    // receiver must be done with it when the call returns.
    services.sendWindowMessage(game->mentorTask, kMateSolveMessage, kMateSolvePost, post);
  }
  gameEngineBlunderCheckPost(game, *post);
}

// Works like gameEngineHandlePost but replaces only the last status, leaving the last thinking
// line in place. The displays get false here where a thinking line gives true.
void gameEngineHandleUpdate(const GUID* gameId, int seat, const ENGINE_STAT* stat) {
  tag_GAME* game = gameId != nullptr ? getGameFromID(gameId) : nullptr;
  if (game == nullptr || stat == nullptr) return;
  playerOfSeat(*game, seat)->lastStat = *stat;
  GameServices& services = gameServices();
  if (seat != kEngineSeatThird) {
    services.engineThinkingShown(game, seat, false);
    return;
  }
  if ((game->mentorMode & mentormode::kMateSearch) != 0) {
    services.sendWindowMessage(game->mentorTask, kMateSolveMessage, kMateSolveStatus, stat);
  }
  services.mentorLinesShown(game, false);
}

// The tests run in order and the first match ends the handling, so a text with "Hint:" is not
// searched for "resign". Except for "qv_solve", the branches skip the third seat, whose engine can
// neither end the game nor offer a draw.
void gameEngineHandleText(const GUID* gameId, int seat, const char* text) {
  tag_GAME* game = gameId != nullptr ? getGameFromID(gameId) : nullptr;
  if (game == nullptr || text == nullptr) return;
  if (seat == kEngineSeatThird && std::strncmp(text, "qv_solve", 8) == 0) {
    // Finishes the mate search only if at least one thinking line with a ply was stored; without
    // one there is no result to finish with.
    if (game == getCurrentGame() && game->third.lastPost.ply != 0) gameEngineMateSolveFinish(game);
    return;
  }
  if (const char* hint = std::strstr(text, "Hint:"); hint != nullptr && seat != kEngineSeatThird) {
    CHESSMOVE& expected = playerOfSeat(*game, seat)->hintMove;
    // The scan below can write 2048 bytes with its terminator, so kEnginePostLineSize must not be
    // smaller than that. With no word after "Hint:" the array stays empty and no hint is set.
    char word[kEnginePostLineSize] = {};
    std::sscanf(hint + 5, "%2047s", word);
    CHESSMOVE move{};
    // Emptied before the word is read, so an unreadable or illegal hint leaves none instead of an
    // old one.
    expected = CHESSMOVE{};
    WB_MOVE wb{};
    const bool coordinates = wbStringToMove(&wb, word, game->side == kWhite) != nullptr;
    if (coordinates) {
      move.from = static_cast<std::uint8_t>(square88(wb.fromFile, wb.fromRank));
      move.to = static_cast<std::uint8_t>(square88(wb.toFile, wb.toRank));
      if (wb.promotion != 0) move.flags = static_cast<std::uint16_t>(moveflags::kPromotion | wb.promotion);
      eValidateMoveFlags(game->board, game->side, &move, 1);
    }
    // The algebraic reading is tried only when the word is no coordinate move; a coordinate move
    // that proves illegal is not tried again.
    if ((coordinates && move.flags != moveflags::kIllegal) ||
        (!coordinates && gameMoveWBConvAlgebraicToMove(&move, word, &game->board, game->side) != nullptr)) {
      expected.from = move.from;
      expected.to = move.to;
      // Of the flags only the promotion piece is kept. The notation is made from the position
      // before the move, which is the one on the board.
      expected.flags = move.flags & moveflags::kPromotionKindMask;
      eNotateMove(game->board, move, game->side, kShortAlgebraic, expected.notation);
    }
    return;
  }
  if (refusesPosition(text) && seat != kEngineSeatThird) {
    // The engine cannot play from this position: the game cannot go on.
    tag_GAME* running = runningCurrentGame(gameId);
    if (running != nullptr) gameHandleGameOver(running, gamestatus::kNoResult);
    return;
  }
  if (std::strstr(text, "resign") != nullptr && seat != kEngineSeatThird) {
    tag_GAME* running = runningCurrentGame(gameId);
    if (running != nullptr) {
      // The engine that resigns is the loser, so the result follows from the seat and not from the
      // side to move.
      gameHandleGameOver(running, seat == kEngineSeatWhite ? gamestatus::kWhiteLost : gamestatus::kBlackLost);
    }
    return;
  }
  if (std::strstr(text, "offer draw") != nullptr && seat != kEngineSeatThird) {
    tag_GAME* running = runningCurrentGame(gameId);
    if (running == nullptr) return;
    const tag_PLAYER& offerer = *playerOfSeat(*running, seat);
    const tag_PLAYER& opponent = seat == kEngineSeatWhite ? running->black : running->white;
    // A computer opponent has the offer settled at once. A human is asked in a modeless box, and
    // the answer comes later through the callback, so this handler does not wait.
    if (opponent.type != kPlayerHuman) {
      gameHandleOfferDraw(running);
      return;
    }
    GameServices& services = gameServices();
    char question[512];
    // The resource text is itself the format, so its translations must keep a single %s for the
    // name.
    std::snprintf(question, sizeof question, services.stringResource(gamestring::kEngineOffersDraw).c_str(),
                  offerer.name);
    services.modelessMessageBox(question, kBoxYesNo, gameEngineHandleDrawOfferCallback, running, 0);
  }
}

int gameParseMoveString(WB_MOVE* move, const char* text, int white) {
  tag_GAME* game = getCurrentGame();
  if (move == nullptr || text == nullptr || game == nullptr) return 0;
  CHESSMOVE found{};
  // The driver says which colour moves, and the legal moves are generated for that colour without
  // looking at the game's own side to move.
  if (gameMoveWBConvAlgebraicToMove(&found, text, &game->board, white ? kWhite : kBlack) == nullptr) return 0;
  *move = gameEngineMoveToWb(found);
  return 1;
}

CHESSMOVE* gameMoveWBConvAlgebraicToMove(CHESSMOVE* move, const char* text, const Board88Type* board,
                                         std::uint8_t side) {
  if (move == nullptr || text == nullptr || board == nullptr) return nullptr;
  // Reduced once here, since each candidate is compared with it. A word made only of decorations
  // becomes empty and matches nothing.
  const std::string wanted = plainMoveText(text);
  if (wanted.empty()) return nullptr;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(*board, list, count, side);
  // Must live through the whole loop: the engine's piece letters are English, whatever language
  // the user has chosen for notation.
  EnglishNotation english;
  for (int i = 0; i < count; ++i) {
    // All spellings of one move are tried before the next move, so the first match in generation
    // order wins. Without a match the caller's move is left untouched.
    if (!writtenAs(*board, list, count, i, wanted)) continue;
    *move = list[i];
    return move;
  }
  return nullptr;
}

CHESSMOVE* gameEngineConvPostToArray(CHESSMOVE* moves, int* count, const char* text, const Board88Type* board,
                                     std::uint8_t side, int allOrNothing) {
  if (moves == nullptr || count == nullptr || text == nullptr || board == nullptr || text[0] == '\0') return nullptr;
  // Read before anything else because count is both the capacity going in and the result coming
  // out.
  const int capacity = *count;
  // The line is played out on this copy, so the caller's board is not changed.
  Board88Type position = *board;
  int found = 0;
  bool stopped = false;
  const std::size_t length = strnlen(text, kEnginePostLineSize);
  std::size_t at = 0;
  while (found < capacity) {
    while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at >= length) break;
    const std::size_t end = std::min(length, std::strcspn(text + at, " \t") + at);
    // A longer word is cut to 19 characters, which leaves room for the terminator.
    char word[kEngineWordLimit + 1] = {};
    std::memcpy(word, text + at, std::min<std::size_t>(end - at, kEngineWordLimit));
    at = end;
    CHESSMOVE move{};
    // Algebraic comes first here, and coordinates are the second choice. A move found by algebraic
    // text is already legal, but one built from coordinates has to be validated.
    if (gameMoveWBConvAlgebraicToMove(&move, word, &position, side) == nullptr) {
      WB_MOVE wb{};
      if (wbStringToMove(&wb, word, side == kWhite) == nullptr) {
        stopped = true;
        break;
      }
      move.from = static_cast<std::uint8_t>(square88(wb.fromFile, wb.fromRank));
      move.to = static_cast<std::uint8_t>(square88(wb.toFile, wb.toRank));
      if (wb.promotion != 0) move.flags = static_cast<std::uint16_t>(moveflags::kPromotion | wb.promotion);
      eValidateMoveFlags(position, side, &move, 1);
      if (move.flags == moveflags::kIllegal) {
        stopped = true;
        break;
      }
    }
    // Each word is read in the position left by the one before: in "e4 e5 Nf3" with white to move,
    // e5 is looked up for black after e4, and Nf3 for white again.
    eMakeMove(move, position);
    moves[found++] = move;
    side ^= kColourMask;
  }
  // Only an unreadable or illegal word counts as stopping. With room for two moves, "e4 e5 Nf3"
  // gives 2 even with allOrNothing; with room for three, "e4 e5 Zz9" gives 2, or 0 with
  // allOrNothing.
  if (allOrNothing && stopped) found = 0;
  *count = found;
  return moves;
}
