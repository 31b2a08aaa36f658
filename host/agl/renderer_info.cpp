// AGL renderer information over the renderer model.
#include <algorithm>
#include <limits>
#include <utility>
#include <memory>
#include <optional>

#include "AGLRenderer.h"
#include "glx_query.h"

struct AGLRendererInfoRecord {
  aglhost::Renderer renderer;
  AGLRendererInfoRecord* next = nullptr;
};

namespace {

// The renderer ids of the makers the Mac told apart.
GLint RendererIDOfVendor(unsigned int vendor) {
  switch (vendor) {
    case 0x1002: return 0x00021000;  // ATI
    case 0x10DE: return 0x00022000;  // NVIDIA
    case 0x8086: return 0x00024000;  // Intel
    default: return kAGLRendererAcceleratedID;
  }
}

// Megabytes to bytes, within what a GLint holds.
GLint MegabytesToBytes(unsigned int megabytes) {
  const unsigned long long bytes = static_cast<unsigned long long>(megabytes) << 20;
  return static_cast<GLint>(std::min<unsigned long long>(bytes, std::numeric_limits<GLint>::max()));
}

std::optional<std::vector<aglhost::Renderer>>& Renderers() {
  static std::optional<std::vector<aglhost::Renderer>> renderers;
  return renderers;
}

const std::vector<aglhost::Renderer>& TheRenderers() {
  if (!Renderers()) Renderers() = aglhost::DescribeXServerRenderers();
  return *Renderers();
}

bool Drives(const aglhost::Renderer& renderer, CGDirectDisplayID display) {
  return renderer.displays.empty() ||
         std::find(renderer.displays.begin(), renderer.displays.end(), display) != renderer.displays.end();
}

}  // namespace

std::vector<aglhost::Renderer> aglhost::DescribeXServerRenderers() { return DescribeRenderers(QueryXServerRenderer()); }

std::vector<aglhost::Renderer> aglhost::DescribeRenderers(const std::optional<XServerRenderer>& found) {
  const Renderer software;
  if (!found) return {software};
  // The renderer that drives the screen is the one the program draws with,
  // so it counts as accelerated even when it rasterises on the processor
  // (as under Xvfb): the device code and the start-up checks would
  // otherwise refuse every machine without a graphics card.
  Renderer screen;
  screen.accelerated = true;
  screen.rendererID = RendererIDOfVendor(found->vendorID);
  screen.videoMemory = screen.textureMemory = MegabytesToBytes(found->videoMegabytes);
  return {screen, software};
}

void aglhost::SetRenderers(std::vector<Renderer> renderers) { Renderers() = std::move(renderers); }

AGLRendererInfo aglQueryRendererInfo(const AGLDevice* devices, GLint count) {
  std::vector<CGDirectDisplayID> displays;
  for (GLint index = 0; devices != nullptr && index < count; ++index) {
    DisplayIDType id = 0;
    if (DMGetDisplayIDByGDevice(devices[index], &id, false) != noErr) return nullptr;
    displays.push_back(id);
  }
  AGLRendererInfoRecord* first = nullptr;
  AGLRendererInfoRecord** link = &first;
  for (const aglhost::Renderer& renderer : TheRenderers()) {
    if (!std::all_of(displays.begin(), displays.end(), [&](CGDirectDisplayID id) { return Drives(renderer, id); })) {
      continue;
    }
    *link = new AGLRendererInfoRecord{renderer};
    link = &(*link)->next;
  }
  return first;
}

AGLRendererInfo aglNextRendererInfo(AGLRendererInfo info) { return info != nullptr ? info->next : nullptr; }

GLboolean aglDescribeRenderer(AGLRendererInfo info, GLint attribute, GLint* value) {
  if (info == nullptr || value == nullptr) return 0;
  const aglhost::Renderer& renderer = info->renderer;
  switch (attribute) {
    case AGL_RENDERER_ID: *value = renderer.rendererID; return 1;
    case AGL_ACCELERATED: *value = renderer.accelerated ? 1 : 0; return 1;
    case AGL_COLOR_MODES: *value = renderer.colorModes; return 1;
    case AGL_VIDEO_MEMORY: *value = renderer.videoMemory; return 1;
    case AGL_TEXTURE_MEMORY: *value = renderer.textureMemory; return 1;
    default: return 0;
  }
}

void aglDestroyRendererInfo(AGLRendererInfo info) {
  while (info != nullptr) delete std::exchange(info, info->next);
}
