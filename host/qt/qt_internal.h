// Records behind the QuickTime handles, shared by this folder's sources.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "QuickTimeComponents.h"

struct OpaqueUserData {
  std::vector<std::pair<OSType, std::string>> items;
};

struct OpaqueComponentInstance {
  GWorldPtr input = nullptr;
  std::string outputPath;
  int32_t depth = 32;
  OpaqueUserData metadata;
};
