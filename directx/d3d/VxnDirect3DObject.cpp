/*
 * Answers what the current screen and driver can offer: texture formats by index, depth formats,
 * texture compression and display resolutions. Depth support is worked out afresh on each call
 * from the system, the registry and the video memory, whereas the compression answer is found once
 * and kept in the object. Resolution queries rebuild a list filtered by format each time, so an
 * index means something only together with the format it was counted for.
 */
#include "VxnDirect3DObject.h"

#include "CDisplayManager.h"
#include "COpenGLUtilities.h"
#include "CSystemUtilities.h"
#include "VxnDirect3DConfig.h"
#include "WinRegistry.h"

namespace Vexilon {
namespace {

// The position in this table is the index callers pass, so reordering it renumbers the formats.
// Indexes 6 and 7 hold the unknown format, and GetFormatByIndex still returns true for them; only
// 13 and above end the enumeration.
constexpr VxnSurfaceFormat kTextureFormats[] = {
    kVxnFormatX1R5G5B5, kVxnFormatA1R5G5B5, kVxnFormatX4R4G4B4, kVxnFormatA4R4G4B4, kVxnFormatX8R8G8B8,
    kVxnFormatA8R8G8B8, kVxnFormatUnknown,  kVxnFormatUnknown,  kVxnFormatDXT1,     kVxnFormatDXT3,
    kVxnFormatDXT5,     kVxnFormatV8U8,     kVxnFormatA8};

// Below this much video memory only 16-bit depth is offered.
constexpr unsigned long kDeepDepthVideoMemory = 0xC00000;

bool IsStencilFormat(VxnSurfaceFormat format) {
  return format == kVxnFormatD15S1 || format == kVxnFormatD24S8 || format == kVxnFormatD24X4S4;
}

// The format "ForceZDepth" offers; unknown when the value is absent or
// names no depth.
VxnSurfaceFormat ForcedDepthFormat() {
  DWORD bits = 0;
  if (!Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "ForceZDepth", bits)) return kVxnFormatUnknown;
  switch (bits) {
    case 32: return kVxnFormatD32;
    case 24: return kVxnFormatD24X8;
    case 16: return kVxnFormatD16;
    default: return kVxnFormatUnknown;
  }
}

}  // namespace

bool VxnDirect3DObject::GetFormatByIndex(unsigned long index, VxnSurfaceFormat& format) {
  if (index >= std::size(kTextureFormats)) return false;
  format = kTextureFormats[index];
  return true;
}

// The stencil test comes first, so no amount of memory admits a stencil format off Mac OS X. A
// forced format is added to the usual ones and replaces none: with 8 MB of video memory and
// "ForceZDepth" at 24, both D24X8 and D16 are supported. From 12 MB up the registry value makes no
// difference.
bool VxnDirect3DObject::IsDepthFormatSupported(VxnSurfaceFormat format) {
  if (!CSystemUtilities::IsRunningOnX() && IsStencilFormat(format)) return false;
  const VxnSurfaceFormat forced = ForcedDepthFormat();
  if (forced != kVxnFormatUnknown && forced == format) return true;
  CDisplayRef screen = CDisplayManager::GetScreenDevice();
  if (CDisplayManager::GetTotalVRAM(screen) >= kDeepDepthVideoMemory) return true;
  return format == kVxnFormatD16;
}

bool VxnDirect3DObject::HaveTextureCompression() {
  if (!mCheckedExtensions) CheckExtensions();
  return mGLTextureCompression;
}

void VxnDirect3DObject::CheckExtensions() {
  const char* const kExtension = "GL_EXT_texture_compression_s3tc";
  mGLTextureCompression = COpenGLUtilities::HaveExtension(CString(kExtension));
  // The registry is read after the driver is asked, so that a setting under the extension's name
  // can have the last word.
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirect3DConfigKey, kExtension, mGLTextureCompression);
  mCheckedExtensions = true;
}

unsigned long VxnDirect3DObject::GetResInfoListForFormat(VxnSurfaceFormat format, std::vector<ResInfo>& list) {
  const uint32_t bits = 8 * GetBytesPerElementFromVxnFormat(format);
  list.clear();
  const unsigned long count = CDisplayManager::GetResolutionCount();
  for (unsigned long index = 0; index < count; ++index) {
    ResInfo info;
    if (!CDisplayManager::GetResolution(index, info)) continue;
    // The unknown format lets every depth through; a 4-byte format keeps only 32-bit modes.
    // Skipped modes close up the list: if depths alternate 16, 32, 16, 32, entry 1 of the 32-bit
    // list is the display manager's mode 3.
    if (format != kVxnFormatUnknown && info.depth != bits) continue;
    list.push_back(info);
  }
  return count;
}

OSStatus VxnDirect3DObject::GetResolution(long index, VxnSurfaceFormat format, ResInfo& info) {
  // The current-mode marker is handled before the range check and ignores the format.
  if (index == kCurrentResolution) return CDisplayManager::GetCurrentResolution(info);
  std::vector<ResInfo> list;
  GetResInfoListForFormat(format, list);
  if (index < 0 || static_cast<unsigned long>(index) >= list.size()) return paramErr;
  info = list[static_cast<size_t>(index)];
  return noErr;
}

// Measures the same filtered list that GetResolution indexes, so valid indexes run from 0 to one
// below this count.
unsigned long VxnDirect3DObject::GetResolutionCount(VxnSurfaceFormat format) {
  std::vector<ResInfo> list;
  GetResInfoListForFormat(format, list);
  return list.size();
}

}  // namespace Vexilon
