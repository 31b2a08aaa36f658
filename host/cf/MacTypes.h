// The basic Mac types: fixed-width integers, Pascal strings, four-character
// codes, status codes, and the QuickDraw point, rectangle and colour.
#pragma once

#include <cstdint>

using UInt8 = uint8_t;
using SInt8 = int8_t;
using UInt16 = uint16_t;
using SInt16 = int16_t;
using UInt32 = uint32_t;
using SInt32 = int32_t;
using UInt64 = uint64_t;
using SInt64 = int64_t;
using Boolean = unsigned char;

using OSErr = SInt16;
using OSStatus = SInt32;
using OptionBits = UInt32;
using FourCharCode = UInt32;
using OSType = FourCharCode;
using ResType = FourCharCode;

// Status codes shared by the managers.
enum : OSErr {
  noErr = 0,
  dskFulErr = -34,         // the disk is full
  nsvErr = -35,            // no such volume
  ioErr = -36,             // input or output failed
  bdNamErr = -37,          // a name the file system cannot hold
  eofErr = -39,            // end of file
  posErr = -40,            // a position before the start of a file
  fnfErr = -43,            // no such file or folder
  fBsyErr = -47,           // busy: an open file, a folder that is not empty
  dupFNErr = -48,          // the name is taken
  paramErr = -50,
  rfNumErr = -51,          // not an open fork's reference number
  permErr = -54,           // the file cannot be opened as asked
  wrPermErr = -61,         // the fork is not open for writing
  memFullErr = -108,
  dirNFErr = -120,         // a folder is missing
  userCanceledErr = -128,
  notAFileErr = -1302,     // a folder where a file is needed
  diffVolErr = -1303,      // the items lie on different volumes
  errFSBadFSRef = -1401,   // a file reference names nothing
  errFSBadForkName = -1402,
  errFSNoMoreItems = -1417,
  errFSRefsDifferent = -1420,
  errAECoercionFail = -1700,
  errAEDescNotFound = -1701,
};

using TextEncoding = UInt32;
using ScriptCode = SInt16;
using ItemCount = unsigned long;
using ByteCount = unsigned long;

// A UTF-16 code unit.
using UniChar = UInt16;
using UniCharCount = unsigned long;

// Pascal strings: a length byte, then that many bytes.
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using StrFileName = Str63;
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;

// QuickDraw coordinates: 16-bit, vertical first.
struct Point {
  SInt16 v;
  SInt16 h;
};

struct Rect {
  SInt16 top;
  SInt16 left;
  SInt16 bottom;
  SInt16 right;
};

// A colour of three 16-bit components, 0 to 0xFFFF.
struct RGBColor {
  UInt16 red;
  UInt16 green;
  UInt16 blue;
};
