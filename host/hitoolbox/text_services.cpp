// Text Services documents: records of what their owners asked, since no
// input method ever types through them here.
#include <map>
#include <memory>

#include "TextServices.h"

namespace {

// The record owns its copy of the region and disposes of it when erased. The window is only noted,
// without a retain.
struct TSMDocument {
  WindowRef window = nullptr;
  RgnHandle inlineRegion = nullptr;
  ~TSMDocument() {
    if (inlineRegion != nullptr) DisposeRgn(inlineRegion);
  }
};

// The map is allocated once and never destroyed, so it can still be used by code that runs during
// exit.
std::map<TSMDocumentID, std::unique_ptr<TSMDocument>>& Documents() {
  static auto* documents = new std::map<TSMDocumentID, std::unique_ptr<TSMDocument>>;
  return *documents;
}

// An ID is only looked up, not dereferenced, so an unknown or deleted one gives null.
TSMDocument* Find(TSMDocumentID document) {
  const auto found = Documents().find(document);
  return found == Documents().end() ? nullptr : found->second.get();
}

bool IsKnownInterface(OSType type) {
  return type == kUnicodeDocumentInterfaceType || type == kTextServiceDocumentInterfaceType;
}

}  // namespace

OSStatus NewTSMDocument(std::int16_t numOfInterface, InterfaceTypeList supportedInterfaceTypes,
                        TSMDocumentID* outDocument, long) {
  if (supportedInterfaceTypes == nullptr || outDocument == nullptr || numOfInterface <= 0) return paramErr;
  // All types are checked before anything is created, so one unknown type leaves no document
  // behind.
  for (std::int16_t i = 0; i < numOfInterface; ++i) {
    if (!IsKnownInterface(supportedInterfaceTypes[i])) return tsmUnsupportedTypeErr;
  }
  // The ID is the record's address. It has to be taken before the move below empties `document`.
  auto document = std::make_unique<TSMDocument>();
  *outDocument = reinterpret_cast<TSMDocumentID>(document.get());
  Documents().emplace(*outDocument, std::move(document));
  return noErr;
}

OSStatus DeleteTSMDocument(TSMDocumentID document) {
  if (Documents().erase(document) != 1) return tsmInvalidDocIDErr;
  return noErr;
}

OSStatus TSMSetInlineInputRegion(TSMDocumentID document, WindowRef window, RgnHandle region) {
  TSMDocument* record = Find(document);
  if (record == nullptr) return tsmInvalidDocIDErr;
  record->window = window;
  // A null region clears the stored one, but the window just given stays recorded.
  if (region == nullptr) {
    if (record->inlineRegion != nullptr) DisposeRgn(record->inlineRegion);
    record->inlineRegion = nullptr;
    return noErr;
  }
  // The region is created on first use and then reused; copying leaves the caller's region in the
  // caller's hands.
  if (record->inlineRegion == nullptr) record->inlineRegion = NewRgn();
  if (record->inlineRegion == nullptr) return memFullErr;
  CopyRgn(region, record->inlineRegion);
  return noErr;
}

// False means either an unknown document or one without a region, and the outputs are then left
// alone. Either output may be null; outRegion must already be a region, since it is copied into.
bool carbonhost::CopyInlineInputRegion(TSMDocumentID document, WindowRef* outWindow, RgnHandle outRegion) {
  const TSMDocument* record = Find(document);
  if (record == nullptr || record->inlineRegion == nullptr) return false;
  if (outWindow != nullptr) *outWindow = record->window;
  if (outRegion != nullptr) CopyRgn(record->inlineRegion, outRegion);
  return true;
}

std::size_t carbonhost::CountTSMDocuments() { return Documents().size(); }
