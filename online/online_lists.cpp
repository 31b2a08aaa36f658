/*
 * Runs two separate nick lists on one set of helpers over INI_LIST; the exported functions of one
 * list differ from those of the other only in the section and prefix given at loading. The caller
 * owns a loaded list and must give it back to the free function.
 */
#include "online_lists.h"

#include <new>

namespace {

constexpr int kWriteThrough = 1;

// The nothrow new makes a failed allocation end in the same null as a missing profile name, and
// the helpers below accept that null.
INI_LIST* LoadList(const char* profile, const char* section, const char* prefix) {
  if (profile == nullptr) return nullptr;
  return new (std::nothrow) INI_LIST(profile, section, prefix, 1);
}

int Find(const INI_LIST* list, const char* nick) {
  return list != nullptr && nick != nullptr && list->lookup(nick) != nullptr ? 1 : 0;
}

// The 1 says only that there was a list and a nick to work on, not that the nick was new.
int Add(INI_LIST* list, const char* nick) {
  if (list == nullptr || nick == nullptr) return 0;
  list->add(nick, kWriteThrough);
  return 1;
}

int Delete(INI_LIST* list, const char* nick) {
  if (list == nullptr || nick == nullptr) return 0;
  list->remove(nick, kWriteThrough);
  return 1;
}

void Enumerate(const INI_LIST* list, QvlNickCallback callback, void* context) {
  if (list != nullptr) list->enumerate(callback, context);
}

}  // namespace

INI_LIST* qvlblLoadList(const char* profile) { return LoadList(profile, kBuddySection, kBuddyPrefix); }
int qvlblFind(const INI_LIST* list, const char* nick) { return Find(list, nick); }
int qvlblAdd(INI_LIST* list, const char* nick) { return Add(list, nick); }
int qvlblDelete(INI_LIST* list, const char* nick) { return Delete(list, nick); }
void qvlblEnum(const INI_LIST* list, QvlNickCallback callback, void* context) { Enumerate(list, callback, context); }
void qvlblFreeList(INI_LIST* list) { delete list; }

INI_LIST* qvlilLoadList(const char* profile) { return LoadList(profile, kIgnoreSection, kIgnorePrefix); }
int qvlilFind(const INI_LIST* list, const char* nick) { return Find(list, nick); }
int qvlilAdd(INI_LIST* list, const char* nick) { return Add(list, nick); }
int qvlilDelete(INI_LIST* list, const char* nick) { return Delete(list, nick); }
void qvlilEnum(const INI_LIST* list, QvlNickCallback callback, void* context) { Enumerate(list, callback, context); }
void qvlilFreeList(INI_LIST* list) { delete list; }
