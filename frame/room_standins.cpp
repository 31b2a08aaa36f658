#include "room_standins.h"

#include <cstdio>
#include <string>

#include "dib.h"
#include "room_record.h"
#include "startup_standins.h"
#include "win_main.h"

namespace {

bool gRoomEntered = false;
HWND gDatabaseFrame = nullptr;

std::string WithNumber(const char* name, long long number) { return std::string(name) + " " + std::to_string(number); }

// A room's stand-in entry: set up the first time; the first entry of all
// closes the stand-in login, so that quitting is allowed.
int Enter(const char* name, _ROOM* room) {
  standinRecord(WithNumber(name, room != nullptr ? room->id : -1));
  if (room != nullptr && room->initialised == 0) {
    standinRecord(WithNumber("setUpRoom", room->id));
    room->initialised = 1;
  }
  if (!gRoomEntered) {
    gRoomEntered = true;
    loginDialog(hWndApp);
  }
  return 1;
}

int Leave(const char* name) { return standinRecord(name); }

// 0RRRRRGGGGGBBBBB of a 0x00RRGGBB colour.
std::uint16_t Pixel16(std::uint32_t colour) {
  return static_cast<std::uint16_t>(((colour >> 19) & 0x1F) << 10 | ((colour >> 11) & 0x1F) << 5 |
                                    ((colour >> 3) & 0x1F));
}

std::uint32_t Blend(std::uint32_t top, std::uint32_t bottom, int row, int rows) {
  std::uint32_t colour = 0;
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((top >> shift) & 0xFF);
    const int b = static_cast<int>((bottom >> shift) & 0xFF);
    colour |= static_cast<std::uint32_t>(a + (b - a) * row / (rows > 1 ? rows - 1 : 1)) << shift;
  }
  return colour;
}

}  // namespace

void roomStandinsReset() {
  gRoomEntered = false;
  gDatabaseFrame = nullptr;
}

int selectLobby(_ROOM* room) { return Enter("selectLobby", room); }
int unselectLobby(_ROOM*) { return Leave("unselectLobby"); }
int practiceRoomSelect(_ROOM* room) { return Enter("practiceRoomSelect", room); }
int practiceRoomUnselect(_ROOM*) { return Leave("practiceRoomUnselect"); }
int kidsRoomSelect(_ROOM* room) { return Enter("kidsRoomSelect", room); }
int kidsRoomUnselect(_ROOM*) { return Leave("kidsRoomUnselect"); }
int classRoomSelect(_ROOM* room) { return Enter("classRoomSelect", room); }
int classRoomUnselect(_ROOM*) { return Leave("classRoomUnselect"); }
int selectLibraryRoom(_ROOM* room) { return Enter("selectLibraryRoom", room); }
int unselectLibraryRoom(_ROOM*) { return Leave("unselectLibraryRoom"); }
int selectDatabaseRoom(_ROOM* room) { return Enter("selectDatabaseRoom", room); }
int unselectDatabaseRoom(_ROOM*) { return Leave("unselectDatabaseRoom"); }
int tournRoomSelect(_ROOM* room) { return Enter("tournRoomSelect", room); }
int tournRoomUnselect(_ROOM*) { return Leave("tournRoomUnselect"); }
int selectInternetRoom(_ROOM* room) { return Enter("selectInternetRoom", room); }
int unselectInternetRoom(_ROOM*) { return Leave("unselectInternetRoom"); }

void syncWindowMenuChecks() { standinRecord("syncWindowMenuChecks"); }
void navCheckRoomButton(int id) { standinRecord(WithNumber("navCheckRoomButton", id)); }
void shortcutDlgSetContents(int room, int contents, const char*) {
  standinRecord("shortcutDlgSetContents " + std::to_string(room) + " " + std::to_string(contents));
}

void initRoomWallpaper(const char*, _ROOM* room) {
  standinRecord(WithNumber("initRoomWallpaper", room != nullptr ? room->id : -1));
}

BITMAPINFOHEADER* makeRoomWallpaper(_ROOM* room, const RECT* rect) {
  if (room == nullptr || rect == nullptr) return nullptr;
  const int width = rect->right > rect->left ? static_cast<int>(rect->right - rect->left) : 0;
  const int height = rect->bottom > rect->top ? static_cast<int>(rect->bottom - rect->top) : 0;
  BITMAPINFOHEADER* image = dibCreateWithColors(width, height, 16);
  if (image == nullptr || width == 0) return image;
  for (int row = 0; row < height; ++row) {
    const std::uint16_t pixel = Pixel16(Blend(room->gradientTop, room->gradientBottom, row, height));
    auto* pixels = reinterpret_cast<std::uint16_t*>(dibGetPixelAddress(image, 0, row));
    for (int x = 0; x < width; ++x) pixels[x] = pixel;
  }
  return image;
}

void lobbyHandleResize() { standinRecord("lobbyHandleResize"); }
void databaseHandleResize() { standinRecord("databaseHandleResize"); }
void internetRoomReceiveMsg(WPARAM wParam, LPARAM) { standinRecord(WithNumber("internetRoomReceiveMsg", wParam)); }
void tournamentScriptHandler() { standinRecord("tournamentScriptHandler"); }
void moviePlayKidsIntro(HWND, int flag) { standinRecord(WithNumber("moviePlayKidsIntro", flag)); }
void mldUpdateClock(HWND, int) {}

HWND databaseFrameWindow() { return gDatabaseFrame; }
void DB_LoadLayout(const char*) { standinRecord("DB_LoadLayout"); }
void DB_SaveLayout(const char*) { standinRecord("DB_SaveLayout"); }

void selectSetChangeWholeSetFromLayout(_ROOM* room, const char*) {
  standinRecord(WithNumber("selectSetChangeWholeSetFromLayout", room != nullptr ? room->id : -1));
}

void standinDatabaseFrame(HWND window) { gDatabaseFrame = window; }
