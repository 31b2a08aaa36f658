// Collections: items of bytes, kept in the order they were added.
#include <cstring>
#include <new>
#include <vector>

#include "Collections.h"

// Stores byte items under a tag and an id, in the order they were added. AddCollectionItem copies
// the data and replaces an item with the same tag and id in its old place. GetTaggedCollectionItem
// finds items by their position within one tag.
struct OpaqueCollection {
  struct Item {
    FourCharCode tag;
    SInt32 id;
    std::vector<UInt8> bytes;
  };
  std::vector<Item> items;
};

Collection NewCollection() { return new (std::nothrow) OpaqueCollection; }

void DisposeCollection(Collection collection) { delete collection; }

OSErr AddCollectionItem(Collection collection, FourCharCode tag, SInt32 id, SInt32 itemSize, const void* itemData) {
  if (collection == nullptr || itemSize < 0 || (itemData == nullptr && itemSize > 0)) return paramErr;
  // The copy is made before the collection changes, so running out of memory leaves the old items
  // intact.
  try {
    const auto* bytes = static_cast<const UInt8*>(itemData);
    std::vector<UInt8> copy(bytes, bytes + itemSize);
    for (auto& item : collection->items) {
      if (item.tag == tag && item.id == id) {
        item.bytes = std::move(copy);
        return noErr;
      }
    }
    collection->items.push_back({tag, id, std::move(copy)});
    return noErr;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
}

OSErr GetTaggedCollectionItem(Collection collection, FourCharCode tag, SInt32 whichItem, SInt32* itemSize,
                              void* itemData) {
  if (collection == nullptr) return paramErr;
  SInt32 index = 0;
  for (const auto& item : collection->items) {
    // Only items of the tag are counted, from 1. The whole item is copied out, so a caller can ask
    // for the size first.
    if (item.tag != tag || ++index != whichItem) continue;
    if (itemSize != nullptr) *itemSize = static_cast<SInt32>(item.bytes.size());
    if (itemData != nullptr && !item.bytes.empty()) std::memcpy(itemData, item.bytes.data(), item.bytes.size());
    return noErr;
  }
  return collectionItemNotFoundErr;
}
