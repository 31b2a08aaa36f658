// The sprite engine: a 2D scene for one window made of a background bitmap,
// up to 512 sprites ordered by depth (smaller is nearer, drawn later) and
// the canvas's draw callbacks placed between them by depth. Every change
// marks rectangles dirty; nearby ones are merged by an area rule, and
// PaintScene recomposes each dirty rectangle on the canvas and copies it to
// the window. Pictures are packed DIBs, whole or cut as cells from a larger
// bitmap (a template); the engine never frees a bitmap. A 24-bit picture
// drawn on a 24-bit canvas is read from its bitmap once and kept ready in
// the canvas's order while its record lives, so its pixels must not change
// in that time (a changed picture is a new record).
//
// Rectangles here are inclusive (right and bottom are the last pixels).
// Ids are indices into the tables; a negative id is ignored everywhere.
#pragma once

#include <cstdint>

#include "canvas.h"

class ReadyPicture;

inline constexpr int kMostSprites = 512;
inline constexpr int kMostSpriteDibs = 256;
inline constexpr int kMostTemplates = 16;
inline constexpr int kMostDirtyRects = 256;
inline constexpr int kDeepestPaintedDepth = 32767;
inline constexpr int kJoinRectOverhead = 3000;

// Anchors of ShowSprite / SetSpriteRect.
namespace anchor {
inline constexpr int kCentre = 0;
inline constexpr int kStanding = 1;  // the point a quarter of the width above the bottom
inline constexpr int kTopLeft = -1;
}  // namespace anchor

struct tagSPRITE {
  std::int32_t x;
  std::int32_t y;
  std::int32_t depth;
  std::int32_t visible;
  std::int32_t inUse;
  std::int32_t effectKind;
  std::uint8_t effectLevel;
  // Set while a dirty rectangle is composed.
  std::int32_t sourceX;
  std::int32_t sourceY;
  std::int32_t copyWidth;
  std::int32_t copyHeight;
  std::int32_t destinationX;
  std::int32_t destinationY;
  RECT rect;
  RECT previousRect;
  std::int32_t dib;
};

struct tagSPRITEDIB {
  std::int32_t inUse;
  std::int32_t cellX;
  std::int32_t cellY;
  std::int32_t width;
  std::int32_t height;
  const BITMAPINFOHEADER* bitmap;
  // The picture in the canvas's order, made when it is first drawn; owned.
  ReadyPicture* ready;
};

struct tagSCENE {
  HWND window;
  tagSPRITE* sprites;
  std::int32_t spriteCount;
  tagSPRITEDIB* spriteDibs;
  std::int32_t spriteDibCount;
  RECT dirty[kMostDirtyRects];
  std::int32_t dirtyCount;
  // Set when a rectangle found the dirty list full: the next paint then
  // recomposes the whole scene rectangle instead of leaving stale pixels.
  std::int32_t dirtyOverflow;
  const BITMAPINFOHEADER* templates[kMostTemplates];
  std::int32_t templateCount;
  const BITMAPINFOHEADER* background;
  tagCANVAS canvas;
  RECT rect;
  DrawCallbackTable callbacks;
};

tagSCENE* InitAnimate(HWND window);
void TerminateAnimate(tagSCENE* scene);
int AddSpriteTemplate(tagSCENE* scene, const BITMAPINFOHEADER* dib);
void DeleteSpriteTemplate(tagSCENE* scene, int index);
int AddSpriteDib(tagSCENE* scene, const BITMAPINFOHEADER* dib);
int AddSpriteDibFromTemplate(tagSCENE* scene, int templateIndex, int x, int y, int w, int h);
int DeleteSpriteDib(tagSCENE* scene, int id);
int AddSprite(tagSCENE* scene);
int DeleteSprite(tagSCENE* scene, int id);
void SetSpriteSpriteDib(tagSCENE* scene, int sprite, int dib);
void ShowSprite(tagSCENE* scene, int id, int x, int y, int depth, int anchor);
int HideSprite(tagSCENE* scene, int id);
int IsSpriteVisible(tagSCENE* scene, int id);
void GetSpriteRect(tagSCENE* scene, RECT* out, int id);
void SetSpriteRect(tagSCENE* scene, int id, int anchor);
void DoFXSprite(tagSCENE* scene, int id, int kind, std::uint32_t parameter);
void UndoFXSprite(tagSCENE* scene, int id);
int GetSpriteFromPoint(tagSCENE* scene, int x, int y, int* id);
void MakeRectInvalid(tagSCENE* scene, int left, int top, int right, int bottom);
void ClearInvalidRects(tagSCENE* scene);
int ShouldJoinRect(const RECT* a, const RECT* b);
void PaintScene(tagSCENE* scene, HDC dc);
void FixupBackground(tagSCENE* scene, int left, int top, int right, int bottom, tagCANVAS* canvas, int low,
                     int high, int dx, int dy);
int BackgroundSetDibFromPtr(tagSCENE* scene, const BITMAPINFOHEADER* dib);

bool DibIsRectEmpty(const RECT* r);
void DibRectToWinRect(RECT* r);
bool DibIntersectRect(RECT* out, const RECT* a, const RECT* b);
int DibUnionRect(RECT* out, const RECT* a, const RECT* b);
