// The Text Services Manager: documents through which input methods type
// inline into a window. No input method exists on this system, so a
// document is never activated and nothing is typed inline through it; it
// keeps what its owner asked of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CarbonEvents.h"
#include "MacTypes.h"
#include "QDRegions.h"

using TSMDocumentID = struct OpaqueTSMDocumentID*;
using InterfaceTypeList = OSType*;

// The interface a document offers its input methods.
constexpr OSType kUnicodeDocumentInterfaceType = 0x75646F63;  // 'udoc'
constexpr OSType kTextServiceDocumentInterfaceType = 0x74647363;  // 'tdoc'
enum : OSStatus { tsmInvalidDocIDErr = -2505, tsmUnsupportedTypeErr = -2512 };

// A document for the interfaces listed (each one of the two types above;
// tsmUnsupportedTypeErr otherwise, paramErr for no list or no output).
OSStatus NewTSMDocument(std::int16_t numOfInterface, InterfaceTypeList supportedInterfaceTypes,
                        TSMDocumentID* outDocument, long refCon);
// tsmInvalidDocIDErr for a document that is not live.
OSStatus DeleteTSMDocument(TSMDocumentID document);
// Where input methods may draw inline text in the window (a copy of the
// region is kept); a null region lets them draw anywhere.
OSStatus TSMSetInlineInputRegion(TSMDocumentID document, WindowRef window, RgnHandle region);

namespace carbonhost {

// The window and a copy of the inline-input region a document was given
// (the caller disposes of it); false for a document that is not live or
// was given no region.
bool CopyInlineInputRegion(TSMDocumentID document, WindowRef* outWindow, RgnHandle outRegion);
// How many documents are live.
std::size_t CountTSMDocuments();

}  // namespace carbonhost
