// Navigation Services: the open and save dialogs, and the reply a dialog
// leaves.
//
// A dialog is a window of the window system with our own controls: a
// pop-up of the folders from the current one up to its volume, the list of
// the folder's items, a name field (save dialogs), the format pop-up when
// the creation options give formats, the action and cancel buttons, and a
// new-folder button (save dialogs). A dialog is created hidden and runs
// with NavDialogRun:
// - application-modal (the default): the dialog is shown in front and
//   NavDialogRun runs its own modal loop until the user acts;
// - window-modal: the dialog is a sheet of the parent window and
//   NavDialogRun returns at once; the user's action reaches the event
//   procedure later, from the event loop.
//
// The event procedure hears, in this order: kNavCBStart once the dialog is
// shown (the place to set the start folder with kNavCtlSetLocation);
// kNavCBNewLocation whenever the user moves to another folder (the
// parameter is an AEDesc* of the folder); kNavCBPopupMenuSelect when the
// user picks a format (the parameter is a NavMenuItemSpec* whose menuType
// is the format's index in popupExtension, from 0); kNavCBUserAction when
// the user opens, saves or cancels; then kNavCBTerminate. The procedure
// may dispose of the dialog from any of these; a disposed dialog sends
// nothing more, and its memory goes once the calls in progress on it have
// returned.
//
// The open dialog asks the filter about every item of the folder it shows
// (folders too), as an 'fsrf' descriptor; items the filter refuses are
// not listed. Items whose name begins with "." and items the Finder marks
// invisible are left out unless kNavAllowInvisibleFiles is given. A double
// click (or the action button) on a folder, or on an alias of one, opens
// the folder; on a file, it chooses the file. The save dialog lists the
// folder's files greyed; its action button takes the typed name, which
// must be a valid HFS name (not empty, without ":", not "." or ".."), in
// the current folder: an existing folder of that name is refused, and an
// existing file is replaced only after the user confirms (unless
// kNavDontConfirmReplacement is given).
//
// Main thread only, like the window system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AEDataModel.h"
#include "CFArray.h"
#include "CFString.h"
#include "CarbonEvents.h"
#include "MacWindows.h"

using NavDialogRef = struct __NavDialog*;
using NavDialogOptionFlags = UInt32;
// The selector is a long, as the event procedures of the callers take it.
using NavEventCallbackMessage = long;
using NavUserAction = UInt32;
using NavFilterModes = SInt16;
using NavCustomControlMessage = SInt32;
// Type lists are not offered: the dialogs take null.
using NavTypeListHandle = void*;

enum : OSStatus {
  kNavWrongDialogStateErr = -5694,
  kNavWrongDialogClassErr = -5695,
  kNavInvalidCustomControlMessageErr = -5698,
};

// Option flags the dialogs honour; others are accepted and ignored.
enum : NavDialogOptionFlags {
  kNavDefaultNavDlogOptions = 0,
  kNavAllowInvisibleFiles = 0x100,
  kNavDontResolveAliases = 0x200,
  kNavDontConfirmReplacement = 0x10000,
  // The save dialog's name field starts with the name before its
  // extension selected, so typing keeps the extension.
  kNavPreserveSaveFileExtension = 0x20000,
};

// Event selectors.
enum : NavEventCallbackMessage {
  kNavCBEvent = 0,
  kNavCBCustomize = 1,
  kNavCBStart = 2,
  kNavCBTerminate = 3,
  kNavCBAdjustRect = 4,
  kNavCBNewLocation = 5,
  kNavCBShowDesktop = 6,
  kNavCBSelectEntry = 7,
  kNavCBPopupMenuSelect = 8,
  kNavCBAccept = 9,
  kNavCBCancel = 10,
  kNavCBAdjustPreview = 11,
  kNavCBUserAction = 12,
};

// User actions.
enum : NavUserAction {
  kNavUserActionNone = 0,
  kNavUserActionCancel = 1,
  kNavUserActionOpen = 2,
  kNavUserActionSaveAs = 3,
  kNavUserActionChoose = 4,
  kNavUserActionNewFolder = 5,
};

// Filter modes: the dialogs filter their browser list only.
enum : NavFilterModes { kNavFilteringBrowserList = 0 };

// Custom-control messages: the folder shown, as an AEDesc* of an 'fsrf' or
// 'fss ' descriptor (set) or a new 'fsrf' descriptor the caller disposes of
// (get). Setting a location that is not a readable folder gives its error
// and leaves the dialog where it was.
enum : NavCustomControlMessage {
  kNavCtlGetLocation = 7,
  kNavCtlSetLocation = 8,
};

struct NavDialogCreationOptions {
  UInt16 version;
  NavDialogOptionFlags optionFlags;
  Point location;                // not used: the dialog centres itself (or hangs from its parent)
  CFStringRef clientName;        // not used
  CFStringRef windowTitle;       // null: "Open" or "Save"
  CFStringRef actionButtonLabel;  // null: "Open" or "Save"
  CFStringRef cancelButtonLabel;  // null: "Cancel"
  CFStringRef saveFileName;      // the save dialog's starting name (null: empty)
  CFStringRef message;           // a line of text above the browser
  UInt32 preferenceKey;
  CFArrayRef popupExtension;     // the format pop-up's strings; null or empty: no pop-up
  WindowModality modality;       // kWindowModalityAppModal or kWindowModalityWindowModal
  WindowRef parentWindow;        // the parent of a window-modal dialog
  char reserved[16];
};

struct NavEventData {
  union {
    void* event;  // not used
    void* param;
  } eventDataParms;
  SInt16 itemHit;
};

// What the event procedure receives.
struct NavCBRec {
  UInt16 version;
  NavDialogRef context;
  WindowRef window;
  Rect customRect;
  Rect previewRect;
  NavEventData eventData;
  NavUserAction userAction;
  char reserved[218];
};
using NavCBRecPtr = NavCBRec*;

// A chosen entry of the format pop-up.
struct NavMenuItemSpec {
  UInt16 version;
  OSType menuCreator;
  OSType menuType;  // the index of the entry in popupExtension, from 0
  Str255 menuItemName;  // Mac Roman, '?' for what it cannot hold
};

// What the filter hears of an item besides its descriptor.
struct NavFileOrFolderInfo {
  UInt16 version;
  Boolean isFolder;
  Boolean visible;
};

struct NavReplyRecord {
  UInt16 version;             // 1 and later carry saveFileName
  Boolean validRecord;        // false when the user cancelled
  Boolean replacing;
  Boolean isStationery;
  Boolean translationNeeded;
  AEDescList selection;       // the chosen items, as file references
  ScriptCode keyScript;
  void* fileTranslation;
  UInt32 reserved1;
  CFStringRef saveFileName;   // the name typed into a save dialog
  Boolean saveFileExtensionHidden;
};

using NavEventProcPtr = void (*)(NavEventCallbackMessage selector, NavCBRec* parameters, void* userData);
using NavPreviewProcPtr = Boolean (*)(NavCBRec* parameters, void* userData);
using NavObjectFilterProcPtr = Boolean (*)(AEDesc* item, void* info, void* userData, NavFilterModes mode);
using NavEventUPP = NavEventProcPtr;
using NavPreviewUPP = NavPreviewProcPtr;
using NavObjectFilterUPP = NavObjectFilterProcPtr;
inline NavEventUPP NewNavEventUPP(NavEventProcPtr proc) { return proc; }
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc) { return proc; }

// Version 0, no flags, no texts, application-modal. paramErr for null.
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);

// Create a dialog (hidden). The options' strings and array are copied.
// paramErr for null options or result, a type list, or a window-modal
// dialog without a live parent window; memFullErr when the window cannot
// be made. The preview procedure is never called.
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
                                NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                                void* userData, NavDialogRef* outDialog);
// The reply's selection is the folder, its saveFileName the typed name.
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
                                NavEventUPP eventProc, void* userData, NavDialogRef* outDialog);

// Shows the dialog and, when application-modal, runs it until the user
// acts. kNavWrongDialogStateErr for a dialog that has run already;
// paramErr for one that is not live; the window system's error when the
// parent is gone.
OSStatus NavDialogRun(NavDialogRef dialog);
// Closes the dialog (a shown sheet leaves its parent). Nothing for null.
void NavDialogDispose(NavDialogRef dialog);

WindowRef NavDialogGetWindow(NavDialogRef dialog);
NavUserAction NavDialogGetUserAction(NavDialogRef dialog);

// The reply of the user's action (version 2): valid for open and save,
// not for cancel or before an action. The caller disposes of it.
OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* outReply);
OSStatus NavDisposeReply(NavReplyRecord* reply);

OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parameters);

namespace navhost {

// The controls of a dialog, by ControlID (signature "navs").
constexpr OSType kControlSignature = 0x6E617673;  // "navs"
enum : std::int32_t {
  kPathPopupID = 1,
  kBrowserListID = 2,
  kNameFieldID = 3,
  kFormatPopupID = 4,
  kActionButtonID = 5,
  kCancelButtonID = 6,
  kNewFolderButtonID = 7,
  // The buttons of the alert that asks before a file is replaced.
  kReplaceButtonID = 8,
  kKeepButtonID = 9,
};
// Rows of the browser list, from the top of the list's bounds.
constexpr int kBrowserRowHeight = 18;

// The names the browser lists now, in order (HFS names; an item whose
// name is not valid UTF-8 shows U+FFFD). Empty for a dialog that is not
// live.
std::vector<std::u16string> ListedNames(NavDialogRef dialog);

}  // namespace navhost
