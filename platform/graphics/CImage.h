// CImage: a picture of one or more layers of pixels, each held at once as a
// QuickDraw offscreen world and as a CImageBuffer over the same block of
// memory. It draws itself into the current port, wraps itself as a
// CoreGraphics image without a copy, turns itself into a picture, and
// loads from and saves to image files through QuickTime.
//
// A layer's pixels are 8-bit grey bytes, 16-bit 1-5-5-5 words or 32-bit
// ARGB words (straight alpha), words in the machine's own byte order.
#pragma once

#include <memory>
#include <vector>

#include "CCoreGraphicsUtilities.h"
#include "CImageBuffer.h"
#include "CMemBuffer.h"
#include "CRect.h"
#include "CString.h"
#include "QDPictures.h"
#include "QuickDraw.h"
#include "QuickTimeComponents.h"

class CFile;

class CImage {
 public:
  // With a width and a height: CreateEmpty of that size; otherwise the
  // layers without pixels. CImage(0, 0, 32, 1) is one empty layer.
  CImage(unsigned long width, unsigned long height, unsigned long depth, unsigned long layers);
  virtual ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // The pixels' background colour for transparent drawing (magenta), and
  // the colour layers after the first are filled with.
  static const RGBColor smTransparentColor;
  static const ColourRGBA kTransparantColour;

  virtual OSStatus CreateFromGWorld(OpaqueGrafPtr* world);
  // The source rectangle of the other image drawn into the target of a new
  // image of the bounds (empty bounds: the other's world bounds; empty
  // source: the bounds; empty target: the bounds), scaled when they differ.
  virtual void CreateFromImage(CImage* other, const CRect& bounds, const CRect& target, const CRect& source);
  // Arguments: load (false: only the description), width and height (0:
  // natural), fit (keep the aspect ratio inside them), angle (0, 90, 180,
  // 270), reserved, depth (8, 16, 32; 0 follows the file).
  virtual OSStatus CreateFromFile(const CFile& file, bool load, short width, short height, bool fit, short angle,
                                  void* reserved, short depth);
  virtual OSStatus CreateFromResource(unsigned long type, short id, bool load, short width, short height, bool fit,
                                      short angle, void* reserved, short depth);
  virtual OSStatus CreateFromGraphicsImporter(ComponentInstance importer, bool load, short width, short height,
                                              bool fit, short angle, void* reserved, short depth);
  virtual void InitMembers();
  // Re-reads the descriptive fields from the current world.
  virtual void UpdateFromImageBuffer();
  virtual void Dispose();
  // Writes the current layer as a file of that type ('PNGf', 'TIFF',
  // 'JPEG', 'BMPf') and gives the file that creator and type.
  virtual OSStatus WriteToFile(const CFile& file, unsigned long type, unsigned long creator, unsigned long quality);
  // False without pixels; otherwise stores whether they were locked before
  // (when wasLocked is not null) and locks them.
  virtual bool LockPixels(bool* wasLocked);
  virtual void UnlockPixels();
  virtual OpaqueGrafPtr* GetGWorld();
  virtual CString GetCacheKey() const;
  // Gives the current layer pixels of that size and depth (8, 16, 32;
  // otherwise -157), copied from data when it is given; rowBytes 0 means
  // width x bytes per pixel.
  virtual OSStatus AllocatePixels(unsigned long width, unsigned long height, unsigned short depth,
                                  unsigned long rowBytes, const void* data);
  virtual void DisposePixels();

  void SetLayerCount(unsigned long count);
  void DisposeLayers();
  unsigned long GetLayerCount() const { return mLayerCount; }
  unsigned long GetCurrentLayer() const { return mCurrentLayer; }
  // Makes a layer current (its world, memory and buffer); false beyond the
  // count.
  bool SetCurrentLayer(unsigned long layer);

  OSStatus CreateEmpty(const CRect& bounds, short depth, unsigned long layers);
  // The bytes copied unchanged: the format chooses only the depth.
  OSStatus CreateFromData(unsigned long width, unsigned long height, IBPixelFormat format, unsigned long rowBytes,
                          const void* data);
  OSStatus CreateFromPicture(Picture** picture);
  // Loads the importer's current image into the current layer.
  OSStatus LoadPixelData(ComponentInstance importer, short width, short height, bool fit, short angle,
                         void* reserved);

  PixMap** GetPixMap();
  CImageBuffer* GetImageBuffer() { return mCurrentBuffer; }
  short GetNaturalWidth() const { return static_cast<short>(mNaturalBounds.right - mNaturalBounds.left); }
  short GetNaturalHeight() const { return static_cast<short>(mNaturalBounds.bottom - mNaturalBounds.top); }
  const CRect& GetNaturalBounds() const { return mNaturalBounds; }
  const CRect& GetWorldBounds() const { return mWorldBounds; }
  short GetDepth() const { return mDepth; }
  short GetSourceDepth() const { return mSourceDepth; }
  unsigned long GetQuality() const { return mQuality; }
  unsigned long GetRowBytes() const { return mRowBytes; }
  unsigned long GetDataSize() const { return mDataSize; }
  unsigned long GetDescriptionSize() const { return mDescriptionSize; }
  const CString& GetTypeText() const { return mTypeText; }
  const CSize& GetResolution() const { return mResolution; }
  // The file type of the image's type text: 'GIFf', 'JPEG', 'PICT', 'BMPf'
  // or '????'.
  unsigned long GetResType() const;

  // Drawing into the current port, black on white, nothing without pixels.
  // Mode 36 (transparent) leaves the magenta pixels undrawn.
  void Draw(const CRect* source, const CRect* destination, short mode);
  void Draw(const CRect& at, bool transparent);
  void Draw(short x, short y, short width, short height, short sourceX, short sourceY);
  // A picture of the whole image for the caller (KillPicture); null
  // without pixels.
  Picture** GetAsPicture();
  // A CoreGraphics image over the current layer's memory (of the part,
  // when given, cut to the pixels), without a copy; the caller releases
  // it. Null without 32-bit pixels or for a part outside them.
  CGImage* GetAsCGImageRef(const CGRect* part);
  // A CoreGraphics context over the current layer's 32-bit pixels for the
  // caller to release; null otherwise.
  CGContext* GetCGContextForDrawing();
  void FillWhite();
  void FillColourRGBA(const ColourRGBA& colour);

 private:
  void MakeLayerCurrent(unsigned long layer);
  // Leaves every layer without pixels; the last one is then current.
  void DisposeEveryLayersPixels();
  // Bounds, depths, row bytes, data size and resolution of the pixel map.
  void DescribeFromPixMap(PixMap** pixMap);
  // A 16.16 resolution rounded to whole dots per inch, held to what a
  // 16-bit resolution field takes.
  static short WholeDotsPerInch(int32_t fixed);

  std::vector<OpaqueGrafPtr*> mLayerWorlds;
  OpaqueGrafPtr* mCurrentWorld = nullptr;
  unsigned long mLayerCount = 0;
  unsigned long mCurrentLayer = 0;
  std::vector<std::unique_ptr<CMemBuffer>> mLayerMemories;
  CMemBuffer* mCurrentMemory = nullptr;
  std::vector<std::unique_ptr<CImageBuffer>> mLayerBuffers;
  CImageBuffer* mCurrentBuffer = nullptr;
  CRect mNaturalBounds;
  short mSourceDepth = 0;
  CRect mWorldBounds;
  unsigned long mQuality = 1024;
  short mDepth = 0;
  unsigned long mDescriptionSize = 0;
  unsigned long mDataSize = 0;
  CString mTypeText;
  unsigned long mRowBytes = 0;
  CSize mResolution;
};

// Locks an image's pixels while it lives; unlocks them at its end unless
// they were locked before.
class StImageLocker {
 public:
  explicit StImageLocker(CImage* image);
  virtual ~StImageLocker();
  StImageLocker(const StImageLocker&) = delete;
  StImageLocker& operator=(const StImageLocker&) = delete;
  bool IsLocked() const { return mLocked; }

 private:
  bool mLocked = false;
  CImage* mImage;
  bool mWasLocked = false;
};

// Draws into an image: its pixels locked and its world the current
// offscreen while it lives (when they locked); the previous world and
// device come back at its end.
class StDrawInImage {
 public:
  explicit StDrawInImage(CImage* image);
  virtual ~StDrawInImage();
  StDrawInImage(const StDrawInImage&) = delete;
  StDrawInImage& operator=(const StDrawInImage&) = delete;
  bool IsLocked() const { return mLocker.IsLocked(); }

 private:
  StImageLocker mLocker;
  OpaqueGrafPtr* mSavedWorld = nullptr;
  GDHandle mSavedDevice = nullptr;
};
