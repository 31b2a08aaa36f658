/*
 * Keeps class and kind pairs in one contiguous vector, in the order they were added, so that
 * Carbon can be given them as a plain array.
 */
#include "CCarbonEventSpecList.h"

#include <algorithm>

CCarbonEventSpecList::CCarbonEventSpecList(unsigned long eventClass, unsigned long eventKind) {
  Add(eventClass, eventKind);
}

CCarbonEventSpecList::CCarbonEventSpecList(const EventTypeSpec* types) { Add(types); }

unsigned long CCarbonEventSpecList::CountTerminated(const EventTypeSpec* types) {
  // Two entries followed by {0, 0} count as 2. The class 0 entry is required, as nothing else ends
  // the loop.
  unsigned long count = 0;
  if (types != nullptr) {
    while (types[count].eventClass != 0) ++count;
  }
  return count;
}

void CCarbonEventSpecList::Add(const EventTypeSpec* types) {
  // A null array counts as 0, and the empty range inserts nothing.
  mTypes.insert(mTypes.end(), types, types + CountTerminated(types));
}

void CCarbonEventSpecList::Add(const CCarbonEventSpecList& other) {
  const std::vector<EventTypeSpec> added = other.mTypes;  // the other list may be this one
  mTypes.insert(mTypes.end(), added.begin(), added.end());
}

void CCarbonEventSpecList::Add(unsigned long eventClass, unsigned long eventKind) {
  mTypes.push_back({static_cast<std::uint32_t>(eventClass), static_cast<std::uint32_t>(eventKind)});
}

void CCarbonEventSpecList::Remove(const EventTypeSpec& type) {
  const auto it = std::find_if(mTypes.begin(), mTypes.end(), [&type](const EventTypeSpec& held) {
    return held.eventClass == type.eventClass && held.eventKind == type.eventKind;
  });
  // A type that was added twice needs two removals.
  if (it != mTypes.end()) mTypes.erase(it);
}

void CCarbonEventSpecList::Remove(unsigned long eventClass, unsigned long eventKind) {
  Remove(EventTypeSpec{static_cast<std::uint32_t>(eventClass), static_cast<std::uint32_t>(eventKind)});
}

void CCarbonEventSpecList::Remove(const CCarbonEventSpecList& other) {
  // The copy allows a list to be removed from itself, where erasing would shift the entries being
  // looped over.
  const std::vector<EventTypeSpec> removed = other.mTypes;
  for (const EventTypeSpec& type : removed) Remove(type);
}
