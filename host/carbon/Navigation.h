// Navigation Services: the reply of a file dialog, as the code that reads
// it sees it.
#pragma once

#include "AEDataModel.h"
#include "CFString.h"

struct NavReplyRecord {
  UInt16 version;             // 1 and later carry saveFileName
  Boolean validRecord;        // false when the user cancelled
  Boolean replacing;
  Boolean isStationery;
  Boolean translationNeeded;
  AEDescList selection;       // the chosen items, as file references
  ScriptCode keyScript;
  void* fileTranslation;
  UInt32 reserved1;
  CFStringRef saveFileName;   // the name typed into a save dialog
  Boolean saveFileExtensionHidden;
};
