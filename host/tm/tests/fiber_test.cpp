// The stacks of the cooperative threads under AddressSanitizer: a freed
// stack leaves no marks behind for whatever is mapped at its address next.
#include <gtest/gtest.h>

#include <cstring>

#include "fiber.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIBER_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FIBER_TEST_ASAN 1
#endif

#ifdef FIBER_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

struct FiberRun {
  tmhost::Fiber* self = nullptr;
  tmhost::Fiber* back = nullptr;
  const char* stackLocal = nullptr;
};

// A frame with an array whose address escapes gets red zones around it;
// this one never returns, as a finished thread's frames do not.
void Entry(void* argument) {
  auto& run = *static_cast<FiberRun*>(argument);
  char buffer[64];
  std::memset(buffer, 1, sizeof buffer);
  run.stackLocal = buffer;
  run.self->SwitchTo(*run.back, true);
}

TEST(FiberTest, AFinishedStackIsFreedWithoutMarksLeftOnItsAddresses) {
  auto main = tmhost::Fiber::ForCurrentStack();
  FiberRun run;
  auto fiber = tmhost::Fiber::Create(64 * 1024, &Entry, &run);
  ASSERT_NE(fiber, nullptr);
  run.self = fiber.get();
  run.back = main.get();
  main->SwitchTo(*fiber);
  ASSERT_NE(run.stackLocal, nullptr) << "the fiber ran";
#ifdef FIBER_TEST_ASAN
  // The array with the red zone below it, read from the shadow only.
  const char* low = run.stackLocal - 4096;
  fiber.reset();
  EXPECT_EQ(__asan_region_is_poisoned(const_cast<char*>(low), 4096 + 64), nullptr);
#else
  fiber.reset();
#endif
}

}  // namespace
