/*
 * Checks which movies `MoviesTask` serves, using fakes that log each call in `gTasked` and can
 * drop themselves or another movie from the active list in the middle of a round.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Movies.h"

namespace {

std::vector<std::string> gTasked;

struct FakeMovie : MovieType {
  explicit FakeMovie(std::string name) : name(std::move(name)) {}
  void Task(long maxMilliSecToUse) override {
    gTasked.push_back(name + ":" + std::to_string(maxMilliSecToUse));
    if (leaveWhenTasked) qthost::RemoveActiveMovie(this);
    if (removeOther != nullptr) qthost::RemoveActiveMovie(removeOther);
  }
  std::string name;
  bool leaveWhenTasked = false;
  Movie removeOther = nullptr;
};

TEST(MoviesTaskTest, ServesTheActiveMoviesOrTheOneGiven) {
  gTasked.clear();
  FakeMovie first("first"), second("second"), third("third");
  first.leaveWhenTasked = true;
  second.removeOther = &third;
  qthost::AddActiveMovie(&first);
  qthost::AddActiveMovie(&second);
  qthost::AddActiveMovie(&second);  // once is enough
  qthost::AddActiveMovie(&third);
  // `first` leaves during its own turn, yet `second` is not skipped; `second` then removes `third`
  // before its turn comes.
  MoviesTask(nullptr, 0);
  EXPECT_EQ(gTasked, (std::vector<std::string>{"first:0", "second:0"}));
  gTasked.clear();
  MoviesTask(nullptr, 0);
  // A movie given by name is served although it is no longer active.
  MoviesTask(&third, 5);
  EXPECT_EQ(gTasked, (std::vector<std::string>{"second:0", "third:5"}));
  // The fakes live on the stack, so none may stay in the list after the test.
  qthost::RemoveActiveMovie(&second);
}

}  // namespace
