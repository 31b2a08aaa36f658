// engmess_tables: writes the systematic tables of the English phrase unit
// as message source (the format message_tool compiles): number and ordinal
// words, piece names in their forms, the entries of piece lists, square
// names, the forced-mate announcements by number of moves, and the voice
// items of pieces, files, ranks and squares. The prose of the unit is
// written by hand beside this file; the build compiles both together.
//
//   engmess_tables OUTPUT_FILE
#include <array>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "RegularFiles.h"

namespace {

// Selector values of the callers.
constexpr int kWhite = 16;
constexpr int kBlack = 32;
constexpr int kMovesSelector = 7;  // the number word of a count of moves
constexpr int kEndsSentence = 200;
constexpr int kContinues = 100;
constexpr int kOnePiece = 10;
constexpr int kMateAnnouncedBefore = 100;
constexpr int kCoachList = 13;  // the list context of the coach's texts

// The kinds as the board numbers them: king, queen, rook, bishop, knight, pawn.
constexpr std::array<const char*, 6> kPieces = {"king", "queen", "rook", "bishop", "knight", "pawn"};
constexpr std::array<const char*, 6> kPiecesPlural = {"kings", "queens", "rooks", "bishops", "knights", "pawns"};
constexpr int kFirstCapturable = 1;  // kings are never lost, won or listed
constexpr int kLastKind = 5;
constexpr int kPawn = 5;

constexpr std::array<const char*, 20> kUnits = {
    "zero",    "one",     "two",       "three",    "four",     "five",    "six",
    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
constexpr std::array<const char*, 10> kTens = {"",      "",      "twenty",  "thirty", "forty",
                                               "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr std::array<const char*, 20> kUnitOrdinals = {
    "zeroth",     "first",      "second",      "third",      "fourth",     "fifth",      "sixth",
    "seventh",    "eighth",     "ninth",       "tenth",      "eleventh",   "twelfth",    "thirteenth",
    "fourteenth", "fifteenth",  "sixteenth",   "seventeenth", "eighteenth", "nineteenth"};
constexpr std::array<const char*, 10> kTenOrdinals = {"",         "",         "twentieth", "thirtieth",
                                                      "fortieth", "fiftieth", "sixtieth",  "seventieth",
                                                      "eightieth", "ninetieth"};

// Counts of pieces of one kind that a list can name (promotions included),
// of moves to mate, and ordinals of move numbers.
constexpr int kMostPieces = 10;
constexpr int kMostMoves = 25;
constexpr int kMostOrdinal = 100;

std::string numberWord(int n) {
  if (n < 20) return kUnits[static_cast<std::size_t>(n)];
  if (n == 100) return "one hundred";
  const std::string tens = kTens[static_cast<std::size_t>(n / 10)];
  return n % 10 ? tens + "-" + kUnits[static_cast<std::size_t>(n % 10)] : tens;
}

std::string ordinalWord(int n) {
  if (n < 20) return kUnitOrdinals[static_cast<std::size_t>(n)];
  if (n == 100) return "hundredth";
  if (n % 10 == 0) return kTenOrdinals[static_cast<std::size_t>(n / 10)];
  return std::string(kTens[static_cast<std::size_t>(n / 10)]) + "-" + kUnitOrdinals[static_cast<std::size_t>(n % 10)];
}

const char* ordinalSuffix(int lastDigit) {
  switch (lastDigit) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

// The 0x88 index of a square, and its name.
int squareIndex(int row, int file) { return row * 16 + file; }
std::string squareName(int row, int file) {
  return std::string(1, static_cast<char>('a' + file)) + static_cast<char>('8' - row);
}

const char* colourName(int colour) { return colour == kWhite ? "White" : "Black"; }

class Source {
 public:
  void comment(const std::string& text) { out_ << "\n# " << text << "\n"; }
  void line(int id, const std::string& selector1, const std::string& selector2, const std::string& text) {
    out_ << id << " " << selector1 << " " << selector2 << " = " << text << "\n";
  }
  void line(int id, int selector1, int selector2, const std::string& text) {
    line(id, std::to_string(selector1), std::to_string(selector2), text);
  }
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

void numberWords(Source& source) {
  source.comment("17: number words, for a count of pieces of a kind and for a count of moves (selector 2 = 7)");
  for (int count = 1; count <= kMostPieces; ++count)
    source.line(17, std::to_string(count), "0-" + std::to_string(kLastKind), numberWord(count));
  for (int count = 1; count <= kMostMoves; ++count) source.line(17, count, kMovesSelector, numberWord(count));
  source.comment("18: ordinal words; 19: the suffix after the digits of an ordinal");
  for (int n = 1; n <= kMostOrdinal; ++n) source.line(18, n, 0, ordinalWord(n));
  for (int digit = 0; digit <= 9; ++digit) source.line(19, digit, 0, ordinalSuffix(digit));
}

void pieceNames(Source& source) {
  source.comment("20: the bare piece name (\"knight to f3\"); 21, 22: own pieces named in a fault;"
                 " 23: the player's piece; 24, 25: a white or black piece");
  for (int kind = 0; kind <= kLastKind; ++kind) {
    const std::string name = kPieces[static_cast<std::size_t>(kind)];
    source.line(20, kind, 1, name);
    source.line(21, std::to_string(kind), "1,2", "the " + name);
    source.line(22, std::to_string(kind), "1,2", "the " + name);
    source.line(23, std::to_string(kind), "1,2", "your " + name);
    source.line(24, std::to_string(kind), "1,2", "the white " + name);
    source.line(25, std::to_string(kind), "1,2", "the black " + name);
  }
}

// 56: one entry of a piece list, by list context (the same words in every
// context), ending or not, kind and one piece or more ("two rooks").
void pieceListEntries(Source& source) {
  source.comment("56: piece list entries: one piece, or the number word and the plural");
  for (int kind = kFirstCapturable; kind <= kLastKind; ++kind) {
    const std::string one = std::to_string(kContinues + kOnePiece + kind) + "," +
                            std::to_string(kEndsSentence + kOnePiece + kind);
    const std::string more = std::to_string(kContinues + kind) + "," + std::to_string(kEndsSentence + kind);
    source.line(56, "1-12", one, std::string("a ") + kPieces[static_cast<std::size_t>(kind)]);
    source.line(56, "1-12", more, std::string("%s ") + kPiecesPlural[static_cast<std::size_t>(kind)]);
  }
  // The coach names the pieces a move acts on, the king among them.
  source.comment("56 context 13: the coach's lists, with the article (\"the two pawns and the king\")");
  for (int kind = 0; kind <= kLastKind; ++kind) {
    const auto k = static_cast<std::size_t>(kind);
    source.line(56, kCoachList, kContinues + kOnePiece + kind, std::string("the ") + kPieces[k]);
    source.line(56, kCoachList, kContinues + kind, std::string("the %s ") + kPiecesPlural[k]);
  }
}

void squareNames(Source& source) {
  source.comment("105: square names (selector 2: 1 or 2 a piece's square, 8 or 9 a destination); 200: in why-not texts");
  for (int row = 0; row < 8; ++row)
    for (int file = 0; file < 8; ++file) {
      const int square = squareIndex(row, file);
      source.line(105, std::to_string(square), "1,2,8,9", squareName(row, file));
      source.line(200, square, 7, squareName(row, file));
    }
}

// 80: the mover has a forced mate in N moves; the later announcements of a
// run read differently.
void mateAnnouncements(Source& source) {
  source.comment("80: forced mate in N moves, by colour and N (plus 100 once a mate was announced)");
  for (const int colour : {kWhite, kBlack}) {
    const std::string side = colourName(colour);
    source.line(80, colour, 0, side + " has a forced mate.");
    source.line(80, colour, 0, side + " can force mate.");
    source.line(80, colour, kMateAnnouncedBefore, side + " still has a forced mate.");
    source.line(80, colour, 1, side + " has mate in one move.");
    source.line(80, colour, kMateAnnouncedBefore + 1, side + " now has mate in one move.");
    source.line(80, colour, kMateAnnouncedBefore + 1, "Mate in one move for " + side + ".");
    for (int moves = 2; moves <= kMostMoves; ++moves) {
      const std::string count = numberWord(moves) + " moves";
      source.line(80, colour, moves, side + " has a forced mate in " + count + ".");
      source.line(80, colour, moves, side + " can force mate in " + count + ".");
      source.line(80, colour, kMateAnnouncedBefore + moves, side + " still has mate in " + count + ".");
      source.line(80, colour, kMateAnnouncedBefore + moves, "The mate is now " + count + " away.");
    }
  }
}

// The voice items of a spoken move; the clips are listed in voice_clips.txt.
void voiceItems(Source& source) {
  source.comment("191: voice, a piece (selector 2 = 2: a promotion piece that ends the sentence)");
  for (int kind = 0; kind < kPawn; ++kind) {
    const std::string clip = std::string("piece_") + kPieces[static_cast<std::size_t>(kind)];
    source.line(191, kind, 1, "{W:" + clip + "}");
    if (kind > 0) source.line(191, kind, 2, "{W:" + clip + "_end}");
  }
  source.comment("192: voice, a file; 193: a rank; 194: a square (selector 2 = 2: it ends the sentence)");
  for (int file = 0; file < 8; ++file)
    source.line(192, std::to_string(file), "0,1", std::string("{W:file_") + static_cast<char>('a' + file) + "}");
  for (int rank = 1; rank <= 8; ++rank) source.line(193, rank, 0, "{W:rank_" + std::to_string(rank) + "}");
  for (int row = 0; row < 8; ++row)
    for (int file = 0; file < 8; ++file) {
      const int square = squareIndex(row, file);
      const std::string clip = "square_" + squareName(row, file);
      source.line(194, square, 1, "{W:" + clip + "}");
      source.line(194, square, 2, "{W:" + clip + "_end}");
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: engmess_tables OUTPUT_FILE\n";
    return 2;
  }
  Source source;
  numberWords(source);
  pieceNames(source);
  pieceListEntries(source);
  squareNames(source);
  mateAnnouncements(source);
  voiceItems(source);
  // Written beside the output and renamed over it, so that a failed run
  // leaves no half table for the next build to take.
  const std::string output = argv[1];
  const std::string text =
      "# The systematic tables of the English phrase unit, written by engmess_tables.\n" + source.text();
  if (saveFileAtomically(output.c_str(), text.data(), text.size()) != FileSave::kSaved) {
    std::cerr << output << ": cannot be written\n";
    return 1;
  }
  return 0;
}
