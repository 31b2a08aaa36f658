#include "FrameEntries.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "WinFiles.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"

Vexilon::IDirect3DDevice8* device = nullptr;

// ---------------------------------------------------------------------------
// Layouts

namespace {

constexpr const char* kRoomNames[kRoomCount] = {"lobbyroom",    "gameroom",     "kidsroom",       "classroom",
                                                "libraryroom", "databaseroom", "tournamentroom", "onlineroom"};
constexpr int kLobby = 0;
constexpr int kDatabaseRoom = 5;
// The windows that are never stored as shown: the two narrated-lesson
// windows and the curriculum.
constexpr int kNeverShownWindows[] = {11, 12, 22};

std::string gCurrentLayoutFile;

// The key of a managed window in its room's section.
std::string WindowName(int window) { return "window" + std::to_string(window); }

// The windows a room keeps in the file: the lobby its first, the database
// room its first three, the others all.
int StoredWindowCount(int room) {
  if (room == kLobby) return 1;
  if (room == kDatabaseRoom) return 3;
  return kManagedWindowCount;
}

void HideNeverShownWindows(RoomLayout& layout) {
  for (int window : kNeverShownWindows) layout.windows[window].visible = 0;
}

}  // namespace

int layoutLoadWindows(const char* file, int) {
  if (file == nullptr) return 0;
  for (int room = 0; room < kRoomCount; ++room) {
    RoomLayout layout{};
    for (int window = 0; window < StoredWindowCount(room); ++window) {
      char entry[128] = "";
      GetPrivateProfileStringA(kRoomNames[room], WindowName(window).c_str(), "", entry, sizeof entry, file);
      WindowLayoutRecord& record = layout.windows[window];
      int left = 0, top = 0, right = 0, bottom = 0, visible = 0;
      if (std::sscanf(entry, "%d %d %d %d %d", &left, &top, &right, &bottom, &visible) == 5) {
        record.rect = tagRECT{left, top, right, bottom};
        record.visible = visible != 0 ? 1 : 0;
      }
    }
    HideNeverShownWindows(layout);
    *mwGetRoomLayout(room) = layout;
  }
  return 0;
}

int layoutSaveWindows(const char* file) {
  if (file == nullptr) return 0;
  for (int room = 0; room < kRoomCount; ++room) {
    RoomLayout& layout = *mwGetRoomLayout(room);
    HideNeverShownWindows(layout);
    for (int window = 0; window < StoredWindowCount(room); ++window) {
      const WindowLayoutRecord& record = layout.windows[window];
      char entry[128];
      std::snprintf(entry, sizeof entry, "%d %d %d %d %d", static_cast<int>(record.rect.left),
                    static_cast<int>(record.rect.top), static_cast<int>(record.rect.right),
                    static_cast<int>(record.rect.bottom), record.visible != 0 ? 1 : 0);
      WritePrivateProfileStringA(kRoomNames[room], WindowName(window).c_str(), entry, file);
    }
  }
  return 0;
}

int layoutApplyFile(const char* file) {
  if (file == nullptr) return 0;
  gCurrentLayoutFile = file;
  return layoutLoadWindows(file, 1);
}

const char* layoutCurrentFile() { return gCurrentLayoutFile.c_str(); }

// ---------------------------------------------------------------------------
// Status bar

void statSetPaneSizes(HWND window, int width) {
  auto* frame = reinterpret_cast<tag_CWDATA*>(GetWindowLongA(window, 0));
  if (frame == nullptr || frame->statusBar == nullptr) return;
  tag_STATUSBAR& status = *frame->statusBar;
  constexpr int kEdgePercents[] = {60, 80, 99};
  constexpr int kPartGap = 3;
  int x = status.rect.left;
  for (std::uint32_t part = 0; part < status.count && part < std::size(kEdgePercents); ++part) {
    if (status.parts[part] == nullptr) continue;
    const int edge = status.rect.left + width * kEdgePercents[part] / 100;
    status.parts[part]->left = x;
    status.parts[part]->width = edge - x;
    x = edge + kPartGap;
  }
}
