// A holder of software-update data; no update is ever found here, so the
// shell's update check makes one and destroys it unchanged.
#pragma once

#include <vector>

#include "CString.h"

class CSoftwareUpdate {
 public:
  CSoftwareUpdate() = default;
  virtual ~CSoftwareUpdate() = default;

 private:
  struct Entry {
    CString first, second, third;
  };
  std::vector<Entry> mEntries;
  CString mExtra;
};
