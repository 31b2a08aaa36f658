/*
 * Composes a sprite scene from fixed tables and repaints just the rectangles that changed. Showing
 * or hiding a sprite hands rectangles to MakeRectInvalid, which joins them to the dirty list;
 * PaintScene takes that list, has FixupBackground compose background, sprites and callbacks from
 * deepest to nearest, and sends each result to the window. Clip values travel from ClipSprite to
 * CopySpriteBlock inside the sprite itself, so they hold for one composition only. SetCanvasSize
 * has to set the scene rectangle first, because until then invalidation is clipped to the single
 * pixel of a zeroed rectangle.
 */
#include "animate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "dib.h"
#include "dib_copy.h"
#include "ready_picture.h"

namespace {

// The module's debug-warning hook: warnings are dropped.
void animDebugWarning(const char*, int) {}

// The range test comes before the table read, so a null scene or an id such as -1 turns the
// callers into quiet no-ops.
bool SpriteInUse(const tagSCENE* scene, int id) {
  return scene != nullptr && id >= 0 && id < kMostSprites && scene->sprites[id].inUse != 0;
}

// A new sprite carries picture -1, which fails here and so counts as having no picture.
bool SpriteDibInUse(const tagSCENE* scene, int id) {
  return scene != nullptr && id >= 0 && id < kMostSpriteDibs && scene->spriteDibs[id].inUse != 0;
}

// Looked up afresh at each use, since a sprite stores just the slot index: the result is null once
// the record is deleted, until the slot is taken again.
const tagSPRITEDIB* PictureOf(const tagSCENE* scene, const tagSPRITE& sprite) {
  return SpriteDibInUse(scene, sprite.dib) ? &scene->spriteDibs[sprite.dib] : nullptr;
}

// Measured between the inclusive edges, so 0..9 by 0..9 gives 81. ShouldJoinRect compares areas
// that are all taken this way.
int Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

// Whole bytes only: 1-bit and 4-bit bitmaps give 0, which callers must handle before they address
// a pixel.
int BytesPerPixel(const BITMAPINFOHEADER* dib) { return dib->biBitCount / 8; }

// Whether the picture's cell lies inside its bitmap: a cell or bitmap that
// does not hold its pixels is never read.
bool CellFitsBitmap(const tagSPRITEDIB& picture) {
  const BITMAPINFOHEADER* bitmap = picture.bitmap;
  // The null test must stay first, as the other tests read the header. A top-down bitmap has a
  // negative height and is refused too.
  return bitmap != nullptr && bitmap->biHeight > 0 && bitmap->biWidth > 0 && picture.cellX >= 0 &&
         picture.cellY >= 0 && picture.width > 0 && picture.height > 0 &&
         picture.cellX + picture.width <= bitmap->biWidth && picture.cellY + picture.height <= bitmap->biHeight;
}

// The record owns the ready picture. Resetting the pointer prevents a second delete and lets the
// next plain copy build a new one.
void ForgetReadyPicture(tagSPRITEDIB& picture) {
  delete picture.ready;
  picture.ready = nullptr;
}

// The picture kept in the canvas's order, made on its first plain copy
// onto a 24-bit canvas; null where the copy goes pixel by pixel (other
// depths, effects, blended copies, or no memory for it).
const ReadyPicture* ReadyPictureFor(tagSPRITEDIB& picture, const tagCANVAS& canvas, const tagSPRITE& sprite) {
  // Tested on each copy, not just the first, so a picture that is already prepared is still
  // bypassed while an effect or blending is on. The caller must have passed CellFitsBitmap,
  // because the bitmap pointer is read here unchecked.
  if (canvas.info.header.biBitCount != 24 || picture.bitmap->biBitCount != 24 || sprite.effectKind != 0 ||
      gBlendBlit != 0) {
    return nullptr;
  }
  if (picture.ready == nullptr) {
    // release() hands ownership to the record. If nothing could be made the pointer stays null,
    // and the next copy tries again.
    picture.ready =
        ReadyPicture::FromCell(picture.bitmap, picture.cellX, picture.cellY, picture.width, picture.height).release();
  }
  return picture.ready;
}

// Copies the sprite's clipped block onto the canvas at the dirty
// rectangle's place.
void CopySpriteBlock(tagSCENE* scene, tagCANVAS* canvas, const tagSPRITE& sprite, const RECT& moved, int dx,
                     int dy) {
  // Fetched through the scene rather than PictureOf because ReadyPictureFor may store into the
  // record.
  tagSPRITEDIB* picture = SpriteDibInUse(scene, sprite.dib) ? &scene->spriteDibs[sprite.dib] : nullptr;
  if (picture == nullptr || !CellFitsBitmap(*picture)) return;
  const BITMAPINFOHEADER* bitmap = picture->bitmap;
  const int bytes = BytesPerPixel(bitmap);
  // The sprite's rectangle was set with the picture it had when it was last
  // shown; a smaller picture given since is copied only as far as it goes.
  const int width = std::min(sprite.copyWidth, picture->width - sprite.sourceX);
  const int height = std::min(sprite.copyHeight, picture->height - sprite.sourceY);
  // Not positive when the picture ends before the clipped block starts: a picture 20 wide with
  // sourceX 24 gives -4.
  if (width <= 0 || height <= 0) return;
  // The dirty rectangle is in scene coordinates; taking off dx and dy gives canvas coordinates.
  // With moved.left 100, dx 0 and a sprite starting at 120, destinationX is 20 and x is 120.
  const int x = moved.left - dx + sprite.destinationX;
  // The copiers take the block's bottom row. Using the shortened height keeps the top row fixed:
  // top 50 and height 10 give y 59.
  const int y = moved.top - dy + sprite.destinationY + height - 1;
  if (const ReadyPicture* ready = ReadyPictureFor(*picture, *canvas, sprite)) {
    // Source coordinates are relative to the cell here, because the ready picture holds the cell
    // alone; the path below has to add the cell's corner.
    CopyReadyPictureToCanvas(canvas, *ready, sprite.sourceX, sprite.sourceY, width, height, x, y);
    return;
  }
  const int sourceX = picture->cellX + sprite.sourceX;
  // Again the bottom row of the block, this time counted in the whole bitmap, so that it pairs
  // with y on the canvas.
  const int sourceY = picture->cellY + sprite.sourceY + height - 1;
  // The pixels follow the header and the colour-table region of the
  // bitmap's own bit count (a 4-bit bitmap's 16 colours included).
  const std::uint8_t* bits =
      dibPixelBase(bitmap) + dibGetPixelOffsetTopDownWide(sourceX, sourceY, bitmap->biWidth, bitmap->biHeight, 0,
                                                          std::max(bytes, 1));
  const int stride = static_cast<int>(dibRowStride(bitmap->biBitCount, bitmap->biWidth));
  // Any non-zero kind takes the effect path; zero means a plain copy that leaves out transparent
  // pixels.
  if (sprite.effectKind != 0) {
    FXCopyDIBBitsToCanvasWide(canvas, bits, width, height, stride, x, y, sprite.effectKind, sprite.effectLevel,
                              bitmap->biBitCount);
  } else {
    TransCopyDIBBitsToCanvasWide(scene, canvas, bits, width, height, stride, x, y, bitmap->biBitCount);
  }
}

// Clip values of a sprite against the rectangle; false when they miss.
bool ClipSprite(tagSPRITE& sprite, const RECT& moved) {
  // The results are written into the sprite for CopySpriteBlock. A sprite at 90..129 against a
  // rectangle at 100..119 gets sourceX 10, destinationX 0 and copyWidth 20. One at 110..149 starts
  // inside the rectangle and gets sourceX 0, destinationX 10 and copyWidth 10.
  RECT common{};
  if (!DibIntersectRect(&common, &sprite.rect, &moved)) return false;
  sprite.sourceX = moved.left - sprite.rect.left;
  sprite.destinationX = 0;
  if (sprite.sourceX < 0) {
    sprite.sourceX = 0;
    sprite.destinationX = sprite.rect.left - moved.left;
  }
  sprite.sourceY = moved.top - sprite.rect.top;
  sprite.destinationY = 0;
  if (sprite.sourceY < 0) {
    sprite.sourceY = 0;
    sprite.destinationY = sprite.rect.top - moved.top;
  }
  sprite.copyWidth = common.right - common.left + 1;
  sprite.copyHeight = common.bottom - common.top + 1;
  return true;
}

// These keys must agree with canvasTransparentKey, or a click would hit pixels that are not drawn.
// The default case reads four bytes, so callers have to keep out depths of less than one byte.
bool IsTransparent(const std::uint8_t* pixel, int bytes) {
  switch (bytes) {
    case 1: return pixel[0] == 0;
    case 2: {
      std::uint16_t word;
      // memcpy reads the value without asking the pixel address to be aligned.
      std::memcpy(&word, pixel, 2);
      return word == 0xFC1F;
    }
    // The key reads the same from either end, so red-first and blue-first pixels both match.
    case 3: return pixel[0] == 0xFF && pixel[1] == 0x00 && pixel[2] == 0xFF;
    default: {
      std::uint32_t word;
      std::memcpy(&word, pixel, 4);
      return (word & 0xFFFFFF) == 0xFFFFFF;
    }
  }
}

}  // namespace

tagSCENE* InitAnimate(HWND window) {
  // ALLOCATE returns zeroed memory and no constructor runs, so counts, slots, canvas handles and
  // callbacks all start out empty because of that zeroing.
  auto* scene = static_cast<tagSCENE*>(ALLOCATE(sizeof(tagSCENE)));
  if (scene == nullptr) return nullptr;
  scene->window = window;
  scene->spriteDibs = static_cast<tagSPRITEDIB*>(ALLOCATE(sizeof(tagSPRITEDIB) * kMostSpriteDibs));
  if (scene->spriteDibs == nullptr) {
    FREE(scene);
    return nullptr;
  }
  scene->sprites = static_cast<tagSPRITE*>(ALLOCATE(sizeof(tagSPRITE) * kMostSprites));
  if (scene->sprites == nullptr) {
    animDebugWarning("Allocate SpriteArray FAILED!", __LINE__);
    FREE(scene->spriteDibs);
    FREE(scene);
    return nullptr;
  }
  return scene;
}

void TerminateAnimate(tagSCENE* scene) {
  if (scene == nullptr) return;
  // The canvas is a member of the scene, so its handles must be released before the scene's memory
  // goes.
  FreeCanvasDoublingBuffer(&scene->canvas);
  DisposeCanvas(&scene->canvas);
  // FREE runs no destructors, so the owned ready pictures have to be deleted while the table still
  // exists.
  for (int i = 0; i < kMostSpriteDibs; ++i) ForgetReadyPicture(scene->spriteDibs[i]);
  FREE(scene->spriteDibs);
  FREE(scene->sprites);
  FREE(scene);
}

// Takes the lowest empty slot, so an index given up by DeleteSpriteTemplate is handed out again.
int AddSpriteTemplate(tagSCENE* scene, const BITMAPINFOHEADER* dib) {
  if (scene == nullptr || scene->templateCount >= kMostTemplates) return -1;
  for (int i = 0; i < kMostTemplates; ++i) {
    if (scene->templates[i] != nullptr) continue;
    scene->templates[i] = dib;
    ++scene->templateCount;
    return i;
  }
  return -1;
}

// Pictures already cut from the template keep their own copy of the bitmap pointer and go on
// drawing, so the bitmap must outlive them as well.
void DeleteSpriteTemplate(tagSCENE* scene, int index) {
  if (scene == nullptr || index < 0 || index >= kMostTemplates || scene->templates[index] == nullptr) return;
  scene->templates[index] = nullptr;
  --scene->templateCount;
}

namespace {

int TakeSpriteDib(tagSCENE* scene, const tagSPRITEDIB& record) {
  if (scene == nullptr || scene->spriteDibCount >= kMostSpriteDibs) return -1;
  for (int i = 0; i < kMostSpriteDibs; ++i) {
    if (scene->spriteDibs[i].inUse != 0) continue;
    // Overwriting loses no ready picture: a free slot holds a null pointer, either from the zeroed
    // table or from DeleteSpriteDib.
    scene->spriteDibs[i] = record;
    scene->spriteDibs[i].inUse = 1;
    ++scene->spriteDibCount;
    return i;
  }
  return -1;
}

}  // namespace

int AddSpriteDib(tagSCENE* scene, const BITMAPINFOHEADER* dib) {
  tagSPRITEDIB record{};
  record.bitmap = dib;
  // A null bitmap still gets a record, of size zero, which CellFitsBitmap later refuses to draw.
  if (dib != nullptr) {
    record.width = dib->biWidth;
    record.height = dib->biHeight;
  }
  return TakeSpriteDib(scene, record);
}

int AddSpriteDibFromTemplate(tagSCENE* scene, int templateIndex, int x, int y, int w, int h) {
  // The first templateCount slots are the filled ones while templates are
  // only ever appended; an emptied slot below the count is refused.
  if (scene == nullptr || templateIndex < 0 || templateIndex >= scene->templateCount ||
      scene->templates[templateIndex] == nullptr) {
    return -1;
  }
  // The cell is not checked against the template here; CellFitsBitmap does that at each draw and
  // hit test.
  tagSPRITEDIB record{};
  record.cellX = x;
  record.cellY = y;
  record.width = w;
  record.height = h;
  record.bitmap = scene->templates[templateIndex];
  return TakeSpriteDib(scene, record);
}

// Returns -2 for an id outside the table or when no picture exists, -1 for a free slot and 0 on
// success.
int DeleteSpriteDib(tagSCENE* scene, int id) {
  if (scene == nullptr || id < 0 || id >= kMostSpriteDibs || scene->spriteDibCount == 0) return -2;
  if (scene->spriteDibs[id].inUse == 0) return -1;
  // Must come before the reset below, which overwrites the only pointer to the ready picture.
  ForgetReadyPicture(scene->spriteDibs[id]);
  scene->spriteDibs[id] = tagSPRITEDIB{};
  --scene->spriteDibCount;
  return 0;
}

int AddSprite(tagSCENE* scene) {
  if (scene == nullptr || scene->spriteCount >= kMostSprites) return -1;
  for (int i = 0; i < kMostSprites; ++i) {
    tagSPRITE& sprite = scene->sprites[i];
    if (sprite.inUse != 0) continue;
    sprite = tagSPRITE{};
    sprite.inUse = 1;
    // Zero is a valid picture id, so "no picture" needs -1. The sprite also stays hidden until
    // ShowSprite.
    sprite.dib = -1;
    ++scene->spriteCount;
    return i;
  }
  return -1;
}

// Marks nothing dirty. Call HideSprite first on a visible sprite, so that the place it covered is
// recomposed.
int DeleteSprite(tagSCENE* scene, int id) {
  if (scene == nullptr || id < 0 || id >= kMostSprites || scene->spriteCount == 0) return -2;
  if (scene->sprites[id].inUse == 0) return -1;
  scene->sprites[id] = tagSPRITE{};
  --scene->spriteCount;
  return 0;
}

// The rectangle is left as it was and nothing is marked dirty; the next ShowSprite brings both up
// to date. Clearing the effect makes the new picture start plain.
void SetSpriteSpriteDib(tagSCENE* scene, int sprite, int dib) {
  if (!SpriteInUse(scene, sprite) || !SpriteDibInUse(scene, dib)) return;
  scene->sprites[sprite].dib = dib;
  scene->sprites[sprite].effectKind = 0;
  scene->sprites[sprite].effectLevel = 0;
}

void SetSpriteRect(tagSCENE* scene, int id, int anchor) {
  if (!SpriteInUse(scene, id)) return;
  tagSPRITE& sprite = scene->sprites[id];
  const tagSPRITEDIB* picture = PictureOf(scene, sprite);
  const int w = picture != nullptr ? picture->width : 0;
  const int h = picture != nullptr ? picture->height : 0;
  int left = sprite.x;
  int top = sprite.y;
  // The parameter does not hide the namespace of the same name, because a name before :: is looked
  // up among namespaces and types only. Centred at x 100, a picture 40 wide spans 80 to 119.
  if (anchor == anchor::kCentre) {
    left = sprite.x - w / 2;
    top = sprite.y - h / 2;
  } else if (anchor == anchor::kStanding) {
    left = sprite.x - w / 2;
    // For a picture 40 by 60 standing at y 200 the top is 200 - (60 - 10) = 150 and the bottom
    // 209.
    top = sprite.y - (h - w / 4);
  }
  // Without a picture the size is zero and right becomes left - 1, an empty rectangle that meets
  // no other and so is neither painted nor marked dirty.
  sprite.rect = RECT{left, top, left + w - 1, top + h - 1};
}

void ShowSprite(tagSCENE* scene, int id, int x, int y, int depth, int anchor) {
  if (!SpriteInUse(scene, id)) return;
  tagSPRITE& sprite = scene->sprites[id];
  const bool wasVisible = sprite.visible != 0;
  // Saved before SetSpriteRect overwrites it, since the old place has to be repainted as well.
  if (wasVisible) sprite.previousRect = sprite.rect;
  sprite.x = x;
  sprite.y = y;
  sprite.depth = depth;
  SetSpriteRect(scene, id, anchor);
  if (!wasVisible) {
    sprite.visible = 1;
    MakeRectInvalid(scene, sprite.rect.left, sprite.rect.top, sprite.rect.right, sprite.rect.bottom);
    return;
  }
  RECT common{};
  // A short move marks one union. A jump to a separate place marks two rectangles, which spares
  // the area between them.
  if (DibIntersectRect(&common, &sprite.rect, &sprite.previousRect)) {
    RECT both{};
    DibUnionRect(&both, &sprite.rect, &sprite.previousRect);
    MakeRectInvalid(scene, both.left, both.top, both.right, both.bottom);
  } else {
    MakeRectInvalid(scene, sprite.rect.left, sprite.rect.top, sprite.rect.right, sprite.rect.bottom);
    const RECT& old = sprite.previousRect;
    MakeRectInvalid(scene, old.left, old.top, old.right, old.bottom);
  }
}

// Returns 1 only if the sprite was visible. The rectangle is kept, so the area it covered can be
// marked dirty.
int HideSprite(tagSCENE* scene, int id) {
  if (!SpriteInUse(scene, id) || scene->sprites[id].visible == 0) return 0;
  tagSPRITE& sprite = scene->sprites[id];
  sprite.visible = 0;
  MakeRectInvalid(scene, sprite.rect.left, sprite.rect.top, sprite.rect.right, sprite.rect.bottom);
  return 1;
}

int IsSpriteVisible(tagSCENE* scene, int id) {
  return SpriteInUse(scene, id) && scene->sprites[id].visible != 0 ? 1 : 0;
}

void GetSpriteRect(tagSCENE* scene, RECT* out, int id) {
  if (out == nullptr || !SpriteInUse(scene, id)) return;
  *out = scene->sprites[id].rect;
}

void DoFXSprite(tagSCENE* scene, int id, int kind, std::uint32_t parameter) {
  if (!SpriteInUse(scene, id)) return;
  scene->sprites[id].effectKind = kind;
  // Only the low byte counts: 0x1FF is stored as 0xFF. Nothing is marked dirty, so the effect
  // appears when the area is next composed.
  scene->sprites[id].effectLevel = static_cast<std::uint8_t>(parameter & 0xFF);
}

void UndoFXSprite(tagSCENE* scene, int id) {
  if (!SpriteInUse(scene, id)) return;
  scene->sprites[id].effectKind = 0;
  scene->sprites[id].effectLevel = 0;
}

int GetSpriteFromPoint(tagSCENE* scene, int x, int y, int* id) {
  int found = -1;
  // Also acts as a limit: a sprite at depth 32000 or deeper is never picked.
  int best = 32000;
  for (int i = 0; scene != nullptr && i < kMostSprites; ++i) {
    const tagSPRITE& sprite = scene->sprites[i];
    if (sprite.inUse == 0 || sprite.visible == 0) continue;
    if (x < sprite.rect.left || x > sprite.rect.right || y < sprite.rect.top || y > sprite.rect.bottom) continue;
    const tagSPRITEDIB* picture = PictureOf(scene, sprite);
    if (picture == nullptr || !CellFitsBitmap(*picture) || BytesPerPixel(picture->bitmap) == 0) continue;
    // The rectangle may date from a larger picture; this keeps the read inside the present cell.
    if (x - sprite.rect.left >= picture->width || y - sprite.rect.top >= picture->height) continue;
    const int px = x - sprite.rect.left + picture->cellX;
    const int py = y - sprite.rect.top + picture->cellY;
    const std::uint8_t* pixel =
        dibGetPixelAddress(const_cast<BITMAPINFOHEADER*>(picture->bitmap), px, py);
    // A transparent pixel lets the search go on to the sprites behind it.
    if (pixel == nullptr || IsTransparent(pixel, BytesPerPixel(picture->bitmap))) continue;
    // The strict comparison keeps the lowest id among equal depths.
    if (sprite.depth < best) {
      best = sprite.depth;
      found = i;
    }
  }
  if (id != nullptr) *id = found;
  return found >= 0 ? 1 : 0;
}

void MakeRectInvalid(tagSCENE* scene, int left, int top, int right, int bottom) {
  if (scene == nullptr) return;
  RECT wanted{left, top, right, bottom};
  RECT clipped{};
  // Clipping comes first, so listed rectangles stay inside the scene and changes wholly outside it
  // cost nothing.
  if (!DibIntersectRect(&clipped, &wanted, &scene->rect)) return;
  for (int i = 0; i < scene->dirtyCount; ++i) {
    if (ShouldJoinRect(&clipped, &scene->dirty[i]) == 0) continue;
    // Only the first suitable rectangle grows, and the search ends there.
    DibUnionRect(&scene->dirty[i], &scene->dirty[i], &clipped);
    return;
  }
  if (scene->dirtyCount >= kMostDirtyRects) {
    scene->dirtyOverflow = 1;
    return;
  }
  scene->dirty[scene->dirtyCount++] = clipped;
}

void ClearInvalidRects(tagSCENE* scene) {
  if (scene == nullptr) return;
  std::fill(std::begin(scene->dirty), std::end(scene->dirty), RECT{0, 0, 0, 0});
  scene->dirtyCount = 0;
  scene->dirtyOverflow = 0;
}

// Joins when one larger repaint costs less than two plus a fixed overhead. Two areas of 100 at x
// 0..10 and 40..50 have a union of 500, below 3200, and join; with the second at 400..410 the
// union is 4100 and they stay apart.
int ShouldJoinRect(const RECT* a, const RECT* b) {
  RECT both{};
  DibUnionRect(&both, a, b);
  return Area(both) < kJoinRectOverhead + Area(*a) + Area(*b) ? 1 : 0;
}

namespace {

// Whether listed rectangle i lies inside another listed rectangle, which
// composes and paints the same pixels: a merge grows only the rectangle a
// new one joins, so the list may keep rectangles that a later merge
// swallowed. Of two equal rectangles the first is painted.
bool InsideAnotherDirtyRect(const tagSCENE& scene, int i) {
  const RECT& r = scene.dirty[i];
  for (int j = 0; j < scene.dirtyCount; ++j) {
    const RECT& other = scene.dirty[j];
    if (j == i || other.left > r.left || other.top > r.top || other.right < r.right || other.bottom < r.bottom) {
      continue;
    }
    const bool equal = other.left == r.left && other.top == r.top && other.right == r.right && other.bottom == r.bottom;
    if (j < i || !equal) return true;
  }
  return false;
}

}  // namespace

void PaintScene(tagSCENE* scene, HDC dc) {
  if (scene == nullptr) return;
  if (scene->dirtyOverflow != 0) {
    // Rectangles were dropped: the whole scene is recomposed once.
    scene->dirty[0] = scene->rect;
    scene->dirtyCount = 1;
  }
  for (int i = 0; i < scene->dirtyCount; ++i) {
    if (InsideAnotherDirtyRect(*scene, i)) continue;
    const RECT& r = scene->dirty[i];
    // Depths from 0 to kDeepestPaintedDepth are painted, so a sprite outside that range does not
    // appear. With both offsets zero, scene and canvas coordinates are the same.
    FixupBackground(scene, r.left, r.top, r.right, r.bottom, &scene->canvas, 0, kDeepestPaintedDepth, 0, 0);
    PaintFromCanvas(dc, &r, &scene->canvas, 0, nullptr);
  }
  ClearInvalidRects(scene);
}

void FixupBackground(tagSCENE* scene, int left, int top, int right, int bottom, tagCANVAS* canvas, int low,
                     int high, int dx, int dy) {
  const RECT r{left, top, right, bottom};
  if (scene == nullptr || DibIsRectEmpty(&r)) return;
  // r is in canvas coordinates and moved in scene coordinates: left 10 with dx 5 composes scene
  // column 15 at canvas column 10.
  const RECT moved{left + dx, top + dy, right + dx, bottom + dy};
  int order[kMostSprites];
  int listed = 0;
  for (int id = 0; id < kMostSprites; ++id) {
    tagSPRITE& sprite = scene->sprites[id];
    if (sprite.inUse == 0 || sprite.visible == 0 || sprite.depth < low || sprite.depth > high) continue;
    if (!ClipSprite(sprite, moved)) continue;
    // Deepest first; among equal depths the lower id first (drawn under).
    int place = 0;
    while (place < listed && scene->sprites[order[place]].depth >= sprite.depth) ++place;
    // Shifts the tail up by one, working from the back because the ranges overlap. With depths 50,
    // 30, 10 listed, a new 30 goes to place 2, after the equal one, and the 10 moves to place 3.
    std::copy_backward(order + place, order + listed, order + listed + 1);
    order[place] = id;
    ++listed;
  }
  // The background belongs only to a range that starts at the deepest depth. A nearer range is
  // drawn over what the canvas already holds.
  if (high == kDeepestPaintedDepth && scene->background != nullptr) {
    CopyDIBRectToCanvas(scene, canvas, scene->background, dx, dy, &moved);
  }
  // Callbacks get canvas coordinates with exclusive right and bottom edges, as GDI expects.
  RECT windows = r;
  DibRectToWinRect(&windows);
  int current = high;
  for (int i = 0; i < listed; ++i) {
    const tagSPRITE& sprite = scene->sprites[order[i]];
    // Runs the callbacks for the band between the last depth drawn and this sprite. Sprites at 50
    // and 30 give the bands 32767..50, 50..30 and finally 30..0; neighbouring bands share their
    // end depth.
    InvokeCallbacks(scene, canvas, current, sprite.depth, &windows);
    current = sprite.depth;
    CopySpriteBlock(scene, canvas, sprite, moved, dx, dy);
  }
  // Covers the band in front of the nearest sprite, or the whole range when no sprite was listed.
  InvokeCallbacks(scene, canvas, current, low, &windows);
}

int BackgroundSetDibFromPtr(tagSCENE* scene, const BITMAPINFOHEADER* dib) {
  if (scene == nullptr || dib == nullptr) return 0;
  scene->background = dib;
  // The whole scene is marked next, so older rectangles would only be extra entries.
  ClearInvalidRects(scene);
  MakeRectInvalid(scene, scene->rect.left, scene->rect.top, scene->rect.right, scene->rect.bottom);
  return 1;
}

// With inclusive edges, left equal to right is still one column wide.
bool DibIsRectEmpty(const RECT* r) { return r->left > r->right || r->top > r->bottom; }

void DibRectToWinRect(RECT* r) {
  r->right += 1;
  r->bottom += 1;
}

// out is written even when the result is false. The rectangle is built in full before it is
// stored, so out may be the same object as a or b.
bool DibIntersectRect(RECT* out, const RECT* a, const RECT* b) {
  *out = RECT{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
              std::min(a->bottom, b->bottom)};
  return !DibIsRectEmpty(out);
}

// MakeRectInvalid relies on out and a being the same rectangle here.
int DibUnionRect(RECT* out, const RECT* a, const RECT* b) {
  *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return 1;
}
