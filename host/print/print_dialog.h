// The page setup and print dialogs: windows of ours with standard
// controls, shown application-modal or as a sheet on a document window.
#pragma once

#include <string>
#include <vector>

#include "print_internal.h"

namespace printhost {

class Dialog {
 public:
  enum class Kind { kPageSetup, kPrint };

  // The dialog for the session, hidden; it keeps references on the format
  // and settings until it closes. Null when its window cannot be made.
  static std::unique_ptr<Dialog> Make(OpaquePMPrintSession& session, Kind kind, PMPageFormat format,
                                      PMPrintSettings settings, WindowRef sheetParent);
  // Closes the window, calling nobody.
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Shows the dialog; a sheet's failure (its window holds a sheet already,
  // or closed while hearing of this one) leaves it hidden.
  OSStatus Show();
  WindowRef Window() const { return window_; }
  bool Accepted() const { return accepted_; }

 private:
  Dialog(OpaquePMPrintSession& session, Kind kind, PMPageFormat format, PMPrintSettings settings,
         WindowRef sheetParent);
  bool MakeWindow();
  void AddPageSetupControls();
  void AddPrintControls();
  // The control, given the dialog's id, when its creation succeeded.
  static ControlRef Identify(OSStatus creation, ControlRef control, std::int32_t id);
  void AddLabel(const Rect& bounds, const char* text);
  ControlRef AddPopup(const Rect& bounds, std::int32_t id, const std::vector<std::string>& items, int value);
  ControlRef AddField(const Rect& bounds, std::int32_t id, const std::string& text);
  void AddButtons(short top, short right);
  // The printer the destination pop-up names; null for the PDF file.
  const std::string* ChosenPrinter() const;
  void FollowDestination();
  // Takes the controls' values into the format or settings; false (the
  // dialog stays open, the faulty field focused) when a value is not valid.
  bool Apply();
  bool ApplyPageSetup();
  bool ApplyPrint();
  void End(bool ok);

  static OSStatus HandleCommand(EventHandlerCallRef, EventRef event, void* dialog);
  static OSStatus HandleParentClosed(EventHandlerCallRef, EventRef event, void* dialog);
  static OSStatus HandleDestinationChanged(EventHandlerCallRef, EventRef event, void* dialog);

  OpaquePMPrintSession& session_;
  Kind kind_;
  PMPageFormat format_;
  PMPrintSettings settings_;
  WindowRef parent_;  // null for an application-modal dialog
  WindowRef window_ = nullptr;
  EventHandlerRef parentClosedHandler_ = nullptr;
  std::vector<std::string> printers_;
  int initialOrientationItem_ = 1;
  bool accepted_ = false;
};

}  // namespace printhost
