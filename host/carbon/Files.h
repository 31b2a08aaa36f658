// File Manager records.
#pragma once

#include "MacTypes.h"

// A file or folder name of up to 255 UTF-16 units, length first.
struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
};
