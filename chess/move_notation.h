// Moves as text: six notation kinds in six piece-letter languages, with the
// least disambiguation the position needs, and numbered move sequences.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "chess_move.h"

enum NotationType : int {
  kShortAlgebraic = 0,     // Nf3, exd5, e8=Q+, O-O
  kDescriptive = 1,        // N-KB3, PxP, P-K4
  kFigurineAlgebraic = 2,  // as short algebraic, with the chess font's figurines
  kCoordinate = 3,         // e2-e4, e4xd5, e7-e8=q
  kLongAlgebraic = 4,      // Ng1-f3, Qd1xd7+
  kInternational = 5,      // 5254 (numeric)
};
inline constexpr int kNotationKindCount = 6;

enum NotationLanguageType : int {
  kEnglish = 0,
  kGerman = 1,
  kSpanish = 2,
  kFrench = 3,
  kDutch = 4,
  kIcelandic = 5,
};
inline constexpr int kNotationLanguageCount = 6;

// The marks written around a move.
struct PunctuationType {
  std::uint8_t separator;      // non-zero: "-" between the squares of a non-capture
  std::uint8_t capture;        // non-zero: "x" for a capture
  std::uint8_t enPassant;      // 0 none, 1 "ep", 2 "e.p.", 3 "EP", 4 "E.P."
  std::uint8_t promotion;      // 0 none, 1 the piece letter, 2 "=" and the letter
  std::uint8_t castling;       // 0 the king's squares, 1 "O-O"/"O-O-O", 2 "0-0"/"0-0-0"
  std::uint8_t check;          // 0 none, 1 "+", 2 "ch"
  std::uint8_t mate;           // 0 none, 1 "++", 2 "#", 3 " mate"
  std::uint8_t promotionCase;  // 1 upper case, anything else lower case
};
static_assert(sizeof(PunctuationType) == 8);

extern const PunctuationType NoPunctuation;
extern const PunctuationType DefaultPunctuation[kNotationKindCount];

// Piece letters (king, queen, rook, bishop, knight, pawn) and colour letters
// (black, white) of every language, and the current language's.
extern const char ePieceLabelLanguage[kNotationLanguageCount][7];
extern const char ePieceColorLanguage[kNotationLanguageCount][3];
extern char ePieceLabel[7];
extern char ePieceColor[3];
// The chess font's figurine codes for king, queen, rook, bishop, knight, pawn.
extern const unsigned char eFigurineLabel[6];

struct LanguageSearchEntry {
  int language;
  char name[12];
};
// Accepted language names, ended by an entry with an empty name.
extern const LanguageSearchEntry LanguageSearch[];

// Every text written for one move fits this many bytes with its NUL.
inline constexpr std::size_t kMoveTextSize = 40;

// Languages 0 to 5; other numbers change nothing.
void eSetNotationLanguage(int language);
int eGetNotationLanguage();
int eLanguageStrToNotationLanguage(const char* name);

// Writes "a1" ... "h8" and a NUL (3 bytes).
void eSquareName(int square, char* out);
// Appends c to text when text (capacity bytes) has room; returns text.
char* eStrCatC(char* text, std::size_t capacity, char c);
// Copies first..last inclusive, at most max characters, and terminates (out
// holds max + 1 bytes); empty when first lies after last or max <= 0.
void eStrExtract(char* out, const char* first, const char* last, int max);
// Upper-cases the first character outside brace groups; returns text.
char* eCapFirstChar(char* text);

// The writers below write a whole text into out (kMoveTextSize bytes).

// Kinds 0 to 2 write the generated record of move among colour's legal moves
// at the least sufficient level (stored in *specificity), "XX" and level 0
// when it is not legal; kinds 3 to 5 write move itself and leave
// *specificity untouched.
void NotateMove(const Board88Type& board, const CHESSMOVE& move, std::uint8_t colour, int kind, int* specificity,
                char* out);
void eNotateMove(const Board88Type& board, const CHESSMOVE& move, std::uint8_t colour, int kind, char* out);
void eNotateMoveReturnSpecificity(const Board88Type& board, const CHESSMOVE& move, std::uint8_t colour, int kind,
                                  int* specificity, char* out);

// Writes list[index] at the least level that tells it from every other legal
// entry; an index not below count gives "XX" and level 0.
void NotateSingleMove(const Board88Type& board, const CHESSMOVE* list, int count, int index, int kind,
                      const PunctuationType& punctuation, int* specificity, char* out);
void eNotateSingleMove(const Board88Type& board, const CHESSMOVE* list, int count, int index, int kind,
                       const PunctuationType& punctuation, char* out);
// Writes list[index] at exactly level (empty when the level does not exist).
void eNotateSpecMove(const Board88Type& board, const CHESSMOVE* list, int index, int kind,
                     const PunctuationType& punctuation, int level, char* out);

void NotateAlgebraicMove(const Board88Type& board, const CHESSMOVE& move, int level,
                         const PunctuationType& punctuation, bool figurine, char* out);
void NotateDescriptiveMove(const Board88Type& board, const CHESSMOVE& move, int level,
                           const PunctuationType& punctuation, char* out);
void NotateCoordinateMove(const CHESSMOVE& move, const PunctuationType& punctuation, char* out);
void NotateInternationalMove(const CHESSMOVE& move, const PunctuationType& punctuation, char* out);
// A piece's descriptive name at levels 1 to 8 (empty above).
void DescPieceName(int kind, std::uint8_t colour, int square, int level, char* out);
// Appends the mate or check mark of flags to out (kMoveTextSize bytes).
void MaybeAppendCheck(std::uint16_t flags, const PunctuationType& punctuation, char* out);

// Writes moves first .. n-1 of a line of n moves played from board with
// colour to move, numbered when asked ("1.e4 e5 2.Nf3", "12...Nf6 13.c4");
// startColour and pliesBefore give the numbering. With validate the moves'
// flags are completed first. Writing stops at a move that is not legal (its
// text is "XX"). The text is cut to fit outCapacity bytes.
void eMoveHistoryStr(const Board88Type& board, CHESSMOVE* moves, int n, int first, int pliesBefore,
                     std::uint8_t colour, std::uint8_t startColour, int kind, bool numbered, bool validate,
                     char* out, std::size_t outCapacity);
