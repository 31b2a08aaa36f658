/*
 * Loads a fixed set of cursors into one shared object and sets or identifies them by id.
 * kCursorSources gives each id both the source of its loaded handle and a theme cursor. Setting a
 * cursor uses only the theme code, while curGetCursorId compares the object's handles with a
 * window's class cursor. curInit must run first: without the object, setting returns 0 and the
 * lookup returns -1.
 */
#include "cursors.h"

#include <string>

#include "Displays.h"
#include "WinClasses.h"
#include "WinGDIObjects.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "gui_setup.h"
#include "win_main.h"

QVCursor* pQVCursor = nullptr;

namespace {

// Theme cursor codes of the platform.
enum ThemeCursorCode : std::int32_t {
  kThemeArrow = 0,
  kThemeAlias = 2,
  kThemeCross = 5,
  kThemeWatch = 7,
  kThemeClosedHand = 8,
  kThemeOpenHand = 9,
  kThemePointingHand = 10
};

constexpr WORD kSystemArrow = 32512;
constexpr WORD kSystemWait = 32514;
constexpr WORD kSystemAppStarting = 32650;

// Where a cursor comes from: a system cursor, a resource of the
// application module or an animated file of the data folder.
struct CursorSource {
  // Load tries the file first, then a non-zero system id, then the resource, so a row fills just
  // one of the three.
  WORD system;
  WORD resource;
  const char* file;
  std::int32_t theme;
};

// The row number is the cursor id, so rows must stay in id order: row 3 is resource 127 with the
// open hand.
constexpr CursorSource kCursorSources[kCursorCount] = {
    {0, 0, "busy.ani", kThemeWatch},
    {0, 114, nullptr, kThemeArrow},
    {kSystemArrow, 0, nullptr, kThemeArrow},
    {0, 127, nullptr, kThemeOpenHand},
    {0, 141, nullptr, kThemeClosedHand},
    {0, 129, nullptr, kThemeOpenHand},
    {0, 142, nullptr, kThemeClosedHand},
    {0, 128, nullptr, kThemeOpenHand},
    {0, 143, nullptr, kThemeClosedHand},
    {0, 0, "MoveBoard.ani", kThemePointingHand},
    {0, 0, "SizeBoard.ani", kThemePointingHand},
    {0, 0, "RotateBoard_LR.ani", kThemePointingHand},
    {0, 0, "RotateBoard_UD.ani", kThemePointingHand},
    {0, 0, "PerspectiveBoard.ani", kThemePointingHand},
    {kSystemAppStarting, 0, nullptr, kThemeWatch},
    {0, 133, nullptr, kThemePointingHand},
    {0, 132, nullptr, kThemeCross},
    {0, 124, nullptr, kThemeAlias},
    {0, 123, nullptr, kThemeAlias},
    {0, 121, nullptr, kThemeAlias},
    {0, 115, nullptr, kThemeAlias},
    {0, 125, nullptr, kThemeAlias},
    {0, 122, nullptr, kThemeAlias},
    {0, 118, nullptr, kThemeAlias},
    {0, 117, nullptr, kThemeAlias},
    {0, 126, nullptr, kThemeAlias},
    {0, 120, nullptr, kThemeAlias},
    {0, 119, nullptr, kThemeAlias},
    {0, 116, nullptr, kThemeAlias}};

// Cursor ids in pairs, open hand first and closed hand second, one row for each kind.
constexpr int kOpenHandKinds[3][2] = {{3, 4}, {5, 6}, {7, 8}};

HCURSOR LoadFromFile(const char* name) {
  // The name is joined on directly, so the folder must end with a separator.
  const std::string path = appModuleFolder() + name;
  return static_cast<HCURSOR>(LoadImageA(nullptr, path.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
}

HCURSOR Load(int id) {
  const CursorSource& source = kCursorSources[id];
  if (source.file != nullptr) {
    HCURSOR cursor = LoadFromFile(source.file);
    // Without its animation the busy cursor is the system's wait cursor.
    if (cursor == nullptr && id == kBusyCursor) cursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kSystemWait));
    return cursor;
  }
  if (source.system != 0) return LoadCursorA(nullptr, MAKEINTRESOURCEA(source.system));
  return LoadCursorA(hInstApp, MAKEINTRESOURCEA(source.resource));
}

}  // namespace

// An id outside the table gives the arrow.
std::int32_t curThemeCursor(int id) { return id >= 0 && id < kCursorCount ? kCursorSources[id].theme : kThemeArrow; }

QVCursor::QVCursor() {
  for (int id = 0; id < kCursorCount; ++id) cursors_[id] = Load(id);
}

QVCursor::~QVCursor() {
  for (HCURSOR& cursor : cursors_) {
    if (cursor != nullptr) DestroyCursor(cursor);
    cursor = nullptr;
  }
}

int QVCursor::QVSetCursor(HWND window, int id) {
  const std::int32_t theme = curThemeCursor(id);
  Wyndle::SetWindowThemeCursor(window, theme);
  SetThemeCursor(theme);
  current_ = id;
  return id;
}

int curInit() {
  // A second call keeps the cursors already loaded.
  if (pQVCursor == nullptr) pQVCursor = new QVCursor();
  return 1;
}

int curTerminate() {
  if (pQVCursor == nullptr) return 0;
  delete pQVCursor;
  // Cleared so that curInit can load the set again.
  pQVCursor = nullptr;
  return 1;
}

int curSetCursor(HWND window, int id) {
  if (window == nullptr || pQVCursor == nullptr) return 0;
  return pQVCursor->QVSetCursor(window, id);
}

int curSetHandCursor(HWND window, int kind, int closed) {
  // Kinds 0 and 2 have rows of their own and any other value takes row 1: kind 1 closed gives id
  // 6.
  const int row = kind == 2 ? 2 : (kind == 0 ? 0 : 1);
  return curSetCursor(window, kOpenHandKinds[row][closed != 0 ? 1 : 0]);
}

int curGetCursorId(HWND window) {
  if (pQVCursor == nullptr || window == nullptr) return -1;
  const auto classCursor = reinterpret_cast<HCURSOR>(GetClassLongA(window, GCL_HCURSOR));
  // A cursor that failed to load is held as null, so a class without a cursor is turned away
  // before the search could match it.
  if (classCursor == nullptr) return -1;
  for (int id = 0; id < kCursorCount; ++id) {
    if (pQVCursor->Handle(id) == classCursor) return id;
  }
  return -1;
}
