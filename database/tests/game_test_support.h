// Games of the game model made from PGN text and stored in the scratch base,
// and the import messages recorded instead of shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database_test_support.h"
#include "game_reading.h"
#include "game_record.h"
#include "game_writing.h"
#include "pgn_import.h"

namespace dbtest {

struct GameDestroyer {
  void operator()(tag_GAME* game) const { gameDestroy(game); }
};
using Game = std::unique_ptr<tag_GAME, GameDestroyer>;

inline Game newGame() {
  // The caller owns the new game, which starts with White to move.
  return Game(gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, board88::kWhite, 1, 0));
}

inline Game gameFromPgn(const std::string& text) {
  Game game = newGame();
  // A failed import is reported with its text, but the game is still returned and the test goes
  // on.
  EXPECT_EQ(ImportPGNFromBuffer(text.c_str(), game.get()), 0) << text;
  return game;
}

// A game buffer with blocks of its own.
struct OwnGameBuffer {
  tag_PgnGame game{};
  sPosition start{};
  std::vector<sMove> moves = std::vector<sMove>(kMaxGamePlies);
  std::vector<char> texts = std::vector<char>(kAnnotationTextSize);
  std::vector<std::uint16_t> links = std::vector<std::uint16_t>(kAnnotationEntries);
  std::vector<std::uint32_t> offsets = std::vector<std::uint32_t>(kAnnotationEntries);
  // The buffer points into this object's own members, so a copied object would still refer to the
  // blocks of the first one.
  OwnGameBuffer() {
    game.startPosition = &start;
    game.moves = moves.data();
    game.annotationTexts = texts.data();
    game.annotationLinks = links.data();
    game.annotationOffsets = offsets.data();
  }
};

struct Message {
  int stringId;
  std::string details;
};
inline std::vector<Message>& recordedMessages() {
  // One list serves the whole test program, so SetUp has to empty it before each test.
  static std::vector<Message> messages;
  return messages;
}
// The details become a std::string and must not be null.
inline void recordMessage(int stringId, const char* details) { recordedMessages().push_back({stringId, details}); }

// A scratch base laid down and open, with the import's messages recorded.
class OpenBase : public ScratchBase {
 protected:
  void SetUp() override {
    ScratchBase::SetUp();
    // Changes one entry in a copy of the current services, so the others stay as they were.
    DatabaseServices services = dbServices();
    services.showMessage = recordMessage;
    dbSetServices(services);
    recordedMessages().clear();
    layDown();
    ASSERT_TRUE(openBase());
  }
  void TearDown() override {
    DatabaseServices services = dbServices();
    services.showMessage = nullptr;
    dbSetServices(services);
    ScratchBase::TearDown();
  }
  // A failed assertion leaves only this helper, and the calling test continues.
  void store(const std::string& pgn) { ASSERT_EQ(SaveGameDB(gameFromPgn(pgn).get()), 1) << pgn; }
  sDBHeader baseHeader() {
    sDBHeader header{};
    // Uses the engine's own stream and moves its position.
    std::fseek(dbEngine().HFile, 0, SEEK_SET);
    CByteSwap::fread(&header, sizeof header, 1, dbEngine().HFile, sDBHeader_ByteSwapFunc);
    return header;
  }
  std::string writePgn(const char* name, const std::string& text) {
    const std::filesystem::path path = folder / name;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path) << text;
    return path.string();
  }
  std::size_t fileSize(const char* extension) const { return std::filesystem::file_size(file(extension)); }
};

}  // namespace dbtest
