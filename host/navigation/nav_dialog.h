// The record behind a NavDialogRef, and what the parts of a dialog share.
#pragma once

#include <string>
#include <vector>

#include "Controls.h"
#include "Files.h"
#include "Navigation.h"

namespace navhost {

// One item of the folder the browser shows.
struct BrowserEntry {
  FSRef ref;
  std::u16string name;
  bool isFolder;   // a folder, or an alias of one: opening it moves there
  bool selectable; // a save dialog's files are shown greyed
};

enum class DialogKind { kGetFile, kPutFile };
enum class DialogState { kCreated, kRunning, kEnded };

}  // namespace navhost

struct __NavDialog {
  navhost::DialogKind kind = navhost::DialogKind::kGetFile;
  navhost::DialogState state = navhost::DialogState::kCreated;
  NavDialogOptionFlags flags = 0;
  WindowModality modality = kWindowModalityAppModal;
  WindowRef parent = nullptr;
  NavEventUPP eventProc = nullptr;
  NavObjectFilterUPP filter = nullptr;
  void* userData = nullptr;
  std::u16string saveFileName;
  std::vector<std::u16string> formats;

  WindowRef window = nullptr;
  ControlRef pathPopup = nullptr, browser = nullptr, nameField = nullptr, formatPopup = nullptr;
  ControlRef actionButton = nullptr, cancelButton = nullptr;

  // The browser.
  FSRef location{};
  std::vector<FSRef> locationChain;  // the location first, then each folder up to its volume's root
  std::vector<navhost::BrowserEntry> entries;
  bool listed = false;  // the browser has shown a folder
  int selected = -1;   // index into entries
  int firstShown = 0;  // the entry in the top row

  // The outcome.
  NavUserAction action = kNavUserActionNone;
  FSRef chosen{};  // the opened item, or the folder to save in
  std::u16string chosenName;
  bool replacing = false;

  // Calls in progress that may reach the caller's procedures; a dispose
  // asked for meanwhile waits for them.
  int busy = 0;
  bool disposed = false;
  // The application-modal loop of NavDialogRun, and whether it was asked to
  // end (a second quit would end an outer loop).
  bool inModalLoop = false, loopQuit = false;
};

namespace navhost {

// Holds a dialog while code that calls out runs on it; the last holder
// frees a dialog disposed of meanwhile. Code must not touch the dialog
// after the guard's scope.
class BusyGuard {
 public:
  explicit BusyGuard(NavDialogRef dialog);
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  NavDialogRef dialog_;
};

// True for a dialog that exists and has not been disposed of.
bool IsLiveDialog(NavDialogRef dialog);
// Sends the event to the dialog's procedure (nothing once disposed).
void SendNavEvent(NavDialogRef dialog, NavEventCallbackMessage selector, void* parameter);

// The window and its controls; false when the window cannot be made.
bool BuildDialogWindow(NavDialogRef dialog);
// The browser pane's drawing, clicks and keys, and the buttons.
void InstallDialogHandlers(NavDialogRef dialog);
// Enables the action button when the user can act.
void UpdateActionButton(NavDialogRef dialog);
void RedrawBrowser(NavDialogRef dialog);
// The scroll bar at the browser's right edge (view coordinates), shown
// when the folder holds more items than the rows show.
struct ScrollBar {
  bool shown = false;
  CGRect track{};
  CGRect thumb{};
};
ScrollBar BrowserScrollBar(NavDialogRef dialog);
void DrawScrollBar(NavDialogRef dialog, CGContextRef context);
// The width of the rows: the browser's less the scroll bar's.
double RowWidth(NavDialogRef dialog);
// A press at a point of the browser: in the scroll bar it pages or drags
// the thumb and is taken (true).
bool ClickScrollBar(NavDialogRef dialog, HIPoint point);
// Shows the list from that item on (kept within the list).
void ScrollBrowserTo(NavDialogRef dialog, int first);
// Moves the selection (an entry index; -1 for none) and keeps it in view.
void Select(NavDialogRef dialog, int index);
int VisibleRows(NavDialogRef dialog);

// The folder to start in: the Documents folder, else the home folder,
// else the boot volume's root.
void DefaultLocation(FSRef& location);
// Shows the folder: lists it through the filter and rebuilds the path
// pop-up. The folder's error (the dialog unchanged) when it cannot be
// listed.
OSStatus ShowFolder(NavDialogRef dialog, const FSRef& folder);
// Opens the entry: moves into a folder (telling the procedure), or acts on
// a file.
void OpenEntry(NavDialogRef dialog, int index);
// The action button: open the selected entry, or save under the typed name.
void Accept(NavDialogRef dialog);
// Ends the dialog with the action: the procedure hears the user action and
// the termination, and the dialog closes.
void Finish(NavDialogRef dialog, NavUserAction action);
// Ends the modal loop of NavDialogRun, once.
void EndModalLoop(NavDialogRef dialog);
// Moves to the folder at that place of the path pop-up (1: the location).
void ChooseChainFolder(NavDialogRef dialog, int item);
void MakeNewFolder(NavDialogRef dialog);

// Asks whether the file called `name` is to be replaced; true to replace.
bool ConfirmReplace(NavDialogRef dialog, const std::u16string& name);

// Text helpers.
CFStringRef StringOfUnits(const std::u16string& units);
// Gives a pop-up a new menu of these items, the first one chosen.
void SetPopupItems(ControlRef popup, const std::vector<std::u16string>& items);
std::u16string UnitsOfString(CFStringRef string);
std::string Utf8OfUnits(const std::u16string& units);

}  // namespace navhost
