// A Win32 window. A root wraps one window of the window system; a child
// lives inside its root's window: the hierarchy, frames, z-order, window
// values and properties are kept here.
//
// Coordinates: global (screen); a root's content (origin at the root's
// frame); a window's frame space (origin at its frame's origin); a
// window's client space (origin at its client rect, or the frame space
// when the client rect is empty).
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>

#include "CDisplayRef.h"
#include "CGContext.h"
#include "CGGeometry.h"
#include "CHFont.h"
#include "CHObject.h"
#include "CHRegion.h"
#include "CHWindowClass.h"
#include "CWinResourceID.h"
#include "MacWindows.h"
#include "WinInput.h"
#include "WinWindows.h"

// Broadcast to a window's listeners as its destruction begins.
constexpr unsigned long kWindowDiesMessage = 0x77646965;  // 'wdie'

class CCarbonEvent;
class CHDeviceContext;
class CHIMEContext;

class CHWindow : public CHObject {
 public:
  // A root on a window of the window system, which it then owns; the
  // frame and the visible and minimised flags come from it.
  CHWindow(WindowRef window, CHWindowClass* windowClass, bool isDialog);
  // A child, put on top of its parent's children.
  CHWindow(CHWindow* parent, CHWindowClass* windowClass, bool isDialog);
  // Sends WM_DESTROY, destroys the children, sends WM_NCDESTROY.
  ~CHWindow() override;

  // Makes a window of the class (found by instance and name) with its
  // window-system window (a root, without WS_CHILD) or inside its parent,
  // its values, title and frame (CW_USEDEFAULT: a root at (20, 50) of
  // 300 x 300, a child at 0), and sends the creation messages; a window
  // that is not a dialog then gets its place and size announced and is
  // shown when WS_VISIBLE asks. Null when the class is unknown, a child has
  // no parent, or the creation messages refuse.
  static CHWindow* Create(HINSTANCE instance, HMENU menu, const CWinResourceID& className, CHWindow* parent,
                          LONG style, LONG exStyle, int x, int y, int cx, int cy, const CString& title,
                          CWindowProcedure* dialogProcedure, LPARAM createParam, bool unicode);
  // From a creation record, which the creation messages carry.
  static CHWindow* Create(CREATESTRUCTA* create, CWindowProcedure* dialogProcedure);
  static CHWindow* Create(CREATESTRUCTW* create, CWindowProcedure* dialogProcedure);

  static CHWindow* FromHandle(HWND window);
  HWND GetHWND() const { return static_cast<HWND>(GetHandle()); }

  CHWindow* GetParent() const { return mParent; }
  CHWindow* GetRoot() const { return mRoot; }
  bool IsRoot() const { return mParent == nullptr; }
  bool IsChild() const { return mParent != nullptr; }
  WindowRef GetWindowRef() const { return mWindowRef; }
  CHWindowClass* GetWindowClass() const { return mClass; }
  DWORD GetWindowThreadID() const { return mThreadId; }
  bool IsDialog() const { return mIsDialog; }
  bool IsBeingDestroyed() const { return mBeingDestroyed; }
  CGPoint GetRootOffset() const { return mRootOffset; }
  CString GetTitle() const { return mTitle; }

  // Children bottom-most first; null past the end.
  std::size_t GetNumChildren() const { return mChildren.size(); }
  CHWindow* GetChildByIndex(std::size_t index) const;
  // The first child whose GWL_ID value is the id.
  CHWindow* GetChildByID(LONG_PTR id) const;
  // Every live window (or every root), newest first.
  static std::list<CHWindow*> GetWindowList(bool rootsOnly);
  // Whether the window is this one or lies below it.
  bool IsSelfOrDescendant(const CHWindow* window) const;

  // The client rect when asked for and the window is a child with one,
  // else the frame.
  void GetFrame(CGRect& frame, bool client) const;
  // The client rect's origin in frame space; (0,0) without a client rect.
  void GetClientOffset(CGPoint& offset) const;
  // From one window's frame space to another's; null stands for global
  // coordinates.
  static void ConvertPoint(CGPoint& point, const CHWindow* from, const CHWindow* to);
  // Stores the frame (and a child's client rect) without telling anyone.
  void SetInitialFrame(const CGRect* frame, const CGRect* client);
  // A child asks its procedure with WM_WINDOWPOSCHANGING (when
  // sendChanging) and keeps the place and size the answer leaves, then
  // takes the frame through SendMessageBoundsChanged; a root moves its
  // window's content.
  void SetFrame(const CGRect& frame, bool sendChanging);
  // A child takes its client rect from WM_NCCALCSIZE; the frame is stored
  // and WM_WINDOWPOSCHANGED announces it, with SWP_NOMOVE and SWP_NOSIZE
  // for what stayed.
  void SendMessageBoundsChanged(const CGRect& newFrame);
  // Recomputes the root offsets of this window and all below it.
  void UpdateRootOffsets();

  // Becomes the top-most child of the new parent. Refused (false) for a
  // root, a null parent, or a parent that is this window or lies below it.
  bool SetParent(CHWindow* newParent);
  // HWND_BOTTOM: bottom-most; HWND_TOP, HWND_TOPMOST, HWND_NOTOPMOST:
  // top-most; a sibling: directly above it. Anything else changes nothing.
  void SetOrder(HWND insertAfter);
  // The deepest visible window under the point (in this window's frame
  // space, both edges included), children top-most first. Hit-transparent
  // windows are passed over unless included.
  CHWindow* FindWindowFromPoint(const CGPoint& point, bool includeTransparent, unsigned long maxDepth,
                                unsigned long depth = 0);

  // GWL_WNDPROC, and DWL_DLGPROC on a dialog, store a new procedure
  // record (whose address is the value); other indices are stored as
  // given. 0 for an index never set.
  void SetValue(int index, LONG_PTR value, bool unicode);
  LONG_PTR GetValue(int index) const;
  CWindowProcedure* GetWindowProcedure() const { return mWindowProcedure; }
  CWindowProcedure* GetDialogProcedure() const { return mDialogProcedure; }
  // 0 for a property never set.
  LONG_PTR GetProperty(const CWinResourceID& name) const;
  void SetProperty(const CWinResourceID& name, LONG_PTR value);

  // Stores the flag and the WS_VISIBLE style bit, shows or hides a root's
  // window (a root held hidden while it is filled stays hidden), sends
  // WM_SHOWWINDOW and, when the flag changed, WM_WINDOWPOSCHANGED.
  void SetVisible(bool show);
  // The window's own flag, or with every ancestor's.
  bool IsVisible(bool includeAncestors) const;
  // Stores the text; a root shows it as its window's title.
  void SetTitle(const CString& text);
  // Keeps the new font and lets the old one go.
  CHFont* GetFont() const { return mFont; }
  void SetFont(CHFont* font);
  // Stores the flag; a change shows on a visible window.
  void SetEnabled(bool enable);
  bool IsEnabled() const { return mEnabled; }
  bool IsMinimised() const { return mMinimised; }
  bool IsZoomed() const { return mZoomed; }

  // The DC of a window of a CS_OWNDC class, which GetDC hands out each
  // time; null for other windows.
  CHDeviceContext* GetDeviceContext() const { return mDeviceContext; }
  void MakeOwnDeviceContext();
  // The display that holds the greatest part of the root's content; an
  // empty reference when none can be found.
  CDisplayRef GetDisplayRef() const;
  // Makes the root's port current, for drawing into the window.
  void EstablishPort() const;
  // Shows what was drawn into the root's port.
  void FlushPort() const;

  // The root's window and what draws into it.
  // Stores the flag; a root whose window has the collapse box is collapsed
  // or expanded with it.
  void SetMinimised(bool minimise);
  // The CoreGraphics context over the root's port (a child answers its
  // root's), made on the first request and made again once the port's
  // pixels have moved (the window was resized); released with the window.
  // Null when the port has no 32-bit pixels.
  CGContextRef GetCGContext();

  // The update region: what needs painting, in client coordinates. Adding
  // (null: the whole window) reaches the children under it and asks the
  // window system to draw the root; removing reaches the parent. Nothing
  // changes while redraw is not allowed.
  void SetUpdateRegion(HRGN region, bool add);
  HRGN GetUpdateRegion() const;
  // Adds the whole window to the update region.
  void Invalidate() { SetUpdateRegion(nullptr, true); }
  void SetRedrawAllowed(bool allowed) { mRedrawAllowed = allowed; }
  bool IsRedrawAllowed() const { return mRedrawAllowed; }
  // Cleared on a root while the window system has it draw: the area being
  // drawn needs no second request.
  void SetWindowSystemInvalidation(bool enabled) { mWindowSystemInvalidation = enabled; }
  // The paint walk over rect (in frame space): a window with something to
  // update gets WM_NCPAINT (children) and WM_PAINT, then its visible
  // children that meet rect are walked, bottom-most first.
  void DrawWindowContent(const RECT& rect);
  // Stores into region the area the window may draw on, in its own (client
  // or frame) coordinates: nothing under a hidden ancestor; siblings cut
  // out under WS_CLIPSIBLINGS, children under WS_CLIPCHILDREN (when asked),
  // and every ancestor's area and clipped siblings likewise. False when
  // region is no region.
  bool CalculateVisibleRegion(HRGN region, bool client, bool clipChildren) const;
  // Every change of a window's frame, client rect, visibility, style,
  // place in the tree or z-order: the visible regions it can change are
  // stale from then on. Those are the regions of the window's parent and of
  // everything below that parent (a root's: of the whole tree), so the
  // change is stamped on the parent, and a kept region holds while no
  // window from its own up to the root has a later stamp.
  void NoteTreeChanged() { (mParent != nullptr ? mParent : this)->mChildrenChanged = ++TreeGeneration(); }

  // --- Input: the key and mouse state, the input-method context, the
  // theme cursor and the window system's events of a root.
  // Copies of the input state; clearing zeroes the accumulated motion and
  // wheel.
  static Wyndle::MouseState GetMouseState(bool clear);
  static Wyndle::KeyboardState GetKeyboardState() { return mKeyboardState; }
  static bool IsKeyDown(unsigned long macKeyCode) { return macKeyCode < 256 && mKeyboardState[macKeyCode] != 0; }
  // The context is made on first use and goes with the window.
  CHIMEContext* GetIMEContext();
  bool IsInputMethodOpen() const;
  std::int32_t GetDefaultThemeCursor() const { return mDefaultThemeCursor; }
  void SetDefaultThemeCursor(std::int32_t cursor) { mDefaultThemeCursor = cursor; }
  // The handler a root installs on its window for the 20 events it turns
  // into messages: eventNotHandledErr for those it leaves to the window
  // system.
  static OSStatus DoEvents(EventHandlerCallRef callRef, EventRef event, void* window);
  void InstallEventHandler();
  // Releases, with key-up and button-up messages, everything the
  // emulation still holds down, and reports changed modifiers.
  void ResetInputState();

 private:
  void InitialiseSelf();
  // Destruction steps of a root: the current OpenGL context lets go of
  // its window, and the CoreGraphics context goes.
  void DetachOpenGL();
  void ReleaseCGContext();
  void LeaveParent();
  void DestroyChildren();
  // Sends a message straight to the window procedure (as the Unicode
  // or ANSI caller it was made for).
  LRESULT SendToProcedure(UINT message, WPARAM wParam, LPARAM lParam);
  void SendPositionChanged(UINT flags);
  void InvalidateInParent();
  // The update region arithmetic on a region in client coordinates.
  void ChangeUpdateRegion(RgnHandle area, bool add);
  void AddBoxToChildren();
  void AddBoxToWindowSystem();
  void RemoveFromParent(RgnHandle area);
  // The whole window in client coordinates.
  Rect WholeInClient() const;
  // The client rect (when asked for and there is one) or the frame, and
  // where its origin lies in frame space.
  CGRect OwnRect(bool client) const;
  CGPoint OwnOrigin(bool client) const;
  void ComputeVisibleRegion(RgnHandle visible, bool client, bool clipChildren) const;
  void SubtractClippedSiblings(RgnHandle visible, const CHWindow* window, bool client) const;
  // A rectangle of space's frame space in this window's own coordinates.
  Rect IntoOwnSpace(const CGRect& rect, const CHWindow* space, bool client) const;

  WindowRef mWindowRef = nullptr;
  CGRect mFrame{};
  CGRect mClientRect{};
  CGPoint mRootOffset{};
  CString mTitle;
  std::map<int, LONG_PTR> mValues;
  std::map<CWinResourceID, LONG_PTR> mProperties;
  CHWindowClass* mClass;
  CHFont* mFont = nullptr;
  DWORD mThreadId = 0;
  CWindowProcedure* mWindowProcedure = nullptr;
  CWindowProcedure* mDialogProcedure = nullptr;
  bool mIsDialog;
  bool mVisible = false;
  bool mMinimised = false;
  bool mZoomed = false;
  bool mEnabled = true;
  bool mBeingDestroyed = false;
  bool mSendPositionChanging = true;
  bool mRedrawAllowed = true;
  bool mWindowSystemInvalidation = true;
  CHRegion* mUpdateRegion = nullptr;
  CHDeviceContext* mDeviceContext = nullptr;
  CHWindow* mRoot;
  CHWindow* mParent;
  std::list<CHWindow*> mChildren;

  // The last visible region computed, kept while nothing it depends on
  // changed: the tree generation when it was computed.
  struct VisibleRegionCache {
    std::uint64_t generation = 0;  // 0: none kept
    bool client = false;
    bool clipChildren = false;
    RgnHandle region = nullptr;
  };
  mutable VisibleRegionCache mVisibleCache;
  // The tree generation of the last change to this window's children (or,
  // for a root, to itself).
  std::uint64_t mChildrenChanged = 0;
  bool VisibleCacheHolds(bool client, bool clipChildren) const;

  // The CoreGraphics context of a root and the pixels it was made over.
  struct PortContext {
    CGContextRef context = nullptr;
    const void* pixels = nullptr;
    Rect bounds{};
  };
  PortContext mCGContext;

  static std::uint64_t& TreeGeneration();

  // --- Input (see above).
  OSStatus DoEventClassMouse(CCarbonEvent& event);
  OSStatus DoEventClassKeyboard(CCarbonEvent& event);
  OSStatus DoEventClassTextInput(CCarbonEvent& event);
  OSStatus DoEventClassWindow(CCarbonEvent& event);
  void DoWindowDrawContent();
  void DoWindowBoundsChanging(CCarbonEvent& event);
  void DoWindowBoundsChanged(CCarbonEvent& event);
  void PostMouseButtonMessage(CCarbonEvent& event, unsigned short button, bool nonClient, WPARAM wParam,
                              LPARAM lParam);
  bool PostMouseModifierMessage(CCarbonEvent& event, bool nonClient, WPARAM wParam, LPARAM lParam);
  void PostKeyMessage(CCarbonEvent& event, unsigned long kind, unsigned long macKeyCode, unsigned short character);
  // The changed modifiers of the event, as key messages to its key target.
  static void PostModifierChanges(CCarbonEvent& event, std::uint32_t modifiers);
  static void DrainKeyEvents();

  CHIMEContext* mIMEContext = nullptr;
  std::int32_t mDefaultThemeCursor = 0;
  EventHandlerRef mEventHandler = nullptr;

  static inline Wyndle::KeyboardState mKeyboardState{};
  static inline std::uint32_t mKeyboardModifiers = 0;
  static inline Wyndle::MouseState mMouseState{};
  // Modifiers at the emulated press; middle, right, left-and-right
  // emulated.
  static inline std::array<std::uint32_t, 4> mMouseModifiers{};
  static std::list<CCarbonEvent>& KeyEventQueue();
  static inline bool mHandlingKeyEvents = false;
  static std::list<CHWindow*>& WindowList();
  static std::list<CHWindow*>& RootList();
};
