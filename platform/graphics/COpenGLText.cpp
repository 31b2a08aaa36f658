/*
 * Draws text by calling one display list per byte. BeginText saves the matrices and viewport and
 * sets up pixel coordinates, DrawString places and draws each line, and EndText puts the saved
 * state back. There is one set of saved values, so BeginText and EndText pairs must not nest.
 * SetDimensions comes first, because the mapping divides by the size.
 */
#include "COpenGLText.h"

#include <cstdarg>
#include <cstdio>

#include "COpenGLUtilities.h"
#include "StOpenGLUtilStateSaver.h"

namespace {

constexpr GLsizei kFontCharacters = 256;
constexpr GLint kFontSize = 10;
constexpr std::size_t kTextBufferSize = 1024;

}  // namespace

void COpenGLText::SetDimensions(std::uint32_t width, std::uint32_t height) {
  mWidth = width;
  mHeight = height;
}

void COpenGLText::CreateFont() {
  mListBase = glGenLists(kFontCharacters);
  // A zero base means no lists were reserved; DrawString tests for it and tries again with the
  // next string.
  if (mListBase == 0) return;
  COpenGLContext* current = COpenGLUtilities::GetCurrentContext();
  if (current == nullptr) return;
  if (aglUseFont(current->GetAGLContext(), kFontIDMonaco, 0, kFontSize, 0, kFontCharacters,
                 static_cast<GLint>(mListBase)) != GL_TRUE) {
    mListBase = 0;
  }
}

void COpenGLText::ApplyPixelMapping() const {
  const float width = static_cast<float>(mWidth);
  const float height = static_cast<float>(mHeight);
  // GL applies the last call first, so a point is centred, then scaled and flipped. Leaving the
  // small offset aside, at 640 x 480 the point (0, 0) becomes (-320, -240) and then (-1, 1), the
  // top-left corner.
  glScalef(2.0f / width, -2.0f / height, 1.0f);
  glTranslatef(-width / 2.0f, -height / 2.0f, 0.0f);
  // Moves whole-number coordinates off pixel boundaries, so rounding cannot tip them into a
  // neighbouring pixel.
  glTranslatef(0.375f, 0.375f, 0.0f);
  glViewport(0, 0, static_cast<GLsizei>(mWidth), static_cast<GLsizei>(mHeight));
}

void COpenGLText::BeginText(bool save) {
  glGetIntegerv(GL_MATRIX_MODE, &mSavedMatrixMode);
  glMatrixMode(GL_PROJECTION);
  if (save) glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  if (save) glPushMatrix();
  glLoadIdentity();
  // Has to be read before the mapping below replaces the viewport.
  if (save) glGetIntegerv(GL_VIEWPORT, mSavedViewport);
  ApplyPixelMapping();
}

void COpenGLText::EndText() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  // Comes after the pops, which themselves change the matrix mode.
  glMatrixMode(static_cast<GLenum>(mSavedMatrixMode));
  glViewport(mSavedViewport[0], mSavedViewport[1], mSavedViewport[2], mSavedViewport[3]);
}

void COpenGLText::DrawString(std::uint32_t x, std::uint32_t y, std::uint32_t colour, const char* format, ...) {
  char text[kTextBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);

  StOpenGLUtilStateSaver saver(1, kGLSaveEverything);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ApplyPixelMapping();
  const GLubyte rgba[4] = {static_cast<GLubyte>(colour >> 24), static_cast<GLubyte>(colour >> 16),
                           static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour)};
  // Must come before the raster position, which captures the current colour for the bitmaps that
  // follow.
  glColor4ubv(rgba);
  glRasterPos2i(static_cast<GLint>(x), static_cast<GLint>(y));
  if (mListBase == 0) CreateFont();
  // Without a font, list numbers from 0 would call other lists of the context.
  if (mListBase == 0) return;
  // The cast keeps bytes of 128 and above positive: 0xE9 selects list 233 rather than one below
  // the base. Each glyph's bitmap moves the raster position on to the next.
  for (const char* byte = text; *byte != '\0'; ++byte) glCallList(mListBase + static_cast<unsigned char>(*byte));
}
