// The input is split into the eighteen files of a base and the journals of
// an interrupted optimisation and store (each a 16-bit little-endian length,
// then that many bytes; the last takes the rest), which is then opened
// (the journals carried out), read game by game, stepped through, classified,
// updated, converted into the game model, optimised and closed.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "database_fuzz_support.h"
#include "base_optimise.h"
#include "db_engine.h"
#include "game_reading.h"
#include "game_record.h"
#include "key_tree.h"
#include "position_coding.h"

namespace {
// Steps the coding functions through the stored codes of the current header.
void stepThroughGame(const sGameHeader& header) {
  char path[kMaxPathLength];
  dbFilePath(dbEngine().basePath, ".dbm", path);
  std::FILE* moves = std::fopen(path, "rb");
  if (!moves) return;
  sMove codes[24] = {};
  std::fseek(moves, header.moveOffset, SEEK_SET);
  const std::size_t count = std::fread(codes, sizeof(sMove), std::min<std::uint32_t>(header.plyCount, 24), moves);
  std::fclose(moves);
  sPosition position = standardStartPosition();
  if (header.hasStartPosition) GetKeyPosition(header.positionOffset % kKeyNodeCount, &position);
  IsLegalPos(position);
  char text[32];
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t info = GetMoveInfo(position, codes[i]);
    MoveToText(codes[i], info, text, 0, kEnglishMoveSymbols);
    PlayMove(position, codes[i], info);
  }
}

// Reads game n whole, steps to its end, asks every header field and
// converts it into a game of the game model.
void readGame(long n) {
  if (!ReadGame(n)) return;
  GotoMoveDB(dbEngine().gameBuffer->plyCount);
  GotoMoveDB(1);
  while (GetNextMove()) {
  }
  char text[64];
  int value = 0;
  for (int field : {1, 5, 9, 15, 16, 17, 19, 20, 21, 101}) {
    GetHeaderInfo(field, text, sizeof text);
    GetHeaderInfoInt(field, &value);
  }
  tag_GAME* game = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, board88::kWhite, 1, 0);
  ConvertDBGameToGame(game);
  gameDestroy(game);
}

void readKeys(long key) {
  sDBInfo node;
  GetKeyInfo(key, &node);
  COMPLETE_MOVE move;
  char text[32];
  if (GetKeyMove(key, &move)) DbKeyMoveToText(move, 0, text);
  long children[8];
  GetChildKeys(key, children, 8);
  sPosition position;
  GetKeyPosition(key, &position);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string base = fuzzFolder() + "/Fuzz.dbg";
  splitIntoBase(base, data, size);
  if (OpenGamefile(base.c_str()) && OpenDatabaseDB(base.c_str())) {
    FileStatus(0);
    DatabaseEngine& engine = dbEngine();
    std::fseek(engine.HGame, 0, SEEK_SET);
    for (long n = 1; n <= 4 && CByteSwap::fread(engine.gameHeader, sizeof(sGameHeader), 1, engine.HGame,
                                                sGameHeader_ByteSwapFunc) == 1;
         ++n) {
      const sGameHeader header = *engine.gameHeader;
      stepThroughGame(header);
      readGame(n);
      long keys[101] = {};
      const int found = ClassifyMoves(keys, 100);
      readKeys(header.key);
      UpdateKeyInfo(found, keys, engine.gameBuffer, (n % 2) ? 1 : -1);
      DeleteGame(n);
      UndeleteGame(static_cast<long>(header.gameNumber));
      std::fseek(engine.HGame, n * static_cast<long>(sizeof(sGameHeader)), SEEK_SET);
    }
    DeleteDatabaseFiles(base.c_str(), 2);
    OptimizeDataBaseDB(nullptr, 0);
  }
  FreeGameBuffer();
  CloseDatabaseDB();
  if (dbEngine().HFile) CloseGamefile(dbEngine().HFile);
  return 0;
}
