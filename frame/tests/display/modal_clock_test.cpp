// Modal dialogs and boxes over a real game: its clocks pause while they are
// up and run again afterwards, the room move queue is held meanwhile, an
// online game's clocks run on, and nested dialogs pause the game once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dialog_utilities.h"
#include "game_clock.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_record.h"
#include "frame_services.h"
#include "game_services.h"
#include "message_boxes.h"
#include "display_suites.h"
#include "room_move_queue.h"
#include "startup_standins.h"

namespace {

constexpr std::uint32_t kTwoHours = 7200000;
constexpr UINT kColourDepthDialog = 162;
constexpr UINT kStep = 0x8400;

tag_PLAYER ClockedHuman(const char* name) {
  tag_PLAYER player{};
  std::snprintf(player.name, sizeof player.name, "%s", name);
  player.type = kPlayerHuman;
  player.clockType = 0;  // moves in time
  player.clockTime = kTwoHours;
  player.clockMoves = 40;
  return player;
}

// A listed, current game whose clocks run.
class GameOnTheClock {
 public:
  explicit GameOnTheClock(std::uint32_t flags = 0) {
    const tag_PLAYER white = ClockedHuman("Anna"), black = ClockedHuman("Boris");
    game_ = gameCreate(flags, nullptr, &white, &black, nullptr, nullptr, nullptr, 0x10, 1, 0);
    if (game_ == nullptr) return;
    addGameToGameList(game_, roommode::kGame);
    setCurrentGame(game_);
    GTCstartGameClocks(game_);
  }
  ~GameOnTheClock() { Destroy(); }
  GameOnTheClock(const GameOnTheClock&) = delete;
  GameOnTheClock& operator=(const GameOnTheClock&) = delete;
  tag_GAME* Game() const { return game_; }
  void Destroy() {
    if (game_ == nullptr) return;
    removeGameFromGameList(game_);
    gameDestroy(game_);
    game_ = nullptr;
  }

 private:
  tag_GAME* game_ = nullptr;
};

struct Seen {
  bool clocksStopped = false;
  bool queueHeld = false;
};

// What the game looked like while the modal box shown now was up; the box
// is answered with its OK button.
#define ANSWER_THE_BOX_NOTING(game, seen)                                           \
  WhileInsideTheLoop([this, &seen, game] {                                          \
    const HWND box = frametest::ModalBox();                                         \
    if (box == nullptr) return false;                                               \
    seen = Seen{GTCAreClocksStopped(game), roomMoveQueueHeld()};                    \
    Click(GetDlgItem(box, kMsgBoxSecondButton));                                    \
    return true;                                                                    \
  })

TEST_F(GameMessageBoxTest, AModalBoxPausesTheCurrentGamesClocksAndHoldsTheMoveQueue) {
  GameOnTheClock running;
  ASSERT_NE(running.Game(), nullptr);
  ASSERT_FALSE(GTCAreClocksStopped(running.Game()));
  roomMoveQueueHold(0);
  Seen seen;
  tag_GAME* const watched = running.Game();
  ANSWER_THE_BOX_NOTING(watched, seen);
  EXPECT_EQ(QVMessageBox("Pause !", 0), 1);
  EXPECT_TRUE(seen.clocksStopped);
  EXPECT_TRUE(seen.queueHeld);
  EXPECT_FALSE(GTCAreClocksStopped(running.Game()));
  EXPECT_FALSE(roomMoveQueueHeld());
}

TEST_F(GameMessageBoxTest, AnOnlineGamesClocksRunOnUnderABox) {
  GameOnTheClock online(gameflag::kOnline);
  ASSERT_NE(online.Game(), nullptr);
  Seen seen;
  tag_GAME* const watched = online.Game();
  ANSWER_THE_BOX_NOTING(watched, seen);
  EXPECT_EQ(QVMessageBox("En ligne", 0), 1);
  EXPECT_FALSE(seen.clocksStopped);
  EXPECT_TRUE(seen.queueHeld);
}

// The outer dialog opens the inner one; each notes what it saw and ends.
std::vector<Seen> gSeen;
bool gFrozenInside = false;
tag_GAME* gGame = nullptr;
GameOnTheClock* gDestroyInside = nullptr;  // the game the inner dialog destroys

INT_PTR CALLBACK NestedDialog(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    PostMessageA(dialog, kStep, 0, 0);
    return TRUE;
  }
  if (message != kStep) return FALSE;
  gSeen.push_back(Seen{gGame != nullptr && GTCAreClocksStopped(gGame), roomMoveQueueHeld()});
  if (gSeen.size() == 1) {
    qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kColourDepthDialog), dialog, &NestedDialog, 0, 1);
    gSeen.push_back(Seen{gGame != nullptr && GTCAreClocksStopped(gGame), roomMoveQueueHeld()});
  } else {
    gFrozenInside = IsWindowEnabled(mwGetWindow(kMwNavigation)) == FALSE;
    if (gDestroyInside != nullptr) {
      gDestroyInside->Destroy();
      gGame = nullptr;
    }
  }
  EndDialog(dialog, static_cast<INT_PTR>(gSeen.size()));
  return TRUE;
}

TEST_F(DialogUtilitiesTest, NestedModalDialogsPauseARealGameOnceAndFreeTheInterfaceAtTheEnd) {
  GameOnTheClock running;
  ASSERT_NE(running.Game(), nullptr);
  gGame = running.Game();
  gSeen.clear();
  roomMoveQueueHold(0);
  EXPECT_EQ(qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kColourDepthDialog), appWindow_, &NestedDialog, 0, 1), 3);
  ASSERT_EQ(gSeen.size(), 3u);
  for (const Seen& seen : gSeen) {
    EXPECT_TRUE(seen.clocksStopped);
    EXPECT_TRUE(seen.queueHeld);
  }
  EXPECT_TRUE(gFrozenInside);
  EXPECT_FALSE(InterfaceFrozen());
  EXPECT_FALSE(GTCAreClocksStopped(running.Game()));
  EXPECT_FALSE(roomMoveQueueHeld());
}

TEST_F(DialogUtilitiesTest, ADialogWithoutPausingLeavesTheClocksAndAStoppedClockStaysStopped) {
  GameOnTheClock running;
  ASSERT_NE(running.Game(), nullptr);
  gGame = running.Game();
  gSeen.clear();
  // Without pausing the inner dialog keeps the clocks as the outer found
  // them; here the clocks are stopped before either opens.
  GTCtimeOutStart(running.Game());
  qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kColourDepthDialog), appWindow_, &NestedDialog, 0, 1);
  EXPECT_TRUE(GTCAreClocksStopped(running.Game())) << "not resumed by a dialog that did not pause them";
  GTCtimeOutEnd(running.Game());
  gSeen.clear();
  qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kColourDepthDialog), appWindow_, &NestedDialog, 0, 0);
  ASSERT_FALSE(gSeen.empty());
  EXPECT_FALSE(gSeen.front().clocksStopped);
  EXPECT_FALSE(gSeen.front().queueHeld);
}

TEST_F(DialogUtilitiesTest, AGameDestroyedUnderItsDialogIsNotResumedAndTheQueueIsFreed) {
  GameOnTheClock running;
  ASSERT_NE(running.Game(), nullptr);
  gGame = running.Game();
  gSeen.clear();
  gDestroyInside = &running;
  qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kColourDepthDialog), appWindow_, &NestedDialog, 0, 1);
  gDestroyInside = nullptr;
  EXPECT_EQ(running.Game(), nullptr);
  EXPECT_FALSE(roomMoveQueueHeld());
}

}  // namespace

namespace {

std::vector<std::pair<int, tag_GAME*>> gGameAnswers;
void GameAnswer(int answer, tag_GAME* game) { gGameAnswers.emplace_back(answer, game); }

TEST_F(GameMessageBoxTest, TheGameModelsQuestionsAndModelessBoxesAreGameMessageBoxes) {
  installFrameServices();
  GameOnTheClock running;
  ASSERT_NE(running.Game(), nullptr);
  // A question of the game model is a modal game box.
  std::string asked;
  WhileInsideTheLoop([&] {
    const HWND box = frametest::ModalBox();
    if (box == nullptr) return false;
    asked = frametest::TextOf(GetDlgItem(box, kMsgBoxTextControl));
    Click(GetDlgItem(box, kMsgBoxFirstButton));
    return true;
  });
  EXPECT_TRUE(gameServices().askYesNo("Abandonner la partie ?"));
  EXPECT_EQ(asked, "Abandonner la partie ?");
  // Its modeless box (an engine's draw offer) answers the game's callback
  // with the game.
  gameServices().modelessMessageBox("Nulle ?", kBoxYesNo, &GameAnswer, running.Game(), 0);
  ASSERT_NE(hModelessWnd, nullptr);
  Click(GetDlgItem(hModelessWnd, kMsgBoxSecondButton));
  ASSERT_TRUE(PumpUntil([] { return !gGameAnswers.empty(); }));
  EXPECT_EQ(gGameAnswers.front(), std::make_pair(kAnswerNo, running.Game()));
  // A replaced or closed box calls nobody.
  gameServices().modelessMessageBox("Temps écoulé", kBoxOk, &GameAnswer, running.Game(), 120);
  gameServices().closeModelessMessageBox();
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(hModelessWnd, nullptr);
  EXPECT_EQ(gGameAnswers.size(), 1u);
}

}  // namespace
