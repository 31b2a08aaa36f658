// The benchmarks' off-screen screen with the skinned toolkit set up over
// the GUI resource module and the application environment made; in a
// source of its own, away from the game's records (the toolkit's headers
// would meet a second GUID there).
#pragma once

#include <memory>

namespace framebench {

class SkinnedScreen {
 public:
  SkinnedScreen();
  ~SkinnedScreen();
  SkinnedScreen(const SkinnedScreen&) = delete;
  SkinnedScreen& operator=(const SkinnedScreen&) = delete;
  bool Ready() const { return ready_; }

 private:
  struct Toolkit;
  std::unique_ptr<Toolkit> toolkit_;
  bool ready_ = false;
};

}  // namespace framebench
