// The personality selection window: four picture cards at a time over the
// sorted personality list, a filter page (kind, sex, age group, rating
// band, kept in the user's ini file) and a biography page of the selected
// personality.
#pragma once

#include <cstddef>

#include "WinTypes.h"
#include "personality_list.h"

// Runs the window over the parent. The modes hold for this use only:
// factory-only leaves out user-made and xboard personalities, kids-only
// keeps fictional characters with a children's age group, xboard-only
// keeps outside engines, a maximum rating (0 none) leaves out stronger
// ones. 1 with the chosen name (without extension, cut to nameSize) in
// name after OK; 0 after Cancel, without the faces archive or when the
// card class cannot be registered.
int DoSelectPersonality(HWND parent, char* name, int factoryOnly, int kidsOnly, int xboardOnly, int maxRating,
                        std::size_t nameSize = 32);

// The open window's parts (null when none is open), for its callers'
// tests: the dialog, its filter (0) and biography (1) pages, the four
// cards.
HWND selectPersonalityDialog();
HWND selectPersonalityPage(int index);
HWND selectPersonalityCard(int slot);
// What the open window shows: the list index a card shows (-1 none), the
// first visible position shown, the selection, the visible count and the
// scroll bar's range end and page.
struct SelectPersonalityState {
  int top = 0;
  int selected = -1;
  int visibleCount = 0;
  int loadedCount = 0;
  int scrollMaximum = 0;
  int scrollPage = 0;
};
SelectPersonalityState selectPersonalityState();
// An entry of the open window's list (null for none), and the list index
// a card shows (-1 none).
const PersonalityListEntry* selectPersonalityEntry(int listIndex);
int selectPersonalityCardEntry(int slot);

// The cards' messages: 0x1501 sets the list index a card shows (lParam,
// -1 none); 0x1604 tells the dialog that the card of slot wParam was
// clicked.
inline constexpr UINT kCardSetEntry = 0x1501;
inline constexpr UINT kCardClicked = 0x1604;
