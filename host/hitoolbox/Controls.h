// The standard controls of the Control Manager: push buttons, check boxes,
// chasing arrows, check-box group boxes, separators, static and edit text,
// pop-up buttons, tabs and sliders; user panes that call their procs; the
// keyboard focus; and the control events the Control Manager sends about
// a control's state.
//
// Each kind is a view (HIView.h) with a class ID of its own and a standard
// handler, installed first on its event target so that a program's own
// handlers run before it and reach it through the next handler. The
// standard handler draws the kind in one plain look (cairo through the
// view's CoreGraphics context), answers hit tests with the kind's parts,
// tracks the mouse (the press is followed until its release; a check box
// with auto-toggle flips, a tab is chosen, a slider's value follows the
// mouse and calls the action proc at each step while live tracking, an
// edit field takes the focus and places its caret, a pop-up button shows
// its menu and takes the chosen item as its value), and keeps the kind's
// control data.
//
// Keys go to the focused control of the active window: an edit field
// edits its text (the characters a key types, Backspace, forward Delete,
// left and right arrows, Home, End; Command-A, -C, -X and -V through the
// system clipboard (Scrap.h), and Command-Z, which undoes the last edit
// and, pressed again, redoes it); a user pane's key-down proc gets them.
// An edit field holds at most kEditTextLimit characters: input past it is
// refused; a classic (not Unicode) field refuses characters Mac Roman
// lacks.
//
// When a control's value, minimum or maximum, its enabled state, its
// visibility or its title changes, its event target hears "cntl" 151, 161,
// 157 or 158 (with the control as direct object).
#pragma once

#include <cstdint>

#include "CGContext.h"
#include "HIView.h"
#include "Menus.h"

using ControlKeyFilterResult = std::int16_t;
using ControlActionUPP = void (*)(ControlRef control, ControlPartCode part);
using ControlKeyFilterUPP = ControlKeyFilterResult (*)(ControlRef control, std::int16_t* keyCode,
                                                       std::int16_t* charCode, std::uint16_t* modifiers);
using ControlEditTextValidationUPP = void (*)(ControlRef control);
using ControlUserPaneDrawUPP = void (*)(ControlRef control, std::int16_t part);
using ControlUserPaneHitTestUPP = ControlPartCode (*)(ControlRef control, Point where);
using ControlUserPaneTrackingUPP = ControlPartCode (*)(ControlRef control, Point start, ControlActionUPP action);
using ControlUserPaneKeyDownUPP = ControlPartCode (*)(ControlRef control, std::int16_t keyCode,
                                                     std::int16_t charCode, std::int16_t modifiers);
using ControlFocusPart = ControlPartCode;

enum : OSStatus { errDataSizeMismatch = -30598 };
enum : ControlKeyFilterResult { kControlKeyFilterBlockKey = 0, kControlKeyFilterPassKey = 1 };
enum : ControlFocusPart { kControlFocusNoPart = 0, kControlFocusNextPart = -1 };

// Parts.
enum : ControlPartCode {
  kControlNoPart = 0,
  kControlMenuPart = 2,
  kControlEditTextPart = 5,
  kControlButtonPart = 10,
  kControlCheckBoxPart = 11,
  kControlIndicatorPart = 129,
};

// Control data tags.
enum : OSType {
  kControlEditTextTextTag = 0x74657874,          // "text": 8-bit text, Mac Roman
  kControlEditTextCFStringTag = 0x63667374,      // "cfst": a CFStringRef (a new reference on reading)
  kControlEditTextSelectionTag = 0x73656C65,     // "sele": ControlEditTextSelectionRec
  kControlEditTextSingleLineTag = 0x73676C63,    // "sglc": Boolean
  kControlEditTextKeyFilterTag = 0x666C7472,     // "fltr": ControlKeyFilterUPP
  kControlEditTextValidationProcTag = 0x76616C69,  // "vali": ControlEditTextValidationUPP
  kControlEditTextPasswordTag = 0x70617377,      // "pasw": the clear text of a password field, as "cfst"
  kControlStaticTextTextTag = 0x74657874,        // "text"
  kControlStaticTextCFStringTag = 0x63667374,    // "cfst"
  kControlPushButtonDefaultTag = 0x64666C74,     // "dflt": Boolean
  kControlPushButtonCancelTag = 0x636E636C,      // "cncl": Boolean
  kControlBevelButtonContentTag = 0x636F6E74,    // "cont": ControlButtonContentInfo
  kControlPopupButtonMenuHandleTag = 0x6D68616E,  // "mhan": MenuRef
  kControlTabInfoTag = 0x74616269,               // "tabi": ControlTabInfoRec
  kControlUserPaneDrawProcTag = 0x64726177,      // "draw"
  kControlUserPaneHitTestProcTag = 0x68697474,   // "hitt"
  kControlUserPaneTrackingProcTag = 0x7472616B,  // "trak"
  kControlUserPaneKeyDownProcTag = 0x6B657964,   // "keyd"
};

// Control events about a control's state.
enum : std::uint32_t {
  kEventControlValueFieldChanged = 151,
  kEventControlVisibilityChanged = 157,
  kEventControlTitleChanged = 158,
  kEventControlEnabledStateChanged = 161,
};

struct ControlEditTextSelectionRec {
  std::int16_t selStart;
  std::int16_t selEnd;
};
static_assert(sizeof(ControlEditTextSelectionRec) == 4);

struct ControlFontStyleRec {
  std::int16_t flags;
  std::int16_t font;
  std::int16_t size;
  std::int16_t style;
  std::int16_t mode;
  std::int16_t just;
  RGBColor foreColor;
  RGBColor backColor;
};

// What a button shows besides its title. Content type 0 is none.
using ControlContentType = std::int16_t;
enum : ControlContentType { kControlContentTextOnly = 0, kControlContentIconRef = 132, kControlContentCGImageRef = 134 };
// The content is pointer-sized here (the record is 16 bytes, not 6).
struct ControlButtonContentInfo {
  ControlContentType contentType;
  void* content;  // an IconRef or CGImageRef by the type
};

struct ControlTabEntry {
  void* icon;  // ControlButtonContentInfo*, unused here
  CFStringRef name;
  bool enabled;
};

// The 260 bytes of a tab's information: version 0, an icon suite id and a
// Pascal name (Mac Roman).
struct ControlTabInfoRec {
  std::int16_t version;
  std::int16_t iconSuiteID;
  unsigned char name[256];
};
static_assert(sizeof(ControlTabInfoRec) == 260);

// A control's kind: who defined it and which of theirs it is. The system's
// signature is "appl".
struct ControlKind {
  OSType signature;
  OSType kind;
};
enum : OSType {
  kControlKindSignatureApple = 0x6170706C,  // "appl"
  kControlKindPushButton = 0x70757368,      // "push"
  kControlKindCheckBox = 0x63626F78,        // "cbox"
  kControlKindChasingArrows = 0x63617272,   // "carr"
  kControlKindCheckGroupBox = 0x63677270,   // "cgrp"
  kControlKindSeparator = 0x73657061,       // "sepa"
  kControlKindStaticText = 0x73747874,      // "stxt"
  kControlKindEditText = 0x65747874,        // "etxt"
  kControlKindEditUnicodeText = 0x65757478,  // "eutx"
  kControlKindPopupButton = 0x706F7062,     // "popb"
  kControlKindTabs = 0x74616273,            // "tabs"
  kControlKindSlider = 0x736C6964,          // "slid"
  kControlKindUserPane = 0x75706E65,        // "upne"
};

// The most characters an edit field holds.
constexpr int kEditTextLimit = 32000;

extern const CFStringRef kHIPushButtonClassID;     // "com.apple.HIPushButton"
extern const CFStringRef kHICheckBoxClassID;       // "com.apple.HICheckBox"
extern const CFStringRef kHIChasingArrowsClassID;  // "com.apple.HIChasingArrows"
extern const CFStringRef kHICheckBoxGroupClassID;  // "com.apple.HICheckBoxGroup"
extern const CFStringRef kHIVisualSeparatorClassID;  // "com.apple.HIVisualSeparator"
extern const CFStringRef kHIStaticTextViewClassID;  // "com.apple.HIStaticTextView"
extern const CFStringRef kHITextFieldClassID;      // "com.apple.HITextField"
extern const CFStringRef kHIEditUnicodeTextClassID;  // "com.apple.hieditunicodetext"
extern const CFStringRef kHIPopupButtonClassID;    // "com.apple.HIPopupButton"
extern const CFStringRef kHITabbedViewClassID;     // "com.apple.HITabbedView"
extern const CFStringRef kHISliderClassID;         // "com.apple.HISlider"

// Creation. Each control is placed in the window's root (which holds it
// from then on; with a null window the caller holds the one reference) at
// the bounds (port coordinates). paramErr for a null result pointer or
// bounds; errInvalidWindowPtr for a window that is not live.
OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl);
OSStatus CreatePushButtonWithIconControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                         ControlButtonContentInfo* content, std::uint16_t alignment,
                                         ControlRef* outControl);
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, std::int32_t initialValue,
                               bool autoToggle, ControlRef* outControl);
OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
OSStatus CreateCheckGroupBoxControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                    std::int32_t initialValue, bool primary, bool autoToggle, ControlRef* outControl);
OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text, bool isPassword,
                                      const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, CFStringRef text, bool isPassword,
                               bool useInlineInput, const ControlFontStyleRec* style, ControlRef* outControl);
// A menu id of -12345 gives the button no menu; any other id takes the menu
// of that id from the menu bar when it holds one.
OSStatus CreatePopupButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, std::int16_t menuID,
                                  bool variableWidth, std::int16_t titleWidth, std::int16_t titleJustification,
                                  std::uint8_t titleStyle, ControlRef* outControl);
OSStatus CreateTabsControl(WindowRef window, const Rect* bounds, std::uint16_t size, std::uint16_t direction,
                           std::uint16_t numTabs, const ControlTabEntry* tabArray, ControlRef* outControl);
OSStatus CreateSliderControl(WindowRef window, const Rect* bounds, std::int32_t value, std::int32_t minimum,
                             std::int32_t maximum, std::uint16_t orientation, std::uint16_t numTickMarks,
                             bool liveTracking, ControlActionUPP liveTrackingProc, ControlRef* outControl);

OSStatus GetControlKind(ControlRef control, ControlKind* outKind);
void SetControlAction(ControlRef control, ControlActionUPP action);
ControlActionUPP GetControlAction(ControlRef control);
// Visibility with or without redrawing (the view is marked either way here).
OSStatus SetControlVisibility(ControlRef control, bool visible, bool draw);

// The keyboard focus of a window: one control or none. A part of
// kControlFocusNoPart clears it. errInvalidWindowPtr, controlHandleInvalidErr.
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl);
OSStatus ClearKeyboardFocus(WindowRef window);

// The window's default and cancel buttons (null: none). The default button
// is drawn as one (as a button whose "dflt" data is set). The Return and
// Enter keys press the default button, Escape and Command-period the
// cancel button, when the focused control does not take the key. The
// focused edit field is drawn with a focus ring.
OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control);
OSStatus SetWindowCancelButton(WindowRef window, ControlRef control);
OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl);
OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl);

// Draws the image upright, scaled into the rectangle of a view's (flipped)
// context; paramErr for a null context, rectangle or image.
OSStatus HIViewDrawCGImage(CGContextRef context, const HIRect* rect, CGImageRef image);

// Redraws the window's controls (all of them here: a region is not kept).
void UpdateControls(WindowRef window, RgnHandle region);

// The procs are plain function pointers here.
inline ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawUPP proc) { return proc; }
inline ControlUserPaneHitTestUPP NewControlUserPaneHitTestUPP(ControlUserPaneHitTestUPP proc) { return proc; }
inline ControlUserPaneTrackingUPP NewControlUserPaneTrackingUPP(ControlUserPaneTrackingUPP proc) { return proc; }
inline ControlUserPaneKeyDownUPP NewControlUserPaneKeyDownUPP(ControlUserPaneKeyDownUPP proc) { return proc; }
inline ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterUPP proc) { return proc; }
inline ControlEditTextValidationUPP NewControlEditTextValidationUPP(ControlEditTextValidationUPP proc) { return proc; }
inline ControlActionUPP NewControlActionUPP(ControlActionUPP proc) { return proc; }
inline void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP) {}
inline void DisposeControlUserPaneHitTestUPP(ControlUserPaneHitTestUPP) {}
inline void DisposeControlUserPaneTrackingUPP(ControlUserPaneTrackingUPP) {}
inline void DisposeControlUserPaneKeyDownUPP(ControlUserPaneKeyDownUPP) {}

namespace wshost {

// Gives a user pane its standard handler (draw, hit test, track and keys
// through the procs it holds as control data of part 0).
void InstallUserPaneHandler(ControlRef pane);
// Gives a window the handling of keys for its focused control and its
// default and cancel buttons.
void InstallKeyboardFocusHandler(WindowRef window);
// Sends the control "cntl" kind about itself (the state-change events).
void NotifyControlChanged(ControlRef control, std::uint32_t kind);
// Draws the keyboard focus ring along the inside of a view's bounds, as
// the focused edit field has it, for views that draw themselves.
void DrawFocusRing(CGContextRef context, CGRect bounds);
// The face of the window layer's own text (controls, window titles, the
// menu bar, file dialogs): the text face of the game's own font, so the
// layer's dialogs and the game's skinned windows read alike.
constexpr const char* kInterfaceFontName = "FreeSans";

}  // namespace wshost
