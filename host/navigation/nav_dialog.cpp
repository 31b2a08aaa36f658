// Creating, running and disposing of dialogs, their replies and their
// custom-control messages.
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "nav_dialog.h"

namespace {

using navhost::DialogKind;
using navhost::DialogState;

// The register of existing dialogs, by which IsLiveDialog recognises a handle without reading the
// memory behind it. The set is deliberately never deleted, so it can still be used while static
// objects are destroyed at exit.
std::unordered_set<NavDialogRef>& Dialogs() {
  static auto* dialogs = new std::unordered_set<NavDialogRef>;
  return *dialogs;
}

// Takes the dialog off the register first, so that whatever runs while the window closes no longer
// finds it live. The window may be null when CreateDialog gives up early. Call it only when no
// BusyGuard holds the dialog.
void Destroy(NavDialogRef dialog) {
  Dialogs().erase(dialog);
  if (dialog->window != nullptr) {
    WindowRef parent = nullptr;
    if (GetSheetWindowParent(dialog->window, &parent) == noErr && parent != nullptr) HideSheetWindow(dialog->window);
    DisposeWindow(dialog->window);
  }
  delete dialog;
}

std::u16string OptionText(CFStringRef text) { return text != nullptr ? navhost::UnitsOfString(text) : u""; }

OSStatus CreateDialog(const NavDialogCreationOptions* options, DialogKind kind, NavEventUPP eventProc, void* userData,
                      NavDialogRef* outDialog) {
  // The result is cleared before the other checks, so every later failure leaves the caller with a
  // null handle.
  if (outDialog == nullptr) return paramErr;
  *outDialog = nullptr;
  if (options == nullptr) return paramErr;
  const bool windowModal = options->modality == kWindowModalityWindowModal;
  // A sheet needs an existing window to hang from; for other modalities the parent is ignored.
  if (windowModal && !IsValidWindowPtr(options->parentWindow)) return paramErr;
  auto* dialog = new (std::nothrow) __NavDialog;
  if (dialog == nullptr) return memFullErr;
  dialog->kind = kind;
  dialog->flags = options->optionFlags;
  // Any modality but window-modal is treated as application-modal, so the rest of the code has
  // just two cases to handle.
  dialog->modality = windowModal ? kWindowModalityWindowModal : kWindowModalityAppModal;
  dialog->parent = windowModal ? options->parentWindow : nullptr;
  dialog->eventProc = eventProc;
  dialog->userData = userData;
  dialog->saveFileName = OptionText(options->saveFileName);
  for (CFIndex i = 0; options->popupExtension != nullptr && i < CFArrayGetCount(options->popupExtension); ++i) {
    dialog->formats.push_back(
        OptionText(static_cast<CFStringRef>(CFArrayGetValueAtIndex(options->popupExtension, i))));
  }
  navhost::DefaultLocation(dialog->location);
  // Registered before the window is built, so the dialog already counts as live during building;
  // on failure Destroy takes it off again.
  Dialogs().insert(dialog);
  if (!navhost::BuildDialogWindow(dialog)) {
    Destroy(dialog);
    return memFullErr;
  }
  // Without a title from the caller, the kind of dialog decides: "Open" or "Save".
  SetWindowTitleWithCFString(dialog->window, options->windowTitle != nullptr ? options->windowTitle
                                             : kind == DialogKind::kGetFile ? CFSTR("Open")
                                                                            : CFSTR("Save"));
  if (options->message != nullptr) {
    ControlRef message = nullptr;
    // Top, left, bottom, right: one line of text 18 high and 488 wide.
    const Rect bounds{10, 16, 28, 504};
    CreateStaticTextControl(dialog->window, &bounds, options->message, nullptr, &message);
  }
  if (options->actionButtonLabel != nullptr) SetControlTitleWithCFString(dialog->actionButton, options->actionButtonLabel);
  if (options->cancelButtonLabel != nullptr) SetControlTitleWithCFString(dialog->cancelButton, options->cancelButtonLabel);
  navhost::InstallDialogHandlers(dialog);
  *outDialog = dialog;
  return noErr;
}

// Shows the dialog: a sheet of its parent, or a dialog centred on the screen.
OSStatus ShowDialog(NavDialogRef dialog) {
  // Only showing a sheet can report an error here; NavDialogRun passes it on with the state still
  // kCreated, so the dialog can be run again.
  if (dialog->modality == kWindowModalityWindowModal) return ShowSheetWindow(dialog->window, dialog->parent);
  RepositionWindow(dialog->window, nullptr, kWindowCenterOnMainScreen);
  ShowWindow(dialog->window);
  SelectWindow(dialog->window);
  return noErr;
}

}  // namespace

navhost::BusyGuard::BusyGuard(NavDialogRef dialog) : dialog_(dialog) { ++dialog_->busy; }

navhost::BusyGuard::~BusyGuard() {
  // Frees the dialog only when the last holder leaves and a dispose was asked for. If the
  // procedure disposes during kNavCBStart, busy is 2, for NavDialogRun and SendNavEvent; it falls
  // to 1 when the event returns, and the dialog is freed when NavDialogRun ends.
  if (--dialog_->busy == 0 && dialog_->disposed) Destroy(dialog_);
}

bool navhost::IsLiveDialog(NavDialogRef dialog) {
  // The register is consulted before the record is read, so a handle already freed is turned down
  // without touching its memory.
  return dialog != nullptr && Dialogs().count(dialog) != 0 && !dialog->disposed;
}

void navhost::SendNavEvent(NavDialogRef dialog, NavEventCallbackMessage selector, void* parameter) {
  if (!IsLiveDialog(dialog) || dialog->eventProc == nullptr) return;
  // The record lives on the stack and is valid only during the call.
  NavCBRec record{};
  record.version = 0;
  record.context = dialog;
  record.window = dialog->window;
  record.eventData.eventDataParms.param = parameter;
  record.userAction = dialog->action;
  // Keeps the dialog in memory while the procedure runs, as that may dispose of it. The destructor
  // may free it, so callers that go on using the dialog need a guard of their own.
  BusyGuard busy(dialog);
  dialog->eventProc(selector, &record, dialog->userData);
}

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions) {
  if (outOptions == nullptr) return paramErr;
  // Null strings and arrays mean "not given": CreateDialog then uses its own titles and button
  // labels, shows no message and adds no formats.
  std::memset(outOptions, 0, sizeof *outOptions);
  outOptions->optionFlags = kNavDefaultNavDlogOptions;
  outOptions->location = Point{-1, -1};
  outOptions->modality = kWindowModalityAppModal;
  return noErr;
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
                                NavEventUPP eventProc, NavPreviewUPP, NavObjectFilterUPP filterProc, void* userData,
                                NavDialogRef* outDialog) {
  if (typeList != nullptr) {
    // CreateDialog, which otherwise clears the result, is not reached on this path.
    if (outDialog != nullptr) *outDialog = nullptr;
    return paramErr;
  }
  const OSStatus status = CreateDialog(options, DialogKind::kGetFile, eventProc, userData, outDialog);
  // Setting the filter after creation is early enough, because no folder is listed before
  // NavDialogRun.
  if (status == noErr) (*outDialog)->filter = filterProc;
  return status;
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType, OSType, NavEventUPP eventProc,
                                void* userData, NavDialogRef* outDialog) {
  // No filter is set for a save dialog, so FilterAccepts lets every item through.
  return CreateDialog(options, DialogKind::kPutFile, eventProc, userData, outDialog);
}

OSStatus NavDialogRun(NavDialogRef dialog) {
  if (!navhost::IsLiveDialog(dialog)) return paramErr;
  // The state never goes back to kCreated, so a dialog that has been shown cannot be run a second
  // time.
  if (dialog->state != DialogState::kCreated) return kNavWrongDialogStateErr;
  navhost::BusyGuard busy(dialog);
  const OSStatus shown = ShowDialog(dialog);
  if (shown != noErr) return shown;
  dialog->state = DialogState::kRunning;
  // The procedure may use this event to set the starting folder: nothing is listed yet, so
  // NavCustomControl merely stores it, and the ShowFolder call below shows it.
  navhost::SendNavEvent(dialog, kNavCBStart, nullptr);
  if (!navhost::IsLiveDialog(dialog)) return noErr;
  // The stored folder was not checked when it was set. If it cannot be listed, the dialog starts
  // in the default place instead.
  if (navhost::ShowFolder(dialog, dialog->location) != noErr) {
    FSRef fallback;
    navhost::DefaultLocation(fallback);
    navhost::ShowFolder(dialog, fallback);
  }
  // A sheet returns to the caller at once, and its outcome arrives through the events.
  if (!navhost::IsLiveDialog(dialog) || dialog->modality == kWindowModalityWindowModal) return noErr;
  // The procedure or filter may already have ended the dialog. EndModalLoop did nothing then, as
  // no loop was running, so a loop entered now would have nothing to quit it.
  if (dialog->state == DialogState::kRunning) {
    dialog->inModalLoop = true;
    RunAppModalLoopForWindow(dialog->window);
    dialog->inModalLoop = false;
  }
  return noErr;
}

void navhost::EndModalLoop(NavDialogRef dialog) {
  // Does nothing for sheets or before the loop starts, and the second flag keeps Finish followed
  // by a dispose from quitting twice.
  if (!dialog->inModalLoop || dialog->loopQuit) return;
  dialog->loopQuit = true;
  QuitAppModalLoopForWindow(dialog->window);
}

void NavDialogDispose(NavDialogRef dialog) {
  if (!navhost::IsLiveDialog(dialog)) return;
  // Set before the loop is ended, so from here on the dialog is not live and no further events are
  // sent.
  dialog->disposed = true;
  navhost::EndModalLoop(dialog);
  dialog->state = DialogState::kEnded;
  // No call is in progress, so nobody further up the stack still uses the record.
  if (dialog->busy == 0) {
    Destroy(dialog);
    return;
  }
  // Out of sight at once; freed when the calls in progress return.
  WindowRef parent = nullptr;
  if (GetSheetWindowParent(dialog->window, &parent) == noErr && parent != nullptr) HideSheetWindow(dialog->window);
  HideWindow(dialog->window);
}

WindowRef NavDialogGetWindow(NavDialogRef dialog) {
  return navhost::IsLiveDialog(dialog) ? dialog->window : nullptr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef dialog) {
  return navhost::IsLiveDialog(dialog) ? dialog->action : kNavUserActionNone;
}

OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* outReply) {
  if (outReply == nullptr || !navhost::IsLiveDialog(dialog)) return paramErr;
  std::memset(outReply, 0, sizeof *outReply);
  outReply->version = 2;
  // The selection is a list even when the user cancelled; it is then empty and validRecord stays
  // false.
  OSStatus status = AECreateList(nullptr, 0, false, &outReply->selection);
  if (status != noErr) return status;
  const bool acted = dialog->action == kNavUserActionOpen || dialog->action == kNavUserActionSaveAs;
  if (!acted) return noErr;
  // Index 0 appends to the list. For a save this is the folder, and the file's name travels in
  // saveFileName.
  status = AEPutPtr(&outReply->selection, 0, typeFSRef, &dialog->chosen, sizeof dialog->chosen);
  if (status != noErr) {
    AEDisposeDesc(&outReply->selection);
    return status;
  }
  outReply->validRecord = true;
  if (dialog->action == kNavUserActionSaveAs) {
    outReply->replacing = dialog->replacing;
    // The reply owns this string until NavDisposeReply releases it.
    outReply->saveFileName = navhost::StringOfUnits(dialog->chosenName);
  }
  return noErr;
}

OSStatus NavDisposeReply(NavReplyRecord* reply) {
  if (reply == nullptr) return paramErr;
  // Disposing empties the descriptor, and the string is set to null below, so disposing of the
  // same reply twice does no harm.
  AEDisposeDesc(&reply->selection);
  if (reply->saveFileName != nullptr) CFRelease(reply->saveFileName);
  reply->saveFileName = nullptr;
  reply->validRecord = false;
  return noErr;
}

OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parameters) {
  if (!navhost::IsLiveDialog(dialog) || parameters == nullptr) return paramErr;
  // Both messages use an AEDesc: one is filled in for the caller, who must dispose of it, the
  // other is read.
  auto* desc = static_cast<AEDesc*>(parameters);
  switch (selector) {
    case kNavCtlGetLocation:
      return AECreateDesc(typeFSRef, &dialog->location, sizeof dialog->location, desc);
    case kNavCtlSetLocation: {
      AEDesc refDesc{typeNull, nullptr};
      // Coercion lets the caller pass any descriptor type that can be turned into an FSRef.
      OSStatus status = AECoerceDesc(desc, typeFSRef, &refDesc);
      if (status != noErr) return status;
      FSRef folder;
      status = AEGetDescData(&refDesc, &folder, sizeof folder);
      // Disposed of before the status is tested, so the failing path does not leak it.
      AEDisposeDesc(&refDesc);
      if (status != noErr) return status;
      if (!dialog->listed) {  // before the first listing: where the dialog starts
        dialog->location = folder;
        return noErr;
      }
      navhost::BusyGuard busy(dialog);
      // Goes to ShowFolder and not through MoveTo, so the procedure gets no kNavCBNewLocation for
      // a move it asked for itself.
      return navhost::ShowFolder(dialog, folder);
    }
    default:
      return kNavInvalidCustomControlMessageErr;
  }
}

std::vector<std::u16string> navhost::ListedNames(NavDialogRef dialog) {
  std::vector<std::u16string> names;
  if (!IsLiveDialog(dialog)) return names;
  for (const BrowserEntry& entry : dialog->entries) names.push_back(entry.name);
  return names;
}
