// The game's side of printing: loading the print module, handing it the
// game palette, telling whether printing is possible, the printer set-up
// dialog, and the game's printable things (a position as a diagram, a
// game's move list, text lines of other windows, certificates) as jobs of
// the module. Every call into the module goes through GetProcAddress; a
// missing export makes that step do nothing.
#pragma once

#include <string>

#include "WinTypes.h"
#include "board88.h"

struct tag_GAME;

// The file name the game loads the print module by.
inline constexpr const char* kPrintModuleFile = "qvprnFR.dll";
// The string resources of the document name and of the move list's title.
inline constexpr int kPrintDocumentNameString = 1339;
inline constexpr int kMoveListTitleString = 1;
// The certificate backgrounds the client asks for.
inline constexpr int kAdultCertificateBackground = 404;
inline constexpr int kKidsCertificateBackground = 403;
// The longest name a certificate shows, and the longest text line
// outstring takes.
inline constexpr std::size_t kCertificateNameLength = 28;
inline constexpr std::size_t kOutstringLineLength = 127;

// Loads the module (the handle, null on failure) and forgets the last job
// text; UnLoadPrintDLL frees it and the job text.
HMODULE LoadPrintDLL();
void UnLoadPrintDLL();
// Hands the module the game palette (its first call makes the module's
// job builder); 0 when the export is missing.
int LoadPrintPalette(HPALETTE palette);
// 1 when the profile names a printer device that gives a DC, else 0.
int IsPrintAvailable();
// The page set-up dialog; PrintDlgA's answer.
BOOL SetupPrinter(HWND owner);
// Prints the module's job of the kind under the document name: the
// "StartPrint" export's answer, 0 when it is missing.
int StartPrint(int whatToPrint);

// The job text of a position: eight lines of diagram glyphs in a
// keep-together block.
std::string DiagramJobText(const Board88Type& board);
// The glyph of a square's content on a light or dark square.
unsigned char DiagramGlyph(std::uint8_t content, bool lightSquare);
void PrintBoardPosition(HWND window, tag_GAME* game);
// The job text of a game's move list with the annotations of the kind.
std::string MoveListJobText(tag_GAME* game, int annotation);
// Prints the move list with the annotation kind the user chooses.
void PrintMoveList(HWND window, tag_GAME* game);
// "START" empties the job text, "DONE" prints it; any other line is
// appended (its first 127 characters, bytes 0x01 dropped). 1.
int outstring(HWND window, const char* line);
// Prints an adult (kids 0) or kids certificate for the named user; 1.
int PrintCertificate(HWND window, const char* name, int kids, int value);
// The last job text handed to the module.
const std::string& PrintJobText();
