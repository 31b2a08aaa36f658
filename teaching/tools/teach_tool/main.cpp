// teach_tool: the teaching library's voiced instruction scripts away from
// the program.
//
//   teach_tool iva --data DIR --type T [--no-audio] SCRIPT_FILE STREAM
//       prepares the script of SCRIPT_FILE as the program does for an IVA of
//       type T (the data slot of its voice archive: 2 "fr_tutorial", 3
//       "fr_kvaudio", 4 "fr_nla", 5 "fr_moves"; 9999 none), with DIR as the
//       data folder (the archive and "buzz.raw" are read there). Prints one
//       "command MS TEXT" line per command, MS its due time in milliseconds,
//       then "stream MS", the voice's length, and writes the voice stream to
//       the wave file STREAM (none without voice). --no-audio prepares as
//       with the [debug] switch "DoIVAAudio" off.
//
// Paths are taken as the shell gives them, relative ones included.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CFile.h"
#include "CFileUtilities.h"
#include "CMacFilePath.h"
#include "CTextUtilities.h"
#include "WinFiles.h"
#include "WinProfile.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "data_slots.h"
#include "environment.h"
#include "game_list.h"
#include "game_record.h"
#include "iva.h"
#include "room_record.h"
#include "sound.h"
#include "task_lists.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::cerr << "usage: teach_tool iva --data DIR --type T [--no-audio] SCRIPT_FILE STREAM\n";
  return 2;
}

const char* ArchiveOf(int type) {
  switch (type) {
    case 2: return "fr_tutorial";
    case 3: return "fr_kvaudio";
    case 4: return "fr_nla";
    case 5: return "fr_moves";
    default: return nullptr;
  }
}

// The game writes its settings (".ini") files.
bool IsSettingsFile(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".ini";
}

CString HfsPath(const fs::path& path) {
  return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle);
}

// A scratch application folder whose data folder holds links to the files
// of the given one and copies of its settings files, so that nothing is
// written there.
class ScratchApplication {
 public:
  explicit ScratchApplication(const fs::path& data) {
    std::string pattern = (fs::temp_directory_path() / "teach_tool-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    fs::create_directories(root_ / "Quorvin.app");
    fs::create_directories(root_ / "Data");
    for (const auto& entry : fs::directory_iterator(data)) {
      if (!entry.is_regular_file()) continue;
      const fs::path target = root_ / "Data" / entry.path().filename();
      if (IsSettingsFile(entry.path())) {
        fs::copy_file(entry.path(), target);
      } else {
        fs::create_symlink(fs::absolute(entry.path()), target);
      }
    }
    CTextUtilities::SetDefaultTextEncoding(kCFStringEncodingWindowsLatin1);
    CFileUtilities::GetApplicationFile() =
        CFile(CString((root_ / "Quorvin.app").c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    CMacFilePath::SetCurrentDir(HfsPath(root_ / "Data"), false);
  }
  ~ScratchApplication() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  ScratchApplication(const ScratchApplication&) = delete;
  ScratchApplication& operator=(const ScratchApplication&) = delete;
  bool Ready() const { return !root_.empty(); }

 private:
  fs::path root_;
};

// The stream is written, never played.
_SOUND gSilent{};
IvaPlayerCalls SilentPlayer() {
  IvaPlayerCalls calls;
  calls.play = [](char*) { return &gSilent; };
  calls.pause = [](_SOUND*) { return 1; };
  calls.resume = [](_SOUND*) { return 1; };
  calls.status = [](const _SOUND*) { return soundstatus::kPlaying; };
  calls.position = [](const _SOUND*) { return std::int32_t{0}; };
  calls.release = [](_SOUND*) { return 1; };
  return calls;
}

bool CopyStream(const char* gamePath, const fs::path& target) {
  std::ifstream in(CMacFilePath(CString(gamePath), CMacFilePath::kConvertPath).GetFile().GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(),
                   std::ios::binary);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  return in.good() && static_cast<bool>(out);
}

// Prepares the script on a board of its own and prints what it found.
int Prepare(int type, bool audio, const std::string& script, const fs::path& stream) {
  if (initAppEnvironment() != 1) {
    std::cerr << "teach_tool: the environment cannot be made\n";
    return 1;
  }
  CreateDirectoryA(envGetDataPath(), nullptr);
  CreateDirectoryA(envGetUsersPath(), nullptr);
  if (!audio) WritePrivateProfileStringA("debug", "DoIVAAudio", "0", envGetPrivateProfile());
  taskListCreate(0, 0);
  taskListCreate(1, 0);
  if (const char* archive = ArchiveOf(type); archive != nullptr && dataFileInit(archive, type, 0) != 1) {
    std::cerr << "teach_tool: no voice archive " << archive << " in the data folder\n";
    return 1;
  }
  ivaSetPlayerCalls(SilentPlayer());
  ChessBoard board(1);
  _ROOM room{};
  room.id = 1;
  room.board = &board;
  pAppEnv->currentRoom = &room;
  Board88Type position;
  eSetupInitialBoard(position);
  tag_GAME* game = gameCreate(0, nullptr, nullptr, nullptr, nullptr, &position, nullptr, 0x10, 1, 0);
  setCurrentGame(game);
  _IVA* iva = startIVAWithoutHook(type, script.c_str());
  while (taskExists(nullptr, 0, kIvaPreprocessTaskId, kIvaTaskClass, kTaskByIdAndClass) != nullptr) taskListExecute(0);
  int result = 0;
  if (!ivaIsLive(iva) || iva->preprocess == nullptr) {
    std::cerr << "teach_tool: the script could not be prepared\n";
    result = 1;
  } else {
    const _IVA_COMMAND* node = iva->preprocess->first;
    for (int i = 0; i < iva->preprocess->count; ++i, node = node->next) std::printf("command %u %s\n", node->due, node->text);
    std::printf("stream %u\n", iva->preprocess->audioTime);
    if (iva->preprocess->streamWritten != 0 && !CopyStream(iva->preprocess->streamPath, stream)) {
      std::cerr << "teach_tool: the stream cannot be written to " << stream << "\n";
      result = 1;
    }
  }
  stopIVAImmediately();
  setCurrentGame(nullptr);
  gameDestroy(game);
  pAppEnv->currentRoom = nullptr;
  ivaSetPlayerCalls({});
  taskListDestroy(0);
  taskListDestroy(1);
  dataFileFreeAll();
  terminateAppEnvironment();
  return result;
}

int Iva(int argc, char** argv) {
  fs::path data;
  int type = -1;
  bool audio = true;
  std::vector<std::string> files;
  for (int k = 2; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--data" && k + 1 < argc) {
      data = argv[++k];
    } else if (arg == "--type" && k + 1 < argc) {
      type = std::atoi(argv[++k]);
    } else if (arg == "--no-audio") {
      audio = false;
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (data.empty() || type < 0 || files.size() != 2) return Usage();
  std::ifstream in(files[0], std::ios::binary);
  if (!in || !fs::is_directory(data)) {
    std::cerr << "teach_tool: cannot read " << (in ? data.string() : files[0]) << "\n";
    return 1;
  }
  std::stringstream script;
  script << in.rdbuf();
  ScratchApplication application(data);
  if (!application.Ready()) return 1;
  return Prepare(type, audio, script.str(), fs::absolute(files[1]));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "iva") return Iva(argc, argv);
  return Usage();
}
