#include "about_box.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CMacGame.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinServices.h"
#include "WinText.h"
#include "WinKernel.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "dat_archive.h"
#include "data_slots.h"
#include "environment.h"
#include "game_engine.h"
#include "gui_setup.h"
#include "teaching_services.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "worker_threads.h"

namespace {

constexpr int kVisibleLines = 19;
constexpr UINT kNoPrefix = 0x800;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr INT_PTR kMovableModal = 4;
constexpr int kLineHeight = 22;
constexpr int kTextMargin = 6;
constexpr RECT kPanel = {190, 0, 450, 410};
// Room kept below the lowest control.
constexpr int kControlMargin = 6;
constexpr UINT_PTR kPictureTimer = 2;
constexpr UINT kPictureMilliseconds = 5000;
constexpr DWORD kTickMilliseconds = 40;
constexpr int kVersionControl = 705;
constexpr int kShowAbout = 701, kShowCredits = 702, kShowHistory = 703;
constexpr int kMaxPictures = 50;
constexpr int kShuffleSwaps = 1000;
constexpr int kEngineSplit = 31;
constexpr const char* kTickerName = "BITMAP_TIMER_THREAD";
// Pictures of the staff, shown only in the hidden mode.
constexpr const char* kStaffPhotos[] = {"STAFF1.BMP", "STAFF2.BMP", "STAFF3.BMP", "STAFF4.BMP", "STAFF5.BMP"};

enum ScrollState { kStopped = 1, kRestarting = 4, kScrolling = 8 };

struct Picture {
  BITMAPINFOHEADER* dib = nullptr;
  std::string name;
  bool staff = false;
};

// The hidden mode's list: the people behind the program.
const char kHiddenLines[][kAboutLineSize] = {"C", "TL'equipe", "C", "CMerci a tous", "C"};

struct AboutState {
  char lines[kVisibleLines][kAboutLineSize] = {};
  int alignment[kVisibleLines] = {};
  int offset = 0;
  AboutTextList list{};
  int next = 0;
  std::string pendingEngineText;  // the engine text's rest, for the next line
  int state = kScrolling;
  int ticks = 0;
  bool drawingReady = false;
  bool linesDrawn = false;  // the scroll bitmap shows the lines
  HDC scrollDC = nullptr;
  HBITMAP scrollBitmap = nullptr;
  HGDIOBJ savedBitmap = nullptr;
  HBRUSH white = nullptr;
  HWND dialog = nullptr;
  std::vector<Picture> pictures;
  int current = -1;
  BITMAPINFOHEADER* divider = nullptr;  // in place in the application module
  _DATFILE_HEADER* index = nullptr;
  _THREADAPI_DATA* ticker = nullptr;
};

AboutState gAbout;
bool gHiddenMode = false;
bool gTickerThread = true;
// The ticker's previous send; the first call of a ticker only starts the
// measurement.
DWORD gPreviousTick = 0;
bool gMeasuring = false;

void SelectList(AboutTextList list) {
  gAbout.linesDrawn = false;
  gAbout.list = list;
  gAbout.next = 0;
  gAbout.offset = 0;
  gAbout.pendingEngineText.clear();
  std::memset(gAbout.lines, 0, sizeof gAbout.lines);
  std::memset(gAbout.alignment, 0, sizeof gAbout.alignment);
}

bool ListUsedUp() { return gAbout.next >= gAbout.list.count && gAbout.pendingEngineText.empty(); }

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// The engine's about text, cut at the first blank after character 31; the
// rest waits for the next line.
std::string EngineLine() {
  char about[512] = {};
  gameEngineGetAbout(about);
  AboutSplitText split = aboutSplitEngineText(about);
  gAbout.pendingEngineText = split.rest;
  return split.first;
}

// Fills the last panel line from the next entry of the list.
void FillLastLine() {
  char* line = gAbout.lines[kVisibleLines - 1];
  int& align = gAbout.alignment[kVisibleLines - 1];
  line[0] = '\0';
  align = 0;
  if (!gAbout.pendingEngineText.empty()) {
    std::snprintf(line, kAboutLineSize, "%s", gAbout.pendingEngineText.c_str());
    gAbout.pendingEngineText.clear();
    align = 1;
    return;
  }
  if (gAbout.next >= gAbout.list.count) return;
  const char* entry = gAbout.list.lines[gAbout.next++];
  const char* rest = entry + (entry[0] != '\0' ? 1 : 0);
  switch (entry[0]) {
    case 'C': case 'c': std::snprintf(line, kAboutLineSize, "%s", SkipBlanks(rest)); align = 1; break;
    case 'L': case 'l': std::snprintf(line, kAboutLineSize, "%s", rest); break;
    case 'R': case 'r': std::snprintf(line, kAboutLineSize, "%s", rest); align = 2; break;
    case 'T': case 't': std::snprintf(line, kAboutLineSize, "%s", rest); align = 0x80; break;
    case 'P': case 'p':
      for (std::size_t i = 0; i < gAbout.pictures.size(); ++i)
        if (gAbout.pictures[i].name == rest) gAbout.current = static_cast<int>(i);
      if (gAbout.dialog != nullptr) InvalidateRect(gAbout.dialog, nullptr, FALSE);
      break;
    case 'V': case 'v':
      std::snprintf(line, kAboutLineSize, "%s", CMacGame::GetGameVersion().GetNarrow());
      align = 1;
      break;
    case '~': std::snprintf(line, kAboutLineSize, "%s", EngineLine().c_str()); align = 1; break;
    default: std::snprintf(line, kAboutLineSize, "%s", entry); break;
  }
}

// The scroll bitmap holds the 19 lines once, a line's height taller than
// the panel; each tick copies it to the panel from the pixel offset, so the
// text is drawn again only when a line moves up.
constexpr int kStripHeight = (kVisibleLines + 1) * kLineHeight;

void DrawPanelLines() {
  const RECT whole = {0, 0, kPanel.right - kPanel.left, kStripHeight};
  Wyndle::FillRect(gAbout.scrollDC, &whole, gAbout.white);
  for (int i = 0; i < kVisibleLines; ++i) {
    if (gAbout.lines[i][0] == '\0') continue;
    // Left- and right-aligned lines keep a little space from the dividers.
    RECT row = {kTextMargin, i * kLineHeight, whole.right - kTextMargin, (i + 1) * kLineHeight};
    UINT format = DT_SINGLELINE | kNoPrefix;
    const int align = gAbout.alignment[i];
    if (align == 1) format |= DT_CENTER;
    if (align == 2) format |= DT_RIGHT;
    if (align == 0x80) row.left += whole.right / 5;
    DrawTextA(gAbout.scrollDC, gAbout.lines[i], -1, &row, format);
  }
  gAbout.linesDrawn = true;
}

void SetUpDrawing(HDC dc) {
  SelectPalette(dc, hPalApp, FALSE);
  RealizePalette(dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0);
  SetBkColor(dc, kWhite);
  SelectObject(dc, hChessLargeFont);
}

void CreateDrawing() {
  const HDC dialogDC = GetDC(gAbout.dialog);
  gAbout.scrollBitmap = CreateCompatibleBitmap(dialogDC, kPanel.right - kPanel.left, kStripHeight);
  gAbout.scrollDC = CreateCompatibleDC(dialogDC);
  ReleaseDC(gAbout.dialog, dialogDC);
  gAbout.savedBitmap = SelectObject(gAbout.scrollDC, gAbout.scrollBitmap);
  SetUpDrawing(gAbout.scrollDC);
  gAbout.drawingReady = true;
}

// The pixels of a packed DIB: after the header and its colour table (only
// pictures of 8 bits or fewer have one; the three masks of a bit-field
// picture take its place).
const void* DibBits(const BITMAPINFOHEADER* dib) {
  constexpr DWORD kBitFields = 3;
  DWORD colours = dib->biCompression == kBitFields ? 3 : 0;
  if (dib->biBitCount <= 8) colours = dib->biClrUsed != 0 ? dib->biClrUsed : 1u << dib->biBitCount;
  return reinterpret_cast<const std::uint8_t*>(dib) + dib->biSize + colours * 4;
}

void DrawDib(HDC dc, const BITMAPINFOHEADER* dib, int x, int y) {
  const int height = std::abs(static_cast<int>(dib->biHeight));
  StretchDIBits(dc, x, y, dib->biWidth, height, 0, 0, dib->biWidth, height, DibBits(dib),
                reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
}

bool IsStaffPhoto(const std::string& name) {
  for (const char* staff : kStaffPhotos)
    if (strcasecmp(staff, name.c_str()) == 0) return true;
  return false;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The next picture that is not a staff photo after `from` (wrapping); the
// current one when there is no other.
int NextOrdinaryPicture(int from) {
  const int count = static_cast<int>(gAbout.pictures.size());
  for (int step = 1; step <= count; ++step) {
    const int i = (from + step + count) % count;
    if (!gAbout.pictures[i].staff) return i;
  }
  return from;
}

void LoadPictures() {
  if (dataFileInit("about", dataslot::kAbout, 0) == 0) return;
  const std::string folder = envGetExePath();
  const std::string indexPath = folder + "\\about.idx";
  const std::string dataPath = folder + "\\about.dat";
  gAbout.divider = loadDIBResource(hInstApp, "ABOUT_DIVIDER");
  gAbout.index = datLoadFileIndex(indexPath.c_str());
  if (gAbout.index == nullptr) return;
  for (std::uint32_t i = 0; i < gAbout.index->count && gAbout.pictures.size() < kMaxPictures; ++i) {
    const std::string name(gAbout.index->items[i].name, strnlen(gAbout.index->items[i].name, kDatItemNameSize));
    if (Upper(name).find(".BMP") == std::string::npos) continue;
    gAbout.pictures.push_back({nullptr, name, IsStaffPhoto(name)});
  }
  const int count = static_cast<int>(gAbout.pictures.size());
  if (count > 1) {
    for (int swap = 0; swap < kShuffleSwaps; ++swap)
      std::swap(gAbout.pictures[zul_random(count)], gAbout.pictures[zul_random(count)]);
  }
  for (Picture& picture : gAbout.pictures) {
    _DATFILE_ITEM record{};
    picture.dib = datLoadBitmap(indexPath.c_str(), dataPath.c_str(), picture.name.c_str(), gAbout.index, &record);
  }
  // Damaged pictures are left out of the rotation.
  std::erase_if(gAbout.pictures, [](const Picture& picture) { return picture.dib == nullptr; });
  if (!gAbout.pictures.empty()) {
    // With staff photos only there is no ordinary picture: none shows.
    const int first = NextOrdinaryPicture(-1);
    gAbout.current = first >= 0 && !gAbout.pictures[first].staff ? first : -1;
  }
}

void FreeEverything() {
  KillTimer(gAbout.dialog, kPictureTimer);
  if (gAbout.ticker != nullptr) threadAPICancel(gAbout.ticker, 50);
  for (Picture& picture : gAbout.pictures) datUnloadItem(picture.dib);
  if (gAbout.index != nullptr) datUnloadFileIndex(gAbout.index);
  if (gAbout.white != nullptr) DeleteObject(gAbout.white);
  if (gAbout.scrollDC != nullptr) {
    SelectObject(gAbout.scrollDC, gAbout.savedBitmap);
    DeleteDC(gAbout.scrollDC);
  }
  if (gAbout.scrollBitmap != nullptr) DeleteObject(gAbout.scrollBitmap);
  gAbout = AboutState{};
}

// Widens the extent to hold the child's rectangle (in the dialog's client
// coordinates) and a margin below it.
BOOL CALLBACK TakeInControl(HWND child, LPARAM lParam) {
  RECT place{};
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  auto* extent = reinterpret_cast<SIZE*>(lParam);
  extent->cx = std::max<LONG>(extent->cx, place.right);
  extent->cy = std::max<LONG>(extent->cy, place.bottom + kControlMargin);
  return TRUE;
}

// The box takes the size of the text panel with its dividers and of every
// control: nothing is cut off and nothing is left empty below or beside
// them, whatever the font's dialog units come to.
void FitPanelAndControls(HWND dialog) {
  const int dividerWidth = gAbout.divider != nullptr ? gAbout.divider->biWidth : 0;
  SIZE extent{kPanel.right + dividerWidth, kPanel.bottom};
  EnumChildWindows(dialog, &TakeInControl, reinterpret_cast<LPARAM>(&extent));
  RECT client{};
  RECT frame{};
  GetClientRect(dialog, &client);
  GetWindowRect(dialog, &frame);
  const LONG wider = extent.cx - client.right;
  const LONG taller = extent.cy - client.bottom;
  if (wider == 0 && taller == 0) return;
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + wider, frame.bottom - frame.top + taller,
               SWP_NOMOVE | SWP_NOZORDER);
}

void OnInitDialog(HWND dialog) {
  gAbout = AboutState{};
  gAbout.dialog = dialog;
  gAbout.white = CreateSolidBrush(kWhite);
  SelectList(aboutTextList());
  gAbout.state = kScrolling;
  LoadPictures();
  FitPanelAndControls(dialog);
  centerWindowInParent(dialog, GetParent(dialog));
  // The panel shows white from the first paint on, not only once the
  // ticks come.
  CreateDrawing();
  SetTimer(dialog, kPictureTimer, kPictureMilliseconds, nullptr);
  gMeasuring = false;
  if (gTickerThread) gAbout.ticker = threadAPI(kTickerName, dialog, &doBitmapTimerThread, nullptr, nullptr);
  SetDlgItemTextA(dialog, kVersionControl, CMacGame::GetGameVersion().GetNarrow());
}

void OnTick() {
  ++gAbout.ticks;
  if (gAbout.state == kRestarting) {
    ScrollText();
    if (gAbout.ticks % 20 == 0) gAbout.state = ListUsedUp() ? kStopped : kScrolling;
  } else if (gAbout.state == kScrolling) {
    if (ScrollText() != 0) {
      gAbout.next = 0;
      gAbout.state = kRestarting;
    }
  }
}

void OnPaint(HWND dialog) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(dialog, &paint);
  const int dividerWidth = gAbout.divider != nullptr ? gAbout.divider->biWidth : 0;
  if (gAbout.current >= 0) DrawDib(dc, gAbout.pictures[gAbout.current].dib, -dividerWidth / 2, 0);
  // The panel as the last tick left it.
  if (gAbout.drawingReady) {
    if (!gAbout.linesDrawn) DrawPanelLines();
    BitBlt(dc, kPanel.left, kPanel.top, kPanel.right - kPanel.left, kPanel.bottom - kPanel.top, gAbout.scrollDC, 0,
           -gAbout.offset, SRCCOPY);
  }
  if (gAbout.divider != nullptr) {
    DrawDib(dc, gAbout.divider, kPanel.left - dividerWidth, 0);
    DrawDib(dc, gAbout.divider, kPanel.right, 0);
  }
  EndPaint(dialog, &paint);
}

void RepaintPictureArea(HWND dialog) {
  const RECT area = {0, 0, kPanel.left, kPanel.bottom};
  InvalidateRect(dialog, &area, FALSE);
}

void Restart(AboutTextList list) {
  SelectList(list);
  gAbout.state = kRestarting;
}

INT_PTR OnCommand(HWND dialog, int command) {
  switch (command) {
    case kShowAbout: Restart(aboutTextList()); return TRUE;
    case kShowCredits: Restart(aboutCreditsList()); return TRUE;
    case kShowHistory: Restart(aboutHistoryList()); return TRUE;
    case IDOK:
      if (!gHiddenMode) {
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      gHiddenMode = false;
      Restart(aboutTextList());
      if (!gAbout.pictures.empty()) gAbout.current = NextOrdinaryPicture(-1);
      RepaintPictureArea(dialog);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 1); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

int ScrollText() {
  if (!gAbout.drawingReady) return 0;
  if (!gAbout.linesDrawn) DrawPanelLines();
  // The panel is painted from the scroll bitmap: what is drawn through a
  // DC of the window outside its painting waits in the window's pixels
  // until that part of the screen is next put together, so a copy made
  // here would not show.
  RECT panel = kPanel;
  InvalidateRect(gAbout.dialog, &panel, FALSE);
  if (--gAbout.offset <= -kLineHeight) {
    std::memmove(gAbout.lines[0], gAbout.lines[1], sizeof gAbout.lines[0] * (kVisibleLines - 1));
    std::memmove(&gAbout.alignment[0], &gAbout.alignment[1], sizeof gAbout.alignment[0] * (kVisibleLines - 1));
    FillLastLine();
    gAbout.offset += kLineHeight;
    gAbout.linesDrawn = false;
  }
  return ListUsedUp() && gAbout.lines[0][0] == '\0' && gAbout.lines[1][0] == '\0' ? 1 : 0;
}

int doBitmapTimerThread(void* dialog) {
  const DWORD now = timeGetTime();
  if (!gMeasuring) {
    gMeasuring = true;
    gPreviousTick = now;
    return 1;
  }
  const DWORD elapsed = now - gPreviousTick;
  if (elapsed < kTickMilliseconds) {
    // Sleeping yields to the main thread until the next tick is due.
    Wyndle::Sleep(kTickMilliseconds - elapsed);
    return 1;
  }
  gPreviousTick = now;
  SendMessageA(static_cast<HWND>(dialog), kAboutTick, 0, 0);
  return 1;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case kAboutTick: OnTick(); return TRUE;
    case WM_TIMER:
      if (wParam == kPictureTimer && !gHiddenMode && !gAbout.pictures.empty()) {
        gAbout.current = NextOrdinaryPicture(gAbout.current);
        RepaintPictureArea(dialog);
      }
      return TRUE;
    case WM_ERASEBKGND: {
      // White behind the picture and the controls, as the panel.
      RECT client{};
      GetClientRect(dialog, &client);
      Wyndle::FillRect(reinterpret_cast<HDC>(wParam), &client, gAbout.white);
      return TRUE;
    }
    case WM_PAINT: OnPaint(dialog); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam));
    case kWindowClassQuery: return kMovableModal;
    case WM_DESTROY: FreeEverything(); return TRUE;
    default: return FALSE;
  }
}

AboutSplitText aboutSplitEngineText(const std::string& text) {
  const std::size_t blank = text.find(' ', kEngineSplit);
  if (blank == std::string::npos) return {text, ""};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

void aboutSetTickerThread(bool on) { gTickerThread = on; }

const char* aboutPanelLine(int i) { return i >= 0 && i < kVisibleLines ? gAbout.lines[i] : ""; }
int aboutPanelAlignment(int i) { return i >= 0 && i < kVisibleLines ? gAbout.alignment[i] : 0; }
void aboutSetHiddenMode(bool on) {
  gHiddenMode = on;
  if (on && gAbout.dialog != nullptr) Restart({kHiddenLines, static_cast<int>(std::size(kHiddenLines))});
}
const char* aboutCurrentPicture() {
  return gAbout.current >= 0 ? gAbout.pictures[gAbout.current].name.c_str() : "";
}
int aboutPictureCount() { return static_cast<int>(gAbout.pictures.size()); }
