/*
 * Keeps the chat's players, channels and conversation in one global state and reports changes to a
 * view, which is a do-nothing object when no window is attached. User-list changes update the
 * sorted player list and the channel counts. A message of the user's own goes from the send button
 * through addressing and showing to the word filter and the send. A received one passes the filter
 * and the ignore rules first and is shown only if none applies. Both end as wrapped lines in the
 * conversation. qvlChatReset has to run first, because it creates the channels and the all-players
 * entry the rest relies on.
 */
#include "online_chat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "WinServices.h"
#include "WinKernel.h"
#include "environment.h"
#include "event_sounds.h"
#include "game_memory.h"
#include "online_chat_filter.h"
#include "online_events.h"
#include "online_protocol.h"
#include "online_users.h"

namespace {

constexpr UINT kAllPlayersText = 1158;
// The channel names are consecutive strings: with kChatChannelCount at 4 they take 1159 to 1162.
// The kind labels from 1177 work the same way, so kChatAnnouncement (4) is 1181.
constexpr UINT kFirstChannelText = 1159;
constexpr UINT kReceivedPrivateText = 1164;
constexpr UINT kSelectedText = 1171;
constexpr UINT kEverybodyText = 1174;
constexpr UINT kCountText = 1175;
constexpr UINT kFirstKindLabel = 1177;
constexpr int kChatSound = 10;
constexpr int kAnnouncementSound = 11;
constexpr int kHeadlessCharWidth = 6;
constexpr const char* kIndent = "   ";
constexpr uint32_t kChannelChange = 0x400;

ChatState gState;
// Stands in when no view is set, so gView is never null and the code can call View() without a
// test.
ChatView gNoView;
ChatView* gView = &gNoView;

ChatView& View() { return *gView; }

// The channel a user is in: one who never chose one is in the first.
std::string ChannelOf(const _USERDATA& user) {
  const std::string channel = user.info.channel.data();
  return channel.empty() && !gState.channels.empty() ? gState.channels.front().name : channel;
}

// The bounds test matters before qvlChatReset has run: with no channels yet, no channel counts as
// selected.
bool InSelectedChannel(const std::string& channel) {
  return gState.channel < gState.channels.size() && gState.channels[gState.channel].name == channel;
}

ChatChannel* FindChannel(const std::string& name) {
  for (ChatChannel& channel : gState.channels) {
    if (channel.name == name) return &channel;
  }
  return nullptr;
}

// Names that match no channel are not counted. A step down at zero is ignored, since the unsigned
// count would otherwise wrap round to a huge number.
void CountIn(const std::string& channel, int step) {
  ChatChannel* found = FindChannel(channel);
  if (found == nullptr || (step < 0 && found->players == 0)) return;
  found->players = static_cast<uint32_t>(static_cast<int>(found->players) + step);
  View().ChannelsChanged();
}

// The window's order: visible items first, the all-players entry first of
// all, members before non-members, then the nicks.
bool SortsBefore(const ChatPlayer& a, const ChatPlayer& b) {
  // Visibility comes before the test for id 0, so the all-players entry is first only because it
  // stays visible. qvlChatStatusText and the recipient list look for it at the front.
  if (a.visible != b.visible) return a.visible;
  if ((a.id == 0) != (b.id == 0)) return a.id == 0;
  if ((a.member != 0) != (b.member != 0)) return a.member != 0;
  return lstrcmpA(a.nick.c_str(), b.nick.c_str()) < 0;
}

// Relies on the list being sorted by SortsBefore already; an item equal to others goes behind
// them. The index is worked out before the insert, which invalidates the iterator.
std::size_t InsertPlayer(ChatPlayer player) {
  const auto at = std::upper_bound(gState.players.begin(), gState.players.end(), player, SortsBefore);
  const std::size_t index = static_cast<std::size_t>(at - gState.players.begin());
  gState.players.insert(at, std::move(player));
  View().PlayerInserted(index);
  return index;
}

// The view is told after the erase, with the index the item used to have. The channel count is
// left to the caller, because a player taken out may be about to go back in.
ChatPlayer TakePlayer(std::size_t index) {
  ChatPlayer player = std::move(gState.players[index]);
  gState.players.erase(gState.players.begin() + static_cast<long>(index));
  View().PlayerRemoved(index);
  return player;
}

long IndexOfId(uint32_t id) {
  for (std::size_t i = 0; i < gState.players.size(); ++i) {
    if (gState.players[i].id == id) return static_cast<long>(i);
  }
  return -1;
}

void AddUser(const _USERDATA& user) {
  // A second report of the same id is dropped here, before CountIn, so that a user is never
  // counted twice in his channel.
  if (IndexOfId(user.id) >= 0) return;
  ChatPlayer player;
  player.nick = user.info.nick.data();
  player.channel = ChannelOf(user);
  player.id = user.id;
  player.member = user.info.member;
  player.member2 = user.info.member2;
  player.ignored = (user.flags & kQvlUserIgnored) != 0;
  player.visible = InSelectedChannel(player.channel);
  CountIn(player.channel, 1);
  InsertPlayer(std::move(player));
}

void RemoveUser(const _USERDATA& user) {
  for (long index = IndexOfId(user.id); index >= 0; index = IndexOfId(user.id)) {
    CountIn(TakePlayer(static_cast<std::size_t>(index)).channel, -1);
  }
  View().StatusChanged();
}

// The item is taken out and put back because visibility is a sort key. The same ChatPlayer is
// reused, so its selection and ignore mark survive the move, and each channel's count changes by
// one.
void MoveUser(const _USERDATA& user) {
  const long index = IndexOfId(user.id);
  if (index < 0) return;
  ChatPlayer player = TakePlayer(static_cast<std::size_t>(index));
  CountIn(player.channel, -1);
  player.channel = ChannelOf(user);
  player.visible = InSelectedChannel(player.channel);
  CountIn(player.channel, 1);
  InsertPlayer(std::move(player));
}

void MarkUser(const _USERDATA& user) {
  const long index = IndexOfId(user.id);
  if (index < 0) return;
  // The ignore mark is no sort key, so the item can be changed where it stands.
  gState.players[static_cast<std::size_t>(index)].ignored = (user.flags & kQvlUserIgnored) != 0;
  View().PlayerChanged(static_cast<std::size_t>(index));
}

uint32_t ColourOf(uint32_t kind) {
  switch (kind) {
    case kChatPrivate: return kChatLinePrivate;
    case kChatAnnouncement: return kChatLineAnnouncement;
    case kChatShout: return kChatLineShout;
    default: return kChatLinePlain;
  }
}

uint32_t Now() { return gState.clock ? gState.clock() : GetTickCount(); }

// The cast is needed because isspace is undefined for negative values, which bytes from 0x80 up
// have where char is signed.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The longest count of characters from `at` that, after the prefix, stays
// below the width; at least one, so that every piece advances.
std::size_t FittingChars(const std::string& line, std::size_t at, const std::string& prefix, int width,
                         const std::function<int(const std::string&)>& measure) {
  // Binary search that assumes a longer text never measures narrower. One character is taken
  // without measuring, even if it does not fit. With 6 pixels a character and a width of 394, 65
  // characters (390) fit and 66 (396) do not; a further piece holds 62 after its three blanks.
  std::size_t low = 1;
  std::size_t high = line.size() - at;
  while (low < high) {
    // Rounded up so that low = middle always advances; rounded down, the loop would hang once high
    // is low + 1.
    const std::size_t middle = (low + high + 1) / 2;
    if (measure(prefix + line.substr(at, middle)) < width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// A piece that does not end the line ends after the last non-blank before
// its last blank; without such a place it is cut at the width.
std::size_t AtWordEnd(const std::string& line, std::size_t at, std::size_t chars) {
  // For "hello world" with 8 characters fitting, the last blank is at index 5, so the piece is
  // "hello" and 5 is returned. The blank itself opens the next piece.
  std::size_t blank = at + chars;
  while (blank > at && !IsBlank(line[blank - 1])) --blank;
  if (blank == at) return chars;
  std::size_t end = blank - 1;
  while (end > at && IsBlank(line[end - 1])) --end;
  // When only blanks precede the word, the end falls back to the start. The full count is then
  // returned, since a length of zero would keep qvlChatWrap looping for ever.
  return end > at ? end - at : chars;
}

// The hook gets each code, while the events hear only of codes other than kChatShown, the channel
// change included.
void Log(const char* text, const char* nick, uint32_t kind, int code) {
  qvlclWriteMsg(nullptr, text, nick, qvlmpGetChatMsgTypeString(kind), code);
  if (code != kChatShown) qvlEvents().ChatDropped(nick, kind, code);
}

// The ids lie directly behind the header in one allocation. The caller owns the block and releases
// it with memFree_rel; null means the allocation failed.
MPG_RECIPIENTS* RecipientBlock(const std::vector<uint32_t>& ids) {
  auto* list = static_cast<MPG_RECIPIENTS*>(memAlloc_rel(sizeof(MPG_RECIPIENTS) + ids.size() * sizeof(uint32_t),
                                                         kGameMemoryFlags));
  if (list == nullptr) return nullptr;
  list->count = static_cast<uint32_t>(ids.size());
  std::copy(ids.begin(), ids.end(), const_cast<uint32_t*>(MPG_RecipientIds(list)));
  return list;
}

void SendMine(const char* text, const ChatRecipients& to) {
  const char* nick = qvlGetData()->own.info.nick.data();
  // The text is already in the conversation at this point, so a banned one remains visible to its
  // writer but is not sent.
  if (BannedString(text, std::strlen(text)) != 0) {
    Log(text, nick, to.kind, kChatMineBanned);
    return;
  }
  // An announcement names no recipients, so it goes out with a null list and needs no block.
  if (to.kind == kChatAnnouncement) {
    qvlmpSendChat(text, nullptr, to.kind);
    return;
  }
  MPG_RECIPIENTS* list = RecipientBlock(to.ids);
  if (list == nullptr) return;
  qvlmpSendChat(text, list, to.kind);
  memFree_rel(list);
}

}  // namespace

ChatState& qvlChatState() { return gState; }

void qvlChatSetView(ChatView* view) { gView = view != nullptr ? view : &gNoView; }

void qvlChatReset() {
  // This also drops the clock and puts the wrap width back to 400, so a window has to set its own
  // measure and width again afterwards. The view stays attached but is not told of the reset.
  gState = {};
  for (std::size_t i = 0; i < kChatChannelCount; ++i) {
    gState.channels.push_back({qvlString(kFirstChannelText + static_cast<UINT>(i)), 0});
  }
  gState.measure = [](const std::string& text) { return static_cast<int>(text.size()) * kHeadlessCharWidth; };
  ChatPlayer everybody;
  everybody.nick = qvlString(kAllPlayersText);
  gState.players.push_back(everybody);
}

const char* qvlmpGetChatMsgTypeString(uint32_t kind) {
  return kind <= kChatAnnouncement ? qvlString(kFirstKindLabel + kind) : "";
}

std::string qvlChatShownText(const char* text) {
  std::string shown = text != nullptr ? text : "";
  for (char& c : shown) {
    // The cast keeps bytes from 0x80 up, which as signed chars would be negative and count as
    // control bytes. Line breaks and tabs become blanks, so only the wrapping splits a message.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return shown;
}

std::vector<std::string> qvlChatWrap(const std::string& line, int width,
                                     const std::function<int(const std::string&)>& measure) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::string prefix = pieces.empty() ? "" : kIndent;
    std::size_t chars = FittingChars(line, at, prefix, width, measure);
    if (at + chars < line.size()) chars = AtWordEnd(line, at, chars);
    pieces.push_back(prefix + line.substr(at, chars));
    at += chars;
  }
  return pieces;
}

void qvlChatUserListChanged(uint32_t kind, const _USERDATA& user) {
  switch (kind) {
    case kQvlUserAdded: return AddUser(user);
    case kQvlUserRemoving: return RemoveUser(user);
    case kChannelChange: return MoveUser(user);
    case kQvlUserIgnoreToggled: return MarkUser(user);
    default: return;
  }
}

void qvlChatSelectChannel(std::size_t channel) {
  if (channel >= gState.channels.size() || channel == gState.channel) return;
  gState.channel = channel;
  const std::string& name = gState.channels[channel].name;
  qvlulChangeChatChannel(name.c_str());
  std::vector<ChatPlayer> changed;
  // Runs backwards because TakePlayer erases: the indexes still to be visited do not shift. Only
  // items whose visibility flips are collected, and they are inserted after the loop so that it
  // does not meet them again. The channel counts stay as they are, since no listed player's
  // channel is changed here.
  for (std::size_t i = gState.players.size(); i-- > 0;) {
    ChatPlayer& player = gState.players[i];
    const bool visible = player.id == 0 || player.channel == name;
    if (visible != player.visible) changed.push_back(TakePlayer(i));
  }
  for (ChatPlayer& player : changed) {
    player.visible = !player.visible;
    InsertPlayer(std::move(player));
  }
  View().StatusChanged();
  Log("", qvlGetData()->own.info.nick.data(), kChatMine, kChatChannelChanged);
}

void qvlChatSetSelected(std::size_t index, bool selected) {
  if (index < gState.players.size()) gState.players[index].selected = selected;
}

void qvlChatSelectOnly(std::size_t index) {
  // An index outside the list simply clears the selection.
  for (std::size_t i = 0; i < gState.players.size(); ++i) gState.players[i].selected = i == index;
}

long qvlChatFindPlayer(const char* nick) {
  for (std::size_t i = 0; i < gState.players.size(); ++i) {
    // The all-players entry is passed over, so a user whose nick equals its text is still found.
    if (gState.players[i].id != 0 && nick != nullptr && gState.players[i].nick == nick) return static_cast<long>(i);
  }
  return -1;
}

bool qvlChatCanSend() {
  return std::any_of(gState.players.begin(), gState.players.end(), [](const ChatPlayer& p) { return p.selected; });
}

std::string qvlChatStatusText() {
  const auto count = std::count_if(gState.players.begin(), gState.players.end(), [](const ChatPlayer& p) { return p.selected; });
  std::string text = qvlString(kSelectedText);
  if (!gState.players.empty() && gState.players.front().id == 0 && gState.players.front().selected) {
    return text + qvlString(kEverybodyText);
  }
  char counted[256];
  std::snprintf(counted, sizeof counted, qvlString(kCountText), static_cast<int>(count));
  return text + counted;
}

ChatRecipients qvlChatDlg_PLGetChatMsgRecipientList() {
  ChatRecipients to;
  const uint32_t mine = qvlGetData()->own.id;
  const auto selected = std::count_if(gState.players.begin(), gState.players.end(), [](const ChatPlayer& p) { return p.selected; });
  // It is a shout only if the all-players entry is the sole selection; with others selected too,
  // the entry is skipped and just those players are addressed.
  const bool everybody = selected == 1 && !gState.players.empty() && gState.players.front().id == 0 &&
                         gState.players.front().selected;
  for (const ChatPlayer& player : gState.players) {
    // The user himself is never addressed. If he selects himself and Ann, only Ann's id remains
    // and the kind is private; if he selects only himself, the empty result with kChatMine comes
    // back. A shout reaches the listed players of all channels, as visibility is not tested.
    if (player.id == 0 || player.id == mine || (!everybody && !player.selected)) continue;
    to.ids.push_back(player.id);
    // Points into gState.players, so it holds only until that list next changes.
    if (!everybody) to.single = &player;
  }
  if (to.ids.empty()) return {};
  to.kind = everybody ? kChatShout : to.ids.size() == 1 ? kChatPrivate : kChatSeveral;
  if (to.kind != kChatPrivate) to.single = nullptr;
  return to;
}

void qvlChatDlg_MLAddEntry(const std::string& line, const char* nick, uint32_t kind) {
  gState.lines.push_back({line, nick != nullptr ? nick : "", ColourOf(kind)});
  View().LineAdded();
  // The 5001st line removes the oldest 100 and leaves 4901, so trimming happens once per hundred
  // lines rather than with each one. The selection moves down with its line, or becomes -1 if that
  // line is gone.
  if (gState.lines.size() > kChatMaxLines) {
    gState.lines.erase(gState.lines.begin(), gState.lines.begin() + kChatLinesTrimmed);
    gState.selectedLine = gState.selectedLine >= static_cast<long>(kChatLinesTrimmed)
                              ? gState.selectedLine - static_cast<long>(kChatLinesTrimmed)
                              : -1;
    View().LinesTrimmed(kChatLinesTrimmed);
  }
  // Follow the conversation unless the user has scrolled back to a line.
  const long last = static_cast<long>(gState.lines.size()) - 1;
  // The new line is already counted in last. With ten lines before it, last is 10: a selection at
  // 8 or 9 follows, one at 7 stays put.
  if (gState.selectedLine < 0 || gState.selectedLine >= last - 2) {
    gState.selectedLine = last;
    View().SelectLine(static_cast<std::size_t>(last));
  }
}

void qvlChatDlg_MLAddMultiLineMsg(const char* text, const char* nick, const ChatPlayer* recipient, uint32_t kind) {
  std::string suffix;
  // Only the user's own private message has a recipient here, and it shows that nick in brackets;
  // a received one gets the fixed text instead.
  if (kind == kChatPrivate) suffix = recipient != nullptr ? "(" + recipient->nick + ")" : qvlString(kReceivedPrivateText);
  const std::string line = std::string(nick != nullptr ? nick : "") + " " + qvlmpGetChatMsgTypeString(kind) + suffix +
                           ": " + qvlChatShownText(text);
  const int charWidth = gState.measure ? gState.measure("W") : kHeadlessCharWidth;
  const auto measure = gState.measure ? gState.measure : [](const std::string& t) { return static_cast<int>(t.size()); };
  for (const std::string& piece : qvlChatWrap(line, gState.wrapWidth - charWidth, measure)) {
    qvlChatDlg_MLAddEntry(piece, nick, kind);
  }
}

void qvlChatDlg_MLAddMsg(const char* nick, const char* text, uint32_t kind) {
  if (kind != kChatMine) {
    if (kind == kChatPrivate) {
      qvlEvents().Sound(kChatSound);
      // The chat sound depends on the user's setting, the announcement sound below does not; the
      // events are told of both in any case.
      if (envGetSound_UseChatSound() != 0) eventSound(kChatSound);
    }
    if (kind == kChatAnnouncement) {
      qvlEvents().Sound(kAnnouncementSound);
      eventSound(kAnnouncementSound);
    }
    qvlChatDlg_MLAddMultiLineMsg(text, nick, nullptr, kind);
    return;
  }
  ChatRecipients to;
  if (gState.announcementMode) {
    to.kind = kChatAnnouncement;
  } else {
    to = qvlChatDlg_PLGetChatMsgRecipientList();
  }
  qvlChatDlg_MLAddMultiLineMsg(text, qvlGetData()->own.info.nick.data(), to.single, to.kind);
  // kChatMine here means that nobody was addressed: the line is shown but not sent.
  if (to.kind != kChatMine) SendMine(text, to);
}

bool qvlChatDlg_OnChatBtnSend(const std::string& boxText) {
  const std::string text = boxText.substr(0, kChatMaxSendChars);
  const uint32_t now = Now();
  if (text.size() < 2) return false;
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 gives
  // 512 ms. A refused repeat leaves lastSentAt alone, so the five seconds run from the last
  // accepted press.
  if (gState.sentBefore && text == gState.lastSent && now - gState.lastSentAt < kChatRepeatMs) return false;
  gState.lastSent = text;
  gState.lastSentAt = now;
  gState.sentBefore = true;
  const std::string message = Trimmed(text);
  // Text such as "a" followed by blanks passes the first length test but is too short once
  // trimmed: the box is cleared and nothing is shown or sent.
  if (message.size() < 2) return true;
  qvlChatDlg_MLAddMsg(qvlGetData()->own.info.nick.data(), message.c_str(), kChatMine);
  if (!gState.lines.empty()) {
    // After sending, the view jumps to the newest line even if the user had scrolled back.
    gState.selectedLine = static_cast<long>(gState.lines.size()) - 1;
    View().SelectLine(gState.lines.size() - 1);
  }
  return true;
}

void qvlChatDlg_RcvChatMsg(const char* text, uint32_t sender, uint32_t kind) {
  const _USERDATA* user = qvlulGetUserRecFromID(sender);
  // A sender who is not in the user list is dropped without a log entry, as there is no nick to
  // log.
  if (user == nullptr || text == nullptr) return;
  const char* nick = user->info.nick.data();
  int code = kChatShown;
  // The first reason that applies is the one logged. Announcements get past the ignore mark but
  // not the word filter.
  if (BannedString(text, std::strlen(text)) != 0) {
    code = kChatBanned;
  } else if (kind == kChatShout && gState.ignoreShouts) {
    code = kChatShoutsIgnored;
  } else if ((user->flags & kQvlUserIgnored) != 0 && kind != kChatAnnouncement) {
    code = kChatSenderIgnored;
  }
  Log(text, nick, kind, code);
  if (code != kChatShown) return;
  qvlEvents().Chat(nick, kind, text);
  qvlChatDlg_MLAddMsg(nick, text, kind);
}

int qvlclWriteMsg(void* /*log*/, const char* /*text*/, const char* /*nick*/, const char* /*label*/, int /*code*/) {
  return 1;
}
