// Menu tracking: the menus of the menu bar pulled down by a press on their
// title, and menus popped up anywhere on the screen, each drawn as the
// pop-up buttons' menus are (a frameless window in the front layer, one row
// per item), with submenus opening beside their item. Releasing the mouse
// on an enabled item chooses it, as Return does on the item the arrow keys
// marked, and the user focus hears its command; Escape dismisses the menus,
// and a press on another title of the bar pulls that menu down instead.
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "Controls.h"
#include "Events.h"
#include "HostInput.h"
#include "controls_internal.h"

namespace {

constexpr int kRowHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kMargin = 2;
constexpr int kTextLeft = 20;
// Mac key codes of the keys that move through the menus.
enum : std::uint32_t {
  kReturnKeyCode = 0x24,
  kEnterKeyCode = 0x34,
  kKeypadEnterKeyCode = 0x4C,
  kEscapeKeyCode = 0x35,
  kLeftKeyCode = 0x7B,
  kRightKeyCode = 0x7C,
  kDownKeyCode = 0x7D,
  kUpKeyCode = 0x7E,
};

struct ShownMenu {
  MenuRef menu = nullptr;
  Rect content{};  // global
  WindowRef window = nullptr;
  int hovered = 0;  // item, 0 for none
};

int RowHeight(MenuRef menu, int item) {
  return IsMenuItemSeparator(menu, static_cast<MenuItemIndex>(item)) ? kSeparatorHeight : kRowHeight;
}

int ItemTop(MenuRef menu, int item) {
  int top = kMargin;
  for (int before = 1; before < item; ++before) top += RowHeight(menu, before);
  return top;
}

std::u16string ItemText(MenuRef menu, int item) {
  CFStringRef text = nullptr;
  if (CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(item), &text) != noErr) return {};
  std::u16string units = wshost::UnitsOf(text);
  CFRelease(text);
  return units;
}

// The name of a letter, digit, Tab or function key's virtual key code.
std::u16string VirtualKeyName(std::uint16_t code) {
  static const std::pair<std::uint16_t, const char16_t*> kNames[] = {
      {0x00, u"A"},   {0x0B, u"B"},   {0x08, u"C"},   {0x02, u"D"},   {0x0E, u"E"},   {0x03, u"F"},   {0x05, u"G"},
      {0x04, u"H"},   {0x22, u"I"},   {0x26, u"J"},   {0x28, u"K"},   {0x25, u"L"},   {0x2E, u"M"},   {0x2D, u"N"},
      {0x1F, u"O"},   {0x23, u"P"},   {0x0C, u"Q"},   {0x0F, u"R"},   {0x01, u"S"},   {0x11, u"T"},   {0x20, u"U"},
      {0x09, u"V"},   {0x0D, u"W"},   {0x07, u"X"},   {0x10, u"Y"},   {0x06, u"Z"},   {0x1D, u"0"},   {0x12, u"1"},
      {0x13, u"2"},   {0x14, u"3"},   {0x15, u"4"},   {0x17, u"5"},   {0x16, u"6"},   {0x1A, u"7"},   {0x1C, u"8"},
      {0x19, u"9"},   {0x30, u"Tab"}, {0x7A, u"F1"},  {0x78, u"F2"},  {0x63, u"F3"},  {0x76, u"F4"},  {0x60, u"F5"},
      {0x61, u"F6"},  {0x62, u"F7"},  {0x64, u"F8"},  {0x65, u"F9"},  {0x6D, u"F10"}, {0x67, u"F11"}, {0x6F, u"F12"},
      {0x69, u"F13"}, {0x6B, u"F14"}, {0x71, u"F15"}};
  for (const auto& [known, name] : kNames) {
    if (known == code) return name;
  }
  return {};
}

// The command key as the menu shows it beside the item, named as this
// keyboard types it: the Command key is Ctrl ("Ctrl+O"), Option is Alt
// ("Alt+H"); the Mac's own Control key, which no key here gives, shows as
// "Control+". Empty for none.
std::u16string KeyText(MenuRef menu, int item) {
  std::uint16_t key = 0;
  std::u16string name;
  if (GetMenuItemCommandKey(menu, static_cast<MenuItemIndex>(item), false, &key) == noErr && key != 0) {
    name = std::u16string(1, static_cast<char16_t>(key));
  } else if (GetMenuItemCommandKey(menu, static_cast<MenuItemIndex>(item), true, &key) == noErr && key != 0) {
    name = VirtualKeyName(key);
  }
  if (name.empty()) return {};
  std::uint8_t modifiers = 0;
  GetMenuItemModifiers(menu, static_cast<MenuItemIndex>(item), &modifiers);
  std::u16string shown;
  if ((modifiers & kMenuNoCommandModifier) == 0) shown += u"Ctrl+";
  if ((modifiers & kMenuControlModifier) != 0) shown += u"Control+";
  if ((modifiers & kMenuOptionModifier) != 0) shown += u"Alt+";
  if ((modifiers & kMenuShiftModifier) != 0) shown += u"Shift+";
  return shown + name;
}

MenuRef SubmenuOf(MenuRef menu, int item) {
  MenuRef submenu = nullptr;
  GetMenuItemHierarchicalMenu(menu, static_cast<MenuItemIndex>(item), &submenu);
  return submenu;
}

// An item the keys can move to: enabled and no separator.
bool Reachable(MenuRef menu, int item) {
  return !IsMenuItemSeparator(menu, static_cast<MenuItemIndex>(item)) &&
         IsMenuItemEnabled(menu, static_cast<MenuItemIndex>(item));
}

bool Chooseable(MenuRef menu, int item) {
  MenuRef submenu = nullptr;
  GetMenuItemHierarchicalMenu(menu, static_cast<MenuItemIndex>(item), &submenu);
  return item != 0 && submenu == nullptr && !IsMenuItemSeparator(menu, static_cast<MenuItemIndex>(item)) &&
         IsMenuItemEnabled(menu, static_cast<MenuItemIndex>(item));
}

void FillRect(CGContextRef context, double x, double y, double width, double height) {
  CGContextFillRect(context, CGRectMake(x, y, width, height));
}

void DrawCheck(CGContextRef context, double top) {
  for (int step = 0; step < 3; ++step) FillRect(context, 6 + step, top + 8 + step, 2, 2);
  for (int step = 0; step < 6; ++step) FillRect(context, 9 + step, top + 10 - step * 1.2, 2, 2);
}

void DrawArrow(CGContextRef context, double right, double top) {
  for (int column = 0; column < 5; ++column) {
    FillRect(context, right - 12 + column, top + 4 + column, 1, 10 - 2 * column);
  }
}

void DrawItem(CGContextRef context, const ShownMenu& shown, int item, double width) {
  const double top = ItemTop(shown.menu, item);
  if (IsMenuItemSeparator(shown.menu, static_cast<MenuItemIndex>(item))) {
    CGContextSetRGBFillColor(context, 0.8, 0.8, 0.8, 1);
    FillRect(context, 1, top + kSeparatorHeight / 2, width - 2, 1);
    return;
  }
  const bool enabled = IsMenuItemEnabled(shown.menu, static_cast<MenuItemIndex>(item));
  if (item == shown.hovered && enabled) {
    CGContextSetRGBFillColor(context, 0.18, 0.35, 0.72, 1);
    FillRect(context, 1, top, width - 2, kRowHeight);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
  } else {
    const double grey = enabled ? 0 : 0.6;
    CGContextSetRGBFillColor(context, grey, grey, grey, 1);
  }
  std::uint16_t mark = noMark;
  GetItemMark(shown.menu, static_cast<MenuItemIndex>(item), &mark);
  if (mark != noMark) DrawCheck(context, top);
  const std::string text = wshost::Utf8OfUnits(ItemText(shown.menu, item));
  CGContextShowTextAtPoint(context, kTextLeft, top + 13, text.data(), text.size());
  MenuRef submenu = nullptr;
  GetMenuItemHierarchicalMenu(shown.menu, static_cast<MenuItemIndex>(item), &submenu);
  if (submenu != nullptr) {
    DrawArrow(context, width, top);
    return;
  }
  const std::u16string key = KeyText(shown.menu, item);
  if (key.empty()) return;
  const std::string keyText = wshost::Utf8OfUnits(key);
  CGContextShowTextAtPoint(context, width - 10 - wshost::TextWidth(key), top + 13, keyText.data(), keyText.size());
}

OSStatus DrawMenu(EventHandlerCallRef, EventRef event, void* userData) {
  const auto& shown = *static_cast<ShownMenu*>(userData);
  CGContextRef context = nullptr;
  GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
  ControlRef root = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof root, nullptr, &root);
  if (context == nullptr || root == nullptr) return eventNotHandledErr;
  const double width = double(root->frame.size.width);
  const double height = double(root->frame.size.height);
  CGContextSetRGBFillColor(context, 0.97, 0.97, 0.97, 1);
  FillRect(context, 0, 0, width, height);
  CGContextSetRGBStrokeColor(context, 0.42, 0.42, 0.45, 1);
  CGContextStrokeRectWithWidth(context, CGRectMake(0.5, 0.5, width - 1, height - 1), 1);
  CGContextSelectFont(context, wshost::kControlFontName, wshost::kControlFontSize, kCGEncodingMacRoman);
  for (int item = 1; item <= CountMenuItems(shown.menu); ++item) DrawItem(context, shown, item, width);
  return noErr;
}

// The menu's size: as wide as its widest text and key, one row per item.
std::pair<int, int> MenuSize(MenuRef menu) {
  double widest = 80;
  for (int item = 1; item <= CountMenuItems(menu); ++item) {
    const std::u16string key = KeyText(menu, item);
    widest = std::max(widest, kTextLeft + wshost::TextWidth(ItemText(menu, item)) + 30 +
                                  (key.empty() ? 0 : wshost::TextWidth(key) + 10));
  }
  return {static_cast<int>(widest), ItemTop(menu, CountMenuItems(menu) + 1) + kMargin};
}

// Shows the menu with its top-left corner at the point, kept on the screen.
bool Show(ShownMenu& shown, int left, int top) {
  const auto [width, height] = MenuSize(shown.menu);
  const Rect screen = wshost::ScreenBounds();
  left = std::max<int>(screen.left, std::min(left, screen.right - width));
  top = std::max<int>(screen.top, std::min(top, screen.bottom - height));
  shown.content = Rect{static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                       static_cast<std::int16_t>(top + height), static_cast<std::int16_t>(left + width)};
  if (CreateNewWindow(kHelpWindowClass, kWindowNoAttributes, &shown.content, &shown.window) != noErr) return false;
  static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
  InstallEventHandler(GetControlEventTarget(HIViewGetRoot(shown.window)), &DrawMenu, 1, kDraw, &shown, nullptr);
  ShowWindow(shown.window);
  return true;
}

void Mark(ShownMenu& shown, int item) {
  shown.hovered = item;
  HIViewSetNeedsDisplay(HIViewGetRoot(shown.window), true);
  wshost::UpdateNow();
}

bool Contains(const Rect& rect, Point point) {
  return point.h >= rect.left && point.h < rect.right && point.v >= rect.top && point.v < rect.bottom;
}

int ItemAt(const ShownMenu& shown, Point global) {
  if (!Contains(shown.content, global)) return 0;
  const int y = global.v - shown.content.top;
  for (int item = 1; item <= CountMenuItems(shown.menu); ++item) {
    const int top = ItemTop(shown.menu, item);
    if (y >= top && y < top + RowHeight(shown.menu, item)) return item;
  }
  return 0;
}

// The open menus of one tracking: the root and the submenus opened from
// it, each beside the item it belongs to.
class MenuTracking {
 public:
  ~MenuTracking() { CloseFrom(0); }

  bool Open(MenuRef menu, int left, int top, int hovered) {
    shown_.push_back(std::make_unique<ShownMenu>());
    ShownMenu& added = *shown_.back();
    added.menu = menu;
    added.hovered = hovered;
    if (!Show(added, left, top)) {
      shown_.pop_back();
      return false;
    }
    return true;
  }
  void CloseFrom(size_t level) {
    while (shown_.size() > level) {
      if (shown_.back()->window != nullptr) DisposeWindow(shown_.back()->window);
      shown_.pop_back();
    }
  }
  bool Empty() const { return shown_.empty(); }
  // Opens the item's submenu beside it, unless that is open already.
  void OpenBeside(const ShownMenu& shown, int item, MenuRef submenu) {
    for (const auto& open : shown_) {
      if (open->menu == submenu) return;
    }
    Open(submenu, shown.content.right - 2, shown.content.top + ItemTop(shown.menu, item) - kMargin, 0);
  }
  // Follows the mouse: marks the item under it and opens its submenu. True
  // when the point is over one of the menus.
  bool Follow(Point global) {
    for (size_t level = shown_.size(); level-- > 0;) {
      ShownMenu& shown = *shown_[level];
      if (!Contains(shown.content, global)) continue;
      const int item = ItemAt(shown, global);
      if (item != shown.hovered) {
        CloseFrom(level + 1);
        Mark(shown, item);
        MenuRef submenu = SubmenuOf(shown.menu, item);
        if (submenu != nullptr && IsMenuItemEnabled(shown.menu, static_cast<MenuItemIndex>(item))) {
          OpenBeside(shown, item, submenu);
        }
      }
      wshost::UpdateNow();
      return true;
    }
    return false;
  }
  // Up and Down move the mark to the previous or next reachable item of
  // the innermost menu, round its ends; Right opens the marked item's
  // submenu and Left closes the innermost submenu; Return chooses the
  // marked item or opens its submenu. True when the key chose an item,
  // which then goes to `choice`.
  bool Key(std::uint32_t keyCode, std::pair<MenuRef, int>& choice) {
    ShownMenu& shown = *shown_.back();
    const int count = CountMenuItems(shown.menu);
    switch (keyCode) {
      case kDownKeyCode:
      case kUpKeyCode: {
        const int step = keyCode == kDownKeyCode ? 1 : count - 1;
        int item = shown.hovered == 0 ? (keyCode == kDownKeyCode ? 0 : 1) : shown.hovered;
        for (int tried = 0; tried < count; ++tried) {
          item = (item - 1 + step) % count + 1;
          if (Reachable(shown.menu, item)) {
            Mark(shown, item);
            break;
          }
        }
        return false;
      }
      case kLeftKeyCode:
        if (shown_.size() > 1) CloseFrom(shown_.size() - 1);
        return false;
      case kRightKeyCode:
      case kReturnKeyCode:
      case kEnterKeyCode:
      case kKeypadEnterKeyCode: {
        if (shown.hovered == 0 || !Reachable(shown.menu, shown.hovered)) return false;
        if (MenuRef submenu = SubmenuOf(shown.menu, shown.hovered)) {
          OpenBeside(shown, shown.hovered, submenu);
          if (shown_.size() > 1 && &shown != shown_.back().get()) Key(kDownKeyCode, choice);
          return false;
        }
        if (keyCode == kRightKeyCode) return false;
        choice = {shown.menu, shown.hovered};
        return true;
      }
      default: return false;
    }
  }

  // The chooseable item under the point, with its menu.
  std::pair<MenuRef, int> ChoiceAt(Point global) const {
    for (size_t level = shown_.size(); level-- > 0;) {
      const ShownMenu& shown = *shown_[level];
      if (!Contains(shown.content, global)) continue;
      const int item = ItemAt(shown, global);
      return Chooseable(shown.menu, item) ? std::pair{shown.menu, item} : std::pair<MenuRef, int>{nullptr, 0};
    }
    return {nullptr, 0};
  }

 private:
  std::vector<std::unique_ptr<ShownMenu>> shown_;
};

// The next mouse or key event of the tracking; false when the loop ends
// without one.
bool NextInput(EventRef* event) {
  static const EventTypeSpec kInput[] = {{kEventClassMouse, kEventMouseDown},
                                         {kEventClassMouse, kEventMouseUp},
                                         {kEventClassMouse, kEventMouseDragged},
                                         {kEventClassMouse, kEventMouseMoved},
                                         {kEventClassKeyboard, kEventRawKeyDown},
                                         {kEventClassKeyboard, kEventRawKeyRepeat}};
  return ReceiveNextEvent(static_cast<std::uint32_t>(std::size(kInput)), kInput, kEventDurationForever, true, event) == noErr;
}

Point GlobalOf(EventRef event) {
  HIPoint location{};
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof location, nullptr, &location);
  wshost::NoteMouseLocation(location);
  return Point{static_cast<std::int16_t>(location.y), static_cast<std::int16_t>(location.x)};
}

std::uint32_t KeyCodeOf(EventRef event) {
  std::uint32_t code = 0;
  GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
  return code;
}

// Where a tracking started: a press held on a menu-bar title (the title's
// span), or a menu popped up with no title.
struct TitleSpan {
  int left = 0, right = 0;
};

bool InSpan(const TitleSpan& span, Point global) {
  return global.v >= wshost::ScreenBounds().top && global.v < wshost::ScreenBounds().top + wshost::kMenuBarHeight && global.h >= span.left &&
         global.h < span.right;
}

// Tracks until an item is chosen or the menus are dismissed: a release on
// a chooseable item chooses it; the first release on the title (a click)
// or before the mouse moved into a menu keeps them open; any other release
// or press outside them, or Escape, dismisses them.
std::pair<MenuRef, int> Track(MenuTracking& tracking, const TitleSpan* title, bool buttonHeld,
                              std::optional<Point>* dismissingPress = nullptr) {
  bool keepOnRelease = true;
  EventRef event = nullptr;
  while (!tracking.Empty() && NextInput(&event)) {
    const std::uint32_t kind = GetEventKind(event);
    if (GetEventClass(event) == kEventClassKeyboard) {
      const std::uint32_t code = KeyCodeOf(event);
      ReleaseEvent(event);
      if (code == kEscapeKeyCode) return {nullptr, 0};
      std::pair<MenuRef, int> choice{nullptr, 0};
      if (tracking.Key(code, choice)) return choice;
      continue;
    }
    const Point global = GlobalOf(event);
    ReleaseEvent(event);
    const bool overMenu = tracking.Follow(global);
    if (kind == kEventMouseDown) {
      if (!overMenu && (title == nullptr || !InSpan(*title, global))) {
        if (dismissingPress != nullptr) *dismissingPress = global;
        return {nullptr, 0};
      }
      buttonHeld = true;
      keepOnRelease = false;
      continue;
    }
    if (kind == kEventMouseDragged && overMenu) keepOnRelease = false;
    if (kind != kEventMouseUp) continue;
    const auto choice = tracking.ChoiceAt(global);
    if (choice.first != nullptr) return choice;
    const bool onTitle = title != nullptr && InSpan(*title, global);
    if (!overMenu && !onTitle && !(keepOnRelease && buttonHeld)) return {nullptr, 0};
    if (overMenu && !keepOnRelease) continue;  // a release on a separator or a disabled item
    keepOnRelease = false;
    buttonHeld = false;
  }
  return {nullptr, 0};
}

std::int32_t Answer(std::pair<MenuRef, int> choice) {
  if (choice.first == nullptr) return 0;
  carbonhost::SendMenuCommand(choice.first, static_cast<MenuItemIndex>(choice.second));
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(GetMenuID(choice.first)))
                                    << 16) |
                                   static_cast<std::uint16_t>(choice.second));
}

std::int32_t PopUp(MenuRef menu, std::int16_t top, std::int16_t left, std::int16_t popUpItem) {
  MenuTracking tracking;
  if (!tracking.Open(menu, left, top, popUpItem)) return 0;
  wshost::UpdateNow();
  return Answer(Track(tracking, nullptr, Button()));  // shown by a press: its release may keep it open
}

const bool kPopUpHooked = (carbonhost::SetPopUpMenuProc(&PopUp), true);

}  // namespace

std::int32_t wshost::TrackMenuBar(Point global) {
  (void)kPopUpHooked;
  // A press on another title while a menu is down goes on with that menu.
  std::optional<Point> press = global;
  std::int32_t answer = 0;
  while (press) {
    const Point at = *press;
    press.reset();
    const std::vector<std::pair<int, int>> spans = MenuBarTitleSpans();
    const std::vector<MenuRef>& menus = carbonhost::MenuBarMenus();
    for (size_t index = 0; index < spans.size() && index < menus.size(); ++index) {
      const TitleSpan title{spans[index].first, spans[index].second};
      if (!InSpan(title, at) || !IsMenuItemEnabled(menus[index], 0)) continue;
      MenuRef menu = menus[index];
      SetMenuBarHighlight(menu);
      MenuTracking tracking;
      if (tracking.Open(menu, title.left, wshost::ScreenBounds().top + wshost::kMenuBarHeight, 0)) {
        wshost::UpdateNow();
        answer = Answer(Track(tracking, &title, true, &press));
      }
      SetMenuBarHighlight(nullptr);
      break;
    }
  }
  return answer;
}
