// db_tool: the game database from the command line.
//   db_tool create BASE          lays a new base down from the template
//   db_tool info BASE            "games N deleted D indexed I changed C"
//   db_tool key BASE|- N         node N of the base's key tree (- the template)
//   db_tool classify BASE MOVE...  the key of a game given in coordinate moves
// The template is the build's NewBase.dat, or QUORVIN_NEW_BASE_TEMPLATE.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db_engine.h"
#include "db_services.h"
#include "key_tree.h"
#include "position_coding.h"

namespace {
int fail(const std::string& message) {
  std::fprintf(stderr, "db_tool: %s\n", message.c_str());
  return 1;
}

bool openBase(const char* path) {
  return OpenGamefile(path) && OpenDatabaseDB(path);
}

void closeBase() {
  FreeGameBuffer();
  CloseDatabaseDB();
  CloseGamefile(dbEngine().HFile);
}

int create(const char* path) {
  const char* templatePath = dbServices().templatePath();
  if (ExtractFilesFromGroup(templatePath, path, nullptr, nullptr) != 0)
    return fail(std::string("cannot lay a base down at ") + path + " from " + (templatePath ? templatePath : "?"));
  return 0;
}

int info(const char* path) {
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path);
  sDBHeader header{};
  std::fseek(dbEngine().HFile, 0, SEEK_SET);
  const bool haveHeader = CByteSwap::fread(&header, sizeof header, 1, dbEngine().HFile, sDBHeader_ByteSwapFunc) == 1;
  long deleted = 0;
  sGameHeader game;
  std::fseek(dbEngine().HGame, 0, SEEK_SET);
  while (CByteSwap::fread(&game, sizeof game, 1, dbEngine().HGame, sGameHeader_ByteSwapFunc) == 1)
    deleted += (game.flags & kGameDeletedFlag) ? 1 : 0;
  closeBase();
  if (!haveHeader) return fail(std::string("the base header of ") + path + " is short");
  std::printf("games %u deleted %ld indexed %u changed %u\n", header.gameCount, deleted, header.indexesBuilt,
              header.storedSinceIndex);
  return 0;
}

void printNode(long key) {
  sDBInfo node;
  GetKeyInfo(key, &node);
  COMPLETE_MOVE move;
  char text[32] = "-";
  gNotation = 1;
  if (GetKeyMove(key, &move)) DbKeyMoveToText(move, 0, text);
  const DB_INFO& s = node.stats;
  std::printf("key %ld move %s parent %u children %u+%u code %s name %s variation %s\n", key, text, s.parent,
              s.firstChild, s.childCount, node.keyCode, node.text1, node.text2);
  std::printf("games %u through %u ending %u white %u draws %u black %u elo %d %d\n", s.fixedCount, s.gamesThrough,
              s.gamesEndingHere, s.whiteWins, s.draws, s.blackWins, s.whiteElo, s.blackElo);
}

int key(const char* path, const char* number) {
  char* end = nullptr;
  const long key = std::strtol(number, &end, 10);
  if (*end || key < 0 || key >= kKeyNodeCount) return fail(std::string("no key ") + number);
  const bool fromTemplate = std::strcmp(path, "-") == 0;
  if (!fromTemplate && !openBase(path)) return fail(std::string("cannot open the base ") + path);
  printNode(key);
  if (!fromTemplate) closeBase();
  return 0;
}

int classify(const char* path, int count, char** moves) {
  if (count > kMaxGamePlies) return fail("too many moves");
  if (!openBase(path)) return fail(std::string("cannot open the base ") + path);
  tag_PgnGame& game = *dbEngine().gameBuffer;
  *game.startPosition = standardStartPosition();
  sPosition position = *game.startPosition;
  for (int i = 0; i < count; ++i) {
    CHESSMOVE legal;
    if (!parseCoordinateMove(moves[i], game.moves[i]) || !findLegalMove(position, game.moves[i], legal)) {
      closeBase();
      return fail(std::string("illegal move ") + moves[i]);
    }
    PlayMove(position, game.moves[i], GetMoveInfo(position, game.moves[i]));
  }
  game.plyCount = count;
  long keys[kMaxGamePlies + 1] = {};
  const int found = MemClassifyMoves(keys, count, &game, 0);
  closeBase();
  if (found < 0) return fail(std::string("cannot read the key positions of ") + path);
  if (found == 0) return std::printf("key 0 depth -1\n"), 0;
  sDBInfo node;
  GetKeyInfo(keys[found - 1], &node);
  std::printf("key %ld depth %d code %s\n", keys[found - 1], found - 1, node.keyCode);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const char* templatePath = std::getenv("QUORVIN_NEW_BASE_TEMPLATE");
  dbUseTemplateFile(templatePath ? templatePath : QUORVIN_NEW_BASE_TEMPLATE);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "create" && argc == 3) return create(argv[2]);
  if (command == "info" && argc == 3) return info(argv[2]);
  if (command == "key" && argc == 4) return key(argv[2], argv[3]);
  if (command == "classify" && argc >= 3) return classify(argv[2], argc - 3, argv + 3);
  std::fprintf(stderr, "usage: db_tool create BASE | info BASE | key BASE|- N | classify BASE MOVE...\n");
  return 2;
}
