// A null game or argument: every operation answers its neutral value and
// does nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_info.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_record.h"
#include "personality.h"

namespace {

// One call with a missing game or argument and the answer it must give. Answers of different types
// are all brought to long long so that a single table can hold them.
struct NeutralCase {
  const char* name;
  // Several of these lambdas capture the test's local variables by reference, so they may be
  // called only while that test function runs.
  std::function<long long()> call;  // the answer, pointers as 0 or 1
  long long neutral;
};

// Reduces a pointer to 0 or 1, since for these operations the test asks only whether something
// came back.
long long isSet(const void* pointer) { return pointer != nullptr; }

TEST(NullArguments, NeutralAnswers) {
  // The buffer, the move and the counter are valid on purpose: where they are passed, the game is
  // the missing part, and a neutral answer cannot come from one of them being null.
  char buffer[64] = "";
  CHESSMOVE move{};
  tag_PERSONALITY* noRecord = nullptr;
  int count = 0;
  // Most cases expect 0, which stands for a null pointer, a failure or "no". The alternative
  // count, current index, move count and adjusted rating answer -1 instead. A new operation
  // belongs here with the value its callers test for.
  const NeutralCase cases[] = {
      {"gameMoveAdd", [&] { return isSet(gameMoveAdd(nullptr, &move)); }, 0},
      {"gameMoveAddAppended", [&] { return gameMoveAddAppended(nullptr, &move); }, 0},
      {"gameMoveAddAlternate", [&] { return gameMoveAddAlternate(nullptr, &move); }, 0},
      {"gameMoveForward", [] { return isSet(gameMoveForward(nullptr)); }, 0},
      {"gameMoveBack", [] { return isSet(gameMoveBack(nullptr)); }, 0},
      {"gameMoveNth", [] { return gameMoveNth(nullptr, 1); }, 0},
      {"gameMoveSetByIndex", [] { return isSet(gameMoveSetByIndex(nullptr, 1)); }, 0},
      {"gameMoveNextAlternate", [] { return gameMoveNextAlternate(nullptr); }, 0},
      {"gameMoveIthAltSet", [] { return isSet(gameMoveIthAltSet(nullptr, 0)); }, 0},
      {"gameMoveIthAlt", [] { return isSet(gameMoveIthAlt(nullptr, 0)); }, 0},
      {"gameMoveAltCount", [] { return gameMoveAltCount(nullptr); }, -1},
      {"gameMoveCurrentIndex", [] { return gameMoveCurrentIndex(nullptr); }, -1},
      {"gameMoveCount", [] { return gameMoveCount(nullptr); }, -1},
      {"gameMoveGetLast", [] { return isSet(gameMoveGetLast(nullptr)); }, 0},
      {"gameMoveNext", [] { return isSet(gameMoveNext(nullptr)); }, 0},
      {"gameMoveGetByIndex", [] { return isSet(gameMoveGetByIndex(nullptr, 1)); }, 0},
      {"gameMoveDeleteAll", [] { return gameMoveDeleteAll(nullptr); }, 0},
      {"gameMoveNotationString", [&] { return isSet(gameMoveNotationString(nullptr, 1, 0, buffer)); }, 0},
      {"gameMoveAdviceGet", [] { return isSet(gameMoveAdviceGet(nullptr)); }, 0},
      {"gameMoveListArrayCopy", [&] { return gameMoveListArrayCopy(nullptr, &move, 1, &count, &count); }, 0},
      {"gameMoveListArrayCreate", [&] { return isSet(gameMoveListArrayCreate(nullptr, &count)); }, 0},
      {"gameMoveAddFromArray", [&] { return gameMoveAddFromArray(nullptr, &move, 1); }, 0},
      {"gamePlayerOnMove", [] { return isSet(gamePlayerOnMove(static_cast<tag_GAME*>(nullptr))); }, 0},
      {"gamePlayerHumanOnMove", [] { return gamePlayerHumanOnMove(nullptr); }, 0},
      {"gamePlayerBlindfolded", [] { return gamePlayerBlindfolded(nullptr, 1); }, 0},
      {"gameEngineIsMontrel", [] { return gameEngineIsMontrel(nullptr); }, 0},
      {"getGameInfo", [] { return isSet(getGameInfo(nullptr)); }, 0},
      {"getGameInfoTitle", [] { return isSet(getGameInfoTitle(nullptr)); }, 0},
      {"getGameInfoPlayerName", [] { return isSet(getGameInfoPlayerName(nullptr, 1)); }, 0},
      {"setGameInfoPlayerELO", [] { return isSet(setGameInfoPlayerELO(nullptr, 1, "1")); }, 0},
      {"getGameInfoResult", [] { return getGameInfoResult(nullptr); }, 0},
      {"getGameInfoAnnotation", [] { return isSet(getGameInfoAnnotation(nullptr)); }, 0},
      {"setGameInfoAnnotation", [] { return setGameInfoAnnotation(nullptr, "x"); }, 0},
      {"gameInfoCopy", [] { return gameInfoCopy(nullptr, nullptr); }, 0},
      {"addGameToGameList", [] { return addGameToGameList(nullptr, 1); }, 0},
      {"setCurrentGame", [] { return isSet(setCurrentGame(nullptr)); }, 0},
      {"loadPersonality", [] { return loadPersonality("x", nullptr); }, 0},
      {"loadPersonality without name", [&] {
         // The answer is kept before the record is freed. Should the call hand out a record in
         // spite of the missing name, it is released here; otherwise the pointer is still null,
         // which freePersonality has to accept, as the call further down also requires.
         const long long loaded = loadPersonality(nullptr, &noRecord);
         freePersonality(noRecord);
         return loaded;
       }, 0},
      {"persIsGM", [] { return persIsGM(nullptr); }, 0},
      {"loadPersonalityBook", [] { return loadPersonalityBook(nullptr, 1); }, 0},
      {"getPersonalityRatingAdjustedForCPU", [] { return getPersonalityRatingAdjustedForCPU(nullptr); }, -1},
      {"getPersonalityTranspositionTableSize", [] { return getPersonalityTranspositionTableSize(nullptr); }, 0},
  };
  // The failing operation's name is printed with the values, and the loop goes on, so one run
  // shows each operation that answers wrongly.
  for (const NeutralCase& test : cases) EXPECT_EQ(test.call(), test.neutral) << test.name;

  // The operations without an answer only must not fail.
  gameDestroy(nullptr);
  // Nothing is compared from here on: a null dereference would end the test program, and that is
  // the failure these calls look for. The other arguments are ordinary values, except for
  // gamePlayerChange, which gets two null pointers.
  gamePlayerChange(nullptr, nullptr, 1);
  gamePlayersSwitch(nullptr);
  gameInfoInit(nullptr);
  gameInfoAnnotationFree(nullptr);
  setGameInfoTitle(nullptr, "x");
  setGameInfoECO(nullptr, "x");
  setGameInfoPlayerName(nullptr, 1, "x");
  setGameInfoPlayerType(nullptr, 1, 1);
  setGameInfoResult(nullptr, 1);
  removeGameFromGameList(nullptr);
  gameMoveListArrayDestroy(nullptr);
  freePersonality(nullptr);
  // The game list has no null case here; instead, one that never held a game must be destroyed
  // without trouble.
  destroyGameList(createGameList());
}

}  // namespace
