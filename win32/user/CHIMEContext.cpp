#include "CHIMEContext.h"

#include "CHWindow.h"
#include "StRegion.h"

namespace {

// Inline text is kept out of sight: the input region is an empty
// rectangle far off the window.
constexpr Rect kNoInlineInput{-5000, -5000, -5001, -5001};

}  // namespace

CHIMEContext::CHIMEContext(CHWindow* window) : mWindow(window) {
  OSType interfaces[] = {kUnicodeDocumentInterfaceType};
  if (NewTSMDocument(1, interfaces, &mDocument, 0) != noErr) mDocument = nullptr;
  if (mDocument != nullptr) {
    const StRegion offScreen(kNoInlineInput);
    TSMSetInlineInputRegion(mDocument, mWindow->GetRoot()->GetWindowRef(), offScreen);
  }
}

CHIMEContext::~CHIMEContext() {
  if (mDocument != nullptr) DeleteTSMDocument(mDocument);
}

void CHIMEContext::NotifyInlineEditUpdate(const WCHAR* text, long length, long fixedLength,
                                          const TextRangeArray* ranges) const {
  if (mInlineUpdate) mInlineUpdate(text, length, fixedLength, ranges);
}
