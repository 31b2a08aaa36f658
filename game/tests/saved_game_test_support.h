// Saved-game tests: games built move by move, a text form of a whole move
// tree, the comparison of two games, and little-endian bytes written as the
// stored layouts say (for fixtures of the older versions).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "game_info.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_test_support.h"
#include "move_tree.h"
#include "saved_game.h"

namespace savedgametest {

// Bytes of a fixture, little-endian.
class StoredBytes {
 public:
  StoredBytes& u8(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  StoredBytes& u16(std::uint16_t value) { return u8(value & 0xFF).u8(static_cast<std::uint8_t>(value >> 8)); }
  StoredBytes& u32(std::uint32_t value) {
    return u16(static_cast<std::uint16_t>(value)).u16(static_cast<std::uint16_t>(value >> 16));
  }
  // Characters as they are, without a NUL.
  StoredBytes& chars(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // A fixed-width text field: the text (cut to the width) and NULs.
  StoredBytes& field(const std::string& text, std::size_t width) {
    chars(text.substr(0, width));
    return zeros(width - std::min(width, text.size()));
  }
  StoredBytes& zeros(std::size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
  }
  // Zeros up to the offset.
  StoredBytes& padTo(std::size_t offset) {
    if (offset > bytes_.size()) zeros(offset - bytes_.size());
    return *this;
  }
  // A text entry of version 7 and later: length with the NUL, text, NUL;
  // length 0 for none.
  StoredBytes& textEntry(const std::string& text) {
    if (text.empty()) return u32(0);
    return u32(static_cast<std::uint32_t>(text.size() + 1)).chars(text).u8(0);
  }
  // A NUL-terminated text of versions 4 to 6.
  StoredBytes& terminated(const std::string& text) { return chars(text).u8(0); }
  StoredBytes& append(const std::vector<std::uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  // Overwrites bytes already written.
  StoredBytes& putU32At(std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
  }

  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

inline int squareOf(const char* name) { return 16 * ('8' - name[1]) + (name[0] - 'a'); }

inline std::string squareName(int square) {
  return std::string{static_cast<char>('a' + (square & 7)), static_cast<char>('8' - (square >> 4))};
}

// One move: squares, flags and time, the annotations as "{index:text}".
inline std::string moveText(const CHESSMOVE& move) {
  std::string text = squareName(move.from) + squareName(move.to);
  text += "/" + std::to_string(move.flags) + "/" + std::to_string(move.moveTime);
  for (int i = 0; i < kMoveAnnotationCount; ++i)
    if (move.annotations[i] != nullptr) text += "{" + std::to_string(i) + ":" + move.annotations[i] + "}";
  return text;
}

// A line from a main move: each move, then its alternatives' lines in
// parentheses, then its continuation.
inline void appendLine(const _MNODE* node, std::string& out) {
  for (; node != nullptr; node = node->firstChild) {
    out += moveText(*node->move) + " ";
    for (const _MNODE* alternative = node->nextAlt; alternative != nullptr; alternative = alternative->nextAlt) {
      out += "( " + moveText(*alternative->move) + " ";
      appendLine(alternative->firstChild, out);
      out += ") ";
    }
  }
}

// The whole tree as text, and the current move's place in it.
inline std::string treeText(const tag_GAME& game) {
  std::string text;
  appendLine(game.moveList->root.firstChild, text);
  const CHESSMOVE* current = MLget(game.moveList);
  text += "| at " + std::to_string(MLgetCurMoveIndex(game.moveList));
  if (current != nullptr) text += " " + moveText(*current);
  return text;
}

// An empty text counts as none, as files store it.
inline std::string textOrNull(const char* text) {
  return text != nullptr && *text != '\0' ? std::string("\"") + text + "\"" : "null";
}

inline std::vector<std::uint8_t> storedMove(const CHESSMOVE& move) {
  std::vector<std::uint8_t> bytes(kStoredChessMoveSize);
  storeChessMove(move, bytes.data());
  return bytes;
}

inline void expectSamePlayer(const tag_PLAYER& a, const tag_PLAYER& b) {
  EXPECT_STREQ(a.name, b.name);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.role, b.role);
  EXPECT_EQ(a.userData, b.userData);
  EXPECT_EQ(a.clockType, b.clockType);
  EXPECT_EQ(a.clockTime, b.clockTime);
  EXPECT_EQ(a.clockMoves, b.clockMoves);
  EXPECT_EQ(a.clockTime2, b.clockTime2);
  EXPECT_EQ(a.blindfold, b.blindfold);
  EXPECT_EQ(a.hideName, b.hideName);
  EXPECT_EQ(std::memcmp(&a.lastPost, &b.lastPost, sizeof a.lastPost), 0);
  EXPECT_EQ(std::memcmp(&a.lastStat, &b.lastStat, sizeof a.lastStat), 0);
  EXPECT_EQ(storedMove(a.hintMove), storedMove(b.hintMove));
  EXPECT_EQ(storedMove(a.preparedMove), storedMove(b.preparedMove));
  EXPECT_EQ(a.preparedSource, b.preparedSource);
}

// Everything a saved game keeps.
inline void expectSameGame(const tag_GAME& a, const tag_GAME& b) {
  EXPECT_EQ(std::memcmp(&a.info, &b.info, offsetof(GAME_INFO, annotations)), 0) << "information block";
  for (int i = 0; i < kMoveAnnotationCount; ++i)
    EXPECT_EQ(textOrNull(a.info.annotations[i]), textOrNull(b.info.annotations[i])) << "game text " << i;
  EXPECT_EQ(a.flags, b.flags);
  {
    SCOPED_TRACE("White");
    expectSamePlayer(a.white, b.white);
  }
  {
    SCOPED_TRACE("Black");
    expectSamePlayer(a.black, b.black);
  }
  EXPECT_EQ(a.result, b.result);
  EXPECT_EQ(a.startSide, b.startSide);
  EXPECT_EQ(std::memcmp(&a.startBoard, &b.startBoard, sizeof a.startBoard), 0) << "start board";
  EXPECT_EQ(treeText(a), treeText(b));
  EXPECT_EQ(a.side, b.side);
  EXPECT_EQ(std::memcmp(&a.board, &b.board, sizeof a.board), 0) << "board";
}

// Plays the moves (coordinates) from the current move, each becoming the
// main line.
inline void play(tag_GAME* game, std::initializer_list<const char*> moves) {
  for (const char* coordinates : moves) {
    CHESSMOVE move = gametest::legalMove(game->board, game->side, coordinates);
    ASSERT_NE(gameMoveAdd(game, &move), nullptr) << coordinates;
  }
}

// Adds the move as the last alternative of the current move and makes it
// current.
inline void alternative(tag_GAME* game, const char* coordinates) {
  ASSERT_NE(gameMoveBack(game), nullptr);
  CHESSMOVE move = gametest::legalMove(game->board, game->side, coordinates);
  ASSERT_EQ(gameMoveAddAppended(game, &move), 1) << coordinates;
}

inline void annotate(tag_GAME* game, int index, const char* text) {
  ASSERT_NE(MVaddAnno(gameMoveGetLast(game), text, index), nullptr);
}

// Tests with their own services and folder; the games they make are
// destroyed afterwards, and no block of the game allocator may be left.
class SavedGameTest : public gametest::ServicesTest {
 protected:
  void TearDown() override {
    for (tag_GAME* game : games_) gameDestroy(game);
    EXPECT_EQ(services.liveBlocks(), 0u) << "blocks left";
  }

  tag_GAME* newGame(std::uint8_t startSide = 0x10, const Board88Type* startBoard = nullptr,
                    std::uint32_t firstMoveNumber = 1) {
    tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, startBoard, nullptr, startSide,
                                firstMoveNumber, 0);
    if (game != nullptr) games_.push_back(game);
    return game;
  }
  // Destroys a game made by newGame before the test ends.
  void destroy(tag_GAME* game) {
    std::erase(games_, game);
    gameDestroy(game);
  }

  std::filesystem::path pathOf(const std::string& name) const { return folder.path() / name; }
  // The name by which the game knows a file of the test's folder.
  std::string gameName(const std::string& name) const { return folder.gameFolder() + "\\" + name; }

  std::vector<std::uint8_t> fileBytes(const std::string& name) const {
    std::ifstream in(pathOf(name), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(pathOf(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The game saved as a file of the folder, and its bytes.
  std::vector<std::uint8_t> save(tag_GAME* game, const std::string& name = "game.QVG") {
    EXPECT_EQ(xSaveGame(gameName(name).c_str(), nullptr, game), 0);
    return fileBytes(name);
  }
  // The bytes as a file of the folder, loaded into a new game; null when
  // the load fails (the game is then destroyed).
  tag_GAME* load(const std::vector<std::uint8_t>& bytes, const std::string& name = "game.QVG") {
    writeBytes(name, bytes);
    tag_GAME* game = newGame();
    if (LoadGameFile(gameName(name).c_str(), game) == 1) return game;
    destroy(game);
    return nullptr;
  }

  gametest::ScratchFolder folder;

 private:
  std::vector<tag_GAME*> games_;
};

}  // namespace savedgametest
