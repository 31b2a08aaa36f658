// The diagram command builders and the process-wide active-overlay flags.
#include "diagram_commands.h"

#include <initializer_list>

#include "board88.h"
#include "move_notation.h"
#include "phrase_text.h"

using namespace board88;

namespace {

// The three flags are set when a command text is built, not when it is shown, and they stay set
// until eDiagramResetState clears them.
bool highlightActive = false;
bool ghostActive = false;
bool arrowActive = false;

// A zero argument leaves the flag as it was, so an untracked overlay does not make the code forget
// an earlier tracked one.
void track(bool& flag, int trackArgument) {
  if (trackArgument) flag = true;
}

// "{G:" / "{P:" with colour letter, English piece letter and square.
char* writePieceCommand(char letter, std::uint8_t piece, int square, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  text.put('{');
  text.put(letter);
  text.put(':');
  // Any colour other than white is written as B, an empty colour field included.
  text.put((piece & kColourMask) == kWhite ? 'W' : 'B');
  const int kind = piece & kKindMask;
  // Kinds above kPawn get a question mark instead of an index beyond the pawn's label.
  text.put(kind <= kPawn ? ePieceLabelLanguage[kEnglish][kind] : '?');
  text.putSquare(square);
  text.put('}');
  return out;
}

// A command of its opening text, an optional colour character, the squares
// and "}".
char* writeSquaresCommand(const char* opening, char colour, std::initializer_list<int> squares, char* out,
                          std::size_t capacity) {
  PhraseText text(out, capacity);
  text.put(opening);
  // The value zero, not the digit, means no colour character. An arrow with 'W' from e2 to e4
  // gives "{A:We2e4}", while a slide over the same squares gives "{S:e2e4}".
  if (colour) text.put(colour);
  for (const int square : squares) text.putSquare(square);
  text.put('}');
  return out;
}

char* writeNumberCommand(const char* opening, int number, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  text.put(opening);
  text.putNumber(number);
  text.put('}');
  return out;
}

}  // namespace

char* eDiagramHighlightSquare(int square, int trackArgument, char* out, std::size_t capacity) {
  track(highlightActive, trackArgument);
  return writeSquaresCommand("{H:", 0, {square}, out, capacity);
}

// The list is copied unchecked after out has been emptied, so squares must not point into out.
char* eDiagramHighlightSquareList(const char* squares, int trackArgument, char* out, std::size_t capacity) {
  track(highlightActive, trackArgument);
  PhraseText text(out, capacity);
  text.put("{H:");
  text.put(squares);
  text.put('}');
  return out;
}

// Rows -2 to 9 are clipped to 0 to 7, and file 8 wraps to file 0 through the mask. When no row is
// left the text is "{H:}", and a tracked call still marks highlights as active.
char* eDiagramHighlightCol(int file, int firstRow, int lastRow, int trackArgument, char* out, std::size_t capacity) {
  track(highlightActive, trackArgument);
  PhraseText text(out, capacity);
  text.put("{H:");
  // Rows outside the board are left out.
  for (int row = firstRow < 0 ? 0 : firstRow; row <= lastRow && row < 8; ++row) text.putSquare(squareAt(row, file & 7));
  text.put('}');
  return out;
}

char* eDiagramGhostPiece(std::uint8_t piece, int square, int trackArgument, char* out, std::size_t capacity) {
  track(ghostActive, trackArgument);
  return writePieceCommand('G', piece, square, out, capacity);
}

char* eDiagramShowPiece(std::uint8_t piece, int square, char* out, std::size_t capacity) {
  return writePieceCommand('P', piece, square, out, capacity);
}

// No flag changes here, so a later eDiagramClearActive still writes its commands for overlays that
// were tracked earlier.
char* eDiagramClearSquare(int square, int, char* out, std::size_t capacity) {
  return writeSquaresCommand("{X:", 0, {square}, out, capacity);
}

char* eDiagramArrow(int from, int to, char colour, int trackArgument, char* out, std::size_t capacity) {
  track(arrowActive, trackArgument);
  return writeSquaresCommand("{A:", colour, {from, to}, out, capacity);
}

char* eDiagramSlidePiece(int from, int to, char* out, std::size_t capacity) {
  return writeSquaresCommand("{S:", 0, {from, to}, out, capacity);
}

char* eDiagramDelay(int delay, char* out, std::size_t capacity) {
  return writeNumberCommand("{D:", delay, out, capacity);
}

char* eDiagramVoiceDelay(int delay, char* out, std::size_t capacity) {
  return writeNumberCommand("{W:Delay", delay, out, capacity);
}

// With a tracked highlight and a tracked arrow this gives "{C}{R}"; with nothing active the text
// is empty. Without reset, a second call gives the same commands again.
char* eDiagramClearActive(int reset, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  if (highlightActive) text.put("{C}");
  if (ghostActive) text.put("{O}");
  if (arrowActive) text.put("{R}");
  // The reset has to follow the three tests, which would otherwise find every flag cleared.
  if (reset) eDiagramResetState();
  return out;
}

void eDiagramResetState() {
  highlightActive = false;
  ghostActive = false;
  arrowActive = false;
}
