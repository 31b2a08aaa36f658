// Pixel formats: attribute lists read into buffer sizes, matched with the
// driver's configurations.
#include <set>

#include "agl_context.h"

namespace {

// The log of what callers asked for, in call order, refused requests included. It grows until
// ClearPixelFormatRequests.
std::vector<aglhost::PixelFormatRequest>& Requests() {
  static std::vector<aglhost::PixelFormatRequest> requests;
  return requests;
}

// The formats handed out and not yet destroyed. A handle is looked up here by its address, so a
// wrong one is noticed without being dereferenced.
std::set<AGLPixelFormat>& LiveFormats() {
  static std::set<AGLPixelFormat> formats;
  return formats;
}

// What an attribute list asks for. sampleBuffers and sizes.samples are settled against each other
// only after the whole list is read, as they may come in either order.
struct FormatRequest {
  aglhost::egl::BufferSizes sizes;
  bool fullScreen = false;
  bool sampleBuffers = false;
  GLint rendererID = 0;  // 0: any
};

// Reads the list up to AGL_NONE; false for an unknown attribute.
bool ReadAttributes(const GLint* attribute, FormatRequest& request) {
  // A key with a value steps onto that value itself, and the loop then steps to the next key. For
  // AGL_DEPTH_SIZE, 16, AGL_NONE the depth becomes 16 and the loop ends. Each such key must have
  // its value after it.
  for (; *attribute != AGL_NONE; ++attribute) {
    switch (*attribute) {
      case AGL_RGBA:
      case AGL_DOUBLEBUFFER:  // front and back buffer are one (AGL.h)
      case AGL_ACCELERATED:
      case AGL_NO_RECOVERY:
        break;
      case AGL_FULLSCREEN: request.fullScreen = true; break;
      case AGL_RED_SIZE: request.sizes.red = *++attribute; break;
      case AGL_GREEN_SIZE: request.sizes.green = *++attribute; break;
      case AGL_BLUE_SIZE: request.sizes.blue = *++attribute; break;
      case AGL_ALPHA_SIZE: request.sizes.alpha = *++attribute; break;
      case AGL_DEPTH_SIZE: request.sizes.depth = *++attribute; break;
      case AGL_STENCIL_SIZE: request.sizes.stencil = *++attribute; break;
      case AGL_SAMPLE_BUFFERS_ARB: request.sampleBuffers = *++attribute > 0; break;
      case AGL_SAMPLES_ARB: request.sizes.samples = *++attribute; break;
      case AGL_RENDERER_ID: request.rendererID = *++attribute; break;
      default: return false;
    }
  }
  return true;
}

// An empty list passes: a caller that names no devices accepts any.
bool AreDisplayDevices(const std::vector<AGLDevice>& devices) {
  for (AGLDevice device : devices) {
    DisplayIDType id = 0;
    if (DMGetDisplayIDByGDevice(device, &id, false) != noErr) return false;
  }
  return true;
}

// The generic renderer, or one that the renderer information lists for
// the devices.
bool IsRendererOf(GLint rendererID, const std::vector<AGLDevice>& devices) {
  if (rendererID == 0 || rendererID == AGL_RENDERER_GENERIC_ID) return true;
  // With no devices the count is 0 and the list holds every renderer.
  AGLRendererInfo list = aglQueryRendererInfo(devices.data(), static_cast<GLint>(devices.size()));
  bool found = false;
  for (AGLRendererInfo info = list; info != nullptr && !found; info = aglNextRendererInfo(info)) {
    GLint id = 0;
    found = aglDescribeRenderer(info, AGL_RENDERER_ID, &id) && id == rendererID;
  }
  // Frees the whole chain, so it needs the head and not the entry where the search stopped. A null
  // list is fine for both the loop and this call.
  aglDestroyRendererInfo(list);
  return found;
}

}  // namespace

AGLPixelFormat aglChoosePixelFormat(const AGLDevice* devices, GLint count, const GLint* attributes) {
  aglhost::PixelFormatRequest record;
  for (GLint index = 0; devices != nullptr && index < count; ++index) record.devices.push_back(devices[index]);
  for (const GLint* attribute = attributes; attribute != nullptr && *attribute != AGL_NONE; ++attribute) {
    record.attributes.push_back(*attribute);
  }
  // Logged before any check, so that a refused request can be looked up as well.
  Requests().push_back(record);

  FormatRequest request;
  if (attributes == nullptr || !ReadAttributes(attributes, request)) {
    aglhost::SetError(AGL_BAD_ATTRIBUTE);
    return nullptr;
  }
  if (!AreDisplayDevices(record.devices)) {
    aglhost::SetError(AGL_BAD_GDEV);
    return nullptr;
  }
  // A sample count without sample buffers is dropped: samples 4 alone becomes 0. Sample buffers
  // without a count get 1, which still makes ChooseConfig ask for a multisample buffer.
  if (!request.sampleBuffers) request.sizes.samples = 0;
  if (request.sampleBuffers && request.sizes.samples < 1) request.sizes.samples = 1;
  // The screen is 32-bit: a format that names no colour sizes gets its depth.
  if (request.sizes.red == 0 && request.sizes.green == 0 && request.sizes.blue == 0) {
    request.sizes.red = request.sizes.green = request.sizes.blue = 8;
  }
  // An unmatched renderer, like an unmatched configuration below, returns null without setting an
  // AGL error.
  if (!IsRendererOf(request.rendererID, record.devices)) return nullptr;
  const std::optional<EGLConfig> config = aglhost::egl::ChooseConfig(request.sizes);
  if (!config) return nullptr;
  auto* format = new AGLPixelFormatRecord{*config, request.fullScreen};
  LiveFormats().insert(format);
  return format;
}

void aglDestroyPixelFormat(AGLPixelFormat format) {
  // Erasing first decides whether the handle may be deleted. Null, foreign and already destroyed
  // handles aren't in the set and end as AGL_BAD_PIXELFMT.
  if (LiveFormats().erase(format) != 0) {
    delete format;
  } else {
    aglhost::SetError(AGL_BAD_PIXELFMT);
  }
}

bool aglhost::IsLivePixelFormat(AGLPixelFormat format) { return LiveFormats().count(format) != 0; }

// Refers to the log itself, so later choices and a clear show through it.
const std::vector<aglhost::PixelFormatRequest>& aglhost::PixelFormatRequests() { return Requests(); }

void aglhost::ClearPixelFormatRequests() { Requests().clear(); }
