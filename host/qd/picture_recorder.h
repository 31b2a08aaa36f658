// Recording of a picture on a port: the opcodes of what is drawn into it
// while it is open.
#pragma once

#include "MacMemory.h"
#include "QDPictures.h"
#include "picture_format.h"

namespace qd {

class PictureRecorder {
 public:
  PictureRecorder(PicHandle picture, const Rect& frame);
  PicHandle picture() const { return picture_; }
  // The pixels of the source rectangle, as 32-bit direct pixels.
  void RecordCopyBits(const PixMap& source, const Rect& srcRect, const Rect& dstRect, int16_t mode);
  // Ends the opcodes and stores them in the picture; false when memory runs
  // out.
  bool Finish();

 private:
  void RecordDirectBits(const PixMap& source, const Rect& srcRect, const Rect& dstRect, int16_t mode);

  PicHandle picture_;
  BigEndianWriter writer_;
};

}  // namespace qd
