// The 3D board's set descriptions as the renderer reads them: the input is
// a board description, a piece description and a light description
// separated by form feeds. With an X display they are loaded by a 3D board
// on the device (the built sets' meshes and textures at hand) and a frame
// is drawn; without one the reading alone is exercised.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "chess_board.h"
#include "display_board_3d.h"
#include "scene_window.h"
#include "set_sources.h"
#include "window_manager.h"

namespace {

struct Setup {
  Setup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "board3d-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    for (const char* sub : {"Boards", "Pieces", "Lights"}) std::filesystem::create_directories(folder / "QVSets" / sub);
    for (const char* file : {"fr_qvsets.idx", "fr_qvsets.dat"})
      std::filesystem::create_symlink(std::filesystem::path(QUORVIN_DATA_FOLDER) / file, folder / file);
    window = std::make_unique<scene::SceneWindow>(320, 240);
    scope = std::make_unique<SetFolderScope>(folder);
    initLoadSets();
    Display3D::Init();
    mwWindowInfo(kMwRegister, kMwRoom, reinterpret_cast<LONG_PTR>(window->Window()));
    board = std::make_unique<ChessBoard>(1);
    board->GetSettings()->shadowType3D = 2;
    board->GetSettings()->piecesCanReflect3D = 1;
    board->GetSettings()->boardCoordinates = 2;
    board->GetSettings()->turnLights = 1;
    unsigned char position[128] = {};
    position[0x04] = 0x20;
    position[0x74] = 0x10;
    position[0x33] = 0x14;
    board->SetupBoard(position);
    renderer = std::make_unique<DisplayBoard_3D>(board.get());
  }
  std::filesystem::path folder;
  std::unique_ptr<scene::SceneWindow> window;
  std::unique_ptr<SetFolderScope> scope;
  std::unique_ptr<ChessBoard> board;
  // One renderer takes every input's sets in turn, as a board does when the
  // user changes sets: each load lets the earlier set go.
  std::unique_ptr<DisplayBoard_3D> renderer;
};

// Made once and kept to the end, as the scene layer's targets do.
Setup& TheSetup() {
  static Setup& setup = *new Setup;
  return setup;
}

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheSetup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& setup = TheSetup();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t first = input.find('\f');
  const std::size_t second = first == std::string::npos ? std::string::npos : input.find('\f', first + 1);
  Write(setup.folder / "QVSets" / "Boards" / "fuzz.board", input.substr(0, first));
  Write(setup.folder / "QVSets" / "Pieces" / "fuzz.pieces",
        first == std::string::npos ? std::string() : input.substr(first + 1, second - first - 1));
  Write(setup.folder / "QVSets" / "Lights" / "fuzz.Lights",
        second == std::string::npos ? std::string() : input.substr(second + 1));
  DisplayBoard_3D& renderer = *setup.renderer;
  tag_BOARD board{};
  board.flags = static_cast<std::uint32_t>(setclass::k3D) << 16;
  std::snprintf(board.mainItem, sizeof board.mainItem, "fuzz.board");
  tag_PIECE_SET pieces{};
  pieces.flags = board.flags;
  pieces.cellWidth = 16;
  pieces.cellHeight = 24;
  std::snprintf(pieces.mainItem, sizeof pieces.mainItem, "fuzz.pieces");
  renderer.LoadBoardSet(&board);
  renderer.LoadPieceSet(&pieces);
  renderer.LoadLights("fuzz.Lights");
  RECT room{0, 0, 320, 240};
  renderer.SizeBoardToRoom(&room);
  renderer.SetBoardSize(2500);
  renderer.SetBoardAngle(700);
  renderer.SettingsChanged(0x1FFFFFF);
  if (HWND window = setup.board->GetBoardWindow()) renderer.UpdateScreen(window, false);
  unsigned char square = 0;
  renderer.GetPieceFromPoint(POINT{160, 120}, &square);
  return 0;
}
