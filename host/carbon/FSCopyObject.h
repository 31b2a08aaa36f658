// Copying a file or a folder with everything in it: its data, its Finder
// information, its access mode and its modification date. Symbolic links
// (aliases) are copied as links.
#pragma once

#include "Files.h"

enum DupeAction : UInt32 {
  // An item of the new name in the destination folder stops the copy
  // (dupFNErr); the only action this copier takes.
  kDupeActionStandard = 0,
};

using CopyObjectFilterProcPtr = Boolean (*)(Boolean containerChanged, ItemCount currentLevel, OSErr currentOSErr,
                                            const FSCatalogInfo* catalogInfo, const FSRef* ref, const FSSpec* spec,
                                            const HFSUniStr255* name, void* yourDataPtr);

// Copies `source` into the folder `destDir` under newName (the source's
// name when null). maxLevels limits how deep a folder is copied (0: no
// limit); whichInfo is not used (the copy always carries what is listed
// above). The copy is all or nothing: when a part fails, what was copied is
// removed and the error returned. A folder is not copied into itself
// (paramErr). Filters, the FSSpec and name outputs and other duplicate
// actions are not offered: asking for them gives paramErr. newObjectRef,
// when given, receives the copy.
OSErr FSCopyObject(const FSRef* source, const FSRef* destDir, ItemCount maxLevels, FSCatalogInfoBitmap whichInfo,
                   DupeAction dupeAction, const HFSUniStr255* newName, Boolean wantFSSpec, Boolean wantName,
                   CopyObjectFilterProcPtr filterProcPtr, void* yourDataPtr, FSRef* newObjectRef,
                   FSSpec* newObjectSpec);
