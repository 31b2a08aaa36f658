/*
 * Opens a board from the command line as a 3D or 2D rendering, then saves it as a PNG, prints its
 * square centres or prints what picking finds. Rendering tries 3D first and goes on to 2D when the
 * set is reported not to be 3D. A null from the open helpers becomes exit code 1, while missing
 * arguments give 2 and success 0.
 */
#include "board_tool_render.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "board_tool_options.h"
#include "rendered_board.h"
#include "rendered_board_3d.h"

namespace {

bool HasFlag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], flag) == 0) return true;
  }
  return false;
}

// Gives null without a message when --board is missing, which both callers rule out first; a board
// that fails to load has its error printed here.
std::unique_ptr<RenderedBoard> OpenBoard(int argc, char** argv, const char* pieces) {
  const char* board = boardToolOption(argc, argv, "--board");
  if (board == nullptr) return nullptr;
  auto rendered = std::make_unique<RenderedBoard>(boardToolDataFolder(argc, argv), board, pieces);
  if (!rendered->Ready()) {
    std::cerr << "board_tool: " << rendered->Error() << "\n";
    return nullptr;
  }
  // Flipping is an ordinary setting applied at opening, so a --set of the same key comes after it.
  if (HasFlag(argc, argv, "--flip")) rendered->Apply("black_on_bottom=1");
  return rendered;
}

// The 3D board of --board with --pieces, --view SIZE,ANGLE,ROTATION,
// --flip and --fen; null when it cannot be made (*notThreeD set when the
// board is no 3D set).
std::unique_ptr<RenderedBoard3D> OpenBoard3D(int argc, char** argv, const char* pieces, bool* notThreeD) {
  *notThreeD = false;
  // Both callers have checked for --board, so the name passed here is not null.
  auto rendered = std::make_unique<RenderedBoard3D>(boardToolDataFolder(argc, argv), boardToolOption(argc, argv, "--board"),
                                                    pieces != nullptr ? pieces : "");
  if (!rendered->Ready()) {
    *notThreeD = rendered->NotThreeD();
    // A set that is not 3D stays silent here: render falls back to 2D, and pick prints its own
    // message.
    if (!*notThreeD) std::cerr << "board_tool: " << rendered->Error() << "\n";
    return nullptr;
  }
  int zoom = 2000, tilt = 750, turn = 0;
  // Without --view the defaults stand. With it all three numbers must read: "2000,750" yields two
  // and is refused.
  if (const char* view = boardToolOption(argc, argv, "--view");
      view != nullptr && std::sscanf(view, "%d,%d,%d", &zoom, &tilt, &turn) != 3) {
    std::cerr << "board_tool: --view takes SIZE,ANGLE,ROTATION\n";
    return nullptr;
  }
  rendered->SetView(zoom, tilt, turn, HasFlag(argc, argv, "--flip"));
  const char* fen = boardToolOption(argc, argv, "--fen");
  if (!rendered->SetPosition(fen != nullptr ? fen : "")) {
    std::cerr << "board_tool: the position \"" << fen << "\" cannot be read\n";
    return nullptr;
  }
  return rendered;
}

int Render3D(RenderedBoard3D& rendered, const char* png) {
  int width = 0;
  int height = 0;
  const std::vector<std::uint32_t> pixels = rendered.Pixels(&width, &height);
  // Empty pixels count as a failure, and they are tested first so that no file is written then.
  if (pixels.empty() || !writeBoardPng(png, pixels, width, height)) {
    std::cerr << "board_tool: " << png << " cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace

int runPickSubcommand(int argc, char** argv) {
  if (boardToolOption(argc, argv, "--board") == nullptr || boardToolOption(argc, argv, "--pieces") == nullptr) {
    std::cerr << "usage: board_tool pick --board B --pieces P [--view SIZE,ANGLE,ROTATION] [--flip]\n";
    return 2;
  }
  bool notThreeD = false;
  std::unique_ptr<RenderedBoard3D> rendered = OpenBoard3D(argc, argv, boardToolOption(argc, argv, "--pieces"), &notThreeD);
  if (rendered == nullptr) {
    if (notThreeD) std::cerr << "board_tool: pick takes 3D board sets\n";
    return 1;
  }
  std::cout << rendered->PickSquares();
  return 0;
}

int runRenderSubcommand(int argc, char** argv) {
  const char* pieces = boardToolOption(argc, argv, "--pieces");
  const char* png = boardToolOption(argc, argv, "--png");
  if (pieces == nullptr || png == nullptr || boardToolOption(argc, argv, "--board") == nullptr) {
    std::cerr << "usage: board_tool render --board B --pieces P [--fen FEN] [--flip] [--set KEY=VALUE]... --png FILE\n";
    return 2;
  }
  {
    // There are three outcomes: a 3D board is drawn and the run ends, a 3D set that failed ends
    // with 1 as its error is already printed, and a set that is not 3D goes on below.
    bool notThreeD = false;
    std::unique_ptr<RenderedBoard3D> threeD = OpenBoard3D(argc, argv, pieces, &notThreeD);
    if (threeD != nullptr) return Render3D(*threeD, png);
    if (!notThreeD) return 1;
  }
  std::unique_ptr<RenderedBoard> rendered = OpenBoard(argc, argv, pieces);
  if (rendered == nullptr) return 1;
  const char* fen = boardToolOption(argc, argv, "--fen");
  if (fen != nullptr && !rendered->SetPosition(fen)) {
    std::cerr << "board_tool: the position \"" << fen << "\" cannot be read\n";
    return 1;
  }
  // boardToolOption would give just the first --set, so the arguments are walked here and the
  // settings applied from left to right; a refused one ends the run before the PNG is written.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--set") != 0) continue;
    if (!rendered->Apply(argv[i + 1])) {
      std::cerr << "board_tool: unknown setting \"" << argv[i + 1] << "\"\n";
      return 1;
    }
  }
  int width = 0;
  int height = 0;
  const std::vector<std::uint32_t> pixels = rendered->Pixels(&width, &height);
  if (pixels.empty() || !writeBoardPng(png, pixels, width, height)) {
    std::cerr << "board_tool: " << png << " cannot be written\n";
    return 1;
  }
  return 0;
}

int runSquaresSubcommand(int argc, char** argv) {
  if (boardToolOption(argc, argv, "--board") == nullptr) {
    std::cerr << "usage: board_tool squares --board B [--flip]\n";
    return 2;
  }
  std::unique_ptr<RenderedBoard> rendered = OpenBoard(argc, argv, "");
  if (rendered == nullptr) return 1;
  std::cout << rendered->SquareCentres();
  return 0;
}
