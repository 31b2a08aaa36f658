#include "file_chooser.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "AEDataModel.h"
#include "CFileDialog.h"
#include "CFileUtilities.h"
#include "CImage.h"
#include "CMacFilePath.h"
#include "CMacGame.h"
#include "CQuickTimeUtilities.h"
#include "Navigation.h"
#include "WinFiles.h"
#include "environment.h"
#include "game_file_kinds.h"
#include "message_boxes.h"
#include "win32_helpers.h"

namespace {

constexpr std::size_t kPathBytes = 260;
constexpr OSStatus kNoFolder = -43;
constexpr unsigned long kTypeText = 0x54455854;     // 'TEXT'
constexpr unsigned long kCreatorAny = 0x2A2A2A2A;   // '****'
constexpr unsigned long kTypeBmp = 0x424D5066;      // 'BMPf'
constexpr unsigned long kCreatorUnknown = 0x3F3F3F3F;  // '????'
constexpr int kKindSavedGame = 2, kKindText = 3, kKindPgn = 4, kKindDatabase = 14, kKindBitmap = 15;
constexpr unsigned kNameTooLong = 282;  // string: the name would not fit
constexpr const char* kConvertedFolder = "Papier peint";

struct ModeStrings {
  int title;
  int message;
};
constexpr ModeStrings kModeStrings[] = {{23, 24}, {25, 26}, {17, 18}, {19, 20}, {21, 22}, {15, 16}};

bool IsSaveMode(int mode) {
  return mode == choosermode::kSave || mode == choosermode::kSavePgn || mode == choosermode::kSaveDatabase;
}

bool IsGameKind(int kind) { return kind == 2 || kind == 3 || kind == 9 || kind == 10; }

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Narrow(const CString& text) { return text.GetNarrow(); }

// Copies at most 260 bytes with the terminator; false when it does not fit.
bool CopyOut(char* buffer, const std::string& text) {
  if (buffer == nullptr) return true;
  if (text.size() >= kPathBytes) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// Starts the dialog in the game's current file-dialog folder.
void SetStartFolder(NavDialogRef dialog) {
  const std::string& windowsFolder = GetCommonFileDlgPath();
  if (windowsFolder.empty()) return;
  const CFile folder = CMacFilePath(CString(windowsFolder.c_str()), CMacFilePath::kConvertPath).GetFile();
  AEDesc desc{typeNull, nullptr};
  if (CFileUtilities::GetAEDescFromFile(folder, &desc) != noErr) return;
  NavCustomControl(dialog, kNavCtlSetLocation, &desc);
  AEDisposeDesc(&desc);
}

}  // namespace

const char* chooserKindExtension(int kind) {
  switch (kind) {
    case 2: return ".QVG";
    case 3: case 9: case 10: return ".TXT";
    case 4: return ".PGN";
    case 5: return ".QVT";
    case 7: return ".QVP";
    case 11: return ".OBK";
    case 12: return ".LAY";
    case 15: return ".BMP";
    case 16: return ".EXE";
    default: return "";
  }
}

bool chooserApplyExtension(std::string& name, int kind) {
  const std::string extension = chooserKindExtension(kind);
  const std::size_t dot = name.rfind('.');
  const bool matches = dot != std::string::npos && Upper(name.substr(dot)) == extension;
  std::string result = name;
  if (!matches && !extension.empty()) result += extension;
  if (result.size() >= kPathBytes) return false;
  const std::size_t last = result.rfind('.');
  if (last != std::string::npos) {
    for (std::size_t i = last; i < result.size(); ++i)
      result[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(result[i])));
  }
  name = result;
  return true;
}

void CMacFileDialog::GetGameSaveFormatList(CStringList& names) {
  struct Entry {
    int uiString;
    int kind;
  };
  std::vector<Entry> entries;
  const bool pgnMode = mode_ == choosermode::kOpenPgn || mode_ == choosermode::kSavePgn;
  if (IsGameKind(kind_) && !pgnMode) {
    entries = {{3, 2}, {4, 4}, {5, 9}, {6, 10}};
  } else if (kind_ == kKindPgn || IsGameKind(kind_)) {
    entries = {{4, 4}};
  } else {
    static constexpr Entry kSingle[] = {{7, 5}, {8, 7}, {9, 11}, {10, 12}, {11, 14}, {12, 15}, {13, 16}};
    for (const Entry& entry : kSingle)
      if (entry.kind == kind_) entries = {entry};
  }
  if (entries.empty()) {
    names.push_back(CMacGame::GetGameUIString(14));
    return;
  }
  for (const Entry& entry : entries) {
    names.push_back(CMacGame::GetGameUIString(entry.uiString));
    formatValues_.push_back(entry.kind);
  }
}

bool CMacFileDialog::Lists(const CFile& file) const {
  const int kind = GetGameFileType(currentFormat_, Narrow(file.GetFileName()));
  switch (mode_) {
    case choosermode::kOpen:
      if (kind_ == kKindBitmap) return CQuickTimeUtilities::CanOpenFileAsImage(file);
      if (kind_ == kKindSavedGame) return kind == 2 || kind == 3 || kind == 4 || kind == 9 || kind == 10;
      return kind == kind_;
    case choosermode::kSave:
      return kind == 2 || kind == 4 || kind == 5 || kind == 9 || kind == 10 || kind == 11 || kind == 12;
    case choosermode::kOpenDatabase:
    case choosermode::kSaveDatabase: return kind == kKindDatabase;
    case choosermode::kOpenPgn:
    case choosermode::kSavePgn: return kind == kKindPgn;
    default: return true;
  }
}

void CMacFileDialog::DoMessage(unsigned long message, void* data) {
  if (message == kFileDialogNavEventMessage) {
    const auto* event = static_cast<FileDialogNavEvent*>(data);
    if (event->selector == kNavCBStart) {
      SetStartFolder(event->parameters->context);
    } else if (event->selector == kNavCBPopupMenuSelect) {
      const auto* item = static_cast<const NavMenuItemSpec*>(event->parameters->eventData.eventDataParms.param);
      if (item != nullptr && item->menuType < formatValues_.size()) currentFormat_ = formatValues_[item->menuType];
    }
  } else if (message == kFileDialogNavFilterMessage) {
    auto* item = static_cast<FileDialogFilterItem*>(data);
    if (item->file.FileExists() && mode_ <= choosermode::kSaveDatabase) item->show = Lists(item->file);
  }
}

OSStatus CMacFileDialog::GetImageAsBitmap(CFile& file) {
  CMacGame* game = CMacGame::GetMacGame();
  if (game == nullptr) return kNoFolder;
  const CFile folder = game->GetGamePreferences(CString(kConvertedFolder), true);
  if (!folder.DirectoryExists()) return kNoFolder;
  std::string name = Narrow(file.GetFileName());
  const std::size_t dot = name.rfind('.');
  name = (dot != std::string::npos ? name.substr(0, dot) : name) + ".bmp";
  const CFile converted = folder.GetChild(CString(name.c_str()));
  CImage image(0, 0, 32, 1);
  OSStatus status = image.CreateFromFile(file, true, 0, 0, false, 0, nullptr, 0);
  if (status == noErr) status = image.WriteToFile(converted, kTypeBmp, kCreatorUnknown, 0);
  if (status == noErr) file = converted.GetParent().GetChild(CString(name.c_str()));
  return status;
}

int CMacFileDialog::DoDialog(HINSTANCE, HWND, char* name, char* folder, int mode, int kind, int, int* outKind,
                             int* outFormat, int) {
  mode_ = mode;
  kind_ = kind;
  currentFormat_ = 0;
  formatValues_.clear();
  if (outFormat != nullptr) *outFormat = 0;
  if (outKind != nullptr) *outKind = kind;
  const ModeStrings strings = kModeStrings[mode >= 0 && mode <= 5 ? mode : 0];
  const CString message = CMacGame::GetGameUIString(strings.message);
  CFileDialog dialog;
  dialog.AddListener(this);
  FileDialogResult result;
  if (IsSaveMode(mode)) {
    std::string defaultName = name != nullptr ? name : "";
    if (mode == choosermode::kSavePgn) defaultName = std::string(envGetCurrentUserName()) + ".pgn";
    if (mode == choosermode::kSaveDatabase) defaultName = std::string(envGetCurrentUserName()) + ".dbg";
    CStringList formats;
    GetGameSaveFormatList(formats);
    // The format the menu shows first is the one written until the user
    // picks another: its extension lets the open chooser list the file.
    if (!formatValues_.empty()) currentFormat_ = formatValues_.front();
    dialog.ChooseSave(message, CString(), &formats, CString(defaultName.c_str()), kTypeText, kCreatorAny, &result);
  } else {
    dialog.ChooseFile(message, CString(), nullptr, result);
  }
  dialog.RemoveListener(this);
  if (result.action == kNavUserActionCancel || !result.file.IsSpecified()) return 0;
  CFile chosen = result.file;
  std::string chosenName = Narrow(chosen.GetFileName());
  if (IsSaveMode(mode) && currentFormat_ != 0) {
    if (!chooserApplyExtension(chosenName, currentFormat_)) {
      QVMessageBox(getStringResource(kNameTooLong), 0);
      return 0;
    }
    chosen = chosen.GetParent().GetChild(CString(chosenName.c_str()));
  }
  if (kind == kKindBitmap && chosen.GetFileType() != kTypeBmp) {
    if (GetImageAsBitmap(chosen) != noErr) return 0;
    chosenName = Narrow(chosen.GetFileName());
  }
  CString nativeFolder = chosen.GetParent().GetFullPath(kCFURLHFSPathStyle);
  nativeFolder.TrimRight(':');
  const std::string folderPath = Narrow(nativeFolder);
  if (chosenName.size() >= kPathBytes || folderPath.size() >= kPathBytes) {
    QVMessageBox(getStringResource(kNameTooLong), 0);
    return 0;
  }
  CMacFilePath::AddAbsolutePath(CString(folderPath.c_str()));
  CopyOut(name, chosenName);
  CopyOut(folder, folderPath);
  SetCurrentDirectoryA(folderPath.c_str());
  const std::string full = folderPath + "\\" + chosenName;
  if (outKind != nullptr) *outKind = GetGameFileType(currentFormat_, full);
  if (outFormat != nullptr) *outFormat = GetGameFileFormat(0, full);
  return 1;
}

int DoFileSelectDlg(HINSTANCE module, HWND owner, char* name, char* folder, int mode, int kind, int mustMatch,
                    int* outKind, int* outFormat, int readOnly) {
  CMacFileDialog chooser;
  return chooser.DoDialog(module, owner, name, folder, mode, kind, mustMatch, outKind, outFormat, readOnly);
}
