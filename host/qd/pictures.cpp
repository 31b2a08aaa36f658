// Opening, closing, drawing and disposing of pictures.
#include <memory>
#include <new>

#include "QDPictures.h"
#include "picture_recorder.h"
#include "qd_port.h"

namespace {

// Shared by all ports: opening, closing and drawing overwrite it, while reading it through QDError
// does not clear it.
OSErr gPictureError = noErr;

Handle AsHandle(PicHandle picture) { return reinterpret_cast<Handle>(picture); }

}  // namespace

PicHandle OpenPicture(const Rect* picFrame) {
  OpaqueGrafPtr* port = qd::CurrentPort();
  // A port records one picture at a time, so a second open fails until ClosePicture releases the
  // recorder.
  if (port == nullptr || picFrame == nullptr || port->picture) {
    gPictureError = paramErr;
    return nullptr;
  }
  // Room for size and frame only; the recorder gathers opcodes in its own buffer, and Finish
  // resizes this handle to hold them.
  const auto picture = reinterpret_cast<PicHandle>(NewHandle(qd::kPictureHeaderSize));
  if (picture == nullptr) {
    gPictureError = memFullErr;
    return nullptr;
  }
  port->picture = std::shared_ptr<qd::PictureRecorder>(new (std::nothrow) qd::PictureRecorder(picture, *picFrame));
  if (!port->picture) {
    DisposeHandle(AsHandle(picture));
    gPictureError = memFullErr;
    return nullptr;
  }
  gPictureError = noErr;
  return picture;
}

void ClosePicture() {
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (port == nullptr || !port->picture) {
    gPictureError = paramErr;
    return;
  }
  gPictureError = port->picture->Finish() ? noErr : memFullErr;
  // The recorder goes even when Finish fails, so the port can open another picture; the handle
  // stays with the caller.
  port->picture.reset();
}

void DrawPicture(PicHandle picture, const Rect* dstRect) {
  const Size size = GetHandleSize(AsHandle(picture));
  if (picture == nullptr || dstRect == nullptr || size <= 0) {
    gPictureError = paramErr;
    return;
  }
  // An empty dstRect counts as drawn. Pixel opcodes ahead of a damaged one have already reached
  // the port when this returns false.
  const bool drawn =
      qdhost::DrawPictureBytes(reinterpret_cast<const uint8_t*>(*picture), static_cast<size_t>(size), *dstRect);
  gPictureError = drawn ? noErr : paramErr;
}

void KillPicture(PicHandle picture) { DisposeHandle(AsHandle(picture)); }

Rect* QDGetPictureBounds(PicHandle picture, Rect* bounds) {
  if (bounds == nullptr) return nullptr;
  *bounds = Rect{};
  const Size size = GetHandleSize(AsHandle(picture));
  if (size >= static_cast<Size>(qd::kPictureHeaderSize)) {
    // Starts at offset 2, past the size word; the frame's four 16-bit sides fill bytes 2 to 9,
    // hence the 10-byte minimum.
    qd::BigEndianReader in(reinterpret_cast<const uint8_t*>(*picture), static_cast<size_t>(size), 2);
    *bounds = in.RectOf();
  }
  return bounds;
}

OSErr QDError() { return gPictureError; }
