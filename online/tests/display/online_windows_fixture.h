// The online windows' cases: the frame's windows on the X display with an
// online client "Me" (id 2) in this process, Ann (3, rated 1600) and Bob
// (4, playing) in the session and every send recorded, the user's profile
// a scratch ini file, and the window manager ready for the tool windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMemory.h"
#include "headless_player_services.h"
#include "on_screen_frame.h"
#include "online_challenge_support.h"
#include "online_challenges.h"
#include "online_client.h"
#include "online_events.h"
#include "online_games.h"
#include "online_lists.h"
#include "online_protocol.h"
#include "online_received_challenge.h"
#include "online_user_texts.h"
#include "online_users.h"
#include "window_manager.h"

namespace onlinewindows {

// Every message the transport would send: receiver and bytes.
struct Sent {
  DWORD receiver;
  std::vector<uint8_t> bytes;
  uint32_t Type() const { return bytes[4] | bytes[5] << 8; }
  uint32_t U32(std::size_t at) const {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  }
};
inline std::vector<Sent> gSent;
inline HRESULT RecordSend(void*, DWORD receiver, const void* data, DWORD size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  gSent.push_back({receiver, {bytes, bytes + size}});
  return S_OK;
}

// Takes the boxes and questions of the client (a box would wait for a
// user), writing down the string ids of the boxes.
struct BoxSink : OnlineEventSink {
  bool Box(UINT id, const char*, bool) override {
    boxes.push_back(id);
    return true;
  }
  int Question(UINT, const char*) override { return 7; }
  void RoomCall(const std::string& call) override { rooms.push_back(call); }
  void Sound(int number) override { sounds.push_back(number); }
  std::vector<UINT> boxes;
  std::vector<std::string> rooms;
  std::vector<int> sounds;
};

using onlinetest::Member;

class OnlineWindowsTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    gSent.clear();
    mwInitWindowManagement();
    profile_ = "user.ini";  // in the application's data folder, the current folder
    std::snprintf(players_.user.name, sizeof players_.user.name, "Me");
    for (TimeClassRecord& record : players_.user.classes) record = {1500, 1500, "01/01/26 10:00:00", {}, 0};
    players_.iniFile = profile_;
    previous_ = setPlayerServices(&players_);
    qvlSetEventSink(&sink_);
    MPG_SetBackEndSend(&RecordSend);
    ASSERT_EQ(qvlInit(appWindow_, kQvlOwnerMessage, 0, "Me", 1), 0);
    qvlcdReset();
    QVLDATA* data = qvlGetData();
    data->own.id = 2;
    data->own.info = Member("Me", kUserAvailable, 1500, 20);
    ASSERT_EQ(qvlulUserAdd(data->own.info, 2), 1);
    ASSERT_EQ(qvlulUserAdd(Member("Ann", kUserAvailable, 1600, 12), 3), 1);
    ASSERT_EQ(qvlulUserAdd(Member("Bob", kUserPlaying, 1450, 20), 4), 1);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      qvlscdDecline();
      qvlClose();
      qvlcdReset();
      MPG_SetBackEndSend(nullptr);
      qvlSetEventSink(nullptr);
      setPlayerServices(previous_);
      mwInitWindowManagement();
    }
    OnScreenFrame::TearDown();
  }

  // The buddy and ignore lists of the user's scratch profile.
  void UseProfileLists() const {
    QVLDATA* data = qvlGetData();
    qvlblFreeList(data->buddyList);
    qvlilFreeList(data->ignoreList);
    data->buddyList = qvlblLoadList(profile_.c_str());
    data->ignoreList = qvlilLoadList(profile_.c_str());
  }
  // Hands a message from the sender to the client's receiving switch.
  static void Deliver(uint32_t sender, const std::vector<uint8_t>& message) {
    MPG_HDR* block = MPG_AllocBlock(kMpgData, 2, sender, static_cast<uint32_t>(message.size()));
    std::memcpy(MPG_Data(block), message.data(), message.size());
    qvlmpRecvGameMsg(qvlGetData(), block);
    GlobalFree(block);
  }
  static std::vector<Sent> SentOfType(uint32_t type) {
    std::vector<Sent> found;
    for (const Sent& sent : gSent) {
      if (sent.Type() == type) found.push_back(sent);
    }
    return found;
  }
  static std::string TextOf(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
  }
  static bool Visible(HWND dialog, int id) { return Wyndle::IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  static std::string String(UINT id) { return qvlString(id); }
  // Writes the window's picture to $QUORVIN_SCREENSHOTS (for looking at).
  void Shot(HWND window, const std::string& name) {
    const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
    if (folder == nullptr) return;
    const RECT rect = ScreenRect(window);
    x_.SavePng((std::filesystem::path(folder) / (name + ".png")).string(), rect.left, rect.top - 22,
               rect.right - rect.left, rect.bottom - rect.top + 22);
  }

  std::string profile_;
  HeadlessPlayerServices players_;
  PlayerServices* previous_ = nullptr;
  BoxSink sink_;
};

}  // namespace onlinewindows
