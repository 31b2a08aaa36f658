// The notation window's layout: the player panels, the replay buttons, the
// move list and its columns for a client size, in one of three formats by
// height (one line, two lines, panels around the list) or the library
// room's (buttons over the list, no panels); and the minimum track size.
#include <algorithm>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "game_list.h"
#include "notation_window.h"
#include "rooms.h"

namespace {

// The room mode mldMinimumSize saw last; a different one makes it rebuild the list.
int gRememberedRoom = kNoRoom;

bool ClocksOn(const tagMLDLGDATA& data) { return data.clocksOff == 0; }

// The width of one panel's selected elements (bits of one byte).
int PanelWidth(const tagMLDLGDATA& data, const MLPPLAYER& panel, unsigned selected) {
  // Three rows are compared: picture, mark, name and rating, then the time control and the clock,
  // each beside the picture. With picture 64, mark 16, name 80, rating 40, control 90 and clock
  // 100 the rows are 72 + 16 + 80 + 48 = 216, 154 and 164, so 216 wins.
  const int picture = (selected & 0x02) != 0 ? panel.pictureWidth + 8 : 0;
  const int pictureOnly = (selected & 0x02) != 0 ? panel.pictureWidth : 0;
  const int mark = (selected & 0x04) != 0 ? panel.markWidth : 0;
  const int name = (selected & 0x01) != 0 ? panel.name.width : 0;
  const int rating = (selected & 0x08) != 0 && panel.rating.text[0] != '\0' ? panel.rating.width + 8 : 0;
  const int control = (selected & 0x10) != 0 && ClocksOn(data) ? panel.timeControl.width : 0;
  const int clock = (selected & 0x20) != 0 && ClocksOn(data) ? panel.clock.width : 0;
  return std::max({picture + mark + name + rating, pictureOnly + control, pictureOnly + clock});
}

int PanelHeight(const tagMLDLGDATA& data, const MLPPLAYER& panel, unsigned selected) {
  const int a = (selected & 0x02) != 0 ? panel.pictureHeight : 0;
  // The mark hangs 6 pixels below the picture's top, the offset Format3Panel uses, so that offset
  // counts only when the picture is selected.
  const int b = ((selected & 0x02) != 0 ? 6 : 0) + ((selected & 0x04) != 0 ? panel.markHeight : 0);
  const int name = (selected & 0x01) != 0 ? panel.name.height : 0;
  const int rating = (selected & 0x08) != 0 && panel.rating.text[0] != '\0' ? panel.rating.height : 0;
  const int control = (selected & 0x10) != 0 && ClocksOn(data) ? panel.timeControl.height : 0;
  const int clock = (selected & 0x20) != 0 && ClocksOn(data) ? panel.clock.height : 0;
  return std::max({a, b, std::max(name, rating) + control + clock});
}

int Centred(int height, int element) { return (height - element) / 2; }

void Place(MLPCTRL& control, int x, int y, bool visible) {
  control.x = x;
  control.y = y;
  control.visible = visible ? 1 : 0;
}

// Shown at x, or collapsed behind the element before it.
void PlaceOrCollapse(MLPCTRL& control, const MLPCTRL& previous, int x, int y, bool fits) {
  // A collapsed element keeps its width but ends where the previous one ends, so whatever follows
  // can be placed from its right edge as if it weren't there. Previous at 50 and 80 wide, control
  // 30 wide: x is 100 and both end at 130.
  Place(control, fits ? x : previous.x + previous.width - control.width, y, fits);
}

void HidePictures(tagMLDLGDATA& data) { data.white.pictureVisible = data.black.pictureVisible = 0; }

// The button row at y: the buttons' rectangles; the row's x and width.
void ButtonRow(const tagMLDLGDATA& data, int width, int y, NotationLayout& layout, int& rowX, int& rowWidth) {
  rowWidth = std::max(9 * width / 10, 7 * data.buttonWidth);
  rowX = (width - rowWidth) / 2;
  const int spare = rowWidth - 7 * data.buttonWidth;
  int x = rowX;
  for (int i = 0; i < 7; ++i) {
    layout.buttons[i] = RECT{x, y, x + data.buttonWidth, y + data.buttonHeight};
    x += data.buttonWidth;
    // Adding i before dividing spreads the remainder, so the six gaps add up to spare exactly and
    // the last button ends at the row's right edge. Spare 20 gives 3, 3, 3, 3, 4, 4.
    if (i < 6) x += (spare + i) / 6;
  }
}

void PlaceList(tagMLDLGDATA& data, int x, int y, int width, int height) {
  data.listX = x;
  data.listY = y;
  data.listWidth = width;
  data.listHeight = height;
}

void LibraryLayout(tagMLDLGDATA& data, int width, int height, NotationLayout& layout) {
  layout.format = 4;
  layout.listShown = true;
  for (MLPPLAYER* panel : {&data.white, &data.black}) {
    for (MLPCTRL* text : {&panel->name, &panel->rating, &panel->clock, &panel->timeControl}) text->visible = 0;
    panel->pictureVisible = 0;
  }
  int rowX = 0, rowWidth = 0;
  ButtonRow(data, width, 6, layout, rowX, rowWidth);
  // Starts 3 pixels under the buttons and stops 6 above the bottom: height 300 with buttons 24
  // high gives y 33 and height 261, ending at 294. Two rows are kept even when the client is too
  // low for them.
  PlaceList(data, rowX, data.buttonHeight + 9, rowWidth, std::max(height - data.buttonHeight - 15, 2 * data.itemHeight));
}

// One group of the one-line format, from x; the x after it.
int LineGroup(tagMLDLGDATA& data, MLPPLAYER& panel, int x, int height, int width, int r, int c, int k) {
  // The thresholds r, c and k cover both players, so the two groups drop the same elements at the
  // same width. The mark and the name stay whatever the width.
  panel.markX = x;
  panel.markY = Centred(height, panel.markHeight);
  Place(panel.name, panel.markX + panel.markWidth + 8, Centred(height, panel.name.height), true);
  const int ratingGap = panel.rating.text[0] != '\0' ? 8 : 0;
  PlaceOrCollapse(panel.rating, panel.name, panel.name.x + panel.name.width + ratingGap,
                  Centred(height, panel.rating.height), width > r);
  PlaceOrCollapse(panel.clock, panel.rating, panel.rating.x + panel.rating.width + 8, Centred(height, panel.clock.height),
                  ClocksOn(data) && width > c);
  PlaceOrCollapse(panel.timeControl, panel.clock, panel.clock.x + panel.clock.width + 8,
                  Centred(height, panel.timeControl.height), ClocksOn(data) && width > k);
  return panel.timeControl.x + panel.timeControl.width + 8;
}

void Format1(tagMLDLGDATA& data, MLPPLAYER& bottom, MLPPLAYER& top, int width, int height) {
  HidePictures(data);
  const int marks = bottom.markWidth + top.markWidth;
  const int names = bottom.name.width + top.name.width;
  const int ratings = bottom.rating.width + top.rating.width;
  const int ratingGaps = (bottom.rating.text[0] != '\0' ? 8 : 0) + (top.rating.text[0] != '\0' ? 8 : 0);
  const int clocks = bottom.clock.width + top.clock.width;
  const int controls = bottom.timeControl.width + top.timeControl.width;
  // Narrowing hides the time controls first, then the ratings, then the clocks. With clocks on and
  // sums for both players of marks 32, names 160, ratings 80, rating gaps 16, clocks 120 and
  // controls 100, r is 456, c 360 and k 572, so a width of 400 shows clocks without ratings.
  const int r = 32 + marks + names + ratings + ratingGaps + (ClocksOn(data) ? clocks + 16 : 0);
  const int c = 48 + marks + names + clocks;
  const int k = 64 + marks + names + ratings + clocks + controls + ratingGaps;
  const int next = LineGroup(data, bottom, 8, height, width, r, c, k);
  LineGroup(data, top, next, height, width, r, c, k);
}

void Format2Row(MLPPLAYER& panel, int top, int half, int width) {
  panel.markX = 8;
  panel.markY = top + Centred(half, panel.markHeight);
  Place(panel.name, panel.markX + panel.markWidth + 8, top + Centred(half, panel.name.height), true);
  const int ratingGap = panel.rating.text[0] != '\0' ? 8 : 0;
  const bool ratingFits =
      width > panel.markWidth + panel.name.width + panel.rating.width + panel.clock.width + 24 + ratingGap;
  PlaceOrCollapse(panel.rating, panel.name, panel.name.x + panel.name.width + ratingGap,
                  top + Centred(half, panel.rating.height), ratingFits);
}

void Format2(tagMLDLGDATA& data, MLPPLAYER& topPanel, MLPPLAYER& bottomPanel, int width, int height) {
  HidePictures(data);
  const int half = height / 2;
  Format2Row(topPanel, 0, half, width);
  Format2Row(bottomPanel, half, half, width);
  // Both clocks show or hide together, as the wider row decides. Ratings can be left out because
  // one that would crowd its clock is already collapsed.
  const int widest = std::max(topPanel.markWidth + topPanel.name.width + topPanel.clock.width,
                              bottomPanel.markWidth + bottomPanel.name.width + bottomPanel.clock.width);
  const bool clocksFit = ClocksOn(data) && width > 24 + widest;
  const int tops[2] = {0, half};
  MLPPLAYER* panels[2] = {&topPanel, &bottomPanel};
  for (int i = 0; i < 2; ++i) {
    MLPPLAYER& panel = *panels[i];
    PlaceOrCollapse(panel.clock, panel.rating, panel.rating.x + panel.rating.width + 8,
                    tops[i] + Centred(half, panel.clock.height), clocksFit);
  }
  // The clocks line up under each other at the further right of their two positions. The time
  // controls are placed from them, so this has to come before the next loop. Hidden clocks keep
  // their collapsed places.
  if (ClocksOn(data) && clocksFit) topPanel.clock.x = bottomPanel.clock.x = std::max(topPanel.clock.x, bottomPanel.clock.x);
  for (int i = 0; i < 2; ++i) {
    MLPPLAYER& panel = *panels[i];
    const int x = panel.clock.x + panel.clock.width + 8;
    PlaceOrCollapse(panel.timeControl, panel.clock, x, tops[i] + Centred(half, panel.timeControl.height),
                    ClocksOn(data) && width > x + panel.timeControl.width);
  }
}

// A panel of the third format with its picture (or mark) at the top-left.
void Format3Panel(tagMLDLGDATA& data, MLPPLAYER& panel, int pictureY, bool pictures, bool top) {
  panel.pictureX = 8;
  panel.pictureY = pictureY;
  panel.pictureVisible = pictures && panel.picture != nullptr ? 1 : 0;
  if (!pictures) {
    panel.markX = 8;
    panel.markY = pictureY;
  } else if (top) {
    panel.markX = panel.pictureWidth + 16;
    panel.markY = 12;
  } else {
    panel.markX = panel.pictureX + panel.pictureWidth + 8;
    panel.markY = pictureY + 6;
  }
  Place(panel.name, panel.markX + panel.markWidth + 8, panel.markY, true);
  Place(panel.rating, panel.name.x + panel.name.width + 8, panel.markY, true);
  Place(panel.clock, panel.name.x, panel.markY + panel.name.height, ClocksOn(data));
  Place(panel.timeControl, panel.name.x, panel.markY + panel.name.height + panel.clock.height, ClocksOn(data));
}

void Format3(tagMLDLGDATA& data, MLPPLAYER& topPanel, MLPPLAYER& bottomPanel, bool topIsBlack, int width, int height,
             NotationLayout& layout) {
  // Seven buttons and 8 pixels on either side.
  const bool listAllowed = width >= 7 * data.buttonWidth + 16;
  const int space = height - 2 * data.itemHeight - data.buttonHeight - 3;
  const bool pictures = width >= PlayerStuffWidth(data, 0xFFFF) && height >= PlayerStuffHeight(data, 0xFFFF);
  // 0x202 measures only the pictures and 0xFDFD everything except them. Too little space drops the
  // list and its buttons, not the panels.
  const bool crowded = pictures ? PlayerStuffHeight(data, 0x202) > space : PlayerStuffHeight(data, 0xFDFD) > space;
  layout.listShown = listAllowed && !crowded;
  Format3Panel(data, topPanel, 6, pictures, true);
  const unsigned everything = pictures ? 0xFF : 0xFD;
  // The top player's mask goes in the high byte when that player is Black, so h is the top panel's
  // height with its margins.
  const int h = PlayerStuffHeight(data, topIsBlack ? everything << 8 : everything);
  int pictureY = h;
  if (layout.listShown) {
    int rowX = 0, rowWidth = 0;
    ButtonRow(data, width, h, layout, rowX, rowWidth);
    const int m = PlayerStuffHeight(data, everything | everything << 8);
    // The list takes what both panels and the buttons leave. With height 400, panels of 76 each
    // with margins and buttons of 24, h is 76, the list runs from 103 to 324 and the bottom
    // picture starts at 330, so its 64 pixels end 6 above the bottom edge.
    PlaceList(data, rowX, h + data.buttonHeight + 3, rowWidth,
              std::max(height - data.buttonHeight - m - 3, 2 * data.itemHeight));
    pictureY = data.listY + data.listHeight + 6;
  }
  Format3Panel(data, bottomPanel, pictureY, pictures, false);
}

void ShowControl(HWND window, int id, bool show) {
  if (HWND control = GetDlgItem(window, id)) Wyndle::ShowWindow(control, show ? SW_SHOWNA : SW_HIDE);
}

void ApplyColumns(HWND window, tagMLDLGDATA& data) {
  RECT client{};
  GetClientRect(GetDlgItem(window, notation::kList), &client);
  // The spare width makes three equal gaps, the last one to the right of Black's column. Client
  // 300, numbers 40 and moves 70 give gap 40, White at 80 and Black at 190. A list too narrow gets
  // gap 0.
  const int gap = std::max(0, (client.right - data.numberWidth - 2 * data.moveWidth) / 3);
  data.whiteX = data.numberWidth + gap;
  data.blackX = data.whiteX + data.moveWidth + gap;
  // OnPositionChanging set this before the resize, so a selected row that was in view is scrolled
  // back into view.
  if (data.selectionVisible != 0) mldEnsureSelectionVisible(window);
}

// Only the child windows are moved here; names, clocks and pictures are drawn by mldOnPaint from
// the positions in data. The moves don't repaint, because mldOnSize redraws the whole window once
// afterwards.
void Apply(HWND window, tagMLDLGDATA& data, const NotationLayout& layout) {
  for (int i = 0; i < 7; ++i) {
    HWND button = GetDlgItem(window, notation::kButtons[i]);
    if (button == nullptr) continue;
    if (layout.listShown) {
      const RECT& r = layout.buttons[i];
      Wyndle::MoveWindow(button, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    ShowControl(window, notation::kButtons[i], layout.listShown);
  }
  if (HWND list = GetDlgItem(window, notation::kList)) {
    if (layout.listShown) Wyndle::MoveWindow(list, data.listX, data.listY, data.listWidth, data.listHeight, FALSE);
    ShowControl(window, notation::kList, layout.listShown);
  }
  const bool marks = layout.format != 4;
  for (const auto& [id, panel] : {std::pair{notation::kWhiteMark, &data.white}, std::pair{notation::kBlackMark, &data.black}}) {
    if (HWND mark = GetDlgItem(window, id)) {
      if (marks) Wyndle::MoveWindow(mark, panel->markX, panel->markY, panel->markWidth, panel->markHeight, FALSE);
      ShowControl(window, id, marks);
    }
  }
  // Has to follow the list's move, since it reads the list's new client width.
  if (layout.listShown) ApplyColumns(window, data);
}

}  // namespace

// The low byte of mask selects White's elements and the next byte Black's; a zero byte leaves that
// panel out. Panels are stacked, so the wider one counts, with 16 added for each: 200 and 180 give
// 232.
int PlayerStuffWidth(const tagMLDLGDATA& data, unsigned mask) {
  int widest = 0, panels = 0;
  for (const auto& [panel, selected] : {std::pair{&data.white, mask & 0xFF}, std::pair{&data.black, (mask >> 8) & 0xFF}}) {
    if (selected == 0) continue;
    ++panels;
    widest = std::max(widest, PanelWidth(data, *panel, selected));
  }
  return widest + 16 * panels;
}

int PlayerStuffHeight(const tagMLDLGDATA& data, unsigned mask) {
  int sum = 0;
  for (const auto& [panel, selected] : {std::pair{&data.white, mask & 0xFF}, std::pair{&data.black, (mask >> 8) & 0xFF}}) {
    if (selected == 0) continue;
    sum += PanelHeight(data, *panel, selected) + 12;
  }
  return sum;
}

// Uses Black's panel for both players and needs its texts measured and clocksOff set. Mark 16,
// name 16, clock 28, time control 16 and picture 64 give t 60, p 76 and thresholds of 152 and 56:
// below 56 one line, from 152 panels, two lines between.
void mldComputeThresholds(tagMLDLGDATA& data) {
  const MLPPLAYER& black = data.black;
  const int t = std::max(black.markHeight, black.name.height) +
                (ClocksOn(data) ? black.clock.height + black.timeControl.height : 0);
  const int p = std::min(black.pictureHeight + 12, t + 18);
  data.format3Threshold = 2 * p;
  data.format2Threshold = 2 * std::max(black.markHeight, black.clock.height);
}

// Writes the positions into data and only the buttons' rectangles, the format and listShown into
// the result; no window is touched. The library flag is tested first, so such a game gets its own
// layout at any height.
NotationLayout mldLayoutFor(tagMLDLGDATA& data, tag_GAME* game, bool whiteOnBottom, int width, int height) {
  NotationLayout layout{};
  if (game != nullptr && (game->flags & notation::kLibraryGameFlag) != 0) {
    LibraryLayout(data, width, height, layout);
    return layout;
  }
  MLPPLAYER& top = whiteOnBottom ? data.black : data.white;
  MLPPLAYER& bottom = whiteOnBottom ? data.white : data.black;
  if (height >= data.format3Threshold) {
    layout.format = 3;
    Format3(data, top, bottom, whiteOnBottom, width, height, layout);
  } else if (height < data.format2Threshold) {
    layout.format = 1;
    Format1(data, bottom, top, width, height);
  } else {
    layout.format = 2;
    Format2(data, top, bottom, width, height);
  }
  return layout;
}

// A zero width or height, as when the window is minimised, leaves the earlier positions alone and
// returns an empty layout.
NotationLayout mldOnSize(HWND window, int, int width, int height) {
  tagMLDLGDATA* data = mldData(window);
  tag_GAME* game = getCurrentGame();
  if (window == nullptr || width == 0 || height == 0 || data == nullptr || game == nullptr) return NotationLayout{};
  const NotationLayout layout = mldLayoutFor(*data, game, WhiteOnBottom(), width, height);
  Apply(window, *data, layout);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return layout;
}

SIZE mldMinimumSize(HWND window) {
  tagMLDLGDATA* data = mldData(window);
  if (data == nullptr) return SIZE{0, 0};
  if (roomGetMode() != gRememberedRoom) {
    // Stored before the rebuild, because mldInitList comes back here through GrowToMinimum and
    // would otherwise recurse without end.
    gRememberedRoom = roomGetMode();
    mldInitList(window);
  }
  const MLPPLAYER& black = data->black;
  const int widest = std::max({black.name.width, black.timeControl.width, black.clock.width});
  return SIZE{2 * data->frameWidth + black.markWidth + 8 + widest, black.markHeight + data->frameHeight};
}
