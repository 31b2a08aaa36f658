/*
 * Sets up a current game between two computer players, opens a thinking window and a mentor
 * window, and feeds both made-up engine lines. Each post bumps one shared counter, writes a fresh
 * record into a player and makes the list draw at once. Posting needs Ready() to be true, since
 * the game and window handles are used unchecked.
 */
#include "monitor_bench_game.h"

#include <cstdio>

#include "WinDialogs.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "frame_services.h"
#include "game_list.h"
#include "game_record.h"
#include "mentor_lines_window.h"
#include "thinking_lines_window.h"
#include "thinking_lists.h"
#include "win_main.h"
#include "window_manager.h"

namespace framebench {
namespace {

// An engine's thinking line: depth, score, time and nodes changing, one
// of three ten-move lines.
void SetPost(tag_PLAYER& player, int number) {
  ENGINE_POST& post = player.lastPost;
  post = ENGINE_POST{};
  // Each field cycles at its own pace: number 250 gives ply 20, score -50 and the second of the
  // three lines.
  post.ply = 10 + number % 20;
  post.score = number % 200 - 100;
  post.time = number;
  // The cast comes first so that a large count wraps as unsigned instead of overflowing a signed
  // int.
  post.nodes = static_cast<std::uint32_t>(number) * 7919u;
  static const char* const kLines[] = {"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7",
                                       "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8",
                                       "c2c4 e7e5 b1c3 g8f6 g1f3 b8c6 g2g3 d7d5 c4d5 f6d5"};
  std::snprintf(post.pv, sizeof post.pv, "%s", kLines[number % 3]);
}

}  // namespace

ThinkingWindows::ThinkingWindows(HWND owner) {
  if (owner == nullptr) return;
  installFrameServices();
  envSetMentorMaxBestLines(3);
  game_ = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
  if (game_ == nullptr) return;
  game_->white.type = game_->black.type = kPlayerComputer;
  game_->white.role = kRoleWhite;
  game_->black.role = kRoleBlack;
  addGameToGameList(game_, 1);
  setCurrentGame(game_);
  thinkLinesDlgCreate(owner, hInstApp);
  thinking_ = mwGetWindow(kMwThinkingLinesWindow);
  mentor_ = mentorLinesCreate(owner, hInstApp);
  if (!Ready()) return;
  SetWindowPos(thinking_, HWND_TOP, 20, 20, 560, 400, SWP_NOACTIVATE);
  SetWindowPos(mentor_, HWND_TOP, 600, 20, 560, 260, SWP_NOACTIVATE);
  mwWindowInfo(kMwShow, kMwThinkingLinesWindow, kMwShowShow);
  mwWindowInfo(kMwShow, kMwMentorLinesWindow, kMwShowShow);
}

ThinkingWindows::~ThinkingWindows() {
  if (thinking_ != nullptr) thinkLinesDlgDestroy(thinking_);
  if (mentor_ != nullptr) mentorLinesDestroy(mentor_);
  clearGameList();
}

void ThinkingWindows::FillThinkingPage() {
  // The loop stops one row short of a page, at 19 rows if a page holds 20. The limit of 200 on the
  // counter ends it even if the row count stops growing.
  HWND list = GetDlgItem(thinking_, kThinkWhiteLines);
  while (thinkListCount(list) + 1 < thinkListPerPage(list) && number_ < 200) PostThinkingLine();
}

void ThinkingWindows::PostThinkingLine() {
  SetPost(game_->white, ++number_);
  thinkLinesDlgAddPost(thinking_, &game_->id, kRoleWhite, 0);
  UpdateWindow(GetDlgItem(thinking_, kThinkWhiteLines));
}

void ThinkingWindows::PostMentorLine() {
  // The mentor call takes no game or player, so the post has to be in place before it.
  SetPost(game_->third, ++number_);
  mentorLinesAddBestMovePost(mentor_);
  UpdateWindow(GetDlgItem(mentor_, kMentorLinesList));
}

double ThinkingWindows::ThinkingRows() const { return thinkListCount(GetDlgItem(thinking_, kThinkWhiteLines)); }
double ThinkingWindows::MentorRows() const { return thinkListCount(GetDlgItem(mentor_, kMentorLinesList)); }

}  // namespace framebench
