// The opening-book reader: up to five books loaded at once (slots 0-4), one
// of them active, each kept as its unchanged file image with its fields read
// out in little-endian order when needed. Every function works on the active
// slot. The slots and the active number are process-wide and unlocked: the
// callers are the main thread and cooperative worker threads, and a caller
// that needs another slot sets it and sets the previous one back when done.
//
// A sequence is an array of moves from the initial position, white first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board88.h"
#include "chess_move.h"
#include "opening_book_file.h"

inline constexpr int kBookSlotCount = 5;
// Longest sequence that can be found in a book (the matched path's size).
inline constexpr int kBookSequenceLimit = 60;
// Replies that eCalcNextBookMove chooses among; further ones are never chosen.
inline constexpr int kBookCandidateLimit = 30;
// Longest line that eBackFillHistoryFromBookIndex and eCalcBookLine give.
inline constexpr int kBookHistoryLimit = 512;
// Least output size eGetOpenVarNameString accepts.
inline constexpr std::size_t kOpeningNameOutputMinimum = 507;

// Slots and raw access.
int eSetActiveBookNumber(int slot);  // 1, or 0 (nothing changed) outside 0-4
int eGetActiveBookNumber();
// Unloads the active slot and loads the file (or the bytes of one) into it:
// 1, or 0 with the slot left empty; eGetBookLoadError() then says why.
int eLoadBookData(const char* path);
int eLoadBookImage(std::span<const std::uint8_t> image);
BookFileError eGetBookLoadError();
void eUnloadBookData();
int eGetMovesInBook();
// Copies size bytes of the image from offset, turning each unit of 2, 4 or 8
// bytes from little-endian into host order (unit 1: as they are); bytes
// beyond the image, and all of them for an empty slot, read as 0.
void eGetBookData(void* destination, std::size_t size, int unit, std::size_t offset);
BOOKMOVE eGetBookMove(int index);  // OBK_NO_MOVE outside the book
int eGetOffspringIndex(BOOKMOVE word, int index);
int eGetAlternativeIndex(int index);
// File offset of the first record at or after start (a record boundary of the
// comment block) of move moveIndex and the type; 0 when none. With onlyHere
// only the record at start is tested.
std::size_t GetBookCommentIndex(std::size_t start, bool onlyHere, int moveIndex, std::uint8_t type);
// The move's text of that type, joined with every directly following record
// of the same move and type, each without one final line feed; "" when none.
std::string eGetBookComment(int moveIndex, std::uint8_t type);

// Sequences and book moves. Text outputs may be null.
//
// 1 when the sequence is in the active book, along the book's own lines or
// by transposition; fills the move comment, the joined variation name (first
// letter a capital; TransposedStr appended when the position was reached by
// transposition) and the opening code.
int eIsSequenceInBook(const CHESSMOVE* moves, int count, std::string* comment, std::string* name,
                      std::string* code);
// The transposition search: 1 when a book line of the same length whose
// moves all occur in the sequence reaches the same position; *lastIndex gets
// its last book move. Texts only when wantTexts is set.
int IsSequenceInBook(const CHESSMOVE* moves, int count, bool wantTexts, int* lastIndex, std::string* comment,
                     std::string* name, std::string* code);
// Chooses a book reply to the sequence by weight (with countZeroWeight a
// weight-0 move counts 1) and gives it as the legal move: 1, or 0 with a
// move of from 0, to 0, flags 0xFFFF.
int eCalcNextBookMove(const CHESSMOVE* moves, int count, bool countZeroWeight, CHESSMOVE& move);
// The first legal move of side that has the word's squares (a pawn reaching
// the last rank: the queen promotion); false, with the null move, when none.
bool eConvertBookToCHESSMOVE(const Board88Type& board, std::uint8_t side, BOOKMOVE word, CHESSMOVE& move);
// True when the word stands for the move.
bool eBookMoveMatches(BOOKMOVE word, const CHESSMOVE& move);
// "code name" of the sequence from the main book (slot 0), brace groups
// removed, cut to size: 1, or 0 when not in the book or size is below 507.
int eGetOpenVarNameString(const CHESSMOVE* moves, int count, char* out, std::size_t size);

// The random numbers of the weighted choice: a source answers 0 .. bound - 1.
// The default draws from a generator seeded once from the clock; null puts
// it back.
using BookRandomSource = int (*)(int bound);
void eSetBookRandomSource(BookRandomSource source);

// Joins the non-empty names of a line given from the deepest move to the
// shallowest: a name ending with "." stands alone (without the ".") and only
// when nothing was collected yet; others go in front, joined by separator.
std::string joinVariationNames(const std::vector<std::string>& deepestFirst, const char* separator);

// Variation names. The table of the active slot's names is built on first
// use, sorted by move index, with each name's nearest named ancestor and the
// names' case-insensitive alphabetical order.
//
// Called during a build with 0; non-zero stops it (the table stays unbuilt).
using BookCancelCallback = int (*)(int);
void eBuildVariationNames(BookCancelCallback cancel);
int eGetVariationCount();
// The full name of the variation whose name belongs to the move, joined with
// its named ancestors; "" when the move has none.
std::string eCalcVariationNameFromEnd(int moveIndex);
// The full name of the n-th variation alphabetically, brace groups removed;
// "" when n is not below the number of variations.
std::string eBookLineName(int n);
// The moves from the initial position to the move that carries that name;
// empty when n is out of range.
void eCalcBookLine(int n, std::vector<CHESSMOVE>& moves);
// The moves from the initial position up to and including the book move at
// index, each the legal move of its side (or the null move with flags 0xFFFF).
void eBackFillHistoryFromBookIndex(int index, std::vector<CHESSMOVE>& moves);
