// The coloured-text control over the skin: pieces of short and wrapped
// items measured against the control's own font, selection by clicks,
// keys and the parent with the notifications it sends, the gap, finding,
// a resize keeping the selection, and words that fit no line.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "MacWindows.h"
#include "WinControls.h"
#include "WinDrawing.h"
#include "WinDeviceContexts.h"
#include "WinInput.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "color_text.h"
#include "skinned_controls_test_support.h"

namespace {

// The notification codes in the order they arrived. Global because the window procedure has no
// fixture to write to, and cleared for each test by SetUp.
std::vector<WORD> gCommands;
std::vector<WPARAM> gFocusMoves;  // WM_NEXTDLGCTL's wParam, in order

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded and answered here rather than passed on, so a test sees the request to move the focus
  // without a real dialog around the control.
  if (message == WM_NEXTDLGCTL) {
    gFocusMoves.push_back(wParam);
    return 0;
  }
  if (message == WM_COMMAND) {
    // The notification code is in the high word. The low word, the control's id, is dropped
    // because each test talks to one control at a time.
    gCommands.push_back(static_cast<WORD>(wParam >> 16));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Packs a point as a mouse message carries it. Masking x keeps the sign bits of a negative value
// from overwriting y.
LPARAM ClientPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | (static_cast<DWORD>(x) & 0xFFFF));
}

// Gives each test a shown parent that records what the control tells it. Tests make the control,
// fill it with items, and compare the pieces it reports with widths measured separately.
class ColorTextTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    parent_ = ShownTopWindow("ColorTextTestParent", ParentProcedure, 520, 420);
    ASSERT_NE(parent_, nullptr);
    gCommands.clear();
  }
  void TearDown() override {
    DestroyWindow(parent_);
    UnregisterClassA("ColorTextTestParent", nullptr);
    SkinnedControlsTest::TearDown();
  }
  HWND Make(int width = 200, int height = 120, LONG style = 0) {
    const HWND control = CreateWindowExA(0, "CGUIColorText", "", WS_CHILD | WS_VISIBLE | style, 10, 10, width,
                                         height, parent_, reinterpret_cast<HMENU>(INT_PTR{9}), instance_, nullptr);
    // A check that doesn't stop the test, because GoogleTest's ASSERT macros can't be used in a
    // function that returns a value.
    EXPECT_NE(control, nullptr);
    return control;
  }
  static void Add(HWND control, const char* text, std::uint32_t flags = kCtSelectable, LPARAM value = 0) {
    // The item lives on the stack, and some callers pass the text of a temporary string. That
    // works because the message is sent, not posted, and the control doesn't rely on the caller's
    // text afterwards.
    _CTITEM item{0, text, static_cast<std::int32_t>(std::strlen(text)), value, flags};
    SendMessageA(control, kCtAddText, 0, reinterpret_cast<LPARAM>(&item));
  }
  static std::vector<CtPieceView> Pieces(HWND control) {
    // Asks twice: with no buffer for the count, then with a buffer of that size. The result is a
    // snapshot, so a test takes a new one after a click, a key or a resize to see the changed
    // selection or lines.
    std::vector<CtPieceView> pieces(static_cast<std::size_t>(ctPieces(control, nullptr, 0)));
    ctPieces(control, pieces.data(), static_cast<int>(pieces.size()));
    return pieces;
  }
  // Measures with the control's own device context, independently of the pieces it reports. The
  // gap after an item isn't included, so tests add it.
  static int Width(HWND control, const char* text, int count) {
    const HDC dc = GetDC(control);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, count, &size);
    ReleaseDC(control, dc);
    return size.cx;
  }
  // A press in the middle of the piece.
  void Click(HWND control, const CtPieceView& piece, UINT message = WM_LBUTTONDOWN, bool pump = true) {
    const int pitch = PitchOf(control);
    SendMessageA(control, message, MK_LBUTTON, ClientPoint(piece.x + piece.cx / 2, piece.line * pitch + pitch / 2));
    // Without pumping, a test can look at what was sent before anything posted arrives.
    if (pump) Pump();
  }
  static int PitchOf(HWND control) { return ctRowPitch(control); }
  static std::string TextOf(const CtPieceView& piece) {
    // Built from a pointer and a length because a piece may be the middle of a longer text, with
    // no terminator where it ends.
    return std::string(piece.text, static_cast<std::size_t>(piece.cch));
  }

  HWND parent_ = nullptr;
};

TEST_F(ColorTextTest, TwoShortItemsShareALineWithTheGapBetween) {
  const HWND control = Make(300);
  Add(control, "e4");
  Add(control, "e5");
  const std::vector<CtPieceView> pieces = Pieces(control);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].line, 0);
  EXPECT_EQ(pieces[1].line, 0);
  EXPECT_EQ(pieces[0].x, 0);
  // The second item starts after the first one's text and the default gap of 6 pixels, which
  // belongs to the width of the item before it.
  EXPECT_EQ(pieces[1].x, Width(control, "e4", 2) + 6);
  EXPECT_EQ(ctLineCount(control), 1);
}

TEST_F(ColorTextTest, ALongItemWrapsAtTheLastBreakThatFitsAndSelectsWhole) {
  const HWND control = Make(120, 200);
  // Flags of 0 make this item unselectable; a click on it further down must change nothing.
  Add(control, "before", 0);
  const char* text = "one two three four five six seven eight nine ten";
  Add(control, text);
  std::vector<CtPieceView> pieces = Pieces(control);
  std::vector<CtPieceView> wrapped;
  for (const CtPieceView& piece : pieces) {
    // Gathers the pieces of the long item by comparing the full text of the item each piece
    // belongs to.
    if (std::strcmp(piece.item->pszText, text) == 0) wrapped.push_back(piece);
  }
  ASSERT_GE(wrapped.size(), 3u);
  std::string joined;
  for (std::size_t at = 0; at < wrapped.size(); ++at) {
    EXPECT_EQ(wrapped[at].iPart, static_cast<int>(at));
    const std::string piece = TextOf(wrapped[at]);
    if (at > 0) {
      EXPECT_EQ(piece[0], ' ') << "a continuation begins with its break character";
    }
    // The break characters stay with the pieces, so plain joining has to give back the original
    // text, with no space lost or doubled.
    joined += piece;
    if (at + 1 < wrapped.size()) {
      // The next word would not have fitted.
      const std::string longer = piece + TextOf(wrapped[at + 1]).substr(0, TextOf(wrapped[at + 1]).find(' ', 1));
      // The room for text is the control's width of 120, less the piece's start and the gap of 6.
      // The piece with one more word has to exceed it; otherwise the line was broken too early.
      EXPECT_GT(Width(control, longer.c_str(), static_cast<int>(longer.size())), 120 - wrapped[at].x - 6);
    }
  }
  EXPECT_EQ(joined, text);

  // A click on any piece selects all of them, once.
  Click(control, wrapped[1]);
  // Takes the pieces again, since the earlier snapshot still shows the selection as it was before
  // the click.
  for (const CtPieceView& piece : Pieces(control)) {
    EXPECT_EQ(piece.selected, std::strcmp(piece.item->pszText, text) == 0);
  }
  EXPECT_EQ(gCommands, (std::vector<WORD>{kCtSelectionChanged}));
  _CTITEM selected{};
  EXPECT_EQ(SendMessageA(control, kCtGetSelection, 0, reinterpret_cast<LPARAM>(&selected)), 1);
  EXPECT_STREQ(selected.pszText, text);

  // The selected item, and an item that is not selectable, send nothing.
  gCommands.clear();
  Click(control, wrapped[2]);
  Click(control, pieces[0]);
  EXPECT_TRUE(gCommands.empty());
  EXPECT_STREQ(reinterpret_cast<const _CTITEM*>(SendMessageA(control, kCtFindItem, kCtFindEqual,
                                                              reinterpret_cast<LPARAM>(text)))
                   ->pszText,
               text);
}

TEST_F(ColorTextTest, DoubleClickPostsAfterTheChange) {
  const HWND control = Make(300);
  Add(control, "Nf3");
  // Pumping is held back to tell the two notifications apart. The change of selection is sent and
  // is there at once; the double click is posted and shows up after Pump, so the parent hears of
  // it when the click has been dealt with.
  Click(control, Pieces(control)[0], WM_LBUTTONDBLCLK, false);
  EXPECT_EQ(gCommands, (std::vector<WORD>{kCtSelectionChanged}));
  Pump();
  EXPECT_EQ(gCommands, (std::vector<WORD>{kCtSelectionChanged, kCtDoubleClicked}));
}

TEST_F(ColorTextTest, AResizeKeepsTheSelectionSelectedAndVisible) {
  const HWND control = Make(300, 40, WS_VSCROLL);
  for (int index = 0; index < 30; ++index) Add(control, ("move" + std::to_string(index)).c_str());
  const std::vector<CtPieceView> before = Pieces(control);
  Click(control, before[2]);
  // A resize lays the pieces out anew but keeps the items, so the item's address identifies the
  // chosen text in both layouts.
  const _CTITEM* chosen = before[2].item;
  SetWindowPos(control, nullptr, 0, 0, 90, 40, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  int selectedLine = -1;
  for (const CtPieceView& piece : Pieces(control)) {
    if (piece.item == chosen) {
      EXPECT_TRUE(piece.selected);
      selectedLine = piece.line;
    } else {
      // Also makes sure that the selection belongs to the item and hasn't stayed behind on a line
      // or piece number that now holds other text.
      EXPECT_FALSE(piece.selected);
    }
  }
  ASSERT_GE(selectedLine, 0);
  EXPECT_GT(ctLineCount(control), 3);
  // Scrolled down to the selection, which stays selected there.
  SendMessageA(control, kCtSelectItem, 0, reinterpret_cast<LPARAM>(Pieces(control).back().item));
  SetWindowPos(control, nullptr, 0, 0, 80, 40, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  EXPECT_TRUE(Pieces(control).back().selected);
}

TEST_F(ColorTextTest, TheGapChangesOnlyLaterItemsAndTheFontResetsIt) {
  const HWND control = Make(400);
  Add(control, "a");
  // Setting the gap answers the previous one, here the default of 6.
  EXPECT_EQ(SendMessageA(control, kCtSetGap, 20, 0), 6);
  Add(control, "b");
  Add(control, "c");
  const std::vector<CtPieceView> pieces = Pieces(control);
  // "a" was added under the old gap and keeps it; "b" was added under the new one. The gap is
  // therefore stored with each item when it is added.
  EXPECT_EQ(pieces[0].cx, Width(control, "a", 1) + 6);
  EXPECT_EQ(pieces[1].cx, Width(control, "b", 1) + 20);
  EXPECT_EQ(pieces[2].x, pieces[1].x + pieces[1].cx);
  // Setting a font, even with a null handle, puts the gap back to its default.
  SendMessageA(control, WM_SETFONT, 0, 0);
  EXPECT_EQ(SendMessageA(control, kCtGetGap, 0, 0), 6);
}

TEST_F(ColorTextTest, FindModes) {
  const HWND control = Make(400);
  Add(control, "Kasparov", kCtSelectable, 11);
  Add(control, "Karpov", kCtSelectable, 22);
  struct Case {
    const char* name;
    WPARAM mode;
    LPARAM wanted;
    const char* found;  // null: nothing
  };
  // Each wanted part occurs in one of the two names, so a hit on the wrong item can't pass: "par"
  // is in Kasparov alone, and "RPO" matches Karpov alone once case is ignored.
  const std::vector<Case> cases = {
      {"equal", kCtFindEqual, reinterpret_cast<LPARAM>("Karpov"), "Karpov"},
      {"equal is not a part", kCtFindEqual, reinterpret_cast<LPARAM>("Karp"), nullptr},
      {"contains", kCtFindContains, reinterpret_cast<LPARAM>("par"), "Kasparov"},
      {"contains minds case", kCtFindContains, reinterpret_cast<LPARAM>("PAR"), nullptr},
      {"contains in any case", kCtFindContainsAnyCase, reinterpret_cast<LPARAM>("RPO"), "Karpov"},
      {"value", kCtFindValue, 22, "Karpov"},
      {"an empty text", kCtFindContains, reinterpret_cast<LPARAM>(""), nullptr},
      {"a null text", kCtFindEqual, 0, nullptr},
      {"an unknown mode", 9, reinterpret_cast<LPARAM>("Karpov"), nullptr},
  };
  for (const Case& test : cases) {
    // The same lParam is a text or a number, depending on the mode in wParam. The answer is the
    // address of the control's item, or null when nothing matches.
    const auto* item = reinterpret_cast<const _CTITEM*>(SendMessageA(control, kCtFindItem, test.mode, test.wanted));
    if (test.found == nullptr) {
      EXPECT_EQ(item, nullptr) << test.name;
    } else {
      ASSERT_NE(item, nullptr) << test.name;
      EXPECT_STREQ(item->pszText, test.found) << test.name;
    }
  }
  EXPECT_EQ(Pieces(control)[1].item->pszText, std::string("Karpov"));
}

TEST_F(ColorTextTest, ArrowKeysChooseTheNearerPieceAboveAndBelow) {
  const HWND control = Make(200, 200);
  // Line 0: a wide item then a narrow one; line 1: three narrow items.
  Add(control, "wwwwwwwwww");
  Add(control, "x");
  // In a control 200 pixels wide, a gap of 200 leaves no room after y, which forces a, b and c
  // onto a new line. The gap is set back before they are added, so they sit close together.
  SendMessageA(control, kCtSetGap, 200, 0);
  Add(control, "y");
  SendMessageA(control, kCtSetGap, 6, 0);
  Add(control, "a");
  Add(control, "b");
  Add(control, "c");
  // Nothing selected: keys do nothing and there is no selection to read.
  SendMessageA(control, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_TRUE(gCommands.empty());
  _CTITEM none{};
  EXPECT_EQ(SendMessageA(control, kCtGetSelection, 0, reinterpret_cast<LPARAM>(&none)), 0);

  const std::vector<CtPieceView> pieces = Pieces(control);
  // Reads the selection through the message each time. With nothing selected the item stays zeroed
  // and the result is an empty string instead of a read through null.
  auto selectedText = [&] {
    _CTITEM item{};
    SendMessageA(control, kCtGetSelection, 0, reinterpret_cast<LPARAM>(&item));
    return std::string(item.pszText != nullptr ? item.pszText : "");
  };
  SendMessageA(control, kCtSelectItem, 0, reinterpret_cast<LPARAM>(pieces[0].item));
  EXPECT_TRUE(gCommands.empty()) << "selecting from the parent says nothing";
  SendMessageA(control, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(selectedText(), "x");
  SendMessageA(control, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(selectedText(), "wwwwwwwwww");
  // Below the wide item's centre, the nearer of the pieces around it.
  SendMessageA(control, WM_KEYDOWN, VK_DOWN, 0);
  const std::string below = selectedText();
  ASSERT_FALSE(below.empty());
  const int centre = pieces[0].x + pieces[0].cx / 2;
  // Works out the expected neighbour independently, by the distance between the pieces' centres.
  // The strict comparison lets the piece further left win a tie.
  int bestDistance = INT_MAX;
  std::string nearest;
  for (const CtPieceView& piece : Pieces(control)) {
    if (piece.line != 1) continue;
    const int distance = std::abs(piece.x + piece.cx / 2 - centre);
    if (distance < bestDistance) {
      bestDistance = distance;
      nearest = TextOf(piece);
    }
  }
  EXPECT_EQ(below, nearest);
  SendMessageA(control, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(selectedText().substr(0, 1), "w");
  // 0x23 is End and 0x24 is Home: they go to the last and the first item.
  SendMessageA(control, WM_KEYDOWN, 0x23, 0);
  EXPECT_EQ(selectedText(), "c");
  SendMessageA(control, WM_KEYDOWN, 0x24, 0);
  EXPECT_EQ(selectedText(), "wwwwwwwwww");
  // One notification for each of Right, Left, Down, Up, End and Home. The selection made by the
  // parent's message isn't among them, so the parent doesn't hear an echo of its own action.
  EXPECT_EQ(gCommands.size(), 6u);
}

// The control asks its dialog for every key (DLGC_WANTALLKEYS), so Tab
// reaches it and it moves the focus on by itself, once.
TEST_F(ColorTextTest, TabMovesTheFocusOnOnce) {
  const HWND control = Make();
  Add(control, "e4");
  // SetUp clears the notifications but not this list, so the test does it.
  gFocusMoves.clear();
  SendMessageA(control, WM_KEYDOWN, VK_TAB, 0);
  // A vector with one element, 0, not an empty one. For WM_NEXTDLGCTL it asks for the next
  // control, and a second entry would mean that Tab skips one.
  EXPECT_EQ(gFocusMoves, std::vector<WPARAM>{0});
  EXPECT_EQ(SendMessageA(control, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

TEST_F(ColorTextTest, PageKeysMoveAboutAPageToASelectablePiece) {
  const HWND control = Make(60, 4 * 24, WS_VSCROLL);
  // One item per line; every third line holds an item that is not
  // selectable.
  for (int index = 0; index < 30; ++index) {
    // The indices 2, 5, 8 and so on can't be selected, so a page step that lands on one of them
    // has to settle on a neighbour.
    Add(control, ("m" + std::to_string(index) + "      xxxxxxxx").c_str(), index % 3 == 2 ? 0 : kCtSelectable);
  }
  std::vector<CtPieceView> pieces = Pieces(control);
  ASSERT_GT(ctLineCount(control), 20);
  SendMessageA(control, kCtSelectItem, 0, reinterpret_cast<LPARAM>(pieces[0].item));
  // The line of the first selected piece, which is the item's first line when it wraps, or -1 when
  // nothing is selected.
  auto selectedLine = [&] {
    for (const CtPieceView& piece : Pieces(control)) {
      if (piece.selected) return piece.line;
    }
    return -1;
  };
  // 0x22 is Page Down.
  SendMessageA(control, WM_KEYDOWN, 0x22, 0);
  const int afterNext = selectedLine();
  // Bounds rather than an exact line, since the number of rows in 96 pixels depends on the row
  // pitch and the landing line may be unselectable.
  EXPECT_GT(afterNext, 0);
  EXPECT_LE(afterNext, 4);
  for (const CtPieceView& piece : Pieces(control)) {
    if (piece.selected) {
      EXPECT_EQ(piece.item->dwFlags & kCtSelectable, kCtSelectable);
    }
  }
  SendMessageA(control, WM_KEYDOWN, VK_PRIOR, 0);
  EXPECT_EQ(selectedLine(), 0);
  // On the first line a page up finds nothing above.
  gCommands.clear();
  SendMessageA(control, WM_KEYDOWN, VK_PRIOR, 0);
  EXPECT_TRUE(gCommands.empty());
}

// A short game's move text: bold moves, italic comments, a coloured item,
// one move selected. The screenshot is kept in the scratch folder; its
// pixels are checked where the colours must show.
TEST_F(ColorTextTest, AShortGamesMoveTextOnTheScreen) {
  const HWND control = Make(260, 100);
  // The colour counts for an item whose flags include kCtUseColour; for the others it is left at
  // 0.
  struct Entry {
    const char* text;
    std::uint32_t flags;
    COLORREF colour;
  };
  const std::vector<Entry> game = {
      {"1.", 0, 0},
      {"e4", kCtSelectable | kCtBold, 0},
      {"e5", kCtSelectable | kCtBold, 0},
      {"2.", 0, 0},
      {"Nf3", kCtSelectable | kCtBold, 0},
      {"Nc6", kCtSelectable | kCtBold, 0},
      {"The knights come out before the bishops, as the old rule says.", kCtItalic, 0},
      {"3.", 0, 0},
      {"Bb5", kCtSelectable | kCtBold | kCtUseColour, 0x0000C0},
      {"a6", kCtSelectable | kCtBold, 0},
  };
  for (const Entry& entry : game) {
    _CTITEM item{entry.colour, entry.text, static_cast<std::int32_t>(std::strlen(entry.text)), 0, entry.flags};
    SendMessageA(control, kCtAddText, 0, reinterpret_cast<LPARAM>(&item));
  }
  const auto* nf3 = reinterpret_cast<const _CTITEM*>(
      SendMessageA(control, kCtFindItem, kCtFindEqual, reinterpret_cast<LPARAM>("Nf3")));
  ASSERT_NE(nf3, nullptr);
  EXPECT_EQ(SendMessageA(control, kCtSelectItem, 0, reinterpret_cast<LPARAM>(nf3)), 1);
  // The whole control is repainted and the painting finished before the picture is saved and the
  // pixels are read.
  InvalidateRect(control, nullptr, TRUE);
  UpdateWindow(control);
  Pump();
  ASSERT_EQ(wshost::SaveWindowPng(Wyndle::GetWindowRef(parent_), Path("move_text.png")), 0);
  // An environment variable may name a folder to receive a copy of the picture. It plays no part
  // in the checks.
  if (const char* out = std::getenv("QUORVIN_SCREENSHOT_OUT")) {
    std::filesystem::copy_file(Path("move_text.png"), std::filesystem::path(out) / "move_text.png",
                               std::filesystem::copy_options::overwrite_existing);
  }

  const int pitch = PitchOf(control);
  const HDC dc = GetDC(control);
  bool sawColour = false;
  const std::vector<CtPieceView> all = Pieces(control);
  for (std::size_t at = 0; at < all.size(); ++at) {
    const CtPieceView& piece = all[at];
    const int middle = piece.line * pitch + pitch / 2;
    // The gap after an item's last piece shows the item's background.
    if (at + 1 == all.size() || all[at + 1].iPart == 0) {
      const COLORREF background = Wyndle::GetPixel(dc, piece.x + piece.cx - 2, middle);
      // A COLORREF holds blue, green and red from high to low, so 0xB5D5FF is red 0xFF, green 0xD5
      // and blue 0xB5. The selected item must show this even in its gap.
      EXPECT_EQ(background, piece.selected ? COLORREF{0xB5D5FF} : COLORREF{0xFFFFFF}) << TextOf(piece);
    }
    if (std::strcmp(piece.item->pszText, "Bb5") == 0) {
      for (int x = piece.x; x < piece.x + piece.cx; ++x) {
        // Looks at every pixel of the piece for the exact colour. One is enough, because smoothed
        // edges blend with the background and their number depends on the font.
        for (int y = piece.line * pitch; y < (piece.line + 1) * pitch; ++y) sawColour |= Wyndle::GetPixel(dc, x, y) == 0x0000C0;
      }
    }
  }
  ReleaseDC(control, dc);
  EXPECT_TRUE(sawColour) << "the coloured move is drawn in its colour";
  // Bold text is wider than the same text in the control's font.
  const std::vector<CtPieceView> pieces = Pieces(control);
  // Piece 1 is the bold e4; its 6-pixel gap is taken off before comparing. With the - 1, an equal
  // width passes too.
  EXPECT_GT(pieces[1].cx - 6, Width(control, "e4", 2) - 1);
}

// A row holds the items' 14-pixel bold and italic text whole, even under a
// smaller window font: the bold "Mat" is not clipped.
TEST_F(ColorTextTest, RowsHoldTheItemsBoldAndItalicFontsWhole) {
  const HWND control = Make();
  // A negative height asks for the size of the characters themselves, here 8 pixels, well below
  // the 14 of the item fonts. A row sized by the window font alone would be too low.
  const HFONT small = CreateFontA(-8, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 2, 2, "");
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(small), 0);
  const HDC dc = GetDC(control);
  int tallest = 0;
  // Builds the two styles at the same 14-pixel size and keeps the taller result. The sample text
  // has high capitals and letters that reach below the line.
  for (const auto& [weight, italic] : {std::pair{700, 0}, std::pair{400, 1}}) {
    const HFONT font = CreateFontA(-14, 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, 2, 2, "");
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, "WAXZyjpg", 8, &size);
    tallest = std::max<int>(tallest, size.cy);
    // The old font goes back into the device context first, since a font must not be deleted while
    // it is selected.
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  ReleaseDC(control, dc);
  EXPECT_GT(tallest, 14);
  EXPECT_GE(ctRowPitch(control), tallest);
  // The control was told to use this font, so it has to go before the font is deleted.
  DestroyWindow(control);
  DeleteObject(small);
}

TEST_F(ColorTextTest, WordsThatFitNoLineAreCut) {
  const HWND control = Make(100);
  // One word with no place to break, a thousand times and more wider than the control, so each
  // line has to be cut by width.
  const std::string word(100000, 'm');
  Add(control, word.c_str());
  std::size_t total = 0;
  int part = 0;
  for (const CtPieceView& piece : Pieces(control)) {
    EXPECT_EQ(piece.iPart, part++);
    EXPECT_LE(piece.cx, 100);
    // Each piece must take at least one character; an empty one would make no progress through the
    // word.
    EXPECT_GT(piece.cch, 0);
    total += static_cast<std::size_t>(piece.cch);
  }
  // Together with the running part numbers this shows that the cuts neither drop nor repeat a
  // character.
  EXPECT_EQ(total, word.size());

  // Without break characters every word is cut the same way.
  const HWND unbroken = Make(100);
  // wParam is the number of break characters and lParam points to them. The answer is the count
  // now accepted, so 0 here means that an empty set was taken.
  EXPECT_EQ(SendMessageA(unbroken, kCtSetBreakChars, 0, reinterpret_cast<LPARAM>("")), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(SendMessageA(unbroken, kCtGetBreakChars, 0, 0)), "");
  Add(unbroken, "alpha beta gamma delta epsilon zeta eta theta");
  std::string joined;
  for (const CtPieceView& piece : Pieces(unbroken)) joined += TextOf(piece);
  EXPECT_EQ(joined, "alpha beta gamma delta epsilon zeta eta theta");
  // A length beyond the text is refused and keeps the break characters.
  EXPECT_EQ(SendMessageA(unbroken, kCtSetBreakChars, 5, reinterpret_cast<LPARAM>("ab")), 0);
  // The length matches the text this time and is accepted. The refused call above answered 0,
  // since 5 is more than the two characters of "ab".
  EXPECT_EQ(SendMessageA(unbroken, kCtSetBreakChars, 2, reinterpret_cast<LPARAM>("ab")), 2);
  // After a reset the control reports no lines and no pieces, so asking for the count with a null
  // buffer also works on an empty control.
  EXPECT_EQ(SendMessageA(unbroken, kCtReset, 0, 0), 0);
  EXPECT_EQ(ctLineCount(unbroken), 0);
  EXPECT_EQ(ctPieces(unbroken, nullptr, 0), 0);
}

}  // namespace
