// Image helpers of the application's commands.
#pragma once

#include "MacTypes.h"

class CImage;

class CImageUtilities {
 public:
  // Puts a picture of the image on the system clipboard, replacing what was
  // there; an image without pixels leaves the clipboard as it was. Always
  // 0: clipboard errors are not reported.
  static OSStatus CopyImageToClipboard(CImage& image);
};
