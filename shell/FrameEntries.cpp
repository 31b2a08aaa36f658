#include "FrameEntries.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "WinFiles.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"

Vexilon::IDirect3DDevice8* device = nullptr;

// ---------------------------------------------------------------------------
// Status bar

void statSetPaneSizes(HWND window, int width) {
  auto* frame = reinterpret_cast<tag_CWDATA*>(GetWindowLongA(window, 0));
  if (frame == nullptr || frame->statusBar == nullptr) return;
  tag_STATUSBAR& status = *frame->statusBar;
  constexpr int kEdgePercents[] = {60, 80, 99};
  constexpr int kPartGap = 3;
  int x = status.rect.left;
  for (std::uint32_t part = 0; part < status.count && part < std::size(kEdgePercents); ++part) {
    if (status.parts[part] == nullptr) continue;
    const int edge = status.rect.left + width * kEdgePercents[part] / 100;
    status.parts[part]->left = x;
    status.parts[part]->width = edge - x;
    x = edge + kPartGap;
  }
}
