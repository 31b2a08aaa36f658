// Apple event descriptors: typed blocks of data and lists of them, with the
// coercions between file references and file specifications.
#pragma once

#include "Files.h"

using DescType = FourCharCode;
using AEKeyword = FourCharCode;
using AEDataStorage = struct OpaqueAEDataStorageType*;

struct AEDesc {
  DescType descriptorType;
  AEDataStorage dataHandle;
};
using AEDescList = AEDesc;

enum : DescType {
  typeNull = 0x6E756C6C,      // 'null'
  typeWildCard = 0x2A2A2A2A,  // '****'
  typeAEList = 0x6C697374,    // 'list'
  typeFSS = 0x66737320,       // 'fss '
  typeFSRef = 0x66737266,     // 'fsrf'
};

// A descriptor of a copy of the bytes.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, long dataSize, AEDesc* result);
// Frees the data; the descriptor becomes typeNull.
OSErr AEDisposeDesc(AEDesc* theAEDesc);
long AEGetDescDataSize(const AEDesc* theAEDesc);
// Copies at most maximumSize bytes of the data.
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, long maximumSize);
// A new descriptor of the type: a copy for the same type or typeWildCard,
// an FSSpec of an FSRef and back; errAECoercionFail otherwise (also for an
// FSSpec whose item does not exist).
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result);

// Lists (records are not offered: isRecord gives paramErr).
OSErr AECreateList(const void* factoringPtr, long factoredSize, Boolean isRecord, AEDescList* resultList);
OSErr AECountItems(const AEDescList* theAEDescList, long* theCount);
// Index 0 or one past the end appends; 1 to the count replaces that item.
OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr, long dataSize);
// The index-th item (from 1) coerced to desiredType: at most maximumSize
// bytes copied, actualSize its whole size. errAEDescNotFound outside the
// list.
OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, long maximumSize, long* actualSize);
