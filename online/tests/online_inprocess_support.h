// The online tests that run the client in their own process: an owner
// window whose transport blocks are collected, a sink that records the
// client's events, and a send that records instead of sending.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CFile.h"
#include "CMacFilePath.h"
#include "WinProfile.h"

#include "CarbonEvents.h"
#include "WinClasses.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "online_client.h"
#include "online_events.h"
#include "online_protocol.h"
#include "online_users.h"
#include "window_manager.h"

namespace onlinetest {

// A hidden window; PumpUntil collects the transport blocks posted to it.
class OwnerWindow {
 public:
  OwnerWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "OnlineTestOwner";
    RegisterClassA(&windowClass);
    mWindow = CreateWindowExA(0, "OnlineTestOwner", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~OwnerWindow() {
    FreeBlocks();
    DestroyWindow(mWindow);
  }
  HWND Handle() const { return mWindow; }

  // Takes the posted blocks until `done` holds (a generous minute).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      MSG message{};
      if (PeekMessageA(&message, mWindow, kQvlOwnerMessage, kQvlOwnerMessage, PM_REMOVE)) {
        if (message.lParam != 0) {
          blocks.push_back(reinterpret_cast<MPG_HDR*>(message.lParam));
        } else {
          notices.push_back(message.wParam);
        }
        continue;
      }
      RunCurrentEventLoop(0.01);
    }
    return true;
  }
  // The blocks of that kind so far.
  std::vector<MPG_HDR*> OfKind(uint32_t kind) const {
    std::vector<MPG_HDR*> found;
    for (MPG_HDR* block : blocks) {
      if (block->kind == kind) found.push_back(block);
    }
    return found;
  }
  // The kinds of the blocks so far, for messages.
  std::string Kinds() const {
    std::string text;
    for (const MPG_HDR* block : blocks) text += std::to_string(block->kind) + " ";
    return text;
  }
  void FreeBlocks() {
    for (MPG_HDR* block : blocks) GlobalFree(block);
    blocks.clear();
  }

  std::vector<MPG_HDR*> blocks;
  std::vector<WPARAM> notices;  // the owner message without a block

 private:
  HWND mWindow = nullptr;
};

// A tool window of the window manager that writes down each user-list
// notice it is sent, as "KIND NICK".
class NoticeWindow {
 public:
  NoticeWindow() {
    Notices().clear();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.lpszClassName = "OnlineUserNotices";
    RegisterClassA(&windowClass);
    mWindow = CreateWindowExA(0, "OnlineUserNotices", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    mwWindowInfo(kMwRegister, kMwFirstTool, reinterpret_cast<LONG_PTR>(mWindow));
  }
  ~NoticeWindow() {
    mwWindowInfo(kMwUnregister, kMwFirstTool, 0);
    DestroyWindow(mWindow);
  }
  NoticeWindow(const NoticeWindow&) = delete;
  NoticeWindow& operator=(const NoticeWindow&) = delete;
  static std::vector<std::string>& Notices() {
    static std::vector<std::string> notices;
    return notices;
  }

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kQvlUserListMessage) return DefWindowProcA(window, message, wParam, lParam);
    const auto* entry = reinterpret_cast<const _USERDATA*>(lParam);
    Notices().push_back(std::to_string(wParam) + " " + entry->info.nick.data());
    return 1;
  }
  HWND mWindow = nullptr;
};

// Records what the client reports.
struct RecordingSink : OnlineEventSink {
  RecordingSink() { qvlSetEventSink(this); }
  ~RecordingSink() override { qvlSetEventSink(nullptr); }
  void HandlerCalled(const char* name, uint32_t type, uint32_t sender) override {
    handlers.push_back(std::string(name) + " " + std::to_string(type) + " " + std::to_string(sender));
    if (onHandler) onHandler();
  }
  void Refused(uint32_t type, uint32_t, const char* reason) override {
    refusals.push_back(std::to_string(type) + " " + reason);
  }
  void UserAdded(const _USERDATA& user) override { added.push_back(user.info.nick.data()); }
  void UserChanged(const _USERDATA&, uint32_t kind) override { changes.push_back(kind); }
  void Chat(const char* nick, uint32_t kind, const char* text) override {
    chats.push_back(std::string(nick) + " " + std::to_string(kind) + " " + text);
  }
  void ChatDropped(const char* nick, uint32_t kind, int code) override {
    chatDrops.push_back(std::string(nick) + " " + std::to_string(kind) + " " + std::to_string(code));
  }
  void Sound(int number) override { sounds.push_back(number); }
  void FatalError() override { ++fatal; }
  bool Box(UINT stringId, const char* text, bool modal) override {
    boxes.push_back((modal ? "modal " : "modeless ") + std::to_string(stringId) + " " + text);
    return true;
  }
  void RoomCall(const std::string& call) override { rooms.push_back(call); }
  std::vector<std::string> handlers, refusals, added, chats, chatDrops, boxes, rooms;
  std::vector<int> sounds;
  std::vector<uint32_t> changes;
  int fatal = 0;
  std::function<void()> onHandler;
};

// An empty folder of its own that the Windows paths of the profile calls
// name relative to (the current folder while it exists).
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : mPath(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
    CMacFilePath::ResetTables();
    const CString posix(mPath.c_str(), -1, kCFStringEncodingUTF8);
    CMacFilePath::SetCurrentDir(CFile(posix, kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle), true);
  }
  ~ScratchFolder() {
    Wyndle::FlushIniFiles();
    CMacFilePath::ResetTables();
    std::filesystem::remove_all(mPath);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return mPath; }
  void Write(const std::string& file, const std::string& text) const { std::ofstream(mPath / file) << text; }
  std::string Read(const std::string& file) const {
    std::ifstream in(mPath / file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path mPath;
};

// Every message the transport would send: receiver and bytes.
struct SentMessage {
  DWORD receiver;
  std::vector<uint8_t> bytes;
};
inline std::vector<SentMessage> gSent;
inline std::vector<HRESULT> gSendResults;  // answered in turn, then S_OK

inline HRESULT RecordSend(void*, DWORD receiver, const void* data, DWORD size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  gSent.push_back({receiver, {bytes, bytes + size}});
  if (gSendResults.empty()) return S_OK;
  const HRESULT result = gSendResults.front();
  gSendResults.erase(gSendResults.begin());
  return result;
}

// A client "Me" in its own process, with no session: its sends are
// recorded, its events and the user-list notices written down.
class InProcessClient {
 public:
  InProcessClient() {
    MPG_SetBackEndSend(&RecordSend);
    started = qvlInit(owner.Handle(), kQvlOwnerMessage, 0, "Me", 0) == 0;
  }
  ~InProcessClient() {
    qvlClose();
    MPG_SetBackEndSend(nullptr);
  }
  InProcessClient(const InProcessClient&) = delete;
  InProcessClient& operator=(const InProcessClient&) = delete;

  OwnerWindow owner;
  RecordingSink sink;
  NoticeWindow tool;
  bool started = false;
};

// A user record with the nick, state and the first byte of his game.
inline _USERINFO UserWith(const char* nick, uint32_t state = 0, uint8_t game = 0) {
  _USERINFO info{};
  info.nick = NickFromName(nick);
  info.state = state;
  info.game.game[0] = game;
  return info;
}

// Hands the message from the sender to the client's receiving switch; the
// reason of the sink's refusal, or "" when it was taken.
inline std::string Deliver(const RecordingSink& sink, uint32_t sender, const std::vector<uint8_t>& message) {
  const size_t before = sink.refusals.size();
  MPG_HDR* block = MPG_AllocBlock(kMpgData, 2, sender, static_cast<uint32_t>(message.size()));
  std::memcpy(MPG_Data(block), message.data(), message.size());
  qvlmpRecvGameMsg(qvlGetData(), block);
  GlobalFree(block);
  if (sink.refusals.size() == before) return "";
  const std::string& refusal = sink.refusals.back();
  return refusal.substr(refusal.find(' ') + 1);
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace onlinetest
