/*
 * Supplies the room used when no windows are installed: each request becomes one line of text for
 * the event sink. Callers reach the current room through qvlRoom(), which follows one pointer that
 * starts at the headless object and is never null.
 */
#include "online_room_service.h"

#include "online_events.h"

namespace {

OnlineRoomService gHeadlessRoom;
OnlineRoomService* gRoom = &gHeadlessRoom;

}  // namespace

void OnlineRoomService::ShowStatistics(const _USER_PROFILE& profile) {
  qvlEvents().RoomCall("statistics " + std::string(profile.name) + " " + std::to_string(profile.classes[0].rating) + " " +
                       std::to_string(profile.classes[1].rating) + " " + std::to_string(profile.classes[2].rating));
}

void OnlineRoomService::StatisticsGameList(const _NETGAMELIST& list, const char* nick) {
  qvlEvents().RoomCall("game-list " + std::string(nick) + " " + std::to_string(list.count));
}

void OnlineRoomService::ShowOwnStatistics() { qvlEvents().RoomCall("own-statistics"); }

void OnlineRoomService::RefreshStatistics() { qvlEvents().RoomCall("statistics-refreshed"); }

void OnlineRoomService::SetMenus(Menus menus) {
  // Indexed by the enum's value, so the names must stay in the order of Menus.
  static const char* const kNames[] = {"idle", "playing", "watching"};
  qvlEvents().RoomCall(std::string("menus ") + kNames[menus]);
}

void OnlineRoomService::EnableTakeback(bool on) { qvlEvents().RoomCall(on ? "takeback on" : "takeback off"); }

void OnlineRoomService::TurnBoard() { qvlEvents().RoomCall("turn-board"); }

void OnlineRoomService::DeleteLiveGame(const GuidBytes& game) {
  std::string text = "delete-live-game ";
  // Each byte gives two digits, high half first: 0x3F adds "3f", and the 16 bytes make 32 digits.
  for (uint8_t byte : game) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
  qvlEvents().RoomCall(text);
}

void OnlineRoomService::CheckMenuItem(UINT item, bool checked) {
  qvlEvents().RoomCall("menu " + std::to_string(item) + (checked ? " checked" : " unchecked"));
}

OnlineRoomService& qvlRoom() { return *gRoom; }

// Only the pointer is kept, so a room must be replaced here before it is destroyed.
void qvlSetRoomService(OnlineRoomService* room) { gRoom = room != nullptr ? room : &gHeadlessRoom; }
