// The one theme of our window system.
#include "Appearance.h"

namespace {

// The light blue behind selected text.
constexpr RGBColor kHighlightColour{0xB5B5, 0xD5D5, 0xFFFF};

}  // namespace

OSStatus GetTheme(Collection outCollection) {
  if (outCollection == nullptr) return paramErr;
  return AddCollectionItem(outCollection, kThemeHighlightColorTag, 0, sizeof kHighlightColour, &kHighlightColour);
}
