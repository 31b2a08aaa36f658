// Short lines of text drawn into the library's current OpenGL context with
// a bitmap font (Monaco 10, 256 display lists, one per byte), in pixel
// coordinates whose origin is the viewport's top-left corner; y is the
// baseline. The font is built on the first string, in the context current
// then (and those sharing its objects). Main thread only.
#pragma once

#include <cstdint>

#include "OpenGL.h"

class COpenGLText {
 public:
  COpenGLText() = default;
  // Forgets the font; its display lists are left to the context.
  virtual ~COpenGLText() { mListBase = 0; }
  COpenGLText(const COpenGLText&) = delete;
  COpenGLText& operator=(const COpenGLText&) = delete;

  // The viewport's size; must not be 0 when text is drawn.
  void SetDimensions(std::uint32_t width, std::uint32_t height);
  // 256 display lists of the font, in the current context; the list base
  // stays 0 when they cannot be had.
  void CreateFont();
  // Selects identity projection and model-view matrices (pushed, and the
  // viewport saved, when save is true) and the pixel mapping.
  void BeginText(bool save);
  // Pops both matrices, restores the matrix mode and the viewport; after
  // BeginText(true).
  void EndText();
  // One printf-formatted line (at most 1,023 bytes; longer text is cut) in
  // the colour 0xRRGGBBAA, its baseline starting at (x, y).
  void DrawString(std::uint32_t x, std::uint32_t y, std::uint32_t colour, const char* format, ...)
      __attribute__((format(printf, 5, 6)));

  GLuint GetListBase() const { return mListBase; }

 private:
  void ApplyPixelMapping() const;

  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  GLuint mListBase = 0;
  GLint mSavedMatrixMode = 0;
  GLint mSavedViewport[4] = {};
};
