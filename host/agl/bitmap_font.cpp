// aglUseFont: the glyphs of a font, rendered one bit a pixel by FreeType,
// as display lists of bitmaps. Fontconfig finds the font file.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "CFString.h"
#include "Fonts.h"
#include "agl_context.h"

namespace {

const char* FamilyOfFontID(GLint fontID) {
  switch (fontID) {
    case kFontIDMonaco: return "DejaVu Sans Mono";
    case kFontIDCourier: return "Liberation Mono";
    case kFontIDTimes: return "Liberation Serif";
    case kFontIDHelvetica: return "Liberation Sans";
    default: return "DejaVu Sans";
  }
}

// The Unicode character of a Mac Roman byte.
UniChar UnicodeOfMacRoman(unsigned char byte) {
  CFStringRef string = CFStringCreateWithBytes(&byte, 1, kCFStringEncodingMacRoman, false);
  // A byte that cannot be converted comes back as 0, which CompileGlyph takes for a control
  // character, so its list is made but draws nothing.
  if (string == nullptr) return 0;
  const UniChar character = CFStringGetCharacterAtIndex(string, 0);
  CFRelease(string);
  return character;
}

// Owns the FreeType library and the one face opened from it. Open must succeed before
// CompileGlyph, which uses mFace without checking it. Copying is deleted because two objects would
// release the same handles.
class Font {
 public:
  Font() = default;
  ~Font() {
    // The face goes first: FT_Done_FreeType also discards the library's remaining faces, so the
    // other order would release this one twice.
    if (mFace != nullptr) FT_Done_Face(mFace);
    if (mLibrary != nullptr) FT_Done_FreeType(mLibrary);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Open(const std::string& file, int index, GLint pixels) {
    // The chain stops at the first failure. What was made until then is already in the members,
    // and the destructor releases it.
    return FT_Init_FreeType(&mLibrary) == 0 && FT_New_Face(mLibrary, file.c_str(), index, &mFace) == 0 &&
           FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(pixels)) == 0;
  }

  // The list draws the glyph as a bitmap whose origin is on the baseline,
  // and moves the raster position on by the glyph's advance.
  void CompileGlyph(GLuint list, UniChar character) {
    // The list is opened and closed even when there is no glyph, so a control character replaces
    // whatever the list held with an empty one.
    glNewList(list, GL_COMPILE);
    if (character >= 0x20 && character != 0x7F &&
        FT_Load_Char(mFace, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
        mFace->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      const FT_GlyphSlot glyph = mFace->glyph;
      const std::vector<GLubyte> rows = BottomRowFirst(glyph->bitmap);
      // FreeType measures from the baseline up to the top row, glBitmap from the bottom row up to
      // the origin: 12 rows with a bitmap_top of 9 give 3, so three rows hang below the baseline.
      // The advance is in 64ths of a pixel (448 is 7 pixels). A space has no rows, but still moves
      // the raster position.
      glBitmap(static_cast<GLsizei>(glyph->bitmap.width), static_cast<GLsizei>(glyph->bitmap.rows),
               static_cast<GLfloat>(-glyph->bitmap_left),
               static_cast<GLfloat>(static_cast<int>(glyph->bitmap.rows) - glyph->bitmap_top),
               static_cast<GLfloat>(glyph->advance.x) / 64.0f, 0.0f, rows.empty() ? nullptr : rows.data());
    }
    glEndList();
  }

 private:
  // Rows of whole bytes, leftmost pixel in the high bit, as glBitmap reads
  // them with an unpack alignment of 1.
  static std::vector<GLubyte> BottomRowFirst(const FT_Bitmap& bitmap) {
    const std::size_t rowBytes = (bitmap.width + 7) / 8;
    std::vector<GLubyte> rows(rowBytes * bitmap.rows);
    for (unsigned int row = 0; row < bitmap.rows; ++row) {
      // Rows lie pitch bytes apart, which can be more than the rowBytes copied: a width of 9 needs
      // 2 bytes.
      const unsigned char* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::copy(from, from + rowBytes, rows.begin() + static_cast<std::ptrdiff_t>((bitmap.rows - 1 - row) * rowBytes));
    }
    return rows;
  }

  FT_Library mLibrary = nullptr;
  FT_Face mFace = nullptr;
};

}  // namespace

GLboolean aglUseFont(AGLContext context, GLint fontID, Style face, GLint size, GLint first, GLint count, GLint base) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  if (record == nullptr) return GL_FALSE;
  // Codes must fit in a byte: first 32 with count 224 reaches 256 and passes, 225 does not. List 0
  // is not a valid name, hence base starts at 1.
  if (size <= 0 || first < 0 || count < 0 || first + count > 256 || base < 1) {
    aglhost::SetError(AGL_BAD_VALUE);
    return GL_FALSE;
  }
  Font font;
  std::string file;
  int index = 0;
  if (!fonthost::FontFileOfFamilyName(FamilyOfFontID(fontID), face, file, index) || !font.Open(file, index, size)) {
    aglhost::SetError(AGL_BAD_VALUE);
    return GL_FALSE;
  }
  aglhost::StUseContext use(record);
  if (!use.Succeeded()) return GL_FALSE;
  // glBitmap unpacks its data while the list is compiled, so these settings matter here and not
  // when the list is called.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  for (GLint index = 0; index < count; ++index) {
    font.CompileGlyph(static_cast<GLuint>(base + index), UnicodeOfMacRoman(static_cast<unsigned char>(first + index)));
  }
  glPopClientAttrib();
  return GL_TRUE;
}
