// Making a window: its window-system window (for a root), its values,
// title and frame, and the creation messages.
#include "CHWindow.h"
#include "CWindowManager.h"
#include "CWindowUtilities.h"
#include "WinMessages.h"
#include "WinRegistry.h"
#include "WinWindows.h"

namespace {

// Builds an emulated window in a fixed order: class lookup, window-system window for a root, the
// CHWindow object, its stored values, title and frame, and last the creation messages. The two
// overloads that take a creation record unpack it and call the main Create. For a root, the styles
// and the answers of the dialog or class procedure decide the look, and these are asked before a
// window exists. A failure at a step that can fail gives null, and a window refused by its
// creation messages is released first if it still exists.
constexpr LONG kCaptionGivers = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr PropertyCreator kPropertyCreator = 0x77796E64;  // 'wynd'
constexpr PropertyTag kWindowHandleTag = 0x77686E64;      // 'whnd'
constexpr PropertyTag kOusaTag = 0x6F757361;              // 'ousa'

// Where and how big a root is made when CW_USEDEFAULT asks.
constexpr int kDefaultRootX = 20;
constexpr int kDefaultRootY = 50;
constexpr int kDefaultRootSize = 300;

// What a new root's window looks like: its class and attributes, and
// whether it is borderless.
struct RootLook {
  WindowClass windowClass = kDocumentWindowClass;
  WindowAttributes attributes = kWindowNoAttributes;
  // Makes MakeRootWindow use a custom window with the borderless definition instead of a standard
  // one.
  bool borderless = false;
  RGBColor contentColour{};
};

// The content colour of a new root: the configured 0x00RRGGBB (white when
// missing), each byte widened to 16 bits by repeating it.
RGBColor InitialContentColour() {
  const DWORD colour = Wyndle::GetConfigNumber(Wyndle::kConfigInitialWindowBackgroundColor,
                                               Wyndle::kDefaultWindowBackgroundColor);
  // Multiplying by 0x101 repeats the byte, so 0x80 becomes 0x8080 and 0xFF the full 0xFFFF. The
  // mask drops the colour bytes above the one wanted.
  const auto widened = [](DWORD byte) { return static_cast<std::uint16_t>((byte & 0xFF) * 0x101); };
  return RGBColor{widened(colour >> 16), widened(colour >> 8), widened(colour)};
}

// Asks the dialog procedure when there is one, and the class's procedure
// when there is none (or, with classAfterZero, when the dialog's answer is
// 0), for a private answer.
LRESULT AskProcedures(CWindowProcedure* dialogProcedure, CHWindowClass* windowClass, UINT message, WPARAM wParam,
                      bool classAfterZero) {
  LRESULT answer = 0;
  // The window handle is null because the window is not made yet, so a procedure must answer these
  // queries without one.
  if (dialogProcedure != nullptr) answer = CallWindowProcA(dialogProcedure->GetValue(), nullptr, message, wParam, 0);
  const bool askClass = dialogProcedure == nullptr || (classAfterZero && answer == 0);
  if (askClass && windowClass->GetWindowProcedure() != nullptr) {
    answer = CallWindowProcA(windowClass->GetWindowProcedure()->GetValue(), nullptr, message, wParam, 0);
  }
  // Without a procedure to ask the answer stays 0, which LookOf takes as no wish.
  return answer;
}

// Style bits collect attributes first, then one branch picks the window class: the procedure's
// answer, else topmost, else an edge or a missing caption, else a document window. The attribute
// query comes last, so a procedure sees the finished set.
RootLook LookOf(LONG style, LONG exStyle, CHWindowClass* windowClass, CWindowProcedure* dialogProcedure) {
  RootLook look;
  look.attributes = kWindowStandardHandlerAttribute;
  look.contentColour = InitialContentColour();
  if ((style & WS_MINIMIZEBOX) != 0) look.attributes |= kWindowCollapseBoxAttribute;
  if ((style & WS_THICKFRAME) != 0) look.attributes |= kWindowResizableAttribute | kWindowLiveResizeAttribute;
  if (const LRESULT asked = AskProcedures(dialogProcedure, windowClass, kWindowClassQuery, 0, true); asked != 0) {
    look.windowClass = static_cast<WindowClass>(asked);
    // The close box is added for these two classes; another class the procedure names goes without
    // it.
    if (asked == kFloatingWindowClass || asked == kDocumentWindowClass) look.attributes |= kWindowCloseBoxAttribute;
  } else if ((exStyle & WS_EX_TOPMOST) != 0) {
    // A topmost root becomes a bare black surface without border or shadow, whatever content
    // colour is configured.
    look.windowClass = kPlainWindowClass;
    look.attributes |= kWindowNoShadowAttribute;
    look.borderless = true;
    look.contentColour = RGBColor{0, 0, 0};
  } else if ((exStyle & WS_EX_WINDOWEDGE) != 0 || (style & WS_CAPTION) != WS_CAPTION) {
    // WS_CAPTION is made of two bits, so a style with just one of them, such as WS_BORDER, has no
    // caption and ends up here.
    look.windowClass = kPlainWindowClass;
  } else {
    look.windowClass = kDocumentWindowClass;
    look.attributes |= kWindowCloseBoxAttribute;
  }
  // Tests the class finally chosen, so a document window asked for by a procedure gets the zoom
  // box too when it is resizable.
  if (look.windowClass == kDocumentWindowClass && (look.attributes & kWindowResizableAttribute) != 0) {
    look.attributes |= kWindowFullZoomAttribute;
  }
  look.attributes |= kWindowAsyncDragAttribute;
  // The procedure receives the collected attributes in wParam, and a nonzero answer replaces the
  // whole set instead of adding to it. With a dialog procedure present the class is not asked
  // here, even after an answer of 0.
  const LRESULT replaced = AskProcedures(dialogProcedure, windowClass, kWindowAttributesQuery, look.attributes, false);
  if (replaced != 0) look.attributes = static_cast<WindowAttributes>(replaced);
  return look;
}

// The window system makes no empty window: a root starts as one pixel,
// and its initial frame follows at once.
WindowRef MakeRootWindow(const RootLook& look) {
  const Rect empty{0, 0, 1, 1};
  WindowRef window = nullptr;
  const OSStatus made =
      look.borderless
          ? CreateCustomWindow(CWindowUtilities::GetBorderlessWDEFSpec(), look.windowClass, look.attributes, &empty,
                               &window)
          : CreateNewWindow(look.windowClass, look.attributes, &empty, &window);
  // Create stops on this null before it has made a CHWindow, so there is nothing to undo.
  if (made != noErr) return nullptr;
  SetWindowContentColor(window, &look.contentColour);
  return window;
}

// CW_USEDEFAULT turns into the default for a root and into 0 for a child. A root with all four
// values defaulted starts at (20, 50) and is 300 by 300.
CGRect InitialFrame(const CHWindow* window, int x, int y, int cx, int cy) {
  const auto orDefault = [&](int value, int fallback) {
    return CGFloat(value == CW_USEDEFAULT ? (window->IsRoot() ? fallback : 0) : value);
  };
  CGRect frame{{orDefault(x, kDefaultRootX), orDefault(y, kDefaultRootY)},
               {orDefault(cx, kDefaultRootSize), orDefault(cy, kDefaultRootSize)}};
  // A child's position counts from its parent's client area, so the parent's offset is added after
  // the defaults are settled: x = 5 with an offset of 3 gives 8.
  if (window->IsChild()) {
    CGPoint offset{};
    window->GetParent()->GetClientOffset(offset);
    frame.origin.x += offset.x;
    frame.origin.y += offset.y;
  }
  return frame;
}

// The title a creation record names: none for null or an ordinal (an icon
// id of a dialog item, which the record still carries to the control).
template <typename Character>
CString RecordTitle(const Character* name) {
  static const Character kNone[] = {0};
  // The pointer is compared as a number before it is read. An icon id of 101 arrives as the
  // pointer value 101, which is no address, and yields kNone.
  return CString(reinterpret_cast<std::uintptr_t>(name) > 0xFFFF ? name : kNone);
}

// Stores the handle on the window-system window itself, so that it can be found from the WindowRef
// alone. The property calls copy the bytes, so passing the addresses of locals is enough.
void SetRootProperties(CHWindow* window) {
  const HWND handle = window->GetHWND();
  const std::uint32_t zero = 0;
  SetWindowProperty(window->GetWindowRef(), kPropertyCreator, kWindowHandleTag, sizeof(handle), &handle);
  SetWindowProperty(window->GetWindowRef(), kPropertyCreator, kOusaTag, sizeof(zero), &zero);
}

}  // namespace

CHWindow* CHWindow::Create(HINSTANCE instance, HMENU menu, const CWinResourceID& className, CHWindow* parent,
                           LONG style, LONG exStyle, int x, int y, int cx, int cy, const CString& title,
                           CWindowProcedure* dialogProcedure, LPARAM createParam, bool unicode) {
  const bool root = (style & WS_CHILD) == 0;
  // On a root, WS_SYSMENU alone already brings a caption, as the title bar carries these boxes. It
  // must happen before LookOf, which picks a plain window for a root without a caption.
  if (root && (style & kCaptionGivers) != 0) style |= WS_CAPTION;
  CHWindowClass* windowClass = CHWindowClass::FindClass(instance, className);
  // A child needs a parent and both kinds need a known class. The check comes before anything is
  // made.
  if (windowClass == nullptr || (!root && parent == nullptr)) return nullptr;
  const CWindowProcedure* classProcedure = windowClass->GetWindowProcedure();
  const bool unicodeProcedure = classProcedure != nullptr && classProcedure->IsValid() && classProcedure->IsUnicode();
  const bool isDialog = dialogProcedure != nullptr;

  CHWindow* window = nullptr;
  if (root) {
    WindowRef windowRef = MakeRootWindow(LookOf(style, exStyle, windowClass, dialogProcedure));
    if (windowRef == nullptr) return nullptr;
    window = new CHWindow(windowRef, windowClass, isDialog);
  } else {
    // A child is built on its parent, with no window-system window made for it.
    window = new CHWindow(parent, windowClass, isDialog);
  }
  // The creation messages can end the window; after them the handle, not the pointer, tells
  // whether it still exists.
  const HWND handle = window->GetHWND();
  window->SetValue(GWL_WNDPROC, classProcedure != nullptr ? reinterpret_cast<LONG_PTR>(classProcedure->GetValue()) : 0,
                   unicodeProcedure);
  window->SetValue(GWL_HINSTANCE, reinterpret_cast<LONG_PTR>(instance), false);
  // A root stores no parent, even when the caller passed one.
  window->SetValue(GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(root ? nullptr : parent->GetHWND()), false);
  // The stored style leaves out WS_VISIBLE, since nothing is shown yet. The local style keeps the
  // bit and takes it to SendMessagesInit.
  window->SetValue(GWL_STYLE, style & ~WS_VISIBLE, false);
  window->SetValue(GWL_EXSTYLE, exStyle, false);
  if ((style & WS_DISABLED) != 0) window->SetEnabled(false);
  if (root) {
    SetRootProperties(window);
    // When the setting is on, the root gets no handler, and DoEvents does not turn its events into
    // messages.
    if (!Wyndle::GetConfigFlag(Wyndle::kConfigNoWndProcEvents)) window->InstallEventHandler();
  } else {
    // For a child the menu argument carries the control's id, as in Win32.
    window->SetValue(GWL_ID, reinterpret_cast<LONG_PTR>(menu), false);
  }
  if (isDialog) {
    window->SetValue(DWL_DLGPROC, reinterpret_cast<LONG_PTR>(dialogProcedure->GetValue()), dialogProcedure->IsUnicode());
  }
  window->SetTitle(title);
  if ((window->GetWindowClass()->GetClassStyle() & CS_OWNDC) != 0) window->MakeOwnDeviceContext();
  // Worked out only now because it asks the window whether it is a root or a child. It is handed
  // to SendMessagesCreate, not set here.
  const CGRect frame = InitialFrame(window, x, y, cx, cy);
  CWindowManager& manager = CWindowManager::GetWindowManager();
  if (!manager.SendMessagesCreate(window, frame, createParam, isDialog, unicode)) {
    // The window may have ended itself during the messages; releasing it again through the old
    // pointer would be wrong.
    if (FromHandle(handle) != nullptr) window->Release();
    return nullptr;
  }
  // A dialog is returned without the initial messages. For other windows the result is whatever
  // SendMessagesInit gives back.
  return isDialog ? window : manager.SendMessagesInit(window, style, unicode);
}

CHWindow* CHWindow::Create(CREATESTRUCTA* create, CWindowProcedure* dialogProcedure) {
  if (create == nullptr) return nullptr;
  // The record itself goes along as the creation parameter, so its untouched name, even an
  // ordinal, still reaches the messages. The final false marks the 8-bit form.
  return Create(create->hInstance, create->hMenu, CWinResourceID(create->lpszClass), FromHandle(create->hwndParent),
                create->style, static_cast<LONG>(create->dwExStyle), create->x, create->y, create->cx, create->cy,
                RecordTitle(create->lpszName), dialogProcedure,
                reinterpret_cast<LPARAM>(create), false);
}

// As the 8-bit overload, but the final true marks the messages as Unicode.
CHWindow* CHWindow::Create(CREATESTRUCTW* create, CWindowProcedure* dialogProcedure) {
  if (create == nullptr) return nullptr;
  return Create(create->hInstance, create->hMenu, CWinResourceID(create->lpszClass), FromHandle(create->hwndParent),
                create->style, static_cast<LONG>(create->dwExStyle), create->x, create->y, create->cx, create->cy,
                RecordTitle(create->lpszName), dialogProcedure,
                reinterpret_cast<LPARAM>(create), true);
}
