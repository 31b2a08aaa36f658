// Collections: sets of tagged, numbered items of bytes.
#pragma once

#include "MacTypes.h"

using Collection = struct OpaqueCollection*;

enum : OSStatus {
  collectionItemNotFoundErr = -5752,
};

// Null when memory runs out.
Collection NewCollection();
void DisposeCollection(Collection collection);
// Adds the item (tag, id), or replaces the one of that tag and id.
OSErr AddCollectionItem(Collection collection, FourCharCode tag, SInt32 id, SInt32 itemSize, const void* itemData);
// Reads the whichItem-th item (from 1) of the tag: *itemSize is set to its
// size, and when itemData is not null the item's bytes are copied there
// (the caller's buffer must hold them). collectionItemNotFoundErr when there
// is no such item.
OSErr GetTaggedCollectionItem(Collection collection, FourCharCode tag, SInt32 whichItem, SInt32* itemSize,
                              void* itemData);
