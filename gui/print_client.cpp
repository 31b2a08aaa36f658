// The game's print client over the print module's exports.
#include "print_client.h"

#include <cstdio>
#include <string>

#include "CDateTime.h"
#include "WinDeviceContexts.h"
#include "WinFixedAnswers.h"
#include "WinModules.h"
#include "game_record.h"
#include "file_spelling.h"
#include "game_services.h"
#include "qvprn_module.h"
#include "text_move_list.h"

namespace {

constexpr DWORD kPrintDialogSize = 66;
constexpr DWORD kProfileDeviceSize = 80;
constexpr int kAnnotationCancelled = -2;

// Null before a successful LoadPrintDLL and again after UnLoadPrintDLL; Export tests it, so
// without a module the job steps below do nothing.
HMODULE gPrintModule = nullptr;
// Kept because StartPrint hands it over again before each job; it is stored even when the module
// has no palette export.
HPALETTE gGamePalette = nullptr;
// The last job text handed to the module (the module keeps its own copy).
std::string gJobText;

// Looks the export up afresh on every call, so no function pointer is held past FreeLibrary.
// Callers must test the result for null before calling it.
template <typename Proc>
Proc Export(const char* name) {
  if (gPrintModule == nullptr) return nullptr;
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(gPrintModule, name)));
}

void CallInitSBUPrint() {
  if (auto init = Export<InitSBUPrintProc>("InitSBUPrint")) init();
}

// With reset false the module is asked to extend its job, but gJobText is still replaced, so it
// holds the last piece and not the whole job. The pointer passed on points into gJobText and is
// valid until the next change to it.
void SetModuleJobText(std::string text, bool reset) {
  gJobText = std::move(text);
  if (auto set = Export<SetQVMoveListProc>("SetQVMoveList")) set(gJobText.c_str(), reset ? 1 : 0);
}

void SetCertificateValue(const std::string& text, int index) {
  if (auto set = Export<SetQVCertValueProc>("SetQVCertValue")) set(text.c_str(), index);
}

// The text with every line end as a line-break command, carriage returns
// dropped.
std::string WithLineBreakCommands(const std::string& text) {
  std::string out;
  // Each line end grows from one character to six, so a quarter of extra room spares most texts a
  // second allocation. "a\r\nb" becomes "a\n.n l\nb".
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\n.n l\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Replaces whatever job the module holds; the text has to be set before StartPrint, which passes
// only the kind of job and no text.
void PrintModuleJob(const std::string& text) {
  CallInitSBUPrint();
  SetModuleJobText(text, true);
  StartPrint(kPrintMoveList);
}

std::string TodayAsText() {
  CDateTime now;
  now.GetTimeNow();
  return now.GetTimeAsString(true, false, 0, false).GetNarrow();
}

}  // namespace

HMODULE LoadPrintDLL() {
  gJobText.clear();
  gPrintModule = LoadLibraryA(OnDiskSpelling(kPrintModuleFile).c_str());
  return gPrintModule;
}

void UnLoadPrintDLL() {
  // The handle is cleared right after the release, so a later Export returns null instead of
  // searching an unloaded module.
  if (gPrintModule != nullptr) FreeLibrary(gPrintModule);
  gPrintModule = nullptr;
  gJobText.clear();
  gJobText.shrink_to_fit();
}

int LoadPrintPalette(HPALETTE palette) {
  gGamePalette = palette;
  auto load = Export<LoadPaletteProc>("LoadPalette");
  if (load == nullptr) return 0;
  load(palette);
  return 1;
}

int IsPrintAvailable() {
  char device[kProfileDeviceSize] = {};
  // The default of bare commas makes a missing setting give an empty first token, which the loop
  // below answers with 0.
  GetProfileStringA("windows", "device", ",,,", device, sizeof device);
  std::string tokens[3];
  const std::string text = device;
  std::size_t start = 0;
  // Splits "device,driver,port": "Laser,winspool,Ne00:" is read from offsets 0, 6 and 15. When a
  // comma is missing, start moves to the end of the text, so the next token is empty and the
  // answer is 0.
  for (std::string& token : tokens) {
    const std::size_t comma = text.find(',', start);
    token = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? text.size() : comma + 1;
    if (token.empty()) return 0;
  }
  // CreateDCA takes the driver before the device, the reverse of their order in the profile
  // string. The DC serves only as a test and is deleted at once.
  const HDC dc = CreateDCA(tokens[1].c_str(), tokens[0].c_str(), tokens[2].c_str(), nullptr);
  if (dc == nullptr) return 0;
  DeleteDC(dc);
  return 1;
}

BOOL SetupPrinter(HWND owner) {
  PRINTDLGA dialog{};
  dialog.lStructSize = kPrintDialogSize;
  dialog.hwndOwner = owner;
  dialog.Flags = kPrintDialogPageSetupFlags;
  return PrintDlgA(&dialog);
}

int StartPrint(int whatToPrint) {
  // A missing palette export does not stop the job, while a missing "StartPrint" export does.
  if (auto load = Export<LoadPaletteProc>("LoadPalette")) load(gGamePalette);
  auto start = Export<StartPrintProc>("StartPrint");
  if (start == nullptr) return 0;
  const std::string name = gameServices().stringResource(kPrintDocumentNameString);
  return start(name.c_str(), nullptr, whatToPrint);
}

unsigned char DiagramGlyph(std::uint8_t content, bool lightSquare) {
  struct Glyphs {
    unsigned char white[2];  // light, dark
    unsigned char black[2];
  };
  // By kind: king, queen, rook, bishop, knight, pawn.
  static constexpr Glyphs kPieces[] = {
      {{0xB0, 0xB2}, {0xB3, 0xB4}}, {{0xAA, 0xAC}, {0xAD, 0xAF}}, {{0xA4, 0xA6}, {0xA7, 0xA8}},
      {{0x9B, 0xB8}, {0x9E, 0xB9}}, {{0x95, 0x96}, {0x97, 0x98}}, {{0xFD, 0xFF}, {0x9F, 0x83}},
  };
  const int shade = lightSquare ? 0 : 1;
  const int kind = content & 0x07;
  // Zero must be tested on its own, since kind 0 is the king and an empty square would otherwise
  // print as one. Kinds 6 and 7 lie past the table and print as an empty square too.
  if (content == 0 || kind >= static_cast<int>(std::size(kPieces))) return lightSquare ? 0x80 : 0xB7;
  // Only the pattern 0x20 in these two bits counts as black; any other counts as white. Content
  // 0x23 on a dark square is a black bishop, kPieces[3].black[1], which is 0xB9.
  const bool black = (content & 0x30) == 0x20;
  return black ? kPieces[kind].black[shade] : kPieces[kind].white[shade];
}

std::string DiagramJobText(const Board88Type& board) {
  std::string diagram;
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      // Rows lie 16 entries apart in the board, so row 1 starts at index 16 and the upper half of
      // each 16 is skipped. The first square printed, row 0 and file 0, is a light one.
      diagram += static_cast<char>(DiagramGlyph(board[16 * row + file], (file + row) % 2 == 0));
    }
    diagram += '\n';
  }
  // Only the diagram's own line ends become line-break commands; the surrounding commands are
  // added afterwards and keep their plain line ends.
  return "\n.f Quorvin 24\n\n .D B\n" + WithLineBreakCommands(diagram) + "\n .D E\n";
}

void PrintBoardPosition(HWND, tag_GAME* game) {
  if (game == nullptr) return;
  PrintModuleJob(DiagramJobText(game->board));
}

std::string MoveListJobText(tag_GAME* game, int annotation) {
  std::string moves;
  // A failed list gives an empty text, which PrintMoveList takes as nothing to print.
  if (!GenerateASCIIMoveList(game, moves, 1, 0, annotation)) return {};
  const std::string title = gameServices().stringResource(kMoveListTitleString);
  const std::string text = "\n.j C\n" + title + "\n.j L" + "\n.t 5 15 10\n" + moves;
  return "\n.f Quorvin 11\n" + WithLineBreakCommands(text);
}

void PrintMoveList(HWND, tag_GAME* game) {
  if (game == nullptr) return;
  const int annotation = gameServices().askAnnotationType();
  if (annotation == kAnnotationCancelled) return;
  const std::string text = MoveListJobText(game, annotation);
  if (!text.empty()) PrintModuleJob(text);
}

int outstring(HWND, const char* line) {
  if (line == nullptr) return 1;
  const std::string text = line;
  if (text == "START") {
    // Two calls are needed: the first empties the module's job, the second adds the font line
    // without a reset so that the following lines are added after it.
    SetModuleJobText("", true);
    SetModuleJobText("\n.f Quorvin 12\n", false);
    return 1;
  }
  if (text == "DONE") {
    CallInitSBUPrint();
    StartPrint(kPrintMoveList);
    return 1;
  }
  std::string kept;
  // The cut comes before the filter, so dropped 0x01 bytes still count towards the limit. No line
  // end is added; the caller's line must carry its own.
  for (char c : text.substr(0, kOutstringLineLength))
    if (c != '\x01') kept += c;
  SetModuleJobText(kept, false);
  return 1;
}

int PrintCertificate(HWND, const char* name, int kids, int value) {
  CallInitSBUPrint();
  SetCertificateValue(std::string(name != nullptr ? name : "").substr(0, kCertificateNameLength),
                      CSBUPrint::kValueName);
  SetCertificateValue(TodayAsText(), CSBUPrint::kValueDate);
  // Sixteen characters hold the longest int, "-2147483648", with its terminator.
  char number[16];
  std::snprintf(number, sizeof number, "%d", value);
  SetCertificateValue(number, CSBUPrint::kValueKids);
  CallInitSBUPrint();
  // The background id is set before the load call, which takes no argument and so cannot name the
  // image itself.
  if (auto setId = Export<SetQVCertBGIdProc>("SetQVCertBGId"))
    setId(kids != 0 ? kKidsCertificateBackground : kAdultCertificateBackground);
  if (auto load = Export<LoadQVCertBackGroundProc>("LoadQVCertBackGround")) load();
  StartPrint(kids != 0 ? kPrintKidsCertificate : kPrintCertificate);
  return 1;
}

// The reference is to the live global: its content changes with the next text handed over and is
// empty after UnLoadPrintDLL.
const std::string& PrintJobText() { return gJobText; }
