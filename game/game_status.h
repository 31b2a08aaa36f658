// Judging positions and games: whether the game is over and why (mate,
// stalemate, repetition, the fifty-move rule, mating material), what a
// result means for one player and which text tells it, whether a set-up
// position can be legal, and which move a single square or a typed text
// picks out. Also the game's lines of the status bar after a move.
//
// The judgements only read the game: walks over earlier positions work on
// the lines of the move tree and on copies of the board, so the tree's
// cursor, the board and the side to move stay exactly as they were.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "chess_move.h"
#include "game_record.h"

// Status and result codes (tag_GAME::result); 0 = the game goes on.
namespace gamestatus {
inline constexpr std::int32_t kNullGame = -1;  // -2, -1, 16 and 17 are also results other parts record
inline constexpr std::int32_t kInProgress = 0;
inline constexpr std::int32_t kWhiteMated = 1;
inline constexpr std::int32_t kBlackMated = 2;
inline constexpr std::int32_t kStalemate = 3;
inline constexpr std::int32_t kThreefoldRepetition = 4;
inline constexpr std::int32_t kShortRuleDraw = 5;  // 40 plies without capture or pawn move
inline constexpr std::int32_t kFiftyMoveRule = 6;
inline constexpr std::int32_t kDrawCheckOther = 7;
inline constexpr std::int32_t kInsufficientMaterial = 8;  // also a time loss against a lone king
inline constexpr std::int32_t kDrawAgreed = 9;
inline constexpr std::int32_t kWhiteLost = 10;  // resigned or recorded as 0-1
inline constexpr std::int32_t kBlackLost = 11;  // resigned or recorded as 1-0
inline constexpr std::int32_t kWhiteTimeOut = 12;
inline constexpr std::int32_t kBlackTimeOut = 13;
inline constexpr std::int32_t kNoResult = 15;  // ended without a result (adjourned)

constexpr bool isDraw(std::int32_t code) { return code >= kStalemate && code <= kDrawAgreed; }
}  // namespace gamestatus

// Answers of gameStatusDrawCheck.
namespace drawcheck {
inline constexpr int kNone = 0;
inline constexpr int kShortRule = 1;  // 40 reversible plies, only when asked for
inline constexpr int kFiftyMoves = 2;  // 100 reversible plies
inline constexpr int kRepetition = 3;
}  // namespace drawcheck

// Answers of gameStatusMaterialAnalysis.
namespace material {
inline constexpr int kMatingMaterial = 0;
inline constexpr int kBareKings = 1;
inline constexpr int kSingleMinorPiece = 2;  // one knight or bishop against a bare king
inline constexpr int kSameShadeBishops = 3;  // a bishop each, on squares of one shade
}  // namespace material

// Answers of gameStatusResult for one player.
namespace playerresult {
inline constexpr int kLost = 0;
inline constexpr int kWon = 1;
inline constexpr int kDraw = 2;
inline constexpr int kNoResult = 3;
inline constexpr int kOther = 4;
}  // namespace playerresult

// Bits of gameStatusBoardIllegal.
namespace illegalboard {
inline constexpr unsigned kPawnOnEighthRank = 0x001;
inline constexpr unsigned kPawnOnFirstRank = 0x002;
inline constexpr unsigned kWhiteKingCount = 0x004;
inline constexpr unsigned kBlackKingCount = 0x008;
inline constexpr unsigned kWhitePawnCount = 0x010;
inline constexpr unsigned kBlackPawnCount = 0x020;
inline constexpr unsigned kWhiteMenCount = 0x040;
inline constexpr unsigned kBlackMenCount = 0x080;
// Bishops on one shade beyond what promotions allow (either colour), or
// white's extra pieces beyond its missing pawns.
inline constexpr unsigned kWhitePromotions = 0x100;
inline constexpr unsigned kBlackPromotions = 0x200;
}  // namespace illegalboard

// The status of the current position: 0 the game goes on, 1 to 3 mate and
// stalemate, 8 no mating material, else the draw rules (4 repetition, 5 and
// 7 never without the short rule, 6 the fifty-move rule); -1 for a null
// game.
int gameStatus(tag_GAME* game);
// True when the game has a result or its position ends it (and for a null
// game).
bool gameStatusGameOver(tag_GAME* game);
// Walks back from the current move through the reversible moves: 3 when a
// position of the walk occurred three times, 2 after 100 reversible plies,
// 1 after 40 when shortRule is set, else 0.
int gameStatusDrawCheck(tag_GAME* game, int shortRule);
// True when the position after the current move has occurred three times
// (same placement, side to move and castling rights; the start position
// counts too).
bool gameStatus3FoldRep(tag_GAME* game);
// 0 mating material remains, else 1 to 3 as in namespace material; -1 for
// a null board.
int gameStatusMaterialAnalysis(const Board88Type* board);
// What a result code means for the player of one colour (white non-zero):
// namespace playerresult.
int gameStatusResult(std::int32_t code, int white);
// The text of a result code copied into buffer (capacity bytes); null for a
// code without text, a null buffer or a capacity of 0.
char* gameStatusMessage(std::int32_t code, char* buffer, std::size_t capacity);
// The illegal-position bits of a set-up board; 0 for a legal one.
unsigned gameStatusBoardIllegal(const Board88Type* board);
// True when the side not to move stands in check: no move can have led to
// such a position, and an engine refuses it. False for a null board.
bool gameStatusOpponentInCheck(const Board88Type* board, std::uint8_t side);
// The number of legal moves of side; -1 for a null board.
int gameStatusLegalMoveCount(const Board88Type* board, std::uint8_t side);
// True when the game starts from the initial position with white to move.
bool gameStatusDefaultStartPosition(const tag_GAME* game);
// True when the board holds the initial position (placement, all four
// castling rights, no en-passant pawn).
bool gameStatusDefaultStartingBoard(const Board88Type* board);
// Quick move entry by one square: the one legal move of the side to move
// that goes to the square, else the one that comes from it (a pawn's four
// promotions count once, as the queen's); 1 with the move copied out, 0
// when no single move is picked out.
int gameStatusQuickEntryMove(CHESSMOVE* move, tag_GAME* game, int square);
// Keyboard move entry, while a room is shown: adds the typed character to
// text (capacity bytes, kept by the caller between keys) and matches it
// against the legal moves in the user's notation. status receives whether
// the key was refused (1) or taken (0). 1 with the move copied out when
// exactly one move matches and the key is Return (13) or completes its
// text; else 0.
int gameStatusCharCompletesMove(tag_GAME* game, int character, char* text, std::size_t capacity, int* status,
                                CHESSMOVE* move);

// Reasons given to gameUpdateStatusBar.
inline constexpr int kStatusReasonNewMove = 9;

// Writes pane 0 of the status bar while a board is shown: after a new move
// (reason 9) check, mate and stalemate when the board announces checks and
// a mate its engine has found; the opening's name when the board announces
// openings in an ordinary game (or the library room) from the initial
// position. An empty text clears the pane.
void gameUpdateStatusBar(tag_GAME* game, int reason);

// Kinds of gameEngineStatusString: whose engine the text is about.
inline constexpr int kEngineStatusBlack = 0;
inline constexpr int kEngineStatusWhite = 1;
inline constexpr int kEngineStatusMentor = 2;

// The engine text of status pane 2 in the game room: the kind's prefix and
// string textId; empty in every other room. Returns buffer (capacity
// bytes, the text cut to fit); null for a null buffer or a capacity of 0.
char* gameEngineStatusString(int kind, int textId, char* buffer, std::size_t capacity);
