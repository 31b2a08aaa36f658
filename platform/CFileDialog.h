// The open and save dialogs of Navigation Services, reporting what happens
// in them to listeners.
//
// Messages: "fdne" with a FileDialogNavEvent for every dialog event except
// the termination and a user action without an action; "fdnf" with a
// FileDialogFilterItem for every item the open dialog considers showing
// (only items that are existing files or folders; a listener clears `show`
// to hide one); "fdre" with the FileDialogResult after every user action,
// cancel included.
//
// An application-modal dialog ends inside ChooseFile or ChooseSave. With a
// parent window the dialog is a sheet of it: the call returns at once with
// action 0 and the dialog ends later, reported through "fdre". The records
// hold pointers where the system's records had 32-bit fields.
#pragma once

#include "AEDataModel.h"
#include "CFile.h"
#include "CMsgBroadcaster.h"
#include "CString.h"
#include "Navigation.h"

class CFileDialog;

constexpr unsigned long kFileDialogNavEventMessage = 0x66646E65;   // "fdne"
constexpr unsigned long kFileDialogNavFilterMessage = 0x66646E66;  // "fdnf"
constexpr unsigned long kFileDialogResultMessage = 0x66647265;     // "fdre"

struct FileDialogResult {
  CFileDialog* dialog = nullptr;
  UInt32 action = kNavUserActionNone;  // Navigation Services' user action
  CFile file;
};

struct FileDialogNavEvent {
  CFileDialog* dialog;
  long selector;
  NavCBRec* parameters;
};

struct FileDialogFilterItem {
  CFileDialog* dialog;
  CFile file;
  short mode;
  Boolean show;  // true on entry
};

class CFileDialog : public CMsgBroadcaster {
 public:
  CFileDialog();
  // A sheet still open is closed without a report.
  ~CFileDialog() override;

  // The window whose sheet the next dialogs are; null: application-modal.
  void SetParentWindow(WindowRef parent) { mParentWindow = parent; }
  WindowRef GetParentWindow() const { return mParentWindow; }
  // The dialog while it exists (a sheet that has not ended).
  NavDialogRef GetNavDialog() const { return mNavDialog; }
  const FileDialogResult& GetResult() const { return mResult; }

  // Both return the user action: 1 when the dialog could not be created or
  // run.
  UInt32 ChooseFile(const CString& message, const CString& buttonLabel, const CStringList* formats,
                    FileDialogResult& result);
  UInt32 ChooseSave(const CString& message, const CString& buttonLabel, const CStringList* formats,
                    const CString& defaultName, unsigned long fileType, unsigned long creator,
                    FileDialogResult* result);

  static void NavEvent(long selector, NavCBRec* parameters, void* dialog);
  static Boolean NavFilter(AEDesc* item, void* info, void* dialog, short mode);

  static NavEventUPP mNavEvent;
  static NavObjectFilterUPP mNavFilter;

 private:
  // The creation options both dialogs share; the format array, when made,
  // is the caller's to release.
  void PrepareOptions(const CString& message, const CString& buttonLabel, const CStringList* formats,
                      NavDialogCreationOptions& options, CFMutableArrayRef& formatArray) const;
  // Runs the created dialog (status of the creation); the user action.
  UInt32 Run(OSStatus created);
  void HandleUserAction(NavCBRec* parameters);

  WindowRef mParentWindow = nullptr;
  NavDialogRef mNavDialog = nullptr;
  FileDialogResult mResult;
};
