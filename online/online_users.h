// The list of the users in the session, the user himself included: one
// entry per player id, built from hellos, their answers and changes, and
// shrunk by logoffs and departures. The list keeps the entries it is given
// (game allocator blocks) in arrival order and frees them.
#pragma once

#include <cstdint>
#include <list>

#include "online_client.h"

// Every change of the list is sent to the managed windows as this message:
// the change kind (a user-change kind, or one of the two below) and the
// entry.
inline constexpr UINT kQvlUserListMessage = 0x810B;
inline constexpr uint32_t kQvlUserAdded = 0x2000;
inline constexpr uint32_t kQvlUserRemoving = 0x4000;  // the entry is still valid
inline constexpr uint32_t kQvlUserIgnoreToggled = 0x800;
// The entry's flag of a user on the local ignore list.
inline constexpr uint32_t kQvlUserIgnored = 1;

class OnlineUserList {
 public:
  OnlineUserList() = default;
  ~OnlineUserList();
  OnlineUserList(const OnlineUserList&) = delete;
  OnlineUserList& operator=(const OnlineUserList&) = delete;

  _USERDATA* FindNick(const char* nick) const;
  _USERDATA* FindId(uint32_t id) const;
  // Takes the entry over.
  void Append(_USERDATA* entry) { mEntries.push_back(entry); }
  // Removes the entry and frees it.
  void Remove(_USERDATA* entry);
  const std::list<_USERDATA*>& Entries() const { return mEntries; }

 private:
  std::list<_USERDATA*> mEntries;
};

bool qvlulInit(QVLDATA* data);
void qvlulDestroy(QVLDATA* data);
_USERDATA* qvlulGetUserRecFromNick(const char* nick);
_USERDATA* qvlulGetUserRecFromID(uint32_t id);
// 1 when the user was added: not for a second entry with the same nick or
// the same id; the user's own name from another player is fatal (1205).
int qvlulUserAdd(const _USERINFO& info, uint32_t id);
// Applies the first change bit of the info's change kind to the entry of
// that id.
void qvlulUserChange(const _USERINFO& info, uint32_t id);
void qvlulUserDelete(uint32_t id);
// Toggles the nick on the ignore list, and the ignore mark of his entry
// (announced) when he is in the session: 0, or -1 when he is not (the
// ignore list changes all the same).
int qvlulChangeUserIgnored(const char* nick);
// The user's own chat channel, announced to the session; -1 for null.
int qvlulChangeChatChannel(const char* channel);
// Calls back for each entry in list order until one answers non-zero: 1
// then, else 0.
int qvlulEnumPlayers(void* context, int (*callback)(void* context, _USERDATA* entry));
// The number of users watching the game, their ids written in list order
// as far as the array holds them; the count holds the number found. -1
// without an array, when it is too small, without a count or a game.
int qvlulGetViewers(const GuidBytes* game, uint32_t* ids, uint32_t* count);
// The opponent's nick while the user plays, else null.
const char* qvludGetOppNick();
// A recipient list for a game message: the opponent first when asked for,
// then every viewer of the game; null when the opponent is not in the list.
MPG_RECIPIENTS* qvlulGetGameMsgRecipientList(const _GAMESTATE& game, bool withOpponent);
void qvlulFreeGameMsgRecipientList(MPG_RECIPIENTS* list);
