// Apple event descriptors.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "AEDataModel.h"

// Keeps the contents of Apple event descriptors and lists behind an AEDesc's handle: plain data in
// `bytes`, a list's entries in `items`. NewDesc allocates that storage for the calls that make a
// descriptor, and AEDisposeDesc frees it, so whoever holds the result must dispose of it. Reading
// with a change of type, from a descriptor or from a list entry, goes through Coerce. The list
// calls check for typeAEList before they touch `items`.
struct OpaqueAEDataStorageType {
  std::vector<UInt8> bytes;
  std::vector<std::pair<DescType, std::vector<UInt8>>> items;  // a list's
};

namespace {

// Writes the result only on success, and overwrites what it held without freeing it, so a caller
// passes a descriptor that owns nothing.
OSErr NewDesc(DescType type, std::vector<UInt8> bytes, AEDesc* result) {
  auto* storage = new (std::nothrow) OpaqueAEDataStorageType{std::move(bytes), {}};
  if (storage == nullptr) return memFullErr;
  *result = {type, storage};
  return noErr;
}

// The bytes of a descriptor of `type` holding `bytes`, as `toType`.
OSErr Coerce(DescType type, const std::vector<UInt8>& bytes, DescType toType, std::vector<UInt8>& result) {
  // An equal type or the wildcard succeeds for any type, even one with no conversion below.
  if (toType == type || toType == typeWildCard) {
    result = bytes;
    return noErr;
  }
  // The size is checked before the bytes are copied into the struct; data of another size falls
  // through to errAECoercionFail.
  if (type == typeFSRef && toType == typeFSS && bytes.size() == sizeof(FSRef)) {
    FSRef ref;
    FSSpec spec;
    std::memcpy(&ref, bytes.data(), sizeof ref);
    // The conversion asks the file system, so its failure is reported as a failed coercion and not
    // as a file error.
    if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr) return errAECoercionFail;
    result.assign(reinterpret_cast<const UInt8*>(&spec), reinterpret_cast<const UInt8*>(&spec) + sizeof spec);
    return noErr;
  }
  if (type == typeFSS && toType == typeFSRef && bytes.size() == sizeof(FSSpec)) {
    FSSpec spec;
    FSRef ref;
    std::memcpy(&spec, bytes.data(), sizeof spec);
    if (FSpMakeFSRef(&spec, &ref) != noErr) return errAECoercionFail;
    result.assign(ref.hidden, ref.hidden + sizeof ref.hidden);
    return noErr;
  }
  return errAECoercionFail;
}

// The data is copied, so the caller's buffer may go away afterwards; no data gives an empty
// vector.
std::vector<UInt8> BytesOf(const void* data, long size) {
  const auto* bytes = static_cast<const UInt8*>(data);
  return size > 0 && data != nullptr ? std::vector<UInt8>(bytes, bytes + size) : std::vector<UInt8>();
}

}  // namespace

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, long dataSize, AEDesc* result) {
  if (result == nullptr || dataSize < 0 || (dataPtr == nullptr && dataSize > 0)) return paramErr;
  return NewDesc(typeCode, BytesOf(dataPtr, dataSize), result);
}

OSErr AEDisposeDesc(AEDesc* theAEDesc) {
  if (theAEDesc == nullptr) return paramErr;
  // Deleting a null handle does nothing, and the reset that follows lets the same descriptor be
  // disposed of again.
  delete theAEDesc->dataHandle;
  *theAEDesc = {typeNull, nullptr};
  return noErr;
}

// A list answers 0 as well, since its contents are in `items` and not in `bytes`.
long AEGetDescDataSize(const AEDesc* theAEDesc) {
  return theAEDesc != nullptr && theAEDesc->dataHandle != nullptr
             ? static_cast<long>(theAEDesc->dataHandle->bytes.size())
             : 0;
}

OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, long maximumSize) {
  if (theAEDesc == nullptr || dataPtr == nullptr || maximumSize < 0) return paramErr;
  // A descriptor without storage succeeds and leaves the buffer untouched.
  if (theAEDesc->dataHandle == nullptr) return noErr;
  const std::vector<UInt8>& bytes = theAEDesc->dataHandle->bytes;
  // A short buffer is not an error: 10 bytes read with a maximum of 4 copy 4.
  std::memcpy(dataPtr, bytes.data(), std::min(bytes.size(), static_cast<size_t>(maximumSize)));
  return noErr;
}

OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result) {
  if (theAEDesc == nullptr || result == nullptr || theAEDesc->dataHandle == nullptr) return paramErr;
  std::vector<UInt8> bytes;
  const OSErr error = Coerce(theAEDesc->descriptorType, theAEDesc->dataHandle->bytes, toType, bytes);
  if (error != noErr) return error;
  // The wildcard is not a type to store, so the new descriptor then keeps the source's own type.
  return NewDesc(toType == typeWildCard ? theAEDesc->descriptorType : toType, std::move(bytes), result);
}

OSErr AECreateList(const void*, long, Boolean isRecord, AEDescList* resultList) {
  // Records are refused: the entries have no place for a keyword.
  if (resultList == nullptr || isRecord) return paramErr;
  return NewDesc(typeAEList, {}, resultList);
}

OSErr AECountItems(const AEDescList* theAEDescList, long* theCount) {
  if (theAEDescList == nullptr || theCount == nullptr || theAEDescList->descriptorType != typeAEList) return paramErr;
  *theCount = static_cast<long>(theAEDescList->dataHandle->items.size());
  return noErr;
}

OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr, long dataSize) {
  if (theAEDescList == nullptr || theAEDescList->descriptorType != typeAEList || dataSize < 0 ||
      (dataPtr == nullptr && dataSize > 0)) {
    return paramErr;
  }
  auto& items = theAEDescList->dataHandle->items;
  const auto count = static_cast<long>(items.size());
  // Indices count from 1, and 0 means append. With two entries, 0 and 3 append, 1 and 2 replace,
  // and 4 is errAEDescNotFound.
  if (index < 0 || index > count + 1) return errAEDescNotFound;
  if (index == 0 || index == count + 1) {
    items.emplace_back(typeCode, BytesOf(dataPtr, dataSize));
  } else {
    items[static_cast<size_t>(index - 1)] = {typeCode, BytesOf(dataPtr, dataSize)};
  }
  return noErr;
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, long maximumSize, long* actualSize) {
  if (theAEDescList == nullptr || theAEDescList->descriptorType != typeAEList || maximumSize < 0) return paramErr;
  const auto& items = theAEDescList->dataHandle->items;
  if (index < 1 || index > static_cast<long>(items.size())) return errAEDescNotFound;
  const auto& [type, bytes] = items[static_cast<size_t>(index - 1)];
  std::vector<UInt8> coerced;
  const OSErr error = Coerce(type, bytes, desiredType, coerced);
  if (error != noErr) return error;
  if (theAEKeyword != nullptr) *theAEKeyword = 0;
  if (typeCode != nullptr) *typeCode = desiredType == typeWildCard ? type : desiredType;
  // The full size is reported even when the copy below is cut: an 8-byte entry read with a maximum
  // of 4 gives 8 here.
  if (actualSize != nullptr) *actualSize = static_cast<long>(coerced.size());
  if (dataPtr != nullptr) std::memcpy(dataPtr, coerced.data(), std::min(coerced.size(), static_cast<size_t>(maximumSize)));
  return noErr;
}
