// Images: layers, their pixels, and making images from pixels, worlds,
// other images and pictures.
#include "CImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "QDOffscreen.h"
#include "QDTransfer.h"
#include "StSaveQD.h"

namespace {

constexpr OSStatus kDepthNotSupported = -157;
constexpr OSStatus kOutOfMemory = -108;
// The sides of a world are QuickDraw coordinates.
constexpr unsigned long kLongestSide = 32767;

// One depth as QuickDraw and as CImageBuffer name it. The two formats must describe the same
// bytes, because both look at one block of memory.
struct DepthLayout {
  uint32_t pixelFormat;
  IBPixelFormat bufferFormat;
  unsigned long bytesPerPixel;
};

bool LayoutOfDepth(unsigned short depth, DepthLayout* layout) {
  switch (depth) {
    case 8: *layout = {k8IndexedGrayPixelFormat, kIBFormatAlpha8, 1}; return true;
    case 16: *layout = {k16BE555PixelFormat, kIBFormatARGB1555, 2}; return true;
    case 32: *layout = {k32ARGBPixelFormat, kIBFormatARGB8888, 4}; return true;
    default: return false;
  }
}

bool IsEmptyRect(const CRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

}  // namespace

const RGBColor CImage::smTransparentColor{65535, 0, 65535};

short CImage::WholeDotsPerInch(int32_t fixed) {
  // Adds half a unit before dropping the fraction: 72.5 is 0x00488000, becomes 0x00490000 and
  // gives 73. The sum is 64-bit because the largest input would overflow 32 bits; it rounds to
  // 32768, which the clamp brings to 32767.
  const int64_t rounded = (int64_t{fixed} + 0x8000) >> 16;
  return static_cast<short>(
      std::clamp<int64_t>(rounded, std::numeric_limits<short>::min(), std::numeric_limits<short>::max()));
}
const ColourRGBA CImage::kTransparantColour{255, 255, 255, 0};

CImage::CImage(unsigned long width, unsigned long height, unsigned long depth, unsigned long layers) {
  InitMembers();
  if (width != 0 && height != 0) {
    CreateEmpty(CRect(0, 0, static_cast<short>(width), static_cast<short>(height)), static_cast<short>(depth), layers);
  } else {
    SetLayerCount(layers);
  }
}

// A subclass is already gone at this point, so the virtual DisposePixels reached from here is
// CImage's own version.
CImage::~CImage() { DisposeLayers(); }

// Discards all existing layers and their pixels first. The three vectors grow together, so one
// index finds a layer's world, memory and buffer.
void CImage::SetLayerCount(unsigned long count) {
  DisposeLayers();
  for (unsigned long layer = 0; layer < count; ++layer) {
    mLayerWorlds.push_back(nullptr);
    mLayerMemories.push_back(std::make_unique<CMemBuffer>(0, 16));
    mLayerBuffers.push_back(std::make_unique<CImageBuffer>());
  }
  mLayerCount = count;
  // The last layer becomes current, index 2 for a count of 3. Zero is handled apart because count
  // - 1 would wrap round.
  mCurrentLayer = count > 0 ? count - 1 : 0;
  mCurrentMemory = count > 0 ? mLayerMemories.back().get() : nullptr;
  mCurrentBuffer = count > 0 ? mLayerBuffers.back().get() : nullptr;
  mCurrentWorld = nullptr;
}

void CImage::DisposeEveryLayersPixels() {
  for (unsigned long layer = 0; layer < mLayerWorlds.size(); ++layer) {
    MakeLayerCurrent(layer);
    DisposePixels();
  }
}

void CImage::DisposeLayers() {
  // Must come before the vectors are cleared: the worlds are plain pointers that clearing would
  // not dispose of, and DisposePixels still uses the memories and buffers.
  DisposeEveryLayersPixels();
  mLayerWorlds.clear();
  mLayerMemories.clear();
  mLayerBuffers.clear();
  mLayerCount = 0;
  mCurrentWorld = nullptr;
  mCurrentMemory = nullptr;
  mCurrentBuffer = nullptr;
}

bool CImage::SetCurrentLayer(unsigned long layer) {
  if (layer >= mLayerWorlds.size()) return false;
  MakeLayerCurrent(layer);
  return true;
}

// The caller checks the index. The current pointers are copies of the vector entries, so they have
// to change together with it.
void CImage::MakeLayerCurrent(unsigned long layer) {
  mCurrentLayer = layer;
  mCurrentWorld = mLayerWorlds[layer];
  mCurrentMemory = mLayerMemories[layer].get();
  mCurrentBuffer = mLayerBuffers[layer].get();
}

void CImage::InitMembers() {
  mNaturalBounds = CRect();
  mQuality = 1024;
  mLayerCount = 0;
  mCurrentLayer = 0;
  mDepth = 0;
  mSourceDepth = 0;
  mDescriptionSize = 0;
  mDataSize = 0;
  mResolution = CSize(0, 0);
  mTypeText.Empty();
}

OSStatus CImage::AllocatePixels(unsigned long width, unsigned long height, unsigned short depth,
                                unsigned long rowBytes, const void* data) {
  // The old pixels go before anything is checked, so a refused depth or size also leaves the layer
  // without pixels.
  DisposePixels();
  DepthLayout layout;
  if (!LayoutOfDepth(depth, &layout)) return kDepthNotSupported;
  if (mCurrentMemory == nullptr || width > kLongestSide || height > kLongestSide) return paramErr;
  mDepth = static_cast<short>(depth);
  const unsigned long rows = rowBytes != 0 ? rowBytes : width * layout.bytesPerPixel;
  // Multiplied in 64 bits so that the limit can be tested. With rowBytes 0 the limit is not
  // reached: 32767 by 32767 at 32 bits takes 4,294,705,156 bytes, just below it. A larger rowBytes
  // from the caller can pass it.
  const uint64_t dataSize = uint64_t{height} * rows;
  if (dataSize > UINT32_MAX || !mCurrentMemory->SetBufferSize(static_cast<unsigned long>(dataSize), true)) {
    return kOutOfMemory;
  }
  mDataSize = static_cast<unsigned long>(dataSize);
  mRowBytes = rows;
  mWorldBounds = CRect(0, 0, static_cast<short>(width), static_cast<short>(height));
  OpaqueGrafPtr* world = nullptr;
  // The world does not own its pixels but draws straight into the layer's memory, so that block
  // must outlive it.
  const QDErr made = NewGWorldFromPtr(&world, layout.pixelFormat, &mWorldBounds, nullptr, nullptr, kNativeEndianPixMap,
                                      mCurrentMemory->GetBufferData(0), static_cast<int32_t>(rows));
  if (made != noErr) {
    mCurrentMemory->SetBufferSize(0, false);
    return made;
  }
  mCurrentWorld = world;
  // The vector entry must follow mCurrentWorld; otherwise switching layers and back would lose the
  // world, and it would not be disposed of.
  mLayerWorlds[mCurrentLayer] = world;
  if (data != nullptr) {
    // Copies height times row bytes, so the caller's data must include any padding, the last row's
    // too.
    std::memcpy(mCurrentMemory->GetBufferData(0), data, mDataSize);
  } else if (mCurrentLayer != 0) {
    FillColourRGBA(kTransparantColour);
  } else {
    FillWhite();
  }
  mCurrentBuffer->SetImage(static_cast<uint32_t>(width), static_cast<uint32_t>(height), layout.bufferFormat,
                           static_cast<uint32_t>(rows), mCurrentMemory->GetBufferData(0));
  return noErr;
}

void CImage::DisposePixels() {
  // The buffer and the world both point into the layer's memory, so they let go of it before it is
  // emptied. The null checks make this harmless without layers or when repeated.
  if (mCurrentBuffer != nullptr) mCurrentBuffer->SetImage(0, 0, kIBFormatNone, 0, static_cast<void*>(nullptr));
  if (mCurrentWorld != nullptr) {
    DisposeGWorld(mCurrentWorld);
    mCurrentWorld = nullptr;
    mLayerWorlds[mCurrentLayer] = nullptr;
  }
  if (mCurrentMemory != nullptr) mCurrentMemory->SetBufferSize(0, false);
}

void CImage::Dispose() {
  DisposePixels();
  InitMembers();
}

void CImage::UpdateFromImageBuffer() {
  PixMapHandle pixMap = GetPixMap();
  if (pixMap != nullptr) DescribeFromPixMap(pixMap);
}

void CImage::DescribeFromPixMap(PixMap** pixMap) {
  Rect bounds;
  GetPixBounds(pixMap, &bounds);
  mNaturalBounds = bounds;
  mWorldBounds = bounds;
  mDepth = GetPixDepth(pixMap);
  mSourceDepth = mDepth;
  mRowBytes = GetPixRowBytes(pixMap);
  mDataSize = static_cast<unsigned long>(bounds.bottom - bounds.top) * mRowBytes;
  mResolution = CSize(WholeDotsPerInch((*pixMap)->hRes), WholeDotsPerInch((*pixMap)->vRes));
}

OSStatus CImage::CreateEmpty(const CRect& bounds, short depth, unsigned long layers) {
  DisposeLayers();
  // InitMembers zeroes the layer count and current index, so it has to run before SetLayerCount
  // sets them.
  InitMembers();
  SetLayerCount(layers);
  OSStatus result = noErr;
  for (unsigned long layer = 0; layer < layers; ++layer) {
    MakeLayerCurrent(layer);
    result = AllocatePixels(static_cast<unsigned long>(bounds.right - bounds.left),
                            static_cast<unsigned long>(bounds.bottom - bounds.top), static_cast<unsigned short>(depth),
                            0, nullptr);
    // Fills in what AllocatePixels does not set: natural bounds, source depth and resolution. Only
    // the size of the requested bounds survives, so (10, 20, 110, 70) becomes (0, 0, 100, 50).
    if (result == noErr) UpdateFromImageBuffer();
  }
  if (result != noErr) DisposeLayers();
  return result;
}

OSStatus CImage::CreateFromData(unsigned long width, unsigned long height, IBPixelFormat format,
                                unsigned long rowBytes, const void* data) {
  DisposePixels();
  InitMembers();
  // A throwaway 1 by 1 buffer, made only to ask how many bits a pixel of this format has.
  const CImageBuffer description(1, 1, format, 0, static_cast<const void*>(nullptr));
  const OSStatus result =
      AllocatePixels(width, height, static_cast<unsigned short>(description.GetPixelBits()), rowBytes, data);
  if (result != noErr) DisposePixels();
  return result;
}

OSStatus CImage::CreateFromGWorld(OpaqueGrafPtr* world) {
  DisposePixels();
  InitMembers();
  PixMapHandle pixMap = GetGWorldPixMap(world);
  if (pixMap == nullptr) return paramErr;
  LockPortBits(world);
  // Comes first because the size, depth and row bytes given to AllocatePixels are read from the
  // fields set here. AllocatePixels then moves the world bounds to the origin, while the natural
  // bounds keep the source world's offset.
  DescribeFromPixMap(pixMap);
  OSStatus result = paramErr;
  // The :: is needed, since the plain name would find CImage's own LockPixels. The base address
  // may be used only while the pixels are locked; if locking fails, the result stays paramErr.
  if (::LockPixels(pixMap)) {
    result = AllocatePixels(static_cast<unsigned long>(mWorldBounds.right - mWorldBounds.left),
                            static_cast<unsigned long>(mWorldBounds.bottom - mWorldBounds.top),
                            static_cast<unsigned short>(mDepth), mRowBytes, GetPixBaseAddr(pixMap));
    ::UnlockPixels(pixMap);
  }
  UnlockPortBits(world);
  return result;
}

void CImage::CreateFromImage(CImage* other, const CRect& bounds, const CRect& target, const CRect& source) {
  if (other == nullptr) return;
  const CRect imageBounds = IsEmptyRect(bounds) ? other->mWorldBounds : bounds;
  const CRect sourceRect = IsEmptyRect(source) ? imageBounds : source;
  const CRect targetRect = IsEmptyRect(target) ? imageBounds : target;
  if (CreateEmpty(imageBounds, other->mDepth, 1) != noErr) return;
  // Draw works on the current port, so this object makes the new image that port. If its pixels
  // cannot be locked, the image stays white.
  StDrawInImage drawing(this);
  if (drawing.IsLocked()) other->Draw(&sourceRect, &targetRect, srcCopy);
}

OSStatus CImage::CreateFromPicture(Picture** picture) {
  if (picture == nullptr) return kOutOfMemory;
  Rect frame;
  QDGetPictureBounds(picture, &frame);
  OSStatus result = CreateEmpty(frame, 32, 1);
  if (result == noErr) {
    // The inner block ends the drawing before DisposePixels can run below, so the world is no
    // longer the current port or locked when it is disposed of. The clip, declared later, is
    // destroyed first, while the image is still the port.
    StDrawInImage drawing(this);
    StSaveQDClip clip(mNaturalBounds);
    // The natural bounds were read back from the new world and start at the origin, so a picture
    // framed elsewhere still lands inside the pixels.
    DrawPicture(picture, &mNaturalBounds);
    // Pixels that could not be decoded are reported, not left white.
    result = QDError();
  }
  if (result != noErr) DisposePixels();
  return result;
}

bool CImage::LockPixels(bool* wasLocked) {
  PixMapHandle pixMap = GetPixMap();
  if (pixMap == nullptr) return false;
  // Read before locking, as afterwards the state would show locked every time. Without pixels
  // wasLocked is left untouched.
  if (wasLocked != nullptr) *wasLocked = (GetPixelsState(pixMap) & pixelsLocked) != 0;
  return ::LockPixels(pixMap);
}

void CImage::UnlockPixels() {
  if (mCurrentWorld != nullptr) ::UnlockPixels(GetGWorldPixMap(mCurrentWorld));
}

OpaqueGrafPtr* CImage::GetGWorld() { return mCurrentWorld; }

PixMap** CImage::GetPixMap() { return mCurrentWorld != nullptr ? GetGWorldPixMap(mCurrentWorld) : nullptr; }

CString CImage::GetCacheKey() const { return CString(); }

StImageLocker::StImageLocker(CImage* image) : mImage(image) {
  if (image != nullptr) mLocked = image->LockPixels(&mWasLocked);
}

StImageLocker::~StImageLocker() {
  // Lets lockers nest: an inner one finds the pixels locked and leaves them so, and the outer one
  // unlocks. UnlockPixels acts on the current layer, so the layer must not change while a locker
  // lives.
  if (mLocked && !mWasLocked) mImage->UnlockPixels();
}

StDrawInImage::StDrawInImage(CImage* image) : mLocker(image) {
  if (!mLocker.IsLocked()) return;
  GetGWorld(&mSavedWorld, &mSavedDevice);
  // An offscreen world brings its own device, hence the null.
  SetGWorld(image->GetGWorld(), nullptr);
}

StDrawInImage::~StDrawInImage() {
  // Runs before mLocker is destroyed, so the previous port is back before the image's pixels are
  // unlocked.
  if (mLocker.IsLocked()) SetGWorld(mSavedWorld, mSavedDevice);
}
