// QuickDraw pictures: recorded drawing, kept in the Mac's picture format
// (version 2, all numbers big-endian), so a picture can go to the
// clipboard or a file as it is and pictures from resources and files play.
//
// A picture is a Memory Manager block (PicHandle): a 2-byte size (its low
// 16 bits), the frame, then opcodes up to the end opcode. Recording keeps
// the pixel copies made into the port (CopyBits); they are stored as 32-bit
// direct pixels packed by component. Playing draws the pictures' pixel
// opcodes (direct, indexed and 1-bit, packed or not) scaled from the frame
// to the destination rectangle into the current port; other drawing
// opcodes are stepped over, and an opcode that cannot be read ends the
// picture. Region masks of pixel opcodes mask by their bounding box.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MacMemory.h"
#include "QuickDraw.h"

struct Picture;  // the picture's bytes, as above: read them through the calls below
using PicPtr = Picture*;
using PicHandle = Picture**;

// Starts recording on the current port: its drawing is recorded, not
// drawn, until ClosePicture. Null when no port is current, a picture is
// open on it already, or memory runs out.
PicHandle OpenPicture(const Rect* picFrame);
// Ends the recording on the current port and fills its picture.
void ClosePicture();
// QDError gives paramErr when the picture's pixels could not be decoded.
void DrawPicture(PicHandle picture, const Rect* dstRect);
void KillPicture(PicHandle picture);
// The picture's frame; an empty rectangle for a picture too short to hold
// one.
Rect* QDGetPictureBounds(PicHandle picture, Rect* bounds);
// noErr, or why the last picture call failed.
OSErr QDError();

namespace qdhost {

// What a picture's bytes tell before it is drawn: its frame, and the depth
// of its first pixel opcode (32 when it has none). False when the bytes
// are no version 2 picture.
struct PictureFacts {
  Rect frame;
  int16_t depth;
};
bool ReadPictureFacts(const uint8_t* bytes, size_t size, PictureFacts* facts);
// Plays the bytes of a picture, as DrawPicture does; false when they are no
// picture or a pixel opcode's pixels could not be decoded (those before it
// are drawn).
bool DrawPictureBytes(const uint8_t* bytes, size_t size, const Rect& dstRect);

}  // namespace qdhost
