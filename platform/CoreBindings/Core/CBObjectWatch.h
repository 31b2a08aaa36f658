// Lets a caller that hands control to observers learn whether the stores
// and observers it is about to use were destroyed meanwhile: an observer may
// destroy itself, another observer or the store that is telling it. The
// destructors of stores and observers report themselves here, and every
// watch running forgets them. Watches live on the stack, main thread only.
#pragma once

#include <cstddef>
#include <vector>

class StCBObjectWatch {
 public:
  explicit StCBObjectWatch(const void* object);
  explicit StCBObjectWatch(std::vector<const void*> objects);
  ~StCBObjectWatch();
  StCBObjectWatch(const StCBObjectWatch&) = delete;
  StCBObjectWatch& operator=(const StCBObjectWatch&) = delete;

  // Whether the object at that place of the list still exists.
  bool IsAlive(std::size_t index = 0) const { return mObjects[index] != nullptr; }

  // Called by the destructor of every watched kind of object, with the
  // same address the watches were given.
  static void ObjectDestroyed(const void* object);

 private:
  std::vector<const void*> mObjects;
  StCBObjectWatch* mOuter;
  static inline StCBObjectWatch* smInnermost = nullptr;
};
