// A list of event types (class, kind), in the form Carbon takes the set of
// events a handler wants. Arrays handed to it end with an entry of class 0,
// which is not stored. Duplicates are kept.
#pragma once

#include <vector>

#include "CarbonEvents.h"

class CCarbonEventSpecList {
 public:
  CCarbonEventSpecList() = default;
  CCarbonEventSpecList(unsigned long eventClass, unsigned long eventKind);
  // The entries of a zero-class-terminated array (null: none).
  explicit CCarbonEventSpecList(const EventTypeSpec* types);
  virtual ~CCarbonEventSpecList() = default;

  void Add(const EventTypeSpec* types);
  void Add(const CCarbonEventSpecList& other);
  void Add(unsigned long eventClass, unsigned long eventKind);
  // Removes the first entry equal in class and kind, if any.
  void Remove(const EventTypeSpec& type);
  void Remove(unsigned long eventClass, unsigned long eventKind);
  // For each entry of the other list in order, removes the first equal one.
  void Remove(const CCarbonEventSpecList& other);

  unsigned long GetCount() const { return mTypes.size(); }
  // The first entry; null when the list is empty.
  const EventTypeSpec* GetList() const { return mTypes.empty() ? nullptr : mTypes.data(); }

  // The number of entries of a zero-class-terminated array (0 for null).
  static unsigned long CountTerminated(const EventTypeSpec* types);

 private:
  std::vector<EventTypeSpec> mTypes;
};
