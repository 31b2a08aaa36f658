// Images loaded from image files and resources through graphics importers,
// fitted and turned, one layer per image of the file; and written to files
// through graphics exporters.
#include <cstring>

#include "CFile.h"
#include "CImage.h"
#include "CTextUtilities.h"
#include "ImageCompression.h"
#include "Resources.h"
#include "StSaveQD.h"

namespace {

constexpr OSType kPictureType = 0x50494354;  // 'PICT'

// The depth of the pixels to hold for an image of the source depth.
short DepthForSource(short sourceDepth) {
  // Depths the image does not hold are widened: 24 gives 32 and 8 gives 32, while 16 stays. A grey
  // depth of 40 becomes 8 in the next step and so ends as 32 too.
  short depth = sourceDepth == 24 ? 32 : sourceDepth;
  if (depth > 32) depth = static_cast<short>(depth - 32);  // grey depths
  return depth < 16 ? 32 : depth;
}

// Fixed has 16 bits of whole number and 16 of fraction, so 90 becomes 90 * 65536 = 5898240. The
// value must fit in a short.
Fixed FixedOf(long value) { return static_cast<Fixed>(value * 65536); }

// A description of the importer's current image for the caller; null with
// the error.
ImageDescriptionHandle ReadDescription(ComponentInstance importer, OSStatus* error) {
  // On success the caller owns the handle and disposes it; after an error there is nothing to
  // dispose.
  ImageDescriptionHandle description = nullptr;
  *error = GraphicsImportGetImageDescription(importer, &description);
  return *error == noErr ? description : nullptr;
}

std::string PosixPath(const CFile& file) { return file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(); }

}  // namespace

OSStatus CImage::CreateFromFile(const CFile& file, bool load, short width, short height, bool fit, short angle,
                                void* reserved, short depth) {
  // The old pixels go before the file is looked at, so a failed load does not leave the former
  // image behind.
  DisposePixels();
  InitMembers();
  ComponentInstance importer = nullptr;
  if (OSErr error = GetGraphicsImporterForFile(PosixPath(file), &importer)) return error;
  const OSStatus result = CreateFromGraphicsImporter(importer, load, width, height, fit, angle, reserved, depth);
  // Reached after success and failure alike; the early return above has no importer to close.
  CloseComponent(importer);
  return result;
}

OSStatus CImage::CreateFromResource(unsigned long type, short id, bool load, short width, short height, bool fit,
                                    short angle, void* reserved, short depth) {
  DisposePixels();
  InitMembers();
  Handle resource = GetResource(static_cast<ResType>(type), id);
  if (resource == nullptr) return resNotFound;
  OSStatus result = noErr;
  // A picture resource that is not turned already is a picture handle and needs no importer. With
  // an angle it goes through the importer, whose matrix does the turning.
  if (type == kPictureType && angle == 0) {
    result = CreateFromPicture(reinterpret_cast<PicHandle>(resource));
  } else {
    ComponentInstance importer = nullptr;
    result = OpenADefaultComponent(GraphicsImporterComponentType, static_cast<OSType>(type), &importer);
    if (result == noErr) {
      // The importer reads straight from the resource's handle, so the resource is released after
      // the importer is closed.
      result = GraphicsImportSetDataHandle(importer, resource);
      if (result == noErr) {
        result = CreateFromGraphicsImporter(importer, load, width, height, fit, angle, reserved, depth);
      }
      CloseComponent(importer);
    }
  }
  ReleaseResource(resource);
  return result;
}

// Works in two stages: the facts of the image are read first, and with load false that is all;
// then the pixels are loaded layer by layer. The importer stays the caller's to close.
OSStatus CImage::CreateFromGraphicsImporter(ComponentInstance importer, bool load, short width, short height,
                                            bool fit, short angle, void* reserved, short depth) {
  mNaturalBounds = CRect();
  OSStatus result = GraphicsImportGetNaturalBounds(importer, &mNaturalBounds);
  CodecQ quality = 0;
  if (result == noErr) result = GraphicsImportGetQuality(importer, &quality);
  ImageDescriptionHandle description = nullptr;
  if (result == noErr) description = ReadDescription(importer, &result);
  if (result != noErr) {
    DisposePixels();
    return result;
  }
  mQuality = quality;
  const ImageDescription& facts = **description;
  char typeText[4];
  // The type code is taken apart from its high byte down, so 0x6A706567 becomes the text jpeg,
  // which GetResType compares later.
  for (int i = 0; i < 4; ++i) typeText[i] = static_cast<char>(facts.cType >> (24 - 8 * i));
  mTypeText = CString(typeText, 4, CTextUtilities::GetDefaultTextEncoding());
  mSourceDepth = facts.depth;
  mResolution = CSize(WholeDotsPerInch(facts.hRes), WholeDotsPerInch(facts.vRes));
  // Without a stated data size the unpacked size is reckoned, with rows rounded up to whole bytes:
  // 10 pixels of depth 1 need (10 + 7) / 8 = 2 bytes a row. The natural bounds must have been read
  // by now.
  mDataSize = facts.dataSize != 0 ? static_cast<unsigned long>(facts.dataSize)
                                  : static_cast<unsigned long>((mSourceDepth * GetNaturalWidth() + 7) / 8) *
                                        static_cast<unsigned long>(GetNaturalHeight());
  mDescriptionSize = static_cast<unsigned long>(facts.idSize);
  // The facts are a reference into this handle, so nothing may read them from here on.
  DisposeHandle(reinterpret_cast<Handle>(description));
  // A depth of 0 leaves the choice to the source depth; another value is taken as given.
  mDepth = depth != 0 ? depth : DepthForSource(mSourceDepth);
  if (!load) return noErr;

  unsigned long count = 0;
  result = GraphicsImportGetImageCount(importer, &count);
  if (result != noErr) {
    DisposePixels();
    return result;
  }
  SetLayerCount(count);
  // Every image must load: a file with one that cannot is refused whole,
  // whichever image it is, and no layer keeps pixels.
  for (unsigned long index = 1; index <= count && result == noErr; ++index) {
    result = GraphicsImportSetImageIndex(importer, index);
    if (result != noErr) break;
    // The importer counts images from 1 and the layers count from 0. LoadPixelData fills whichever
    // layer is current, so the switch has to come first.
    MakeLayerCurrent(index - 1);
    result = LoadPixelData(importer, width, height, fit, angle, reserved);
  }
  if (result != noErr) DisposeEveryLayersPixels();
  // Leaves the first layer current after the loop has moved on to the later ones, on failure too.
  if (count > 0) MakeLayerCurrent(0);
  return result;
}

// Loads the importer's current image into the current layer. Relies on CreateFromGraphicsImporter
// having set the natural bounds and the depth.
OSStatus CImage::LoadPixelData(ComponentInstance importer, short width, short height, bool fit, short angle,
                               void*) {
  // A width or height of 0 asks for the natural one, each side on its own.
  short targetWidth = width != 0 ? width : GetNaturalWidth();
  short targetHeight = height != 0 ? height : GetNaturalHeight();
  if (fit) {
    CRect fitted = mNaturalBounds;
    // With fit the wanted sides are the box given to ScaleToFit, and the sides of its result
    // replace them.
    fitted.ScaleToFit(targetWidth, targetHeight);
    targetWidth = static_cast<short>(fitted.right - fitted.left);
    targetHeight = static_cast<short>(fitted.bottom - fitted.top);
  }
  DisposePixels();
  const short depth = mDepth;
  MatrixRecord matrix;
  Rect target{0, 0, targetHeight, targetWidth};
  OSStatus result = noErr;
  if (angle == 0) {
    result = GraphicsImportGetDefaultMatrix(importer, &matrix);
    if (result == noErr) result = GraphicsImportSetMatrix(importer, &matrix);
  } else {
    // The scaling to the target is set first and read back as a matrix, so the turn below is added
    // to it rather than replacing it.
    result = GraphicsImportSetBoundsRect(importer, &target);
    if (result == noErr) result = GraphicsImportGetMatrix(importer, &matrix);
    if (result == noErr) {
      RotateMatrix(&matrix, FixedOf(angle), 0, 0);
      // Turning about the origin moves the image off to negative coordinates, and the shift brings
      // it back. At 90 degrees an image 100 wide and 50 high lies from -50 to 0 across, so it
      // moves right by its height, 50.
      switch (angle) {
        case 180: TranslateMatrix(&matrix, FixedOf(targetWidth), FixedOf(targetHeight)); break;
        case 270: TranslateMatrix(&matrix, 0, FixedOf(targetWidth)); break;
        case 90: TranslateMatrix(&matrix, FixedOf(targetHeight), 0); break;
        default: break;
      }
      result = GraphicsImportSetMatrix(importer, &matrix);
      target = mNaturalBounds;
      // The matrix holds scale, turn and shift together, so the natural bounds sent through it
      // give the final box: 200 x 100 scaled to 100 x 50 and turned by 90 becomes 50 wide and 100
      // high.
      TransformRect(&matrix, &target);
    }
  }
  if (result != noErr) return result;

  ImageDescriptionHandle description = ReadDescription(importer, &result);
  if (result != noErr) return result;
  // A clutID of -1 means the image has no colour table of its own. Otherwise the table is fetched
  // and disposed at once: just the error counts, and it refuses the image before pixels are
  // allocated.
  if ((**description).clutID != -1) {
    CTabHandle table = nullptr;
    result = GetImageDescriptionCTable(description, &table);
    DisposeCTable(table);
  }
  DisposeHandle(reinterpret_cast<Handle>(description));
  if (result != noErr) return result;

  result = AllocatePixels(static_cast<unsigned long>(target.right - target.left),
                          static_cast<unsigned long>(target.bottom - target.top), static_cast<unsigned short>(depth), 0,
                          nullptr);
  if (result != noErr) return result;
  StImageLocker locker(this);
  if (!locker.IsLocked()) return result;
  StSaveQDPort port(GetGWorld());
  StSaveQDClip clip(static_cast<OpaqueRgnHandle*>(nullptr));
  // The importer can be pointed at the offscreen world once AllocatePixels has made it; the draw
  // that follows goes there.
  result = GraphicsImportSetGWorld(importer, GetGWorld(), nullptr);
  if (result == noErr) result = GraphicsImportDraw(importer);
  if (result != noErr) DisposePixels();
  return result;
}

OSStatus CImage::WriteToFile(const CFile& file, unsigned long type, unsigned long creator, unsigned long quality) {
  ComponentInstance exporter = nullptr;
  OSStatus result = OpenADefaultComponent(GraphicsExporterComponentType, static_cast<OSType>(type), &exporter);
  if (result != noErr) return result;
  result = GraphicsExportSetInputGWorld(exporter, GetGWorld());
  if (result == noErr) result = GraphicsExportSetOutputFile(exporter, PosixPath(file));
  if (result == noErr) {
    // TIFF is given a compression method and the quality is not used. For other types the error of
    // setting the quality is not kept, so an exporter that refuses it still writes the file.
    if (type == kQTFileTypeTIFF) {
      result = GraphicsExportSetCompressionMethod(exporter, 1);
    } else {
      GraphicsExportSetCompressionQuality(exporter, static_cast<CodecQ>(quality));
    }
  }
  if (result == noErr) result = GraphicsExportDoExport(exporter, nullptr);
  // Set last, once the export has written the file they apply to; a failed export leaves them
  // alone.
  if (result == noErr) file.SetFileCreatorAndType(static_cast<OSType>(creator), static_cast<OSType>(type));
  CloseComponent(exporter);
  return result;
}

unsigned long CImage::GetResType() const {
  // Stands for the types not listed below. The codes compared are four characters long, hence the
  // space that ends the one for GIF.
  const char* fileType = "????";
  if (mTypeText == CString("gif ")) {
    fileType = "GIFf";
  } else if (mTypeText == CString("jpeg")) {
    fileType = "JPEG";
  } else if (mTypeText == CString("qdrw")) {
    fileType = "PICT";
  } else if (mTypeText == CString("WRLE")) {
    fileType = "BMPf";
  }
  return CTextUtilities::GetOSTypeFromString(CString(fileType));
}
