// A window's inline input-method context: a Text Services document for
// Unicode input methods, with the window's inline input kept off the
// screen. Nothing opens a context, so its updates reach no one until then.
#pragma once

#include <cstdint>
#include <functional>

#include "CarbonEvents.h"
#include "TextServices.h"
#include "WinTypes.h"

class CHWindow;

class CHIMEContext {
 public:
  // The text being composed (UTF-16), its length, how much of it is fixed,
  // and its highlight ranges.
  using InlineUpdate = std::function<void(const WCHAR* text, long length, long fixedLength,
                                          const TextRangeArray* ranges)>;

  explicit CHIMEContext(CHWindow* window);
  ~CHIMEContext();
  CHIMEContext(const CHIMEContext&) = delete;
  CHIMEContext& operator=(const CHIMEContext&) = delete;

  bool IsOpen() const { return mOpen != 0; }
  void SetInlineUpdate(InlineUpdate update) { mInlineUpdate = std::move(update); }
  // Passes the update on to the callback, when there is one.
  void NotifyInlineEditUpdate(const WCHAR* text, long length, long fixedLength, const TextRangeArray* ranges) const;
  TSMDocumentID GetDocument() const { return mDocument; }

 private:
  TSMDocumentID mDocument = nullptr;
  std::uint32_t mOpen = 0;
  CHWindow* mWindow;
  InlineUpdate mInlineUpdate;
};
