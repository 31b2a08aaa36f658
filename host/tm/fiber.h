// Stacks of execution of the cooperative threads and the switch between
// them.
#pragma once

#include <cstddef>
#include <memory>

namespace tmhost {

class Fiber {
 public:
  // The calling operating-system thread's own stack.
  static std::unique_ptr<Fiber> ForCurrentStack();
  // A stack of its own of at least `stackSize` bytes, with a guard page
  // below it, on which entry(argument) runs from the first switch to it;
  // entry must never return. Null when the memory cannot be had.
  static std::unique_ptr<Fiber> Create(size_t stackSize, void (*entry)(void*), void* argument);
  ~Fiber();  // frees its stack: never while it runs on it
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // Leaves the running fiber (this one) for `to`. A fiber that will never
  // run again says so with `finishing`, so that the sanitizer forgets it.
  void SwitchTo(Fiber& to, bool finishing = false);

 private:
  friend void FiberStart(Fiber* fiber);
  Fiber() = default;

  void* savedStackPointer_ = nullptr;
  void* mapping_ = nullptr;  // the stack with its guard page; null for a thread's own stack
  size_t mappingSize_ = 0;
  const void* stackLow_ = nullptr;  // the usable stack, for the sanitizer
  size_t stackSize_ = 0;
  void (*entry_)(void*) = nullptr;
  void* argument_ = nullptr;
};

}  // namespace tmhost
