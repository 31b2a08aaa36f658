/*
 * Runs a modal dialog in which the user filters a list of personalities, scrolls through four
 * cards and picks one. DoSelectPersonality puts a Window on its stack and points gWindow at it;
 * the procedures and helpers below share their state through that pointer. A filter click goes
 * through Rescan, which rebuilds the visible list, and then RefreshCards and UpdateBio show the
 * result. Cards hold only an index into the loaded entries and report clicks to the dialog by slot
 * number. The chosen name is copied out before the dialog's destruction empties the list.
 */
#include "personality_selection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "CQuorvinGame.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "cgui.h"
#include "cursors.h"
#include "dat_archive.h"
#include "data_slots.h"
#include "dialog_utilities.h"
#include "gui_setup.h"
#include "personality.h"
#include "personality_list.h"
#include "rooms.h"
#include "tab_messages.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

// The scroll bar's own position reports (wParam = position).
constexpr UINT kScrollTrack = 0x8612, kScrollClamped = 0x8614;
constexpr INT_PTR kMovableModal = 4;

// Resources.
constexpr char kDialog[] = "SELECT_PERSONALITY";
constexpr int kFilterPage = 1925, kBioPage = 1927;
constexpr UINT kFilterTitle = 1056, kBioTitle = 1057, kRatingLine = 1299;
constexpr int kTab = 1926, kScrollBar = 1918;
constexpr int kBioName = 1919, kBioRating = 1920, kBioText = 1921, kBioStyle = 1922, kBioCaption1 = 1923,
              kBioCaption2 = 1924;
// The filter boxes in the order of the filter flags.
constexpr int kFilterBoxes[persfilter::kCount] = {1904, 1905, 1906, 1907, 1908, 1909, 1962, 1955, 1956, 1957,
                                                  1958, 1959, 1960, 1961, 1910, 1911, 1912, 1913, 1914};
// These four boxes and the four below swap places by mode: FilterPersonalityProc shows one set and
// hides the other. Both sets also stand in kFilterBoxes, so hidden boxes are still read as flags.
constexpr int kAdultAgeBoxes[] = {1962, 1955, 1956, 1957};
constexpr int kKidsAgeBoxes[] = {1958, 1959, 1960, 1961};

// The cards.
constexpr char kCardClass[] = "QVXKPersClass";
constexpr int kCards = 4;
constexpr int kCardWidth = 239, kCardHeight = 110;
constexpr UINT kCardClassStyle = 0x40;
constexpr DWORD kCardStyle = 0x1000;
// Byte offsets into a card window's extra memory: two LONGs of four bytes, which is why
// RegisterCardClass reserves 8.
constexpr int kCardEntryLong = 0, kCardSlotLong = 4;
constexpr int kPictureX = 8, kPictureY = 8;
constexpr RECT kTextFrame{88, 8, 231, 105};
// Text colours are read red in the low byte; the drawing layer reads a
// pen's colour with red in the high byte.
constexpr COLORREF TextRgb(int red, int green, int blue) {
  // TextRgb(10, 13, 15) gives 0x0F0D0A.
  return static_cast<COLORREF>(red | (green << 8) | (blue << 16));
}
constexpr COLORREF PenRgb(int red, int green, int blue) {
  // PenRgb(0, 0, 200) gives 0x0000C8, where TextRgb would give 0xC80000, so the two kinds of
  // colour must not be exchanged.
  return static_cast<COLORREF>((red << 16) | (green << 8) | blue);
}
constexpr COLORREF kFrameGrey = PenRgb(136, 136, 136);
constexpr COLORREF kCardText = TextRgb(10, 13, 15);
// The selection border from the outermost ring inwards, one pixel each.
constexpr COLORREF kSelectionBlues[] = {PenRgb(0, 0, 100), PenRgb(0, 0, 200), PenRgb(0, 0, 100)};
constexpr WORD kSystemArrow = 32512;

// The state of one open dialog. WM_DESTROY resets the list, the pages and the dialog handle, but
// leaves chosen for DoSelectPersonality to read afterwards.
struct Window {
  PersonalityListMode mode;
  PersonalitySelection list;
  HWND dialog = nullptr;
  // Indexed by tab: 0 is the filter page, 1 the biography page.
  HWND pages[2] = {};
  HWND cards[kCards] = {};
  int openTab = 0;
  // The picked entry's name with ".QVP" added, or empty after a cancel or when nothing was
  // selected.
  std::string chosen;
};
// Set only while DoSelectPersonality is running its dialog; a non-null value also makes a second
// call return at once.
Window* gWindow = nullptr;

bool KidsMode() { return gWindow != nullptr && gWindow->mode.kidsOnly; }

// ---- Pictures ----

// The faces read once and kept for the life of the process.
class PictureCache {
 public:
  ~PictureCache() {
    for (auto& [name, picture] : pictures_)
      if (picture != nullptr) datUnloadItem(picture);
  }
  // Returns a bitmap the cache owns, so callers must not unload it. A null or empty name gives
  // null without a lookup.
  const BITMAPINFOHEADER* Find(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    const auto known = pictures_.find(name);
    if (known != pictures_.end()) return known->second;
    BITMAPINFOHEADER* picture = Load(name);
    // A failed load is stored as null too, so a missing picture is not searched for again at each
    // repaint.
    pictures_[name] = picture;
    return picture;
  }

 private:
  static BITMAPINFOHEADER* Load(const char* name) {
    void* item = nullptr;
    std::uint32_t size = 0;
    if (!loadDataFileItem(name, dataslot::kFaces, &item, nullptr, nullptr, &size, 0) || item == nullptr) return nullptr;
    // The size is tested first so that an item too short for a header is never handed to the swap.
    // A rejected item is unloaded here, because the cache would only remember null for it.
    if (size < sizeof(BITMAPINFOHEADER) || !CQuorvinGame::SwapBitmapByName(name, static_cast<BITMAPINFO*>(item), size)) {
      datUnloadItem(item);
      return nullptr;
    }
    return static_cast<BITMAPINFOHEADER*>(item);
  }
  std::map<std::string, BITMAPINFOHEADER*> pictures_;
};
PictureCache& Pictures() {
  static PictureCache cache;
  return cache;
}

// Finds the pixels behind the header and the colour table or masks. An 8-bit picture with a
// 40-byte header and biClrUsed 0 has 256 colours of 4 bytes, so its pixels start at 40 + 1024 =
// 1064; an uncompressed 24-bit one has no table and starts at 40.
const void* DibBits(const BITMAPINFOHEADER* dib) {
  constexpr DWORD kBitFields = 3;
  DWORD colours = dib->biCompression == kBitFields ? 3 : 0;
  if (dib->biBitCount <= 8) colours = dib->biClrUsed != 0 ? dib->biClrUsed : 1u << dib->biBitCount;
  return reinterpret_cast<const std::uint8_t*>(dib) + dib->biSize + colours * 4;
}

// ---- The list and what shows it ----

const PersonalityListEntry* Entry(int index) {
  // An index out of range, including the -1 used for "none", gives null. The pointer leads into
  // the entries vector and lasts only until that vector is replaced or cleared.
  if (gWindow == nullptr || index < 0 || index >= static_cast<int>(gWindow->list.entries.size())) return nullptr;
  return &gWindow->list.entries[static_cast<std::size_t>(index)];
}

std::string RatingLine(int rating) {
  char line[kStringResourceBufferSize];
  // The resource string is itself the format, so it must take exactly one int.
  std::snprintf(line, sizeof line, getStringResource(kRatingLine), rating);
  return line;
}

std::string StyleText(const PersonalityListEntry& entry) {
  // personalityStyleText wants a whole record, so the entry's style text is copied into a zeroed
  // one. The last byte is forced to zero, which cuts one character from a text that fills the
  // field.
  tag_PERSONALITY record{};
  std::memcpy(record.styleText, entry.styleText, sizeof record.styleText);
  record.styleText[sizeof record.styleText - 1] = '\0';
  return personalityStyleText(record, entry.rating);
}

void ClearBio() {
  if (gWindow == nullptr || gWindow->pages[1] == nullptr) return;
  for (int id : {kBioName, kBioRating, kBioText, kBioStyle}) SetDlgItemTextA(gWindow->pages[1], id, "");
}

void UpdateBio() {
  const PersonalityListEntry* entry = Entry(gWindow == nullptr ? -1 : gWindow->list.selected);
  if (entry == nullptr) {
    ClearBio();
    return;
  }
  const HWND page = gWindow->pages[1];
  SetDlgItemTextA(page, kBioName, entry->name);
  SetDlgItemTextA(page, kBioRating, RatingLine(entry->rating).c_str());
  // The biography may fill its array with no terminator, so its length is bounded by the array's
  // size.
  SetDlgItemTextA(page, kBioText, std::string(entry->biography, strnlen(entry->biography, sizeof entry->biography)).c_str());
  SetDlgItemTextA(page, kBioStyle, StyleText(*entry).c_str());
}

void RefreshCards() {
  if (gWindow == nullptr) return;
  const auto& visible = gWindow->list.visible;
  for (int slot = 0; slot < kCards; ++slot) {
    const std::size_t position = static_cast<std::size_t>(gWindow->list.top + slot);
    // A slot past the end of the visible list gets -1 and paints no entry: with three visible
    // entries and top 0, slots 0 to 2 are filled and slot 3 is empty.
    const int index = position < visible.size() ? visible[position] : -1;
    SendMessageA(gWindow->cards[slot], kCardSetEntry, 0, index);
    // kCardSetEntry only stores the index, so the repaint has to be asked for separately.
    InvalidateRect(gWindow->cards[slot], nullptr, TRUE);
  }
}

void SetScrollBar(HWND dialog) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = gWindow->list.scrollMaximum;
  info.nPage = static_cast<UINT>(gWindow->list.scrollPage);
  info.nPos = gWindow->list.top;
  SendDlgItemMessageA(dialog, kScrollBar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
}

PersonalityFilters FiltersOnPage(HWND page) {
  PersonalityFilters filters{};
  // Box i sets flag i, so kFilterBoxes must keep the order of the flags. Disabled and hidden boxes
  // keep their check marks and count here as well.
  for (int i = 0; i < persfilter::kCount; ++i) filters.on[i] = IsDlgButtonChecked(page, kFilterBoxes[i]) == BST_CHECKED;
  return filters;
}

void UpdateFlags(HWND page) {
  // Stores the boxes in the shared filters, from which FilterPersonalityProc checks them when the
  // dialog is next opened.
  if (page != nullptr) personalityFilters() = FiltersOnPage(page);
}

// Filters the entries already in memory; nothing is reloaded. It updates the scroll bar and the OK
// button, but callers must follow it with RefreshCards and UpdateBio.
void Rescan(HWND page) {
  RescanPersonalities(gWindow->list, FiltersOnPage(page), KidsMode(), roomGetMode());
  SetScrollBar(gWindow->dialog);
  EnableWindow(GetDlgItem(gWindow->dialog, IDOK), gWindow->list.okEnabled ? TRUE : FALSE);
}

// The last first position from which four cards still show entries.
int LastTop() { return std::max(0, static_cast<int>(gWindow->list.visible.size()) - kCards); }

void ScrollTo(HWND dialog, int top) {
  // With 10 visible entries LastTop is 6, so a page down from 5 asks for 9 and lands on 6. With
  // four or fewer the top stays 0.
  top = std::clamp(top, 0, LastTop());
  // Repeated track reports for the same position end here without repainting the cards.
  if (top == gWindow->list.top) return;
  gWindow->list.top = top;
  SetScrollBar(dialog);
  RefreshCards();
}

void OnScroll(HWND dialog, int code, int position) {
  // The position counts only for the two thumb codes. The other moves may overshoot either end,
  // since ScrollTo clamps them.
  const int top = gWindow->list.top;
  switch (code) {
    case SB_LINEUP: ScrollTo(dialog, top - 1); break;
    case SB_LINEDOWN: ScrollTo(dialog, top + 1); break;
    case SB_PAGEUP: ScrollTo(dialog, top - kCards); break;
    case SB_PAGEDOWN: ScrollTo(dialog, top + kCards); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(dialog, position); break;
    default: break;
  }
}

void OnCardClicked(int slot) {
  const std::size_t position = static_cast<std::size_t>(gWindow->list.top + slot);
  if (slot < 0 || slot >= kCards || position >= gWindow->list.visible.size()) return;
  // The visible list maps a position to an index in entries: with top 3, a click on slot 1 selects
  // visible[4]. Clicks on empty cards have already returned.
  gWindow->list.selected = gWindow->list.visible[position];
  RefreshCards();
  UpdateBio();
}

// ---- The pages ----

INT_PTR CALLBACK FilterPersonalityProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  // Reads gWindow->mode without a test, so gWindow must be set before this page is created.
  if (message == WM_INITDIALOG) {
    const PersonalityFilters& filters = personalityFilters();
    for (int i = 0; i < persfilter::kCount; ++i)
      CheckDlgButton(page, kFilterBoxes[i], filters.on[i] ? BST_CHECKED : BST_UNCHECKED);
    const PersonalityListMode& mode = gWindow->mode;
    for (int id : kAdultAgeBoxes) Wyndle::ShowWindow(GetDlgItem(page, id), mode.kidsOnly ? SW_HIDE : SW_SHOW);
    for (int id : kKidsAgeBoxes) Wyndle::ShowWindow(GetDlgItem(page, id), mode.kidsOnly ? SW_SHOW : SW_HIDE);
    const auto disable = [page](std::initializer_list<int> ids) {
      for (int id : ids) EnableWindow(GetDlgItem(page, id), FALSE);
    };
    // Disabling leaves the check mark as it was, so a flag saved as on still reaches the rescan.
    if (mode.kidsOnly) disable({1904, 1906, 1907});
    if (mode.factoryOnly) disable({1906, 1907});
    if (mode.xboardOnly) disable({1904, 1905, 1906, 1908, 1909, 1910, 1911, 1912, 1913, 1914, 1962, 1955, 1956, 1957});
    // This box is hidden in every mode, though its flag is still read with the rest.
    Wyndle::ShowWindow(GetDlgItem(page, 1907), SW_HIDE);
    return TRUE;
  }
  if (message != WM_COMMAND || gWindow == nullptr) return FALSE;
  const int id = LOWORD(wParam);
  if (std::find(std::begin(kFilterBoxes), std::end(kFilterBoxes), id) == std::end(kFilterBoxes)) return FALSE;
  // The rescan must come first, because the cards and the biography are drawn from the visible
  // list and selection it leaves.
  Rescan(page);
  RefreshCards();
  UpdateBio();
  return TRUE;
}

// Sets fonts only; UpdateBio fills in the texts. When a font is null the controls keep the one
// they have.
INT_PTR CALLBACK MorePersonalityProc(HWND page, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  for (int id : {kBioName, kBioCaption1, kBioCaption2})
    if (hChessLargeFont != nullptr) SendDlgItemMessageA(page, id, WM_SETFONT, reinterpret_cast<WPARAM>(hChessLargeFont), 0);
  if (HFONT text = cguiGetFont(2); text != nullptr)
    for (int id : {kBioText, kBioStyle}) SendDlgItemMessageA(page, id, WM_SETFONT, reinterpret_cast<WPARAM>(text), 0);
  return TRUE;
}

void CreatePages(HWND dialog) {
  const HWND tab = GetDlgItem(dialog, kTab);
  gWindow->pages[0] = CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kFilterPage), tab, &FilterPersonalityProc, 0);
  gWindow->pages[1] = CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kBioPage), tab, &MorePersonalityProc, 0);
  const UINT titles[] = {kFilterTitle, kBioTitle};
  for (int index = 0; index < 2; ++index) {
    char caption[kStringResourceBufferSize];
    std::snprintf(caption, sizeof caption, "%s", getStringResource(titles[index]));
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    SendMessageA(tab, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
  }
  RECT display{};
  GetClientRect(tab, &display);
  // Turns the tab control's client rectangle into the area left for a page. It is measured after
  // the captions are inserted, as the tabs take part of the space.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (HWND page : gWindow->pages)
    if (page != nullptr)
      SetWindowPos(page, nullptr, display.left, display.top, display.right - display.left,
                   display.bottom - display.top, SWP_NOZORDER);
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so ShowTab is not reached and the pages are shown and
  // hidden by hand below.
  SendMessageA(tab, TCM_SETCURSEL, 0, 0);
  gWindow->openTab = 0;
  Wyndle::ShowWindow(gWindow->pages[1], SW_HIDE);
  Wyndle::ShowWindow(gWindow->pages[0], SW_SHOW);
}

void ShowTab(int index) {
  // Also drops the -1 that TCM_GETCURSEL gives when no tab is selected.
  if (index < 0 || index > 1) return;
  Wyndle::ShowWindow(gWindow->pages[gWindow->openTab], SW_HIDE);
  gWindow->openTab = index;
  SetWindowPos(gWindow->pages[index], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Wyndle::ShowWindow(gWindow->pages[index], SW_SHOW);
}

// ---- The dialog ----

void OnInitDialog(HWND dialog) {
  // The order matters: Rescan needs the stored dialog handle, the loaded entries and the filter
  // page's boxes, and RefreshCards needs the card windows.
  curSetCursor(dialog, 0);
  gWindow->dialog = dialog;
  for (int slot = 0; slot < kCards; ++slot) {
    // The slot number travels as the creation parameter, and the card keeps it to report its
    // clicks. The cards stack at y 0, 110, 220 and 330.
    gWindow->cards[slot] = CreateWindowExA(0, kCardClass, "", WS_CHILD | WS_VISIBLE | kCardStyle, 0, slot * kCardHeight,
                                           kCardWidth, kCardHeight, dialog, nullptr, hInstApp,
                                           reinterpret_cast<LPVOID>(static_cast<INT_PTR>(slot)));
  }
  gWindow->list.entries = loadPersonalityList(gWindow->mode);
  CreatePages(dialog);
  Rescan(gWindow->pages[0]);
  RefreshCards();
  UpdateBio();
  centerWindowInParent(dialog, GetParent(dialog));
  curSetCursor(dialog, 2);
}

// Must finish its reading before the dialog is destroyed, since WM_DESTROY closes the pages and
// empties the list. The filters are kept after a cancel as well as after OK.
void EndSelection(HWND dialog, bool chosen) {
  UpdateFlags(gWindow->pages[0]);
  const PersonalityListEntry* entry = Entry(gWindow->list.selected);
  gWindow->chosen = chosen && entry != nullptr ? std::string(entry->name) + ".QVP" : std::string();
  EndDialog(dialog, chosen ? 1 : 0);
}

INT_PTR CALLBACK SelectPersonalityProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case kCardClicked: OnCardClicked(static_cast<int>(wParam)); return TRUE;
    // The scroll message carries only 16 bits of position, sign-extended here; the bar's own
    // reports below pass it whole in wParam.
    case WM_VSCROLL: OnScroll(dialog, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return TRUE;
    case kScrollTrack:
    case kScrollClamped: ScrollTo(dialog, static_cast<int>(wParam)); return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != kTab || header->code != TCN_SELCHANGE) return FALSE;
      ShowTab(static_cast<int>(SendDlgItemMessageA(dialog, kTab, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndSelection(dialog, true);
      else if (LOWORD(wParam) == IDCANCEL) EndSelection(dialog, false);
      else return FALSE;
      return TRUE;
    case WM_DESTROY:
      for (HWND& page : gWindow->pages) {
        // The handles are cleared as the pages go, so that ClearBio and selectPersonalityPage see
        // null instead of a dead window.
        if (page != nullptr) DestroyWindow(page);
        page = nullptr;
      }
      gWindow->list = PersonalitySelection{};
      gWindow->dialog = nullptr;
      return FALSE;
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}

// ---- A card ----

void DrawFrameRect(HDC dc, const RECT& rect, COLORREF colour) {
  // The hollow brush leaves the inside untouched. The old pen goes back before DeleteObject,
  // because a pen still selected into a device context must not be deleted. Rectangle leaves out
  // the right and bottom edges, so kTextFrame's last column is 230 and its last row 104.
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

std::string Capitals(const char* text) {
  std::string upper(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // accented letters can have.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

void PaintCard(HWND card, HDC dc) {
  const PersonalityListEntry* entry = Entry(static_cast<int>(GetWindowLongA(card, kCardEntryLong)));
  if (entry == nullptr) return;
  if (const BITMAPINFOHEADER* picture = Pictures().Find(entry->picture)) {
    // A top-down bitmap has a negative height; -100 is drawn as 100 rows.
    const int height = std::abs(static_cast<int>(picture->biHeight));
    StretchDIBits(dc, kPictureX, kPictureY, picture->biWidth, height, 0, 0, picture->biWidth, height, DibBits(picture),
                  reinterpret_cast<const BITMAPINFO*>(picture), DIB_RGB_COLORS, SRCCOPY);
  }
  DrawFrameRect(dc, kTextFrame, kFrameGrey);
  RECT text{kTextFrame.left + 2, kTextFrame.top + 2, kTextFrame.right - 2, kTextFrame.bottom - 2};
  SetTextColor(dc, kCardText);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, cguiGetFont(0));
  const std::string name = Capitals(entry->name);
  DrawTextA(dc, name.c_str(), -1, &text, DT_SINGLELINE | DT_END_ELLIPSIS);
  // The name starts at y 10, the rating at 26 and the tagline at 46. A grandmaster has no rating
  // line, so the tagline moves up to 30.
  if (entry->type != kPersonalityGrandmaster) {
    text.top += 16;
    const std::string rating = RatingLine(entry->rating);
    DrawTextA(dc, rating.c_str(), -1, &text, DT_SINGLELINE);
  }
  text.top += 20;
  const std::string tagline(entry->tagline, strnlen(entry->tagline, sizeof entry->tagline));
  DrawTextA(dc, tagline.c_str(), -1, &text, 0);
  SelectObject(dc, oldFont);
  // Drawn last so that the border lies over the picture and text. Each pass shrinks the rectangle
  // by one pixel a side: 239 by 110, 237 by 108, then 235 by 106.
  if (gWindow != nullptr && static_cast<int>(GetWindowLongA(card, kCardEntryLong)) == gWindow->list.selected) {
    RECT border{};
    GetClientRect(card, &border);
    for (COLORREF blue : kSelectionBlues) {
      DrawFrameRect(dc, border, blue);
      InflateRect(&border, -1, -1);
    }
  }
}

LRESULT CALLBACK PersonalityWndProc(HWND card, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // Extra window memory starts as zero, which would mean the first entry, so the card is
      // marked empty until RefreshCards fills it.
      SetWindowLongA(card, kCardEntryLong, -1);
      SetWindowLongA(card, kCardSlotLong, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 0;
    }
    case kCardSetEntry: SetWindowLongA(card, kCardEntryLong, lParam); return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(card, &paint);
      PaintCard(card, dc);
      EndPaint(card, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // The card sends its slot, not its entry; OnCardClicked works out the entry from the current
      // scroll position.
      SendMessageA(GetParent(card), kCardClicked, static_cast<WPARAM>(GetWindowLongA(card, kCardSlotLong)), 0);
      return 0;
    default: return DefWindowProcA(card, message, wParam, lParam);
  }
}

bool RegisterCardClass() {
  WNDCLASSA card{};
  card.style = kCardClassStyle;
  card.lpfnWndProc = &PersonalityWndProc;
  card.cbWndExtra = 8;
  card.hInstance = hInstApp;
  card.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kSystemArrow));
  card.lpszClassName = kCardClass;
  return RegisterClassA(&card) != 0;
}

}  // namespace

// Blocks until the dialog closes. Returns 1 with the chosen name, without its extension, in name;
// every other outcome returns 0 and leaves name as it was.
int DoSelectPersonality(HWND parent, char* name, int factoryOnly, int kidsOnly, int xboardOnly, int maxRating,
                        std::size_t nameSize) {
  if (name == nullptr || nameSize == 0 || gWindow != nullptr) return 0;
  char* archive = requireDatFile(dataslot::kFaces, 1);
  if (archive == nullptr) return 0;
  // The class must exist before the dialog opens, because OnInitDialog creates the cards from it.
  if (!RegisterCardClass()) return 0;
  Window window;
  window.mode = PersonalityListMode{factoryOnly != 0, kidsOnly != 0, xboardOnly != 0, maxRating};
  // Set before the dialog runs, as its first messages already use gWindow, and cleared afterwards,
  // before the local it points to goes out of scope.
  gWindow = &window;
  const INT_PTR answer = qvDialogBoxParam(hInstApp, kDialog, parent, &SelectPersonalityProc, 0, 0);
  gWindow = nullptr;
  // Windows refuses to unregister a class that still has windows, so this waits until the dialog
  // and its cards are gone. It also lets the next call register the class again.
  UnregisterClassA(kCardClass, hInstApp);
  if (answer != 1 || window.chosen.empty()) return 0;
  // Cuts at the last dot, so only the added ending goes: "Rook.QVP" becomes "Rook", and a dot
  // inside the name survives. A name too long for nameSize is then truncated.
  const std::string chosen = window.chosen.substr(0, window.chosen.rfind('.'));
  std::snprintf(name, nameSize, "%s", chosen.c_str());
  return 1;
}

HWND selectPersonalityDialog() { return gWindow != nullptr ? gWindow->dialog : nullptr; }
HWND selectPersonalityPage(int index) {
  return gWindow != nullptr && index >= 0 && index < 2 ? gWindow->pages[index] : nullptr;
}
HWND selectPersonalityCard(int slot) {
  return gWindow != nullptr && slot >= 0 && slot < kCards ? gWindow->cards[slot] : nullptr;
}
SelectPersonalityState selectPersonalityState() {
  // Without an open dialog every field of the state is zero.
  if (gWindow == nullptr) return {};
  const PersonalitySelection& list = gWindow->list;
  return {list.top, list.selected, static_cast<int>(list.visible.size()), static_cast<int>(list.entries.size()),
          list.scrollMaximum, list.scrollPage};
}
const PersonalityListEntry* selectPersonalityEntry(int listIndex) { return Entry(listIndex); }
int selectPersonalityCardEntry(int slot) {
  const HWND card = selectPersonalityCard(slot);
  // Reads the index the card itself stores, so it tells what the card paints. The result -1 stands
  // for an empty card, a slot out of range or no open dialog.
  return card != nullptr ? static_cast<int>(GetWindowLongA(card, kCardEntryLong)) : -1;
}
