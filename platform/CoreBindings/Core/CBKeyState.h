// What a store keeps for one key besides its value: who observes it, and
// which keys must be reported changed when it changes.
#pragma once

#include <vector>

#include "CBString.h"

class CBKeyValueObserver;

struct CBKeyState {
  std::vector<CBString> dependents;
  std::vector<CBKeyValueObserver*> observers;  // not owned
};
