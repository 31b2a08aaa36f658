/*
 * Supplies the searches with a cooperative thread, a wait, a paced yield and a millisecond clock
 * through a table of function pointers. The table starts with the defaults below and is replaced
 * as a whole by dbSetSearchServices. The thread handle is the address of the one static thread
 * object.
 */
#include "search_services.h"

#include <chrono>

#include "CProcessUtilities.h"
#include "CThread.h"

namespace {
// One search runs at a time, so one thread object serves them all; an
// ended thread object may be started again.
CThread& searchThread() {
  static CThread thread(kThreadTypeCooperative);
  return thread;
}

std::uintptr_t startCooperative(void* (*entry)(void*), void* parameter) {
  CThread& thread = searchThread();
  // Create is tried just when the thread is idle, and a nonzero result from it counts as failure.
  if (thread.IsRunning() || thread.Create(entry, parameter, 0, 0) != 0) return 0;
  return reinterpret_cast<std::uintptr_t>(&thread);
}

void waitCooperative(std::uintptr_t handle) {
  auto* thread = reinterpret_cast<CThread*>(handle);
  while (thread && thread->IsRunning()) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
}

void yieldCooperative() { CProcessUtilities::Yield(CProcessUtilities::kYieldThreads, 0.05); }

std::uint32_t monotonicTicks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Cutting to 32 bits makes the count wrap after about 49.7 days.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

SearchServices& current() {
  static SearchServices services = dbDefaultSearchServices();
  return services;
}
}  // namespace

SearchServices dbDefaultSearchServices() {
  // The null members are the two message calls, the dispatch and the wait cursor.
  return SearchServices{startCooperative, waitCooperative, yieldCooperative, monotonicTicks,
                        nullptr,          nullptr,         nullptr,          nullptr};
}

const SearchServices& dbSearchServices() { return current(); }
void dbSetSearchServices(const SearchServices& services) { current() = services; }
