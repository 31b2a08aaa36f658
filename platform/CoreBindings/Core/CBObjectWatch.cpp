/*
 * Links the running watches through mOuter, newest first, and nulls a dying object's address in
 * each of them. The destructor puts the outer watch back, so watches must end in reverse order of
 * their construction.
 */
#include "CBObjectWatch.h"

#include <algorithm>
#include <utility>

StCBObjectWatch::StCBObjectWatch(const void* object) : StCBObjectWatch(std::vector<const void*>{object}) {}

StCBObjectWatch::StCBObjectWatch(std::vector<const void*> objects) : mObjects(std::move(objects)), mOuter(smInnermost) {
  smInnermost = this;
}

StCBObjectWatch::~StCBObjectWatch() { smInnermost = mOuter; }

void StCBObjectWatch::ObjectDestroyed(const void* object) {
  for (StCBObjectWatch* watch = smInnermost; watch != nullptr; watch = watch->mOuter) {
    std::replace(watch->mObjects.begin(), watch->mObjects.end(), object, static_cast<const void*>(nullptr));
  }
}
