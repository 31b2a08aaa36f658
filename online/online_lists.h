// The user's two lists of online nicks, kept in his own profile: buddies
// (people he wants to find and hear about) and ignored players (whose chat
// and challenges he does not want). Each list lives in one section of the
// profile and writes every change through at once; nicks compare without
// regard to case. Every operation accepts a null list (one that could not
// be made): find, add and delete answer 0, enumerating does nothing.
#pragma once

#include "ini_list.h"

inline constexpr const char* kBuddySection = "qvlive_buddies";
inline constexpr const char* kBuddyPrefix = "buddy";
inline constexpr const char* kIgnoreSection = "qvlive_ignored";
inline constexpr const char* kIgnorePrefix = "ignore";

// Called with each nick and the context; 0 stops the walk.
using QvlNickCallback = int (*)(const char* nick, void* context);

INI_LIST* qvlblLoadList(const char* profile);
int qvlblFind(const INI_LIST* list, const char* nick);
// 1 after adding the nick unless it is there already.
int qvlblAdd(INI_LIST* list, const char* nick);
// 1 whether or not the nick was there.
int qvlblDelete(INI_LIST* list, const char* nick);
void qvlblEnum(const INI_LIST* list, QvlNickCallback callback, void* context);
// Frees the list; the profile is not touched.
void qvlblFreeList(INI_LIST* list);

INI_LIST* qvlilLoadList(const char* profile);
int qvlilFind(const INI_LIST* list, const char* nick);
int qvlilAdd(INI_LIST* list, const char* nick);
int qvlilDelete(INI_LIST* list, const char* nick);
void qvlilEnum(const INI_LIST* list, QvlNickCallback callback, void* context);
void qvlilFreeList(INI_LIST* list);
