// What the screen device's renderers offer the device, and the frame
// statistics all devices share.
#include "AGLRenderer.h"
#include "CDisplayManager.h"
#include "VxnDirect3DDevice.h"

namespace Vexilon {

// The statistics are built on the first call and live until the program ends, so the reference
// stays valid for every caller.
COpenGLProfiler& VxnDirect3DDevice::GetStats() {
  static COpenGLProfiler stats;
  return stats;
}

bool VxnDirect3DDevice::CanAccelerate() {
  CDisplayRef screen = CDisplayManager::GetScreenDevice();
  const AGLDevice device = screen.GetGDHandle();
  AGLRendererInfo renderers = aglQueryRendererInfo(&device, 1);
  bool accelerated = false;
  // The walk ends at the first accelerated renderer. The head of the list stays in its own
  // variable because the whole list is freed from it afterwards.
  for (AGLRendererInfo renderer = renderers; renderer != nullptr && !accelerated;
       renderer = aglNextRendererInfo(renderer)) {
    GLint value = 0;
    accelerated = aglDescribeRenderer(renderer, AGL_ACCELERATED, &value) && value != 0;
  }
  aglDestroyRendererInfo(renderers);
  return accelerated;
}

// A screen with software renderers alone reports 0, whatever memory its card has.
unsigned long VxnDirect3DDevice::GetAvailableTexRAM() {
  if (!CanAccelerate()) return 0;
  CDisplayRef screen = CDisplayManager::GetScreenDevice();
  return CDisplayManager::GetTextureRAM(screen);
}

}  // namespace Vexilon
