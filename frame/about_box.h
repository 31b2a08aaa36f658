// The about box: a panel of text scrolling one pixel per tick on the
// right (the about text, the credits or the history), and pictures of the
// "about" archive turning every five seconds on the left.
#pragma once

#include <cstddef>
#include <string>

#include "WinTypes.h"

// The tick message the ticker thread sends the dialog.
inline constexpr UINT kAboutTick = 0xB24;
// One line of a text list: a command character, then its text.
inline constexpr std::size_t kAboutLineSize = 40;

struct AboutTextList {
  const char (*lines)[kAboutLineSize];
  int count;
};
// The lists built into the program (about_texts.cpp).
AboutTextList aboutTextList();
AboutTextList aboutCreditsList();
AboutTextList aboutHistoryList();

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Advances the panel by one pixel and has it painted; 1 once the list is used up
// and its last lines have scrolled out, else 0.
int ScrollText();
// The ticker thread's work: sends kAboutTick to the dialog every 40 ms,
// sleeping in between; always 1 (the thread goes on until cancelled).
int doBitmapTimerThread(void* dialog);

// The engine's about line cut before the first blank after character 31:
// the first part shown, the rest continued on the next line ("" when the
// text is not cut).
struct AboutSplitText {
  std::string first;
  std::string rest;
};
AboutSplitText aboutSplitEngineText(const std::string& text);

// Whether the next about box starts its ticker thread (tests that send the
// ticks themselves turn it off).
void aboutSetTickerThread(bool on);

// What the panel shows now (tests): line i of the 19 and its alignment (0
// left, 1 centred, 2 right, 0x80 title).
const char* aboutPanelLine(int i);
int aboutPanelAlignment(int i);
// The hidden mode: another list and the staff photos; OK leaves it.
void aboutSetHiddenMode(bool on);
// The picture shown now (its archive item name), "" for none; how many
// pictures the table holds.
const char* aboutCurrentPicture();
int aboutPictureCount();
