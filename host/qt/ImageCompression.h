// QuickTime image descriptions, codec qualities and transformation
// matrices, as the graphics importers and exporters use them.
#pragma once

#include <cstdint>

#include "FixMath.h"
#include "MacMemory.h"
#include "QDColorTables.h"
#include "QuickDraw.h"

using CodecType = OSType;
using CodecQ = uint32_t;

enum : CodecQ {
  codecMinQuality = 0x000,
  codecLowQuality = 0x100,
  codecNormalQuality = 0x200,
  codecHighQuality = 0x300,
  codecMaxQuality = 0x3FF,
  codecLosslessQuality = 0x400,
};

enum : int32_t {
  codecBadDataErr = -8969,  // the compressed data is damaged or cut short
};

// What an image is: its compression type, size, resolution and depth. In
// memory, native byte order, 2-byte packing, 86 bytes; an indexed image's
// colour table follows it in the same block (GetImageDescriptionCTable).
#pragma pack(push, 2)
struct ImageDescription {
  int32_t idSize;
  CodecType cType;
  int32_t resvd1;
  int16_t resvd2;
  int16_t dataRefIndex;
  int16_t version;
  int16_t revisionLevel;
  int32_t vendor;
  CodecQ temporalQuality;
  CodecQ spatialQuality;
  int16_t width;
  int16_t height;
  Fixed hRes;
  Fixed vRes;
  int32_t dataSize;
  int16_t frameCount;
  unsigned char name[32];
  int16_t depth;    // 1 to 32; 33 to 40 grey of depth - 32
  int16_t clutID;   // 0: a colour table follows; -1: none
};
#pragma pack(pop)
static_assert(sizeof(ImageDescription) == 86);
using ImageDescriptionPtr = ImageDescription*;
using ImageDescriptionHandle = ImageDescription**;

// The description's colour table, a new table for the caller
// (DisposeCTable); paramErr when the description has none.
OSErr GetImageDescriptionCTable(ImageDescriptionHandle description, CTabHandle* table);

// A 3 x 3 transformation of points (x, y, 1) taken as a row:
// x' = x [0][0] + y [1][0] + [2][0], y' = x [0][1] + y [1][1] + [2][1].
// The first two columns are Fixed, the last (always 0, 0, 1 here) Fract.
struct MatrixRecord {
  Fixed matrix[3][3];
};

void SetIdentityMatrix(MatrixRecord* matrix);
void TranslateMatrix(MatrixRecord* matrix, Fixed deltaH, Fixed deltaV);
// Rotates by the degrees about the point: positive angles turn x toward y
// (clockwise on the screen, where y runs down).
void RotateMatrix(MatrixRecord* matrix, Fixed degrees, Fixed aboutX, Fixed aboutY);
void ScaleMatrix(MatrixRecord* matrix, Fixed scaleX, Fixed scaleY, Fixed aboutX, Fixed aboutY);
// The matrix that maps the source rectangle onto the destination one.
void RectMatrix(MatrixRecord* matrix, const Rect* source, const Rect* destination);
// Replaces the rectangle by the bounding box of its transformed corners.
bool TransformRect(const MatrixRecord* matrix, Rect* rect);
