// The control defaults: one process-wide record, CCDEFAULTDATA, from which
// every skinned control draws itself (the palette, the skin module, the
// skin images of every control class, colours, fonts and a few metrics);
// how it is made and filled (ccInit, ccSetControlData) and found
// (ccGetDefaultData); the registration of the control window classes when
// the GUI library first attaches; the mouse-wheel line count; and the
// placement a control's caption may carry.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Win32.h"

// A skin image slot: a bitmap resource id of the image module until
// ccSetControlData loads it, then the packed DIB itself (null when the
// resource is missing).
using CCIMAGE = BITMAPINFOHEADER*;
CCIMAGE ccImageId(std::uint16_t id);
// Whether the slot still holds a resource id (or nothing) rather than an
// image.
bool ccHoldsImageId(CCIMAGE slot);
std::uint16_t ccImageIdOf(CCIMAGE slot);
// A state colour kept in an image slot, and back.
CCIMAGE ccColourSlot(COLORREF colour);
COLORREF ccStateColour(CCIMAGE slot);

struct tag_CCDEFAULTDATA;
// Paints a control's border instead of the nine-piece border: (window,
// rectangle in window coordinates, the defaults); 1 when painted.
using CCBORDERPROC = int (*)(HWND window, const RECT* rect, tag_CCDEFAULTDATA* defaults);
using CCCOMBOPAINTPROC = int (*)(HWND window, HDC dc, const RECT* rect);

constexpr int kButtonStates = 4;
constexpr int kBitmapButtonImages = 6;

struct tag_BUTTONDATA {
  char faceName[48];
  std::int32_t fontSlot;
  // Non-zero: the state colours are plain colours; zero: images tiled
  // behind the caption.
  std::int32_t colourBackgrounds;
  std::int32_t bitmapIdOffsets[kBitmapButtonImages];
  CCIMAGE checkBox[kButtonStates + 1];
  CCIMAGE radioButton[kButtonStates + 1];
  CCIMAGE leftCaps[kButtonStates];
  CCIMAGE middles[kButtonStates];
  CCIMAGE rightCaps[kButtonStates];
  // Colours (ccStateColour), or image slots while colourBackgrounds is
  // zero.
  CCIMAGE stateColours[kButtonStates];
};

struct tag_EDITDATA {
  COLORREF textColours[7];
  CCIMAGE border[8];
  std::int32_t borderWidth;
  COLORREF staticTextColour;
};

// One scroll-bar image set: the normal, pressed and third state images.
struct tag_CCSCROLLSET {
  CCIMAGE states[3];
  std::int32_t spare;
};

constexpr int kScrollBarEntries = 5;  // first arrow, second arrow, thumb start, middle and end

struct tag_CCSCROLLDATA {
  std::int32_t loadPending;
  std::int32_t loaded;
  std::int32_t value;
  tag_CCSCROLLSET vertical[kScrollBarEntries];
  // Zero: the track set's words are colours, not images.
  std::int32_t verticalTrackPresent;
  tag_CCSCROLLSET verticalTrack;
  tag_CCSCROLLSET horizontal[kScrollBarEntries];
  std::int32_t horizontalTrackPresent;
  tag_CCSCROLLSET horizontalTrack;
  tag_CCSCROLLSET further[4];
};

struct tag_CCTABSTATE {
  CCIMAGE images[2];
  std::int32_t words[2];
};

struct tag_CCTABDATA {
  CCIMAGE background;
  tag_CCTABSTATE states[3];
  COLORREF captionColours[3];
  std::int32_t value;
  COLORREF captionShadowColour;
};

struct tag_CCSPINDATA {
  std::int32_t upButtonId;
  std::int32_t downButtonId;
  std::int32_t editId;
  std::int32_t arrowImageId;
  std::int32_t flag;
};

struct tag_CCLISTDATA {
  HFONT font;
  COLORREF colours[6];
  CCIMAGE border[8];
  std::int32_t borderWidth;
  COLORREF moreColours[6];
  std::int32_t listViewInset;
};

struct tag_TREEVIEWDATA {
  CCIMAGE collapsedButton;
  CCIMAGE expandedButton;
  std::int32_t values[2];
  std::int32_t metrics[2];
  COLORREF colours[3];
};

struct tag_CCDEFAULTDATA {
  HINSTANCE skinModule;
  HINSTANCE imageModule;
  // Non-zero: each skin image is put in palette-relative form on loading.
  std::int32_t paletteIndexFlag;
  char dataFolder[512];
  HFONT controlFont;
  HPALETTE palette;
  std::int32_t callbackBorderWidth;
  std::int32_t comboDropValue;
  CCCOMBOPAINTPROC comboPaint;
  CCBORDERPROC borderCallback;
  COLORREF outerLineColour;
  COLORREF innerLineColour;
  // Width and height of the first scroll-bar arrow image, then of the first
  // thumb image.
  std::int32_t scrollMetrics[4];
  std::int32_t comboDropHeight;
  tag_BUTTONDATA button;
  tag_EDITDATA edit;
  tag_CCSCROLLDATA scroll;
  tag_CCTABDATA tab;
  tag_CCSPINDATA spin;
  tag_CCLISTDATA list;
  tag_TREEVIEWDATA tree;
  COLORREF listViewColours[4];
  COLORREF trackbarColours[3];
  // The control id of a combo box's drop button: its images are the
  // resources numbered from it.
  std::int32_t comboButtonId;
  std::int32_t splitterColour;
  // -1 for a group box: its caption is not drawn.
  COLORREF checkAndGroupTextColour;
  COLORREF disabledStaticColour;
  // -1: the group-box caption is drawn once; other values draw it first
  // 2 pixels right and down in the current text colour.
  std::int32_t groupBoxFirstPass;
};
using CCDEFAULTDATA = tag_CCDEFAULTDATA;

// Builds the defaults for the skin module, makes them the calling process's
// control data and returns that block for the caller to edit in place.
CCDEFAULTDATA* ccInit(HINSTANCE skinModule);
// Copies the block into the process's control data and loads the skin
// images of every control class from its image module (scroll bars,
// buttons, edits, list boxes, tree views, tabs; trackbars have none). A
// slot already holding an image keeps it; the scroll-bar images load only
// while they are pending. 1.
int ccSetControlData(HINSTANCE skinModule, CCDEFAULTDATA* defaults);
// The calling process's control data, null before ccInit.
CCDEFAULTDATA* ccGetDefaultData();
// The block last fetched by ccGetDefaultData.
extern CCDEFAULTDATA* pCCDefData;

// A skin image slot of the defaults and the family it belongs to.
struct CcSkinSlot {
  const char* family;
  CCIMAGE* slot;
};
// Every slot ccSetControlData loads, in loading order (the optional scroll
// tracks and the state backgrounds only when the defaults ask for them).
std::vector<CcSkinSlot> ccSkinImageSlots(CCDEFAULTDATA& defaults);

// Lines to scroll per mouse-wheel notch: 3 unless the system says
// otherwise.
int CCGetNumScrollLines();

// A placement read from a caption: {s:width,height} sizes, {p:x,y} moves.
struct CcPlacement {
  bool found = false;  // the caption holds an opening brace
  bool hasSize = false;
  bool hasPosition = false;
  int width = 0, height = 0;
  int x = 0, y = 0;
};
// Reads the first brace group of the caption. Numbers above 32767 are not
// window coordinates: an entry holding one is ignored. Other text is
// skipped to the next blank, or one character at a time when asked.
CcPlacement ccParseCaptionPlacement(std::string_view caption, bool stepOverOthers = false);
// Moves and/or sizes the window from the placement in its caption; 1 when
// the caption holds one, else 0.
int ccAdjustControlPositionFromName(HWND window, bool stepOverOthers = false);

// The control window classes, registered in this order when the library
// first attaches.
inline constexpr const char* kControlClassNames[] = {
    "CGUIBMPButton", "CGUIHotButton",  "AnimButton",      "CGUIStatic",    "CGUIScrollBar",   "CGUISpinEdit",
    "CGUIComboBox",  "CGUIEdit",       "CC20SpinList",    "CGUITrackbar",  "CGUIListWnd",     "CGUITreeViewWnd",
    "CGUIColorText", "CGUITabWnd",     "CGUIListViewWnd", "CGUISplitter",
};
// Registers the control classes with the library's instance; the result of
// the last registration.
ATOM CustomControlsLibraryInit(HINSTANCE instance);
// Unregisters the classes and frees the process's control data; the detach
// result (0 without data).
int CustomControlsLibraryTerminate(HINSTANCE instance);
// The library's instance while the control library is initialised.
extern HINSTANCE hInstDll;
