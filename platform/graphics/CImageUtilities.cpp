/*
 * Has the image record itself as a picture, locks that handle while the clipboard is given its
 * bytes, and kills the picture afterwards.
 */
#include "CImageUtilities.h"

#include "CClipboard.h"
#include "CImage.h"

OSStatus CImageUtilities::CopyImageToClipboard(CImage& image) {
  PicHandle picture = image.GetAsPicture();
  CClipboard clipboard;
  if (picture == nullptr) return noErr;
  HLock(reinterpret_cast<Handle>(picture));
  clipboard.Clear();
  clipboard.SetData(kScrapFlavorTypePicture, static_cast<unsigned long>(GetHandleSize(reinterpret_cast<Handle>(picture))),
                    *picture);
  KillPicture(picture);
  return noErr;
}
