// The drawing operations of device contexts: each checks that drawing can
// reach anything, then draws inside the drawing bracket.
#include "CHDeviceContext.h"
#include "CHRegion.h"
#include "StRegion.h"

void CHDeviceContext::InvertRegion(const CHRegion* region) {
  if (region == nullptr || !CanDraw()) return;
  CGPoint offset{};
  BeginDrawing(offset, 0x000000, 0xFFFFFF, true);
  StRegion moved;
  CopyRgn(region->GetRegionRef(), moved);
  OffsetRgn(moved, static_cast<int16_t>(offset.x), static_cast<int16_t>(offset.y));
  InvertRgn(moved);
  EndDrawing();
}
