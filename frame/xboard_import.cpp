// Importing an outside xboard engine as a personality: its name, program,
// second engine text, book and options, written as a personality file of
// type xboard engine.
#include "xboard_import.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "file_chooser.h"
#include "game_files.h"
#include "game_services.h"
#include "personality.h"
#include "personality_editor.h"
#include "player_services.h"
#include "text_field.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

constexpr char kDialog[] = "IDD_IMPORT_XBOARD";
constexpr int kName = 2310, kPath = 290, kBrowseProgram = 3, kAux = 291, kUseBook = 2314, kBook = 1705,
              kBrowseBook = 2222, kPonder = 2795, kEndgameTables = 2799;
constexpr int kNameLimit = 31, kTextLimit = 259;
constexpr int kProgramFilter = 16, kBookFilter = 11;
constexpr UINT kNoName = 10134, kNoPath = 10135, kImported = 10136, kReplace = 273,
               kInvalidName = 356;
constexpr char kDefaultBook[] = "QVXK.OBK";
constexpr char kEnginePicture[] = "Winboard.BMP";
constexpr std::int32_t kBookAlways = 99;
constexpr int kBookDepthWord = 3;
constexpr INT_PTR kMovableModal = 4;

HWND gImportDialog = nullptr;

// Reads at most 260 characters, the array less its NUL. The array starts zeroed, so an empty item
// gives an empty string.
std::string ItemText(HWND dialog, int id) {
  char text[kTextLimit + 2] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
int Tell(const std::string& text, int style) { return gameServices().messageBox(text, style); }

// Both arrays go to the chooser as start values and are read back as the choice when it answers 1;
// any other answer leaves the target box as it was. With withFolder set, folder "C:\Engines" and
// name "a.exe" give "C:\Engines\a.exe"; without it the box gets the bare name, as for the book.
void Browse(HWND dialog, int filter, const char* startFolder, int target, bool withFolder) {
  char name[260] = {};
  char folder[260] = {};
  std::snprintf(folder, sizeof folder, "%s", startFolder != nullptr ? startFolder : "");
  if (DoFileSelectDlg(hInstApp, dialog, name, folder, 0, filter, 1, nullptr, nullptr, 0) != 1) return;
  const std::string chosen = withFolder ? std::string(folder) + "\\" + name : std::string(name);
  SetDlgItemTextA(dialog, target, chosen.c_str());
}

void OnUseBook(HWND dialog) {
  // The default goes in only when the book box is empty, so a book already entered survives
  // unticking and ticking again.
  if (Ticked(dialog, kUseBook) && ItemText(dialog, kBook).empty()) SetDlgItemTextA(dialog, kBook, kDefaultBook);
}

// The record the boxes describe (its name aside).
tag_PERSONALITY RecordOf(HWND dialog) {
  // A zeroed record but for the banner every writer writes.
  tag_PERSONALITY fresh;
  initNewPersonality(fresh);
  tag_PERSONALITY record{};
  std::memcpy(record.banner, fresh.banner, sizeof record.banner);
  record.signature = kPersonalitySignature;
  record.version = kPersonalityVersion;
  record.type = kPersonalityXboardEngine;
  copyTextField(record.pictureName, kEnginePicture);
  // Without the tick the book name and the depth word stay zero, even if the book box still holds
  // text.
  if (Ticked(dialog, kUseBook)) {
    record.params[kBookDepthWord] = kBookAlways;
    copyTextField(record.bookName, ItemText(dialog, kBook));
  }
  record.ponder = Ticked(dialog, kPonder) ? 1 : 0;
  record.useEndgameTables = Ticked(dialog, kEndgameTables) ? 1 : 0;
  copyTextField(record.enginePath, ItemText(dialog, kPath));
  copyTextField(record.engineAux, ItemText(dialog, kAux));
  return record;
}

// The checks run in order: a name, a program path, a valid file name, leave to replace. Each
// refusal returns with the dialog still open, so the user can correct the entry. Here only an
// attempted save closes it, answering 1 for success and 0 for failure.
void OnOk(HWND dialog) {
  const tag_PERSONALITY record = RecordOf(dialog);
  // The name is cut to 30 characters before it is checked, so the file name check, the replace
  // question and the save all see the same name.
  const std::string name = ItemText(dialog, kName).substr(0, kNameLimit - 1);
  if (name.empty()) {
    Tell(getStringResource(kNoName), kBoxOk);
    return;
  }
  if (record.enginePath[0] == '\0') {
    Tell(getStringResource(kNoPath), kBoxOk);
    return;
  }
  // The name becomes a file name in the personalities folder: nothing
  // that reaches another folder or a device.
  if (!isValidPersonalityFileName(name)) {
    char refused[kStringResourceBufferSize];
    std::snprintf(refused, sizeof refused, getStringResource(kInvalidName), name.c_str());
    Tell(refused, kBoxOk);
    return;
  }
  // A size of 0 or more means the file exists, an empty one included; the question is asked only
  // then.
  if (gameFileSize(personalityFilePath(name.c_str())) >= 0 && Tell(getStringResource(kReplace), kBoxOkCancel) != kAnswerOk)
    return;
  // A file not written whole is reported by the writer itself.
  if (savePersonality(name.c_str(), record) != 1) {
    EndDialog(dialog, 0);
    return;
  }
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK ImportXBoardProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      gImportDialog = dialog;
      SendDlgItemMessageA(dialog, kName, EM_LIMITTEXT, kNameLimit, 0);
      // This limit binds what the user types or pastes. Text put in by SetDlgItemTextA, such as a
      // browsed path, is not cut by it, so ItemText bounds its own read.
      for (int id : {kPath, kAux, kBook}) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kTextLimit, 0);
      centerWindowInParent(dialog, GetParent(dialog));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBrowseProgram: Browse(dialog, kProgramFilter, envGetExePath(), kPath, true); return TRUE;
        case kBrowseBook: Browse(dialog, kBookFilter, envGetOpeningBooksPath(), kBook, false); return TRUE;
        case kUseBook: OnUseBook(dialog); return TRUE;
        case IDOK: OnOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case kWindowClassQuery: return kMovableModal;
    // Cleared as the window goes, whichever way it was closed, so importXBoardDialog does not hand
    // out a dead handle.
    case WM_DESTROY: gImportDialog = nullptr; return FALSE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR importXBoardEngine() {
  // The answer 1 comes only from OnOk after a whole save. Cancel and a failed save both end with
  // 0, so neither is followed by the message of success.
  const INT_PTR answer = qvDialogBoxParam(hInstApp, kDialog, hWndApp, &ImportXBoardProc, 0, 0);
  if (answer != 1) return 0;
  return Tell(getStringResource(kImported), kBoxOk);
}

HWND importXBoardDialog() { return gImportDialog; }
