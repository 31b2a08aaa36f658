// The chat window: the internet room's resizable modeless tool window
// (managed id 17) with the conversation, the players present with an
// all-players entry, and the message box. It shows the chat's state and
// hands its controls' input to it; closing only hides it.
#pragma once

#include <string>
#include <vector>

#include "online_player_menu.h"

#include "WinTypes.h"

namespace chatdlg {
inline constexpr const char* kTemplate = "IDD_CHAT";
inline constexpr int kManagedId = 17;
inline constexpr int kMessages = 4050;
inline constexpr int kHidden = 4051;
inline constexpr int kStatus = 4052;
inline constexpr int kChannels = 4053;
inline constexpr int kPlayers = 4054;
inline constexpr int kMessageLabel = 4055;
inline constexpr int kMessageBox = 4056;
inline constexpr int kSend = 4057;
inline constexpr int kIgnoreChallenges = 4058;
inline constexpr int kIgnoreShouts = 4059;
inline constexpr int kCorner = 4060;
inline constexpr UINT kCloseCommand = 1051;
// The online menu's items: the window shown, shouts ignored.
inline constexpr UINT kMenuItem = 40054;
inline constexpr UINT kIgnoreShoutsMenuItem = 40173;
inline constexpr int kMaxMessageChars = 501;
}  // namespace chatdlg

HWND qvlChatDlg_Create(HWND parent, HINSTANCE instance);
void qvlChatDlg_Destroy(HWND window);
// The selected channel's name and flag.
void qvlChatDlg_GetChatChan(HWND window, std::string* name, uint32_t* flag);
void qvlChatDlg_SetIgnoreChallenges(HWND window, bool on);
void qvlChatDlg_ToggleIgnoreShouts(HWND window);
INT_PTR CALLBACK qvlChatDlg_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The layout of the controls for a client size (also for tests): each
// control's rectangle in client coordinates, as the window places them.
struct ChatLayout {
  RECT messages, status, players, label, box, send, ignoreChallenges, ignoreShouts;
};
ChatLayout qvlChatDlg_Layout(HWND window, int width, int height);
// The items of the context menu of a right click at the screen point in
// the player list or the message list (none for no item and for the
// all-players entry); the menu's commands then act on that nick.
std::vector<PlayerMenuItem> qvlChatDlg_MenuItemsAt(HWND window, HWND list, POINT screen);
// The smallest size the window may be given.
POINT qvlChatDlg_MinimumSize(HWND window);
