// Texture rows packed at byte alignment, with no row length, for the life
// of the object; the caller's unpack state afterwards.
#pragma once

#include "OpenGL.h"

namespace Vexilon {

class StUnpackAlignment {
 public:
  StUnpackAlignment() {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &mAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &mRowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  ~StUnpackAlignment() {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, mRowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, mAlignment);
  }
  StUnpackAlignment(const StUnpackAlignment&) = delete;
  StUnpackAlignment& operator=(const StUnpackAlignment&) = delete;

 private:
  GLint mAlignment = 4;
  GLint mRowLength = 0;
};

}  // namespace Vexilon
