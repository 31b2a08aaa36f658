// Services, folders and moves for the game model's tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "book_maker.h"
#include "book_reader.h"
#include "chess_move.h"
#include "chess_rules.h"
#include "game_files.h"
#include "game_services.h"
#include "personality.h"

namespace gametest {

// Services that count the game allocator's live blocks, can make chosen
// allocations fail and keep the errors reported.
class TestServices : public ConfigurableGameServices {
 public:
  void* allocate(std::size_t size) override {
    ++allocations_;
    if (failFrom_ > 0 && allocations_ >= failFrom_) return nullptr;
    if (size >= failAtLeast_) return nullptr;
    void* block = GameServices::allocate(size);
    if (block != nullptr) {
      live_.insert(block);
      sizes_.push_back(size);
    }
    return block;
  }
  void release(void* block) override {
    live_.erase(block);
    GameServices::release(block);
  }
  void reportError(int messageId, const std::string& detail) override {
    errors.push_back(std::to_string(messageId) + " " + detail);
  }
  bool newGuid(GUID& id) override {
    if (!guidsWork) return false;
    return GameServices::newGuid(id);
  }

  // The n-th allocation from now on and every later one fail (0: none).
  void failAllocationsFrom(long n) { failFrom_ = n > 0 ? allocations_ + n : 0; }
  // Allocations of at least this many bytes fail.
  void failAllocationsOfAtLeast(std::size_t size) { failAtLeast_ = size; }
  void allowAllocations() {
    failFrom_ = 0;
    failAtLeast_ = static_cast<std::size_t>(-1);
  }
  std::size_t liveBlocks() const { return live_.size(); }
  // How many allocations so far asked for at least this many bytes.
  int allocationsOfAtLeast(std::size_t size) const {
    int count = 0;
    for (std::size_t asked : sizes_) count += asked >= size;
    return count;
  }

  std::vector<std::string> errors;
  bool guidsWork = true;

 private:
  long allocations_ = 0;
  long failFrom_ = 0;
  std::size_t failAtLeast_ = static_cast<std::size_t>(-1);
  std::set<void*> live_;
  std::vector<std::size_t> sizes_;
};

// A test with its own services installed.
class ServicesTest : public ::testing::Test {
 protected:
  TestServices services;

 private:
  ScopedGameServices installed_{services};
};

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
 public:
  // A test with more than one folder tells them apart by a suffix.
  explicit ScratchFolder(const std::string& suffix = "") {
    path_ = std::filesystem::temp_directory_path() /
            ("quorvin-game-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(::getpid()) + suffix);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as the game names it.
  std::string gameFolder() const { return gameFolderForHostFolder(path_.string()); }

 private:
  std::filesystem::path path_;
};

// An opening book of one game's moves ("1. e4 e5") in the folder, made by
// the book maker.
inline void makeBook(const std::filesystem::path& folder, const std::string& name, const std::string& moves) {
  const std::string pgn = (folder / (name + ".pgn")).string();
  std::ofstream(pgn) << "[Event \"Test\"]\n[Result \"*\"]\n\n" << moves << " *\n\n";
  const std::string in = "PGN=" + pgn, out = "OUTBOOK=" + (folder / name).string();
  const char* argv[] = {"book_maker", "COMMAND=IMPORT", in.c_str(), out.c_str(), "COLOR=Both"};
  std::string error;
  ASSERT_EQ(makebookProcess(5, argv, error, nullptr, nullptr), kBookMakerDone) << error;
}

// A test whose personalities and opening books live in a folder of its
// own.
class DataFolderTest : public ServicesTest {
 protected:
  void SetUp() override {
    services.personalities = folder.gameFolder();
    services.openingBooks = services.personalities;
  }

  void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(folder.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void writePersonality(const std::string& name, const tag_PERSONALITY& record) {
    std::vector<std::uint8_t> bytes(kPersonalityFileSize);
    writePersonalityRecord(record, bytes.data());
    writeFile(name + ".QVP", bytes);
  }

  // An opening book of one game's moves ("1. e4 e5"), made by the book maker.
  void makeBook(const std::string& name, const std::string& moves) { gametest::makeBook(folder.path(), name, moves); }

  // The number of moves of the book in a slot.
  static int movesInSlot(int slot) {
    const int saved = eGetActiveBookNumber();
    eSetActiveBookNumber(slot);
    const int moves = eGetMovesInBook();
    eSetActiveBookNumber(saved);
    return moves;
  }

  // Empties the engine book slots a test filled.
  static void unloadPlayerBooks() {
    for (int slot : {1, 2}) {
      eSetActiveBookNumber(slot);
      eUnloadBookData();
    }
    eSetActiveBookNumber(0);
  }

  ScratchFolder folder;
};

// A move of the tree's own tests: only squares and flags matter there.
inline CHESSMOVE treeMove(int from, int to, std::uint16_t flags = 0) {
  CHESSMOVE move{};
  move.from = static_cast<std::uint8_t>(from);
  move.to = static_cast<std::uint8_t>(to);
  move.flags = flags;
  return move;
}

// The legal moves of colour in the position.
inline std::vector<CHESSMOVE> legalMoves(const Board88Type& board, std::uint8_t colour) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, colour);
  return std::vector<CHESSMOVE>(list, list + count);
}

// The legal move of colour with those squares (the queen for a promotion).
inline CHESSMOVE legalMove(const Board88Type& board, std::uint8_t colour, const char* coordinates) {
  const auto square = [](const char* name) { return 16 * ('8' - name[1]) + (name[0] - 'a'); };
  for (const CHESSMOVE& move : legalMoves(board, colour)) {
    if (move.from != square(coordinates) || move.to != square(coordinates + 2)) continue;
    if ((move.flags & moveflags::kPromotion) && (move.flags & moveflags::kPromotionKindMask) != 1) continue;
    return move;
  }
  ADD_FAILURE() << "no legal move " << coordinates;
  return CHESSMOVE{};
}

}  // namespace gametest
