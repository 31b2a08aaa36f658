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

enum : OSErr {
  noErr = 0,
  paramErr = -50,
  memFullErr = -108,
};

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
