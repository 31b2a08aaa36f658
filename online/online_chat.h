// The chat: the conversation and the players one talks to, as the chat
// window shows them and as a headless client keeps them. The players are
// kept in the window's order (the all-players entry first, the players of
// the selected channel before the others, members before non-members,
// then by nick); the conversation is a list of coloured lines, at most
// 5000, wrapped to the window's width. Sending addresses the selected
// players, tests the text against the word filter and sends it; receiving
// drops banned texts, ignored shouts and the lines of ignored players.
// A view (the chat window) is told of every change; without one the state
// is kept all the same.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "online_client.h"

// Chat message kinds.
enum : uint32_t {
  kChatMine = 0,
  kChatPrivate = 1,
  kChatSeveral = 2,
  kChatShout = 3,
  kChatAnnouncement = 4,
};

// Colour classes of conversation lines.
enum : uint32_t {
  kChatLinePlain = 1,         // mine and to several players
  kChatLineAnnouncement = 2,
  kChatLinePrivate = 3,
  kChatLineShout = 4,
};

// What the chat log hook is told of each line: shown, or why it was
// dropped or held back; and a channel change.
enum : int {
  kChatShown = 0,
  kChatSenderIgnored = 1,
  kChatShoutsIgnored = 2,
  kChatBanned = 3,
  kChatMineBanned = 4,
  kChatChannelChanged = 5,
};

inline constexpr std::size_t kChatMaxLines = 5000;
inline constexpr std::size_t kChatLinesTrimmed = 100;
inline constexpr std::size_t kChatMaxSendChars = 500;
inline constexpr uint32_t kChatRepeatMs = 5000;
inline constexpr std::size_t kChatChannelCount = 4;

struct ChatPlayer {
  std::string nick;
  std::string channel;
  uint32_t id = 0;  // 0: the all-players entry
  uint32_t member = 0;
  uint32_t member2 = 0;
  bool visible = true;
  bool ignored = false;
  bool selected = false;
};

struct ChatLine {
  std::string text;
  std::string nick;
  uint32_t colour = kChatLinePlain;
};

struct ChatChannel {
  std::string name;
  uint32_t players = 0;
};

// What the chat window shows of the state; each call names what changed.
class ChatView {
 public:
  virtual ~ChatView() = default;
  virtual void PlayerInserted(std::size_t /*index*/) {}
  virtual void PlayerRemoved(std::size_t /*index*/) {}
  virtual void PlayerChanged(std::size_t /*index*/) {}
  virtual void ChannelsChanged() {}
  virtual void LineAdded() {}
  virtual void LinesTrimmed(std::size_t /*count*/) {}
  // The line to select and scroll into view.
  virtual void SelectLine(std::size_t /*index*/) {}
  virtual void StatusChanged() {}
};

struct ChatState {
  std::vector<ChatPlayer> players;
  std::vector<ChatChannel> channels;
  std::size_t channel = 0;  // the selected channel
  std::deque<ChatLine> lines;
  long selectedLine = -1;
  bool ignoreShouts = false;
  bool announcementMode = false;
  std::string lastSent;
  uint32_t lastSentAt = 0;
  bool sentBefore = false;
  // Lines are wrapped to this width, measured by the function (pixels).
  int wrapWidth = 400;
  std::function<int(const std::string&)> measure;
  std::function<uint32_t()> clock;
};

ChatState& qvlChatState();
void qvlChatSetView(ChatView* view);
// Empties the state: the four channels (the first selected), the
// all-players entry, no lines; the headless measure (6 pixels a
// character) and GetTickCount.
void qvlChatReset();

// The label of a message kind ("" for an unknown kind).
const char* qvlmpGetChatMsgTypeString(uint32_t kind);
// The text as it is shown: every control byte a blank.
std::string qvlChatShownText(const char* text);
// The line "nick label(suffix): text" cut into the pieces that fit the
// width, each further piece set in by three blanks.
std::vector<std::string> qvlChatWrap(const std::string& line, int width,
                                     const std::function<int(const std::string&)>& measure);

// User-list changes (added, removing, channel, ignore mark).
void qvlChatUserListChanged(uint32_t kind, const _USERDATA& user);
// The channel list's choice: my channel changes to it.
void qvlChatSelectChannel(std::size_t channel);
// The player list's selection (the window reports it).
void qvlChatSetSelected(std::size_t index, bool selected);
void qvlChatSelectOnly(std::size_t index);
// The index of the player item of that nick (visible or not), or -1.
long qvlChatFindPlayer(const char* nick);
// The status text: "selected" and who is addressed; whether sending is
// possible (at least one player item selected).
std::string qvlChatStatusText();
bool qvlChatCanSend();

// A received message (chat message of the protocol).
void qvlChatDlg_RcvChatMsg(const char* text, uint32_t sender, uint32_t kind);
// Shows a received message, or addresses, shows and sends mine (kind 0).
void qvlChatDlg_MLAddMsg(const char* nick, const char* text, uint32_t kind);
// Formats the message, wraps it and adds its lines; the recipient names
// the suffix of my private message.
void qvlChatDlg_MLAddMultiLineMsg(const char* text, const char* nick, const ChatPlayer* recipient, uint32_t kind);
void qvlChatDlg_MLAddEntry(const std::string& line, const char* nick, uint32_t kind);
// The send button with the message box's text: true when the box is to be
// cleared.
bool qvlChatDlg_OnChatBtnSend(const std::string& boxText);
// The addressed players of the selection: their ids (empty: nobody), the
// kind, and the one addressed player's item for kind 1.
struct ChatRecipients {
  std::vector<uint32_t> ids;
  uint32_t kind = kChatMine;
  const ChatPlayer* single = nullptr;
};
ChatRecipients qvlChatDlg_PLGetChatMsgRecipientList();

// The chat log hook: does nothing and answers 1.
int qvlclWriteMsg(void* log, const char* text, const char* nick, const char* label, int code);
