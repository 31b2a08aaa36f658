// The file chooser: the game's requests for a file name (a name buffer, a
// folder buffer, a mode and a file kind) answered with the platform's open
// and save dialogs, the result given back as Windows-style name and folder.
#pragma once

#include <string>
#include <vector>

#include "CFile.h"
#include "CMsgListener.h"
#include "CString.h"
#include "WinTypes.h"

// Modes of a request.
namespace choosermode {
inline constexpr int kOpen = 0;
inline constexpr int kSave = 1;
inline constexpr int kOpenDatabase = 2;
inline constexpr int kOpenPgn = 3;
inline constexpr int kSavePgn = 4;
inline constexpr int kSaveDatabase = 5;
}  // namespace choosermode

// The listener of one open or save dialog: starts it in the game's current
// file-dialog folder, lists only the files of the requested kind and
// follows the save dialog's format menu.
class CMacFileDialog : public CMsgListener {
 public:
  CMacFileDialog() = default;
  ~CMacFileDialog() override = default;

  // As DoFileSelectDlg.
  int DoDialog(HINSTANCE module, HWND owner, char* name, char* folder, int mode, int kind, int mustMatch,
               int* outKind, int* outFormat, int readOnly);
  void DoMessage(unsigned long message, void* data) override;
  // Appends the format names of the request's kind and keeps their kinds.
  void GetGameSaveFormatList(CStringList& names);
  // Converts the picture to a BMP file of the same name in "Papier peint"
  // of the preferences folder: 0, the file then naming the new file, or an
  // error code (-43 without that folder).
  OSStatus GetImageAsBitmap(CFile& file);

  int CurrentFormat() const { return currentFormat_; }
  const std::vector<int>& FormatValues() const { return formatValues_; }
  // Whether a file of that kind (as GetGameFileType names it) is listed.
  bool Lists(const CFile& file) const;

 private:
  int mode_ = 0;
  int kind_ = 0;
  int currentFormat_ = 0;
  std::vector<int> formatValues_;
};

// Asks for a file: 1 when one was chosen (name, and folder when not null,
// receive it; each at most 260 bytes with the terminator), 0 on cancel, on
// a picture that failed to convert or on a name that would not fit. module,
// owner, mustMatch and readOnly change nothing; outKind and outFormat may
// be null.
int DoFileSelectDlg(HINSTANCE module, HWND owner, char* name, char* folder, int mode, int kind, int mustMatch,
                    int* outKind, int* outFormat, int readOnly);

// The extension written on save for a file kind (".PGN"), "" for none.
const char* chooserKindExtension(int kind);
// The name with the format's extension appended when it has none or
// another (case ignored), everything from the last "." lower-cased; false
// when the result would not fit in 260 bytes.
bool chooserApplyExtension(std::string& name, int kind);
