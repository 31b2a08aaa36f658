/*
 * Turns the game's requests about the status bar into messages for a window, holding no state of
 * its own. Pane edges are worked out from the current room and the bar's rectangle, so they have
 * to be sent again when either changes. Texts and progress go through SendStatus, which drops them
 * while there is no application window.
 */
#include "status_panes.h"

#include <array>
#include <span>

#include "WinWindowCalls.h"
#include "cwframe.h"
#include "environment.h"
#include "room_record.h"
#include "rooms.h"
#include "status_bar.h"
#include "win_main.h"

namespace {

constexpr WPARAM kProgressPane = 1;
constexpr std::array<int, 1> kLobbyEdgePercents{99};
constexpr std::array<int, 3> kRoomEdgePercents{60, 80, 99};

bool LobbyShown() {
  const _ROOM* room = envGetCurrentRoom();
  return room != nullptr && room->id == roomid::kLobby;
}

// Where the bar's panes start, in the frame's status coordinates.
int BarLeft(HWND window) {
  const tag_CWDATA* frame = cwFrameData(window);
  return frame != nullptr && frame->statusBar != nullptr ? frame->statusBar->rect.left : 0;
}

void SendStatus(UINT message, WPARAM wParam, LPARAM lParam) {
  if (hWndApp != nullptr) SendMessageA(hWndApp, message, wParam, lParam);
}

}  // namespace

void statSetPaneSizes(HWND window, int width) {
  if (window == nullptr) return;
  const std::span<const int> percents =
      LobbyShown() ? std::span<const int>(kLobbyEdgePercents) : std::span<const int>(kRoomEdgePercents);
  // Sized for the larger layout; in the lobby only the first edge is filled and the count sent is
  // 1.
  std::array<int, kRoomEdgePercents.size()> edges{};
  const int left = BarLeft(window);
  // Each edge is a pane's right end, with the fraction cut off: left 10 and width 333 give 209,
  // 276 and 339 in a room.
  for (std::size_t pane = 0; pane < percents.size(); ++pane) edges[pane] = left + width * percents[pane] / 100;
  // SendMessageA returns only once the message is handled, so the pointer to the local array stays
  // good throughout.
  SendMessageA(window, kCwStatusSetParts, percents.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void statRefreshPaneSizes() {
  const tag_CWDATA* frame = hWndApp != nullptr ? cwFrameData(hWndApp) : nullptr;
  if (frame == nullptr || frame->statusBar == nullptr) return;
  statSetPaneSizes(hWndApp, frame->statusBar->rect.right - frame->statusBar->rect.left);
}

void statSetPaneText(int pane, const char* text) {
  SendStatus(kCwStatusSetText, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text));
}

void statClearPane(int pane) { statSetPaneText(pane, nullptr); }

void statClear() { statSetPaneText(kStatusEveryPane, nullptr); }

void statCreateProgressBar(int percent) {
  // The pane's type is set before a position is sent; a percent of 0 or less sends no position.
  SendStatus(kCwStatusSetPartDataType, kProgressPane, kStatusProgress);
  if (percent > 0) statUpdateProgress(percent);
}

void statUpdateProgress(int percent) { SendStatus(kCwStatusSetProgressPos, kProgressPane, percent); }
