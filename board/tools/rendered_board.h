// One board drawn through the real 2D renderer, away from the program: the
// sets of a data folder loaded, a room window, a ChessBoard of the game room
// sized to its board picture, and the composed picture read back from the
// renderer's canvas. The folder's application module gives the palette
// and the strings, its "qvxk.ttf" the square texts' font. Used by board_tool, the renderer's tests and its
// benchmarks (needs an X display).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chess_board.h"

class SetFolderScope;

class RenderedBoard {
 public:
  // Opens the data folder's sets; Ready() is false when the sets cannot be
  // loaded or the board set is unknown (then error() says why).
  RenderedBoard(const std::filesystem::path& dataFolder, const std::string& boardName,
                const std::string& piecesName);
  ~RenderedBoard();
  RenderedBoard(const RenderedBoard&) = delete;
  RenderedBoard& operator=(const RenderedBoard&) = delete;

  bool Ready() const { return board_ != nullptr && error_.empty(); }
  const std::string& Error() const { return error_; }
  ChessBoard& Board() { return *board_; }
  HWND RoomWindow() const { return roomWindow_; }

  // Sets up the position of a FEN text (empty: the initial position);
  // false for a text the reader refuses.
  bool SetPosition(const std::string& fen);
  // One setting as KEY=VALUE: black_on_bottom, turn_lights, sliding_pieces,
  // board_coordinates, blindfold (numbers), turn (w or b), highlight
  // (SQUARE:VALUE), arrow (an arrow text such as "Te2e4"), text
  // (SQUARE:TEXT), ghost (SQUARE:PIECE, a FEN letter). False when unknown.
  bool Apply(const std::string& setting);
  // Redraws and answers the composed picture, 0x00RRGGBB top row first.
  std::vector<std::uint32_t> Pixels(int* width, int* height);
  // "square x y" of every square's centre in the picture's pixels.
  std::string SquareCentres();

 private:
  std::unique_ptr<SetFolderScope> folder_;
  HMODULE module_ = nullptr;
  bool fontAdded_ = false;
  HWND roomWindow_ = nullptr;
  std::unique_ptr<ChessBoard> board_;
  std::string error_;
  bool setsLoaded_ = false;
};

// Writes 0x00RRGGBB pixels (top row first) as a PNG file; false on failure.
bool writeBoardPng(const std::filesystem::path& path, const std::vector<std::uint32_t>& pixels, int width,
                   int height);
