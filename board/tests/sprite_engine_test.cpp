// The sprite engine: dirty rectangles and their merging, moves, depth
// order in painting and hit tests, table limits, and pictures that do not
// hold what their cells promise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinDeviceContexts.h"
#include "animate.h"
#include "dib.h"
#include "sprite_test_support.h"

namespace {

using spritetest::Scene;

// Copies the entries in use by passing a pointer range to the vector's constructor; slots from
// dirtyCount on are not looked at.
std::vector<RECT> Dirty(const Scene& scene) { return {scene->dirty, scene->dirty + scene->dirtyCount}; }

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The order of the list is part of the expectation. The size assertion leaves this helper before
// the loop could index past the shorter list, but it does not end the calling test.
void ExpectListed(const Scene& scene, const std::vector<RECT>& expected, const char* what) {
  const std::vector<RECT> listed = Dirty(scene);
  ASSERT_EQ(listed.size(), expected.size()) << what;
  for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_TRUE(Same(listed[i], expected[i])) << what;
}

// Edges are inclusive, so {0, 0, 9, 9} is 10 x 10. The overlapping pair merges although the union
// of 15 x 15 = 225 pixels exceeds the two areas' sum of 200; for the far pair the union would be
// 160000 against 20000.
TEST(SpriteEngineTest, DirtyRectanglesMergeByArea) {
  const struct {
    const char* what;
    RECT first;
    RECT second;
    std::vector<RECT> listed;
  } cases[] = {
      {"overlapping squares merge", {0, 0, 9, 9}, {5, 5, 14, 14}, {{0, 0, 14, 14}}},
      {"far squares stay apart", {0, 0, 99, 99}, {300, 300, 399, 399}, {{0, 0, 99, 99}, {300, 300, 399, 399}}},
      {"outside the scene is ignored", {0, 0, 9, 9}, {500, 500, 509, 509}, {{0, 0, 9, 9}}},
      {"a rectangle is cut to the scene", {0, 0, 9, 9}, {-20, 400, 3, 460}, {{0, 0, 9, 9}, {0, 400, 3, 449}}},
      {"an empty rectangle is ignored", {0, 0, 9, 9}, {30, 30, 20, 40}, {{0, 0, 9, 9}}},
  };
  for (const auto& c : cases) {
    // A scene of its own for each case, so the list holds nothing but the two rectangles marked
    // here.
    Scene scene(450, 450);
    MakeRectInvalid(scene.Get(), c.first.left, c.first.top, c.first.right, c.first.bottom);
    MakeRectInvalid(scene.Get(), c.second.left, c.second.top, c.second.right, c.second.bottom);
    ExpectListed(scene, c.listed, c.what);
  }
}

void RecordDirty(HDC, const BITMAPINFO*, void*, int, int, RECT dirty, void* data) {
  static_cast<std::vector<RECT>*>(data)->push_back(dirty);
}

TEST(SpriteEngineTest, AFullDirtyListRepaintsTheWholeScene) {
  // 60-pixel squares 120 apart never merge: 17 x 16 of them overflow the list.
  Scene scene(17 * 120, 16 * 120);
  // Joining two neighbours would give 180 x 60 = 10800 pixels for squares of 3600 each, so each
  // stays an entry of its own. 17 * 16 = 272 squares are offered.
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 17; ++column)
      MakeRectInvalid(scene.Get(), column * 120, row * 120, column * 120 + 59, row * 120 + 59);
  // The count stops at the table's size; the squares that found no place must still be repainted,
  // which the single full rectangle below shows.
  EXPECT_EQ(scene->dirtyCount, kMostDirtyRects);
  std::vector<RECT> painted;
  // The callback runs for each rectangle composed, so the vector records how PaintScene split the
  // work.
  RegisterDrawCallback(scene.Get(), &RecordDirty, 100, 100, &painted);
  // A memory DC is enough as the target, so the test needs no window.
  HDC dc = CreateCompatibleDC(nullptr);
  PaintScene(scene.Get(), dc);
  DeleteDC(dc);
  ASSERT_EQ(painted.size(), 1u) << "no rectangle is left stale: the scene is recomposed once";
  // The rectangle handed to callbacks has exclusive right and bottom edges: 17 * 120 = 2040, one
  // past the last column 2039. The dirty list uses inclusive edges.
  EXPECT_TRUE(Same(painted[0], RECT{0, 0, 17 * 120, 16 * 120}));
  EXPECT_EQ(scene->dirtyCount, 0);
}

// A merge grows only the rectangle the new one joins: a rectangle listed
// before that a later merge swallowed stays listed. Painting composes it
// once, within the rectangle that holds it; two rectangles apart are both
// composed.
TEST(SpriteEngineTest, ARectangleInsideAnotherListedOneIsComposedOnce) {
  Scene scene(450, 450);
  MakeRectInvalid(scene.Get(), 0, 0, 99, 99);
  MakeRectInvalid(scene.Get(), 300, 300, 349, 349);
  MakeRectInvalid(scene.Get(), 400, 0, 449, 49);
  MakeRectInvalid(scene.Get(), 0, 0, 399, 399);  // joins the first, which now holds the second
  // The order is that of the first marks: the merged rectangle keeps the place of the one it grew
  // from, and the third, which lies beside it, is left alone.
  ExpectListed(scene, {{0, 0, 399, 399}, {300, 300, 349, 349}, {400, 0, 449, 49}}, "the swallowed one stays");
  std::vector<RECT> painted;
  RegisterDrawCallback(scene.Get(), &RecordDirty, 100, 100, &painted);
  HDC dc = CreateCompatibleDC(nullptr);
  PaintScene(scene.Get(), dc);
  DeleteDC(dc);
  // Three entries are listed but two are composed, since {300, 300, 349, 349} lies wholly within
  // the first.
  ASSERT_EQ(painted.size(), 2u);
  // The inclusive edge 399 in the list becomes the exclusive edge 400 in the callback.
  EXPECT_TRUE(Same(painted[0], RECT{0, 0, 400, 400}));
  EXPECT_TRUE(Same(painted[1], RECT{400, 0, 450, 50}));
  EXPECT_EQ(scene->dirtyCount, 0);
}

// The sprite covers 10 to 29 both ways. Moved to 15, 12 it covers 15 to 34 by 12 to 31, and the
// union of 25 x 22 = 550 pixels is less than two squares of 400. Moved to 200, 150 the union would
// be 210 x 160 = 33600, so both rectangles are listed, the new place first.
TEST(SpriteEngineTest, MovesMarkTheUnionOrBothRectangles) {
  const struct {
    const char* what;
    int x;
    int y;
    std::vector<RECT> listed;
  } cases[] = {
      {"a small move marks the union", 15, 12, {{10, 10, 34, 31}}},
      {"a far move marks both", 200, 150, {{200, 150, 219, 169}, {10, 10, 29, 29}}},
  };
  for (const auto& c : cases) {
    Scene scene(300, 300);
    const int sprite = scene.SolidSprite(10, 10, 20, 0xFF0000, 100);
    // Drops what creating the sprite marked, so that the list shows the move alone.
    ClearInvalidRects(scene.Get());
    ShowSprite(scene.Get(), sprite, c.x, c.y, 100, anchor::kTopLeft);
    ExpectListed(scene, c.listed, c.what);
  }
}

TEST(SpriteEngineTest, AnchorsPlaceThePicture) {
  Scene scene(300, 300);
  const int sprite = AddSprite(scene.Get());
  SetSpriteSpriteDib(scene.Get(), sprite, AddSpriteDib(scene.Get(), scene.Solid(40, 60, 0xFF)));
  // All three place a 40 x 60 picture at 100, 100. Centred, it starts at 100 - 20 = 80 and 100 -
  // 30 = 70; standing, the point lies 50 rows below the top, so it starts at row 50; by its top
  // left corner it starts at the point itself.
  const struct {
    int anchor;
    RECT rect;
  } cases[] = {{anchor::kCentre, {80, 70, 119, 129}}, {anchor::kStanding, {80, 50, 119, 109}},
               {anchor::kTopLeft, {100, 100, 139, 159}}};
  for (const auto& c : cases) {
    // The same sprite is shown again with each anchor, so the rectangle must come from the current
    // call and not from its earlier place.
    ShowSprite(scene.Get(), sprite, 100, 100, 5, c.anchor);
    RECT r{};
    GetSpriteRect(scene.Get(), &r, sprite);
    EXPECT_TRUE(Same(r, c.rect)) << "anchor " << c.anchor << ": " << r.left << "," << r.top;
  }
}

void FillGreen(HDC, const BITMAPINFO* header, void* bits, int, int, RECT dirty, void*) {
  // Draws into the canvas pixels: a green band over rows 0-9.
  const int width = header->bmiHeader.biWidth;
  const int height = header->bmiHeader.biHeight;
  // DIB rows are padded to a multiple of four bytes; 40 pixels take 120 bytes and need no padding.
  const int stride = (width * 3 + 3) & ~3;
  // The right and bottom of dirty are exclusive here. Staying within it keeps the callback from
  // drawing outside the part being composed.
  for (int y = dirty.top; y < dirty.bottom && y < 10; ++y)
    for (int x = dirty.left; x < dirty.right; ++x) {
      // The canvas is stored bottom-up: with a height of 20, row 0 of the scene is stored row 19.
      auto* p = static_cast<std::uint8_t*>(bits) + (height - 1 - y) * stride + x * 3;
      p[0] = 0;
      p[1] = 0xFF;
      p[2] = 0;
    }
}

// Greater depths are painted first, so the order is the background, red at 300, the green band at
// 200, blue at 100 and then the pair at 50. The pixels are read where two of these overlap, or
// where a sprite must be absent.
TEST(SpriteEngineTest, SpritesAndCallbacksAreComposedInDepthOrder) {
  Scene scene(40, 20);
  BITMAPINFOHEADER* background = scene.Solid(40, 20, 0x202020);
  BackgroundSetDibFromPtr(scene.Get(), background);
  const int deep = scene.SolidSprite(0, 0, 10, 0xFF0000, 300);   // red, under the band
  const int near = scene.SolidSprite(10, 0, 10, 0x0000FF, 100);  // blue, over it
  const int first = scene.SolidSprite(20, 0, 10, 0xFFFF00, 50);  // equal depths: the lower id under
  const int second = scene.SolidSprite(25, 5, 10, 0x00FFFF, 50);
  scene.SolidSprite(30, 15, 5, 0xFFFFFF, -1);     // never painted
  scene.SolidSprite(35, 15, 5, 0xFFFFFF, 40000);  // never painted
  RegisterDrawCallback(scene.Get(), &FillGreen, 200, 200, nullptr);
  scene.Compose();
  EXPECT_EQ(scene.At(5, 5), 0x00FF00u) << "the band covers the deeper sprite";
  EXPECT_EQ(scene.At(5, 15), 0x202020u) << "the background under the band's rows is kept";
  EXPECT_EQ(scene.At(15, 5), 0x0000FFu) << "the nearer sprite covers the band";
  EXPECT_EQ(scene.At(27, 7), 0x00FFFFu) << "the higher id is drawn over the lower at equal depths";
  EXPECT_EQ(scene.At(32, 17), 0x202020u) << "a negative depth is never painted";
  EXPECT_EQ(scene.At(37, 17), 0x202020u) << "nor one beyond 32767";
  int id = -1;
  // The point 27, 7 lies in both sprites at depth 50. Painting shows the higher id there while the
  // hit test returns the lower one, so the two differ at equal depths.
  EXPECT_EQ(GetSpriteFromPoint(scene.Get(), 27, 7, &id), 1);
  EXPECT_EQ(id, first) << "the hit test answers the lower id at equal depths";
  // The green band covers this point on the canvas, but the hit test looks at sprites and not at
  // what callbacks drew.
  EXPECT_EQ(GetSpriteFromPoint(scene.Get(), 5, 5, &id), 1);
  EXPECT_EQ(id, deep);
  // The hit test's depth limit is below that of painting, which goes up to 32767.
  ShowSprite(scene.Get(), near, 10, 0, 32000, anchor::kTopLeft);
  EXPECT_EQ(GetSpriteFromPoint(scene.Get(), 15, 5, &id), 0) << "depth 32000 is beyond the hit test";
  // A miss overwrites the caller's id with -1.
  EXPECT_EQ(id, -1);
  (void)second;
}

TEST(SpriteEngineTest, TransparentPixelsAreNotHit) {
  Scene scene(40, 40);
  // The whole picture is in the transparent colour, so the point is inside the sprite's rectangle
  // and still misses.
  const int sprite = scene.SolidSprite(0, 0, 10, 0xFF00FF, 10);
  int id = 7;
  EXPECT_EQ(GetSpriteFromPoint(scene.Get(), 5, 5, &id), 0);
  // Leaves the opaque sprite as the one visible at this place and depth.
  HideSprite(scene.Get(), sprite);
  const int opaque = scene.SolidSprite(0, 0, 10, 0x010101, 10);
  EXPECT_EQ(GetSpriteFromPoint(scene.Get(), 5, 5, &id), 1);
  EXPECT_EQ(id, opaque);
  // A sprite of 10 pixels at 0 covers columns 0 to 9.
  EXPECT_EQ(GetSpriteFromPoint(scene.Get(), 10, 5, &id), 0) << "the right edge is outside";
}

// A 24-bit picture cut from a template is drawn from a copy kept in the
// canvas's order: wherever the sprite stands and whatever part of the scene
// is composed, its opaque pixels land with their colours and its keys
// (magenta, alone, in runs, at the ends of rows and whole rows) leave the
// canvas as it was. Drawn twice, the second time from the kept copy.
TEST(SpriteEngineTest, AKeyedPictureDrawsItsOpaquePixelsWhereverItIsCut) {
  constexpr std::uint32_t kKey = 0xFF00FF, kGround = 0x123456;
  // The cell starts inside the 20 x 12 template and ends at column 15 and row 8, so it has a
  // margin on each side. The margin's 0x0A0B0C differs from the cell's colours, and a wrong offset
  // would show it.
  constexpr int kCellX = 3, kCellY = 2, kWidth = 13, kHeight = 7;
  Scene scene(24, 16);
  BITMAPINFOHEADER* bitmap = scene.Solid(20, 12, 0x0A0B0C);
  // Gives the picture's colour at a cell position, for filling the template and again for checking
  // the canvas. Row 3 is all key, rows 1 and 5 have runs at their ends, and the modulo scatters
  // single keys. Red is 20 + x and green 40 + y, so each opaque pixel differs from the others: 5,
  // 2 gives 25, 42 and 11, or 0x192A0B. Red stays at 32 or less and so cannot form the key by
  // chance.
  const auto colourAt = [](int x, int y) -> std::uint32_t {
    if (y == 3 || (y == 1 && x < 4) || (y == 5 && x >= 9) || (x + 2 * y) % 7 == 0) return kKey;
    return 0x010000u * (20 + x) + 0x000100u * (40 + y) + 0x000001u * (x * y + 1);
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* pixel = dibGetPixelAddress(bitmap, kCellX + x, kCellY + y);
      const std::uint32_t colour = colourAt(x, y);
      pixel[0] = colour >> 16 & 0xFF;  // the game's DIBs hold red, green, blue
      pixel[1] = colour >> 8 & 0xFF;
      pixel[2] = colour & 0xFF;
    }
  }
  const int picture = AddSpriteDibFromTemplate(scene.Get(), AddSpriteTemplate(scene.Get(), bitmap), kCellX, kCellY,
                                               kWidth, kHeight);
  const int sprite = AddSprite(scene.Get());
  SetSpriteSpriteDib(scene.Get(), sprite, picture);
  struct Case {
    POINT at;
    RECT composed;
  };
  // The first three compose the whole 24 x 16 scene with the sprite uncut, cut at the left and
  // top, then cut at the right and bottom. The others cut it by the composed part, whose edges are
  // inclusive: with the sprite at 4, 4, the part {0, 0, 4, 15} leaves the picture's first column
  // alone.
  const Case cases[] = {{{2, 3}, {0, 0, 23, 15}},   {{-5, -2}, {0, 0, 23, 15}}, {{15, 12}, {0, 0, 23, 15}},
                        {{4, 4}, {7, 5, 12, 8}},    {{4, 4}, {0, 0, 4, 15}},    {{6, 1}, {10, 0, 23, 4}}};
  for (const Case& c : cases) {
    for (int round = 0; round < 2; ++round) {
      ShowSprite(scene.Get(), sprite, c.at.x, c.at.y, 10, anchor::kTopLeft);
      // Restores a known ground before each draw, so a pixel left from the previous round cannot
      // pass for a new one.
      scene.Fill(kGround);
      const RECT& r = c.composed;
      // Composes the given part directly instead of going through the dirty list. The depth range
      // from 0 to kDeepestPaintedDepth takes in the sprite's depth of 10.
      FixupBackground(scene.Get(), r.left, r.top, r.right, r.bottom, &scene->canvas, 0, kDeepestPaintedDepth, 0, 0);
      // ShowSprite marks rectangles that this direct composing does not use up; clearing them
      // keeps them from piling up over the rounds.
      ClearInvalidRects(scene.Get());
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
          // Turns a scene position into a position in the picture; it is negative or too large
          // where the sprite does not reach.
          const int px = x - c.at.x, py = y - c.at.y;
          const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom && px >= 0 &&
                              px < kWidth && py >= 0 && py < kHeight;
          // The test of inside comes first, so colourAt is asked for positions within the picture.
          const std::uint32_t expected = inside && colourAt(px, py) != kKey ? colourAt(px, py) : kGround;
          ASSERT_EQ(scene.At(x, y), expected) << "at " << x << "," << y << " sprite at " << c.at.x << ","
                                              << c.at.y << " round " << round;
        }
      }
    }
  }
}

TEST(SpriteEngineTest, TablesAndIdsHaveLimits) {
  Scene scene(10, 10);
  BITMAPINFOHEADER* picture = scene.Solid(4, 4, 1);
  // One picture can be added repeatedly, and each addition gets the next index, so the table fills
  // without further bitmaps.
  for (int i = 0; i < kMostTemplates; ++i) EXPECT_EQ(AddSpriteTemplate(scene.Get(), picture), i);
  EXPECT_EQ(AddSpriteTemplate(scene.Get(), picture), -1);
  // A negative index is ignored; the count below shows that no entry was removed.
  DeleteSpriteTemplate(scene.Get(), -1);
  EXPECT_EQ(scene->templateCount, kMostTemplates);
  // Here 1 means the background was taken and 0 that it was refused, the reverse of the calls in
  // this test where 0 is success.
  EXPECT_EQ(BackgroundSetDibFromPtr(scene.Get(), picture), 1);
  EXPECT_EQ(BackgroundSetDibFromPtr(scene.Get(), nullptr), 0);
  EXPECT_EQ(scene->background, picture) << "a null background leaves the old one";
  // DeleteSprite gives -2 for a negative id or when no sprite is in use, and -1 for an id beyond
  // the existing sprite.
  EXPECT_EQ(DeleteSprite(scene.Get(), -1), -2);
  EXPECT_EQ(DeleteSprite(scene.Get(), 3), -2) << "no sprite in use";
  const int sprite = AddSprite(scene.Get());
  EXPECT_EQ(DeleteSprite(scene.Get(), sprite + 1), -1);
  EXPECT_EQ(HideSprite(scene.Get(), sprite), 0) << "a new sprite is hidden";
  EXPECT_EQ(IsSpriteVisible(scene.Get(), -4), 0);
  // Empties the sprite table again, so the loop below can expect ids from 0 upward.
  EXPECT_EQ(DeleteSprite(scene.Get(), sprite), 0);
  for (int i = 0; i < kMostSprites; ++i) ASSERT_EQ(AddSprite(scene.Get()), i);
  EXPECT_EQ(AddSprite(scene.Get()), -1);
  for (int i = 0; i < kMostSpriteDibs; ++i) ASSERT_EQ(AddSpriteDib(scene.Get(), picture), i);
  EXPECT_EQ(AddSpriteDib(scene.Get(), picture), -1);
  EXPECT_EQ(AddSpriteDibFromTemplate(scene.Get(), 0, 0, 0, 2, 2), -1) << "no free record";
  // Frees one record in the middle of the full table; it is the place the last call must get.
  EXPECT_EQ(DeleteSpriteDib(scene.Get(), 3), 0);
  // kMostTemplates is the first index past the table. The refusal must not use up the freed
  // record, since the next call still receives 3.
  EXPECT_EQ(AddSpriteDibFromTemplate(scene.Get(), kMostTemplates, 0, 0, 2, 2), -1) << "no such template";
  EXPECT_EQ(AddSpriteDibFromTemplate(scene.Get(), 0, 0, 0, 2, 2), 3);
}

TEST(SpriteEngineTest, PicturesThatDoNotHoldTheirCellsAreNotRead) {
  // Cells beyond their template, 4-bit and 1 x 1 pictures, a very wide
  // one: nothing is read outside a bitmap (the sanitizer build watches).
  Scene scene(64, 64);
  scene.Fill(0x333333);
  BITMAPINFOHEADER* small = scene.Solid(8, 8, 0xFF0000);
  const int templateIndex = AddSpriteTemplate(scene.Get(), small);
  // The ids are not checked: a picture may be refused when added or skipped when drawn, as long as
  // it neither appears nor is hit. For the first one, 4 + 20 = 24 columns are asked of a template
  // that has 8.
  const struct {
    const char* what;
    int dib;
  } cases[] = {
      {"a cell larger than its template", AddSpriteDibFromTemplate(scene.Get(), templateIndex, 4, 4, 20, 20)},
      {"a cell beside its template", AddSpriteDibFromTemplate(scene.Get(), templateIndex, 9, 0, 4, 4)},
      {"a cell at a negative place", AddSpriteDibFromTemplate(scene.Get(), templateIndex, -2, -2, 4, 4)},
      {"a 4-bit picture", AddSpriteDib(scene.Get(), scene.Solid(16, 16, 3, 4))},
      {"a null picture", AddSpriteDib(scene.Get(), nullptr)},
  };
  for (const auto& c : cases) {
    const int sprite = AddSprite(scene.Get());
    SetSpriteSpriteDib(scene.Get(), sprite, c.dib);
    ShowSprite(scene.Get(), sprite, 30, 30, 10, anchor::kCentre);
    scene.Compose();
    int id = -1;
    EXPECT_EQ(GetSpriteFromPoint(scene.Get(), 30, 30, &id), 0) << c.what;
    // The fill colour must still be there, so composing drew nothing of the picture at the
    // sprite's anchor point.
    EXPECT_EQ(scene.At(30, 30), 0x333333u) << c.what;
    // Keeps this sprite out of the next case, which uses the same point.
    HideSprite(scene.Get(), sprite);
  }
  // A smaller picture given after the sprite was shown: its old rectangle
  // is not read beyond the new picture.
  const int shrunk = scene.SolidSprite(40, 2, 20, 0xFFFF00, 10);
  // The sprite was shown with a 20-pixel picture, covering 40 to 59 by 2 to 21, and now holds a
  // single pixel. Nothing was composed in between, so yellow at 45, 10 could come from the old
  // picture alone.
  SetSpriteSpriteDib(scene.Get(), shrunk, AddSpriteDib(scene.Get(), scene.Solid(1, 1, 0x00FF00)));
  scene.Compose();
  EXPECT_EQ(scene.At(40, 2), 0x00FF00u) << "the new picture's pixel is drawn";
  EXPECT_EQ(scene.At(45, 10), 0x333333u) << "and nothing of the old rectangle";
  int hit = -1;
  // The hit test must also respect the new picture's size: 45, 10 is 5 columns and 8 rows from its
  // one pixel.
  EXPECT_EQ(GetSpriteFromPoint(scene.Get(), 45, 10, &hit), 0);
  HideSprite(scene.Get(), shrunk);
  // With inclusive edges this sprite's rectangle has left equal to right and top equal to bottom;
  // it must still count as one pixel and not as empty.
  const int tiny = scene.SolidSprite(2, 2, 1, 0x00FF00, 10);
  const int wide = AddSprite(scene.Get());
  // A row takes 30000 * 3 = 90000 bytes, more than a 16-bit number can hold. Shown from x = -100,
  // the 64 visible columns are 100 to 163 of the picture.
  SetSpriteSpriteDib(scene.Get(), wide, AddSpriteDib(scene.Get(), scene.Solid(30000, 2, 0x0000FF)));
  ShowSprite(scene.Get(), wide, -100, 40, 10, anchor::kTopLeft);
  scene.Compose();
  EXPECT_EQ(scene.At(2, 2), 0x00FF00u);
  // The last column of the scene and the lower of the picture's two rows, the far corner of what
  // is visible.
  EXPECT_EQ(scene.At(63, 41), 0x0000FFu);
  (void)tiny;
}

}  // namespace
