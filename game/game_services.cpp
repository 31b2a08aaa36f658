/*
 * Gives the game model working answers when no program surrounds it, and holds the pointer to the
 * services in use. Callers reach them through gameServices(), which starts at a neutral object and
 * is redirected by setGameServices together with the block allocator. The defaults write messages
 * to the standard error stream, answer a box without asking anyone and make identifiers through
 * Core Foundation. Texts run from kGameStrings through gameStringText to the virtual
 * stringResource, so a subclass that overrides it also rewords what reportError prints.
 */
#include "game_services.h"

#include <cstdio>
#include <cstring>

#include "CFUUID.h"
#include "engine_link_events.h"

namespace {

GameServices neutralServices;
// Never null: it begins at the neutral object, and setGameServices turns a null argument back into
// that object, so gameServices() can dereference it unchecked.
GameServices* installedServices = &neutralServices;

// One text and its resource number. Some texts hold placeholders such as %s and %d, which are
// handed out unfilled; a rewording has to keep their kinds and order for whoever fills them in.
struct GameStringEntry {
  int id;
  const char* text;
};

// The game model's texts; the application's resource module may word them
// otherwise.
constexpr GameStringEntry kGameStrings[] = {
    {gamestring::kWhiteTimeRanOut, "White's time has run out."},
    {gamestring::kBlackTimeRanOut, "Black's time has run out."},
    {gamestring::kSavedGameSignature, "Quorvin Saved Game"},
    {gamestring::kAcceptDrawOffer, "Your opponent offers a draw. Do you accept?"},
    {gamestring::kConfirmResign, "Do you really want to resign?"},
    {gamestring::kDrawDeclined, "%s declines the draw."},
    {gamestring::kComputerName, "The computer"},
    {gamestring::kGamePaused, "The game is paused. Press OK to go on."},
    {gamestring::kNotPossibleNow, "That is not possible now."},
    {gamestring::kMentorBusy, "Not possible while the mentor is at work."},
    {127, "Check!"},
    {202, "%sMate in %d."},
    {203, "Checkmate: Black wins."},
    {204, "Checkmate: White wins."},
    {205, "Stalemate: the game is drawn."},
    {206, "Draw by threefold repetition."},
    {207, "Draw: twenty moves without a capture or a pawn move."},
    {208, "Draw by the fifty-move rule."},
    {209, "The game is drawn."},
    {210, "Draw: neither side has mating material."},
    {211, "Draw agreed."},
    {212, "Game over: Black wins."},
    {213, "Game over: White wins."},
    {214, "White resigns: Black wins."},
    {215, "Black resigns: White wins."},
    {216, "White's time has run out: Black wins."},
    {217, "Black's time has run out: White wins."},
    {218, "The game ended without a result."},
    {gamestring::kHiddenPlayerName, "Opponent"},
    {gamestring::kEngineOffersDraw, "%s offers a draw. Do you accept?"},
    {gamestring::kBookMoveMark, "Book"},
    {gamestring::kEndgameTablesMark, "Endgame tables"},
    {gamestring::kDepthLabel, "Depth"},
    {gamestring::kScoreLabel, "Score"},
    {gamestring::kEngineStarting, "Starting the engine of %s."},
    {gamestring::kEngineClosed, "The engine of %s has closed."},
    {gamestring::kEngineDidNotStart, "The engine could not be started."},
    {gamestring::kPlayHint, "The mentor suggests %s. Play it?"},
    {gamestring::kNoHint, "The mentor gave no hint."},
    {230, "Game over."},
    {286, "Mentor: "},
    {287, "idle"},
    {288, "monitoring the game"},
    {289, "giving advice"},
    {290, "analysing the game"},
    {291, "searching for a mate"},
    {292, "checking for blunders"},
    {293, "looking for a hint"},
    {294, "White's engine: "},
    {295, "Black's engine: "},
    {gamestring::kCannotCreateFile, "Cannot create the file"},
    {gamestring::kCannotWriteFile, "Cannot write the whole file"},
    {gamestring::kFileTooShort, "Too short for a saved game:"},
    {gamestring::kFileDamaged, "Not a saved game of a known version, or damaged:"},
    {gamestring::kNoMemoryForFile, "Not enough memory to read"},
    // Upper case: annotations are compared in upper case.
    {386, "1/2-1/2"},
    {387, "DRAW"},
    {388, "0-1"},
    {389, "BLACK WINS"},
    {390, "WHITE RESIGNS"},
    {391, "1-0"},
    {392, "WHITE WINS"},
    {393, "BLACK RESIGNS"},
    {394, "vs."},
    {395, "The position text has an error in line"},
    {301, "Replace the file"},
    {302, "Cannot open the file"},
    {306, "The file could not be read completely:"},
    {309, "Opening"},
    {310, "Saving"},
    {325, "A character is not allowed in a board line."},
    {326, "A board line does not end after its eight squares."},
    {327, "A board line is too short."},
    {328, "A square does not begin with a colour letter or a hyphen."},
    {329, "A square does not end with a piece letter or a hyphen."},
    {330, "A square has a colour without a piece or a piece without a colour."},
    {335, "The position cannot be used:"},
    {336, "A White pawn stands on the eighth rank."},
    {337, "A Black pawn stands on the first rank."},
    {338, "White does not have exactly one king."},
    {339, "Black does not have exactly one king."},
    {340, "White has more than eight pawns."},
    {341, "Black has more than eight pawns."},
    {342, "White has more than sixteen pieces."},
    {343, "Black has more than sixteen pieces."},
    {344, "White has more promoted pieces than missing pawns."},
    {345, "Black has more promoted pieces than missing pawns."},
    {346, "The side not to move stands in check."},
    {351, "The position was not read."},
    {421, "The file %s exists. Add the game to its games (Yes) or replace the file (No)?"},
    {10105, "White"},
    {619, "A character is not allowed at this place of the move text"},
    {620, "A move is not legal in its position"},
    {621, "A move number is not the expected one"},
    {623, "The PGN file cannot be opened"},
    {625, "A variation begins before any move or ends without beginning"},
    {626, "The game cannot be read: no file is prepared, or a variation cannot be entered or left"},
    {627, "The FEN tag places a piece wrongly"},
    {628, "The FEN tag holds an unknown piece letter"},
    {629, "The FEN tag names no side to move"},
    {630, "The FEN tag gives a castling right without its king or rook"},
    {631, "The FEN tag holds an unknown castling letter"},
    {632, "The FEN tag gives a wrong en-passant square"},
    {633, "The SetUp tag is neither 0 nor 1"},
    {634, "The game index cannot be made"},
    {635, "The game index file cannot be opened"},
    {636, "The PGN file or its index cannot be read"},
    {637, "Variations are nested too deeply"},
    {638, "A game's text is longer than 1,048,576 characters"},
    {639, "A comment is longer than 4,095 characters"},
    {640, "The text holds a control character"},
    {641, "A comment is not closed"},
    {642, "A variation is not closed"},
    {715, "A result is not a PGN result"},
    {10106, "Black"},
    {10107, "Site"},
    {10108, "Event"},
    {10109, "Date"},
    {10111, "Result"},
    {10112, "Round"},
    {10113, "The move list is too long to copy to the clipboard."},
    {10122, "Annotator"},
    {10123, "ECO"},
    {10124, "WhiteElo"},
    {10125, "BlackElo"},
    {10126, "WhiteTitle"},
    {10127, "BlackTitle"},
    {10128, "WhiteCountry"},
    {10129, "BlackCountry"},
    {gamestring::kFileNotWrittenCompletely, "The file was not written completely:"},
};

// Reads the bytes with the first as the highest, whatever the byte order of the machine: 0x12,
// 0x34 with size 2 gives 0x1234. The result holds at most four bytes; with a larger size the first
// ones would be shifted out.
std::uint32_t bigEndianWord(const std::uint8_t* bytes, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

// Programs with their own wording override this, while gameStringText keeps answering from the
// table here.
std::string GameServices::stringResource(int id) { return gameStringText(id); }

int GameServices::messageBox(const std::string& text, int style) {
  // The text is printed as an argument of "%s", so a percent sign in it is not taken as a format.
  std::fprintf(stderr, "%s\n", text.c_str());
  return messageBoxNeutralAnswer(style);
}

int messageBoxNeutralAnswer(int style) {
  // The buttons are the low four bits of the style.
  constexpr int kButtonsMask = 0xF;
  // Button sets that have no kBox constant of their own but do have a Cancel button.
  constexpr int kYesNoCancel = 3, kRetryCancel = 5;
  // The higher bits, such as those for an icon, must be masked off first: kBoxQuestionYesNoCancel
  // is 0x23, its low four bits are 3, and the answer is kAnswerCancel. kBoxYesNo is 4, which
  // matches no case and gives kAnswerNo.
  switch (style & kButtonsMask) {
    case kBoxOk:
      return kAnswerOk;
    case kBoxOkCancel:
    case kYesNoCancel:
    case kRetryCancel:
      return kAnswerCancel;
    default:
      return kAnswerNo;
  }
}

// When no identifier can be made, id is left as it was, so a caller has to look at the result
// before relying on it.
bool GameServices::newGuid(GUID& id) {
  CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
  if (uuid == nullptr) return false;
  // The bytes are a copy held by value, so they stay valid after the CFRelease that follows. That
  // release balances the Create call.
  const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
  CFRelease(uuid);
  // The 16 bytes lie one after another from byte0 on: 4 for Data1, 2 each for Data2 and Data3, and
  // 8 for Data4.
  const std::uint8_t* raw = &bytes.byte0;
  // The text form of both is the same: the first three groups are numbers.
  id.Data1 = bigEndianWord(raw, 4);
  // A plain memcpy into the numeric fields would reverse their bytes on a little-endian machine,
  // and the identifier would then print differently from the UUID it came from.
  id.Data2 = static_cast<std::uint16_t>(bigEndianWord(raw + 4, 2));
  id.Data3 = static_cast<std::uint16_t>(bigEndianWord(raw + 6, 2));
  // Data4 is an array of bytes, not a number, so its order is kept as it stands.
  std::memcpy(id.Data4, raw + 8, sizeof id.Data4);
  return true;
}

void GameServices::reportError(int messageId, const std::string& detail) {
  // The detail follows the message and a full stop is added, so table texts used here end without
  // one: 302 with "a.pgn" prints "Cannot open the file a.pgn."
  std::fprintf(stderr, "%s %s.\n", stringResource(messageId).c_str(), detail.c_str());
}

void GameServices::engineLinkEnded(const EngineLinkEnd& end) {
  // Other kinds of ending print nothing by default; a program that wants to tell the user about
  // them overrides this method.
  if (end.kind == PipeEndKind::kFatalLine) std::fprintf(stderr, "%s\n", end.text);
}

GameServices& gameServices() { return *installedServices; }

GameServices* setGameServices(GameServices* services) {
  GameServices* previous = installedServices;
  // Only the pointer is kept, so the services object must outlive its installation.
  installedServices = services != nullptr ? services : &neutralServices;
  // The allocator moves in the same step, so the services in use and the allocator in use are one
  // object.
  setGameAllocator(installedServices);
  // The earlier services are returned even when they were the neutral ones, so the result can be
  // passed back as it is; ScopedGameServices restores nested installations this way.
  return previous;
}

const char* gameStringText(int id) {
  // The table is not sorted by number, so it is searched from the start and the first match wins;
  // a second entry with the same number would never be found. The text returned is a literal that
  // lives as long as the program and must not be freed.
  for (const GameStringEntry& entry : kGameStrings)
    if (entry.id == id) return entry.text;
  // An unknown number gives an empty text, not null, so stringResource can build a std::string
  // from the result directly.
  return "";
}
