// The page setup and print dialogs, and the session calls that run them.
#include "print_dialog.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "Controls.h"
#include "Menus.h"
#include "url_object.h"

namespace printhost {
namespace {

// Builds the page setup and print windows from standard controls, runs them modally or as sheets,
// and copies accepted values into the page format or print settings. RunDialog makes a Dialog,
// moves it into the session and shows it; the OK and Cancel buttons send commands that reach End
// through HandleCommand. End either quits the modal loop, leaving RunDialog to read the outcome
// and destroy the dialog, or, for a sheet, destroys the dialog itself and then calls the
// sheet-done procedure. The session's dialog pointer is the shared state: it bars a second dialog,
// and it shows RunDialog whether its own went away while other code ran.
constexpr MenuCommand kCommandOK = 0x6F6B2020;      // "ok  "
constexpr MenuCommand kCommandCancel = 0x6E6F7421;  // "not!"
// Each pop-up's menu takes this plus its control id (31001 for paper, 31002 for orientation, 31004
// for the destination), so the menus of one dialog do not share an ID.
constexpr MenuID kFirstMenuID = 31000;

const EventTypeSpec kCommandEvents[] = {{kEventClassCommand, kEventCommandProcess}};
const EventTypeSpec kClosedEvents[] = {{kEventClassWindow, kEventWindowClosed}};
const EventTypeSpec kValueEvents[] = {{kEventClassControl, kEventControlValueFieldChanged}};

Rect Bounds(short top, short left, short bottom, short right) { return Rect{top, left, bottom, right}; }

// A failed read and an empty field both come back as an empty string, which ParseNumber refuses
// and ApplyPrint refuses as a PDF path.
std::string FieldText(ControlRef field) {
  CFStringRef text = nullptr;
  if (GetControlData(field, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr || text == nullptr) {
    return {};
  }
  std::string utf8 = cfhost::StringToUtf8(text);
  CFRelease(text);
  return utf8;
}

ControlRef FindControl(WindowRef window, std::int32_t id) {
  HIViewRef found = nullptr;
  HIViewFindByID(HIViewGetRoot(window), ControlID{kPMDialogControlSignature, id}, &found);
  return found;
}

// The number the whole text spells (spaces around it allowed).
template <typename Number>
bool ParseNumber(std::string text, Number* value) {
  // Trims spaces only; from_chars must then use up everything to the last non-space. " 75 " gives
  // 75, "75%" stops at the percent sign and fails, and "+75" fails because from_chars takes no
  // plus sign.
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  // An empty or all-space text leaves both positions at npos, so this must return before they
  // serve as offsets.
  if (first == std::string::npos) return false;
  const char* end = text.data() + last + 1;
  const auto [stop, error] = std::from_chars(text.data() + first, end, *value);
  return error == std::errc() && stop == end;
}

// A path as the user types it, made absolute.
std::string ResolvePdfPath(const std::string& typed) {
  if (typed.empty() || typed.front() == '/') return typed;
  const char* home = std::getenv("HOME");
  // substr(1) keeps the slash: with HOME at /home/me, "~/a.pdf" becomes "/home/me/a.pdf". Without
  // an absolute HOME the text falls through and is taken as a relative path.
  if (typed.rfind("~/", 0) == 0 && home != nullptr && home[0] == '/') return home + typed.substr(1);
  const std::string defaultPath = DefaultPdfPath();
  // The + 1 keeps the folder's slash: with a default of /docs/Untitled.pdf, "a.pdf" becomes
  // "/docs/a.pdf".
  return defaultPath.substr(0, defaultPath.rfind('/') + 1) + typed;
}

void Focus(WindowRef window, ControlRef field) { SetKeyboardFocus(window, field, kControlEditTextPart); }

}  // namespace

// The settings are null for page setup. The session is held by plain reference because it owns the
// dialog; a counted reference here would keep the session alive for as long as its own dialog was
// open.
Dialog::Dialog(OpaquePMPrintSession& session, Kind kind, PMPageFormat format, PMPrintSettings settings,
               WindowRef sheetParent)
    : session_(session), kind_(kind), format_(format), settings_(settings), parent_(sheetParent) {
  PMRetain(format_);
  if (settings_ != nullptr) PMRetain(settings_);
}

std::unique_ptr<Dialog> Dialog::Make(OpaquePMPrintSession& session, Kind kind, PMPageFormat format,
                                     PMPrintSettings settings, WindowRef sheetParent) {
  std::unique_ptr<Dialog> dialog(new Dialog(session, kind, format, settings, sheetParent));
  // On failure the unique_ptr runs the destructor, which copes with a null window and gives the
  // references back.
  if (!dialog->MakeWindow()) return nullptr;
  if (kind == Kind::kPageSetup) {
    dialog->AddPageSetupControls();
  } else {
    dialog->AddPrintControls();
  }
  return dialog;
}

Dialog::~Dialog() {
  // This handler sits on the parent window, which can outlive the dialog, and carries the dialog
  // as its data, so it must go before the object does. Handlers on the dialog's own window and
  // pop-up go with that window.
  if (parentClosedHandler_ != nullptr) RemoveEventHandler(parentClosedHandler_);
  if (window_ != nullptr) DisposeWindow(window_);
  PMRelease(format_);
  if (settings_ != nullptr) PMRelease(settings_);
}

bool Dialog::MakeWindow() {
  const short width = kind_ == Kind::kPageSetup ? 380 : 420;
  const Rect content = Bounds(0, 0, 170, width);
  const WindowClass windowClass = parent_ != nullptr ? kSheetWindowClass : kMovableModalWindowClass;
  if (CreateNewWindow(windowClass, kWindowCompositingAttribute, &content, &window_) != noErr) return false;
  if (parent_ == nullptr) RepositionWindow(window_, nullptr, kWindowAlertPositionOnMainScreen);
  SetThemeWindowBackground(window_, 53, false);
  SetWindowTitleWithCFString(window_, kind_ == Kind::kPageSetup ? CFSTR("Page Setup") : CFSTR("Print"));
  // A button's command travels up to its window, so one handler serves both buttons; `this` goes
  // along as user data because the handler is static.
  InstallEventHandler(GetWindowEventTarget(window_), &HandleCommand, 1, kCommandEvents, this, nullptr);
  if (parent_ != nullptr) {
    InstallEventHandler(GetWindowEventTarget(parent_), &HandleParentClosed, 1, kClosedEvents, this,
                        &parentClosedHandler_);
  }
  return true;
}

// Turns a failed creation into null. The id set here is what FindControl searches for, so a
// control that is to be read back later has to pass through here.
ControlRef Dialog::Identify(OSStatus creation, ControlRef control, std::int32_t id) {
  if (creation != noErr) return nullptr;
  const ControlID controlID{kPMDialogControlSignature, id};
  SetControlID(control, &controlID);
  return control;
}

void Dialog::AddLabel(const Rect& bounds, const char* text) {
  CFStringRef string = cfhost::Utf8ToString(text);
  ControlRef label = nullptr;
  CreateStaticTextControl(window_, &bounds, string, nullptr, &label);
  if (string != nullptr) CFRelease(string);
}

// `value` is a menu item number, counted from 1: the list index plus one.
ControlRef Dialog::AddPopup(const Rect& bounds, std::int32_t id, const std::vector<std::string>& items, int value) {
  ControlRef popup = nullptr;
  const OSStatus creation = CreatePopupButtonControl(window_, &bounds, CFSTR(""), -12345, false, 0, 0, 0, &popup);
  popup = Identify(creation, popup, id);
  MenuRef menu = nullptr;
  if (popup == nullptr || CreateNewMenu(static_cast<MenuID>(kFirstMenuID + id), 0, &menu) != noErr) return popup;
  for (const std::string& item : items) {
    CFStringRef text = cfhost::Utf8ToString(item);
    // Text that cannot be converted still gets a row. ChosenPrinter and ApplyPageSetup turn item
    // numbers straight into list positions, so a skipped item would shift every choice after it.
    AppendMenuItemTextWithCFString(menu, text != nullptr ? text : CFSTR("?"), 0, 0, nullptr);
    if (text != nullptr) CFRelease(text);
  }
  SetControlData(popup, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof menu, &menu);
  ReleaseMenu(menu);
  // Set after the menu is attached, because the value picks one of its items.
  SetControl32BitValue(popup, value);
  return popup;
}

ControlRef Dialog::AddField(const Rect& bounds, std::int32_t id, const std::string& text) {
  CFStringRef string = cfhost::Utf8ToString(text);
  ControlRef field = nullptr;
  const OSStatus creation =
      CreateEditUnicodeTextControl(window_, &bounds, string != nullptr ? string : CFSTR(""), false, nullptr, &field);
  field = Identify(creation, field, id);
  if (string != nullptr) CFRelease(string);
  const Boolean singleLine = 1;
  if (field != nullptr) SetControlData(field, 0, kControlEditTextSingleLineTag, sizeof singleLine, &singleLine);
  return field;
}

// `right` is the right edge of OK. With 360, Cancel spans 190 to 270 and OK 280 to 360.
void Dialog::AddButtons(short top, short right) {
  const Rect cancelBounds = Bounds(top, static_cast<short>(right - 170), static_cast<short>(top + 20),
                                   static_cast<short>(right - 90));
  const Rect okBounds = Bounds(top, static_cast<short>(right - 80), static_cast<short>(top + 20), right);
  ControlRef cancel = nullptr, ok = nullptr;
  OSStatus creation = CreatePushButtonControl(window_, &cancelBounds, CFSTR("Cancel"), &cancel);
  cancel = Identify(creation, cancel, kPMDialogCancelButton);
  creation = CreatePushButtonControl(window_, &okBounds, CFSTR("OK"), &ok);
  ok = Identify(creation, ok, kPMDialogOKButton);
  SetControlCommandID(cancel, kCommandCancel);
  SetControlCommandID(ok, kCommandOK);
  // Gives the buttons their keyboard roles: Escape presses Cancel and Return presses OK.
  SetWindowCancelButton(window_, cancel);
  SetWindowDefaultButton(window_, ok);
}

void Dialog::AddPageSetupControls() {
  std::vector<std::string> papers;
  for (const PaperSize& paper : kPapers) papers.emplace_back(paper.name);
  const bool landscape = format_->orientation == kPMLandscape || format_->orientation == kPMReverseLandscape;
  // The pop-up has two items, so a reversed orientation shows as its plain counterpart. The item
  // first shown is kept so that ApplyPageSetup can tell whether the user changed it.
  initialOrientationItem_ = landscape ? 2 : 1;
  AddLabel(Bounds(20, 20, 40, 120), "Paper size:");
  AddPopup(Bounds(18, 130, 38, 360), kPMDialogPaperPopup, papers, format_->paper + 1);
  AddLabel(Bounds(55, 20, 75, 120), "Orientation:");
  AddPopup(Bounds(53, 130, 73, 360), kPMDialogOrientationPopup, {"Portrait", "Landscape"}, initialOrientationItem_);
  AddLabel(Bounds(90, 20, 110, 120), "Scale:");
  char scale[32];
  std::snprintf(scale, sizeof scale, "%g", format_->scale);
  AddField(Bounds(88, 130, 108, 200), kPMDialogScaleField, scale);
  AddLabel(Bounds(90, 206, 110, 230), "%");
  AddButtons(130, 360);
}

void Dialog::AddPrintControls() {
  // Read once and kept, so item numbers stay tied to the same names while the dialog is open, even
  // if the system's printers change.
  printers_ = ListPrinters();
  std::vector<std::string> destinations = printers_;
  destinations.emplace_back("Save as PDF");
  // Starts at the last item, the PDF one. With two printers that is 3, and a stored printer found
  // at index 1 makes it 2. A stored printer that is no longer listed leaves the PDF item chosen.
  int chosen = static_cast<int>(destinations.size());
  for (size_t i = 0; i < printers_.size(); ++i) {
    if (settings_->destination == kPMDestinationPrinter && printers_[i] == settings_->printer) {
      chosen = static_cast<int>(i) + 1;
    }
  }
  AddLabel(Bounds(20, 20, 40, 120), "Destination:");
  ControlRef popup = AddPopup(Bounds(18, 130, 38, 400), kPMDialogDestinationPopup, destinations, chosen);
  AddLabel(Bounds(55, 20, 75, 120), "PDF file:");
  AddField(Bounds(53, 130, 73, 400), kPMDialogFileField, settings_->filePath);
  AddLabel(Bounds(90, 20, 110, 120), "Copies:");
  AddField(Bounds(88, 130, 108, 180), kPMDialogCopiesField, std::to_string(settings_->copies));
  AddButtons(130, 400);
  if (popup != nullptr) {
    InstallEventHandler(GetControlEventTarget(popup), &HandleDestinationChanged, 1, kValueEvents, this, nullptr);
  }
  // Sets the file field's first state by hand, since the pop-up got its value before the handler
  // above was installed. It finds the field by id, so the field must exist by now.
  FollowDestination();
}

// Item 1 is printers_[0]; a value outside 1 to the list's size means the PDF file. The pointer
// leads into printers_ and dies with the dialog.
const std::string* Dialog::ChosenPrinter() const {
  const std::int32_t item = GetControl32BitValue(FindControl(window_, kPMDialogDestinationPopup));
  if (item < 1 || item > static_cast<std::int32_t>(printers_.size())) return nullptr;
  return &printers_[static_cast<size_t>(item - 1)];
}

// The file field serves only the PDF destination.
void Dialog::FollowDestination() {
  ControlRef field = FindControl(window_, kPMDialogFileField);
  if (ChosenPrinter() == nullptr) {
    EnableControl(field);
  } else {
    DisableControl(field);
  }
}

// A sheet hangs from its document window, which takes no input until the
// sheet closes.
OSStatus Dialog::Show() {
  if (parent_ != nullptr) return ShowSheetWindow(window_, parent_);
  ShowWindow(window_);
  SelectWindow(window_);
  return noErr;
}

bool Dialog::Apply() { return kind_ == Kind::kPageSetup ? ApplyPageSetup() : ApplyPrint(); }

bool Dialog::ApplyPageSetup() {
  ControlRef scaleField = FindControl(window_, kPMDialogScaleField);
  double scale = 0;
  // Written as !(scale > 0) so that NaN, which from_chars reads from "nan", is refused along with
  // zero and negative numbers. Nothing has been stored yet, so a refusal leaves the format as it
  // was.
  if (!ParseNumber(FieldText(scaleField), &scale) || !(scale > 0)) {
    Focus(window_, scaleField);
    return false;
  }
  const int paper = GetControl32BitValue(FindControl(window_, kPMDialogPaperPopup)) - 1;
  if (paper >= 0 && paper < kPMPaperCount) format_->paper = paper;
  const int orientation = GetControl32BitValue(FindControl(window_, kPMDialogOrientationPopup));
  // A format in kPMReverseLandscape opens on item 2; accepting it untouched must not turn it into
  // kPMLandscape.
  if (orientation != initialOrientationItem_) format_->orientation = orientation == 2 ? kPMLandscape : kPMPortrait;
  format_->scale = scale;
  PMSessionValidatePageFormat(&session_, format_, nullptr);
  return true;
}

bool Dialog::ApplyPrint() {
  ControlRef copiesField = FindControl(window_, kPMDialogCopiesField);
  ControlRef fileField = FindControl(window_, kPMDialogFileField);
  std::uint32_t copies = 0;
  // "-1" and "5000000000" already fail in ParseNumber (a minus sign for an unsigned type, and
  // overflow); 0 and 1000 parse but are out of range.
  if (!ParseNumber(FieldText(copiesField), &copies) || copies < 1 || copies > 999) {
    Focus(window_, copiesField);
    return false;
  }
  const std::string* printer = ChosenPrinter();
  const bool toFile = printer == nullptr;
  const std::string path = ResolvePdfPath(FieldText(fileField));
  // A trailing slash names a folder, not a file. With a printer chosen the path is not checked, so
  // leftover text in the disabled field cannot block the dialog.
  if (toFile && (path.empty() || path.back() == '/')) {
    Focus(window_, fileField);
    return false;
  }
  // Stores begin after the last check, so a refused dialog leaves the settings whole.
  settings_->copies = copies;
  settings_->destination = toFile ? kPMDestinationFile : kPMDestinationPrinter;
  // The destination not chosen keeps its old value, so an earlier PDF path is offered again the
  // next time the dialog opens.
  if (toFile) {
    settings_->filePath = path;
  } else {
    settings_->printer = *printer;
  }
  return true;
}

// An application-modal dialog ends its modal loop; a sheet closes and then
// tells the sheet-done procedure.
void Dialog::End(bool ok) {
  // With a bad value the dialog stays open and nothing ends.
  if (ok && !Apply()) return;
  accepted_ = ok;
  // The object must survive here: RunDialog still reads Accepted() once the loop returns, and then
  // destroys it.
  if (parent_ == nullptr) {
    QuitAppModalLoopForWindow(window_);
    return;
  }
  // Copies what the call below needs, as no member may be touched after the reset. The procedure
  // runs with the session's dialog already gone, so it can open another one.
  OpaquePMPrintSession* session = &session_;
  WindowRef parent = parent_;
  const PMSheetDoneUPP sheetDone = session->sheetDone;
  session->dialog.reset();  // deletes this dialog
  if (sheetDone != nullptr) sheetDone(session, parent, ok);
}

OSStatus Dialog::HandleCommand(EventHandlerCallRef, EventRef event, void* dialog) {
  HICommandExtended command{};
  // The command starts zeroed, so an event that lacks the parameter has id 0 and is passed on as
  // not handled.
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  if (command.commandID != kCommandOK && command.commandID != kCommandCancel) return eventNotHandledErr;
  static_cast<Dialog*>(dialog)->End(command.commandID == kCommandOK);
  return noErr;
}

// A sheet goes with its document window, telling no sheet-done procedure.
OSStatus Dialog::HandleParentClosed(EventHandlerCallRef, EventRef, void* dialog) {
  // Deletes the dialog, whose destructor removes this very handler. The event is then passed on so
  // that the window's other handlers still hear of the closing.
  static_cast<Dialog*>(dialog)->session_.dialog.reset();
  return eventNotHandledErr;
}

OSStatus Dialog::HandleDestinationChanged(EventHandlerCallRef, EventRef, void* dialog) {
  static_cast<Dialog*>(dialog)->FollowDestination();
  return eventNotHandledErr;
}

// Goes through the destructor and not through End, so no sheet-done procedure is called.
void CloseDialogSilently(OpaquePMPrintSession& session) { session.dialog.reset(); }

namespace {

OSStatus RunDialog(PMPrintSession session, Dialog::Kind kind, PMPageFormat format, PMPrintSettings settings,
                   Boolean* accepted) {
  // Cleared first, so every failure, and a sheet whose outcome comes later, reads as not accepted.
  if (accepted != nullptr) *accepted = false;
  if (session->dialog != nullptr) return Fail(session, kPMOutOfScope);
  // The window is checked again because it may have closed since PMSessionUseSheets. Without a
  // live window or a procedure to tell, the dialog runs application-modal.
  const bool asSheet = session->sheetDone != nullptr && IsValidWindowPtr(session->sheetParent);
  std::unique_ptr<Dialog> made = Dialog::Make(*session, kind, format, settings, asSheet ? session->sheetParent : nullptr);
  if (made == nullptr) return Fail(session, kPMGeneralError);
  // Kept after ownership moves to the session, to be compared with session->dialog before it is
  // used again.
  Dialog* dialog = made.get();
  session->dialog = std::move(made);
  if (const OSStatus shown = dialog->Show(); shown != noErr) {
    // Whoever heard of the sheet may have closed its window (and so the
    // dialog) or let the session go.
    if (Live(session) != nullptr && session->dialog.get() == dialog) session->dialog.reset();
    return Fail(session, shown);
  }
  if (asSheet) return kPMNoError;
  PMRetain(session);  // the loop may run code that lets the session go
  const OSStatus status = RunAppModalLoopForWindow(dialog->Window());
  // Code run by the loop may have closed the dialog. The pointers then differ, `dialog` is not
  // touched, and `accepted` stays false.
  if (session->dialog.get() == dialog) {
    if (accepted != nullptr) *accepted = dialog->Accepted();
    session->dialog.reset();
  }
  PMRelease(session);
  return Fail(session, status);
}

}  // namespace
}  // namespace printhost

using printhost::Live;

OSStatus PMSessionUseSheets(PMPrintSession session, WindowRef documentWindow, PMSheetDoneUPP sheetDone) {
  if (Live(session) == nullptr) return kPMInvalidParameter;
  if (documentWindow != nullptr && !IsValidWindowPtr(documentWindow)) {
    return printhost::Fail(session, kPMInvalidParameter);
  }
  session->sheetParent = documentWindow;
  session->sheetDone = sheetDone;
  return kPMNoError;
}

OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted) {
  if (Live(session) == nullptr || Live(format) == nullptr) return kPMInvalidParameter;
  return printhost::RunDialog(session, printhost::Dialog::Kind::kPageSetup, format, nullptr, accepted);
}

OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat constPageFormat,
                              Boolean* accepted) {
  if (Live(session) == nullptr || Live(settings) == nullptr || Live(constPageFormat) == nullptr) {
    return kPMInvalidParameter;
  }
  return printhost::RunDialog(session, printhost::Dialog::Kind::kPrint, constPageFormat, settings, accepted);
}
