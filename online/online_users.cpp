/*
 * Keeps the session's user list and tells the program of its changes. Adding, changing and
 * deleting go by player id; each raises an event and then notifies the windows, and a deleted
 * entry is freed only after both. Lookups, viewer counts and recipient lists for game messages
 * read the same entries. qvlulInit must have made the list first: until then lookups answer null
 * and nobody can be added.
 */
#include "online_users.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game_memory.h"
#include "online_challenges.h"
#include "online_chat.h"
#include "online_events.h"
#include "online_games.h"
#include "online_lists.h"
#include "online_protocol.h"
#include "window_manager.h"

namespace {

constexpr uint32_t kStateWatching = 4;
constexpr uint32_t kFatalFlags = 0x30;  // exclamation icon, OK

// Tells the windows that show users of a change of the entry. Sent, not
// posted: an entry about to be removed is still valid while they look.
void NotifyWindows(uint32_t kind, const _USERDATA& entry) {
  qvlcdUserListChanged(kind, entry);
  qvlChatUserListChanged(kind, entry);
  mwNotifyWindows(kQvlUserListMessage, kind, reinterpret_cast<LPARAM>(&entry), 0);
}

// Change kinds in the order the first set one is looked for.
constexpr uint32_t kChangeOrder[] = {1, 2, 4, 8, 16, 32, 0x1000, 64, 128, 0x200, 0x100, 0x400};

// Copies just the fields that belong to the kind; whatever else the info holds is ignored. Kind
// 0x100 changes nothing here, as qvlulUserChange clears the challenge itself after the notices.
void ApplyChange(_USERDATA& entry, const _USERINFO& info, uint32_t kind) {
  _USERINFO& own = entry.info;
  switch (kind) {
    case 1:
      own.state = info.state;
      break;
    case 2:
    case 4:
    case 8:
      // Integer division turns the kinds 2, 4 and 8 into the rating classes 0, 1 and 2.
      own.ratings[kind / 4] = info.ratings[kind / 4];
      break;
    case 16:
      own.game = info.game;
      own.state = info.state;
      break;
    case 32:
    case 0x1000:
      own.state = info.state;
      break;
    case 64:
      // This kind flips the flag instead of copying it, so applying the same change twice restores
      // the old value.
      own.game.flags ^= kGameViewersAllowed;
      break;
    case 128:
    case 0x200:
      own.challenge = info.challenge;
      break;
    case 0x400:
      own.channel = info.channel;
      break;
    default:
      break;
  }
}

}  // namespace

OnlineUserList::~OnlineUserList() {
  for (_USERDATA* entry : mEntries) memFree_rel(entry);
}

_USERDATA* OnlineUserList::FindNick(const char* nick) const {
  for (_USERDATA* entry : mEntries) {
    if (SameText(entry->info.nick, nick)) return entry;
  }
  return nullptr;
}

_USERDATA* OnlineUserList::FindId(uint32_t id) const {
  for (_USERDATA* entry : mEntries) {
    if (entry->id == id) return entry;
  }
  return nullptr;
}

void OnlineUserList::Remove(_USERDATA* entry) {
  mEntries.remove(entry);
  memFree_rel(entry);
}

bool qvlulInit(QVLDATA* data) {
  if (data == nullptr) return false;
  if (data->users == nullptr) data->users = new OnlineUserList;
  return true;
}

// Deletes the users one by one, so that the windows hear of each departure. The data must be the
// block qvlGetData() answers, because qvlulUserDelete looks the ids up there; with another block
// the loop would not empty this list.
void qvlulDestroy(QVLDATA* data) {
  if (data == nullptr || data->users == nullptr) return;
  while (!data->users->Entries().empty()) qvlulUserDelete(data->users->Entries().front()->id);
  delete data->users;
  data->users = nullptr;
}

_USERDATA* qvlulGetUserRecFromNick(const char* nick) {
  OnlineUserList* users = qvlGetData()->users;
  return users != nullptr ? users->FindNick(nick) : nullptr;
}

_USERDATA* qvlulGetUserRecFromID(uint32_t id) {
  OnlineUserList* users = qvlGetData()->users;
  return users != nullptr ? users->FindId(id) : nullptr;
}

int qvlulUserAdd(const _USERINFO& info, uint32_t id) {
  QVLDATA* data = qvlGetData();
  if (data->users == nullptr) return 0;
  if (data->users->FindNick(info.nick.data()) != nullptr) {
    if (SameText(info.nick, data->loginName) && id != data->own.id) {
      qvlShowModalBox(kQvlTransportFailed, qvlString(kQvlTransportFailed), kFatalFlags);
      qvlEvents().FatalError();
    }
    return 0;
  }
  if (data->users->FindId(id) != nullptr) return 0;
  auto* entry = static_cast<_USERDATA*>(memAlloc_rel(sizeof(_USERDATA), kGameMemoryFlags));
  if (entry == nullptr) return 0;
  entry->id = id;
  entry->info = info;
  // Marked before the notices go out, so that listeners already see the new user as ignored.
  if (qvlilFind(data->ignoreList, info.nick.data()) != 0) entry->flags |= kQvlUserIgnored;
  data->users->Append(entry);
  qvlEvents().UserAdded(*entry);
  NotifyWindows(kQvlUserAdded, *entry);
  return 1;
}

void qvlulUserChange(const _USERINFO& info, uint32_t id) {
  _USERDATA* entry = qvlulGetUserRecFromID(id);
  if (entry == nullptr) return;
  // One kind is handled per call: a changeKind of 0x12 applies 2 and leaves 16 undone.
  for (uint32_t kind : kChangeOrder) {
    if ((info.changeKind & kind) == 0) continue;
    ApplyChange(*entry, info, kind);
    qvlEvents().UserChanged(*entry, kind);
    NotifyWindows(kind, *entry);
    // The game, and below it the challenge, is cleared only after the notices, so listeners can
    // still see which one has ended.
    if (kind == 32 || kind == 0x1000) entry->info.game = {};
    if (kind == 0x100) entry->info.challenge = {};
    return;
  }
}

void qvlulUserDelete(uint32_t id) {
  QVLDATA* data = qvlGetData();
  _USERDATA* entry = qvlulGetUserRecFromID(id);
  if (entry == nullptr) return;
  // All three calls need the entry alive, so they come before Remove, which frees it. Nothing may
  // use the pointer afterwards.
  inetroomUserLeaving(*entry);
  qvlEvents().UserRemoved(*entry);
  NotifyWindows(kQvlUserRemoving, *entry);
  data->users->Remove(entry);
}

const char* qvludGetOppNick() {
  const QVLDATA* data = qvlGetData();
  if (data->own.playing == 0) return nullptr;
  const _GAMESTATE& game = data->own.info.game;
  return data->own.playsWhite != 0 ? game.black.data() : game.white.data();
}

MPG_RECIPIENTS* qvlulGetGameMsgRecipientList(const _GAMESTATE& game, bool withOpponent) {
  QVLDATA* data = qvlGetData();
  if (data->users == nullptr) return nullptr;
  std::vector<uint32_t> ids;
  if (withOpponent) {
    // The nick comes from the user's own game, not from the game parameter, so an opponent can be
    // asked for only while the user plays.
    const _USERDATA* opponent = data->users->FindNick(qvludGetOppNick());
    if (opponent == nullptr) return nullptr;
    ids.push_back(opponent->id);
  }
  for (const _USERDATA* entry : data->users->Entries()) {
    // Admission is kept per player and game: a viewer admitted to one game gets no messages of
    // another. Without peerChecks no viewer is listed.
    const bool admitted = data->peerChecks != nullptr && data->peerChecks->admittedViewers.count({entry->id, game.game}) != 0;
    if (entry->info.state == kStateWatching && entry->info.game.game == game.game && admitted) ids.push_back(entry->id);
  }
  // The ids lie in the same block, right behind the header, so one free releases both. With nobody
  // to send to, the result is a list with count 0, not null.
  auto* list = static_cast<MPG_RECIPIENTS*>(
      memAlloc_rel(sizeof(MPG_RECIPIENTS) + ids.size() * sizeof(uint32_t), kGameMemoryFlags));
  if (list == nullptr) return nullptr;
  list->count = static_cast<uint32_t>(ids.size());
  std::copy(ids.begin(), ids.end(), const_cast<uint32_t*>(MPG_RecipientIds(list)));
  return list;
}

void qvlulFreeGameMsgRecipientList(MPG_RECIPIENTS* list) { memFree_rel(list); }

int qvlulChangeUserIgnored(const char* nick) {
  QVLDATA* data = qvlGetData();
  if (nick == nullptr) return -1;
  if (qvlilFind(data->ignoreList, nick) != 0) {
    qvlilDelete(data->ignoreList, nick);
  } else {
    qvlilAdd(data->ignoreList, nick);
  }
  _USERDATA* entry = qvlulGetUserRecFromNick(nick);
  if (entry == nullptr) return -1;
  // qvlulUserAdd set this mark from the ignore list, so flipping it along with the list keeps the
  // two in step.
  entry->flags ^= kQvlUserIgnored;
  NotifyWindows(kQvlUserIgnoreToggled, *entry);
  return 0;
}

int qvlulChangeChatChannel(const char* channel) {
  if (channel == nullptr) return -1;
  qvlGetData()->own.info.channel = NickFromName(channel);
  qvlmpSendUserDataChange(0x400, true);
  return 0;
}

int qvlulEnumPlayers(void* context, int (*callback)(void* context, _USERDATA* entry)) {
  const OnlineUserList* users = qvlGetData()->users;
  if (users == nullptr || callback == nullptr) return 0;
  // The callback must not delete the entry it is given, as the loop still needs its list node to
  // go on.
  for (_USERDATA* entry : users->Entries()) {
    if (callback(context, entry) != 0) return 1;
  }
  return 0;
}

int qvlulGetViewers(const GuidBytes* game, uint32_t* ids, uint32_t* count) {
  const OnlineUserList* users = qvlGetData()->users;
  if (count == nullptr || game == nullptr || *game == GuidBytes{}) return -1;
  // The count is the array's room on entry and the number found on return. With room for 2 and 3
  // viewers, two ids are written, the count becomes 3 and the answer is -1; a null array thus
  // serves to ask for the size.
  const uint32_t room = ids != nullptr ? *count : 0;
  uint32_t found = 0;
  if (users != nullptr) {
    for (const _USERDATA* entry : users->Entries()) {
      if (entry->info.state != kStateWatching || entry->info.game.game != *game) continue;
      if (found < room) ids[found] = entry->id;
      ++found;
    }
  }
  *count = found;
  return ids == nullptr || found > room ? -1 : static_cast<int>(found);
}
