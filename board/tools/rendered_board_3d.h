// One 3D board drawn through the real 3D renderer on the scene layer's
// device, for board_tool: the data folder's 3D sets chosen by name, a
// position, the camera's zoom, tilt and turn, the frame read back, and the
// square picked at each square's projected centre.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chess_board.h"
#include "scene_window.h"
#include "set_sources.h"

class DisplayBoard_3D;

class RenderedBoard3D {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  // Ready() is false when the sets cannot be loaded, there is no 3D
  // device, or the board is no 3D set (then Error() says why).
  RenderedBoard3D(const std::filesystem::path& dataFolder, const std::string& boardName, const std::string& piecesName);
  ~RenderedBoard3D();
  RenderedBoard3D(const RenderedBoard3D&) = delete;
  RenderedBoard3D& operator=(const RenderedBoard3D&) = delete;

  bool Ready() const { return board_ != nullptr && error_.empty(); }
  const std::string& Error() const { return error_; }
  // True when the board is no 3D set of the folder (a 2D one may be).
  bool NotThreeD() const { return error_.rfind("no 3D board set", 0) == 0; }

  // The camera: zoom 1100-5000, tilt and turn in milliradians; the side at
  // the bottom.
  void SetView(int zoom, int tilt, int turn, bool flipped);
  // The initial position, or a FEN's placement; false when it cannot be read.
  bool SetPosition(const std::string& fen);
  // The frame, 0x00RRGGBB top row first.
  std::vector<std::uint32_t> Pixels(int* width, int* height);
  // The 3D device's back buffer as it stands, 0x00RRGGBB top row first.
  static std::vector<std::uint32_t> ReadBackBuffer(int* width, int* height);
  // "square x y answer" for each square: its name, its centre's window
  // pixel, and the name of the square picked there ("254", "255" for none).
  std::string PickSquares();
  ChessBoard& Board() { return *board_; }
  DisplayBoard_3D* Renderer();

 private:

  std::unique_ptr<SetFolderScope> folder_;
  std::unique_ptr<scene::SceneWindow> window_;
  std::unique_ptr<ChessBoard> board_;
  bool setsLoaded_ = false;
  std::string error_;
};
