// QuickTime stand-in: graphics importers and exporters, and the user-data
// lists that carry exporters' metadata.
//
// Importers read PNG, JPEG, TIFF (every page), GIF (every frame), Windows
// bitmap and picture files. An importer takes its file at a POSIX path
// (this host's form of a file specification) or its bytes from a handle,
// and draws the current image into an offscreen world through its matrix:
// by default at its natural size at the top-left, scaled when a bounds
// rectangle is set, turned when the matrix turns it. Drawing copies the
// image's pixels, alpha included, into the world (cut to the world's bounds
// and clip).
//
// Exporters take an offscreen world of any depth as input and write PNG,
// TIFF, JPEG or Windows bitmap files at a POSIX path. Every '©inf' text
// item of an exporter's metadata is written into a PNG as a UTF-8
// "Comment". A failed export leaves no file behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ImageCompression.h"
#include "MacMemory.h"
#include "QuickDraw.h"

using ComponentResult = int32_t;

struct OpaqueComponentInstance;
using ComponentInstance = OpaqueComponentInstance*;
using GraphicsExportComponent = ComponentInstance;
using GraphicsImportComponent = ComponentInstance;

struct OpaqueUserData;
using UserData = OpaqueUserData*;

enum : OSType {
  GraphicsExporterComponentType = 0x67726578,  // 'grex'
  GraphicsImporterComponentType = 0x67726970,  // 'grip'
  kQTFileTypePNG = 0x504E4766,                 // 'PNGf'
  kQTFileTypeJPEG = 0x4A504547,                // 'JPEG'
  kQTFileTypeTIFF = 0x54494646,                // 'TIFF'
  kQTFileTypeGIF = 0x47494666,                 // 'GIFf'
  kQTFileTypeBMP = 0x424D5066,                 // 'BMPf'
  kQTFileTypePicture = 0x50494354,             // 'PICT'
  kUserDataTextInformation = 0xA9696E66        // '©inf'
};

enum : int32_t {
  badComponentInstance = -2147450879,  // 0x80008001
  badComponentType = -2147450878,      // 0x80008002: no such component
  cantFindHandler = -2003,             // no importer knows the file's format
  userDataItemNotFound = -2026
};

// Components: importers of the six file types above, exporters of PNG,
// TIFF, JPEG and bitmap files.
int16_t OpenADefaultComponent(OSType componentType, OSType componentSubType, ComponentInstance* instance);
int16_t CloseComponent(ComponentInstance instance);

// Exporters.
ComponentResult GraphicsExportSetInputGWorld(GraphicsExportComponent exporter, GWorldPtr world);
ComponentResult GraphicsExportSetOutputFile(GraphicsExportComponent exporter, std::string_view posixPath);
// 24: red, green and blue; 32: with alpha (PNG and TIFF). 32 until set.
ComponentResult GraphicsExportSetDepth(GraphicsExportComponent exporter, int32_t depth);
// TIFF: 1 writes no compression; the compression codes of TIFF otherwise.
ComponentResult GraphicsExportSetCompressionMethod(GraphicsExportComponent exporter, int32_t method);
// JPEG: the quality of the compression, codecMinQuality to codecLosslessQuality.
ComponentResult GraphicsExportSetCompressionQuality(GraphicsExportComponent exporter, CodecQ quality);
// Adds the exporter's metadata items to the list / replaces them by the list's.
ComponentResult GraphicsExportGetMetaData(GraphicsExportComponent exporter, UserData userData);
ComponentResult GraphicsExportSetMetaData(GraphicsExportComponent exporter, UserData userData);
ComponentResult GraphicsExportDoExport(GraphicsExportComponent exporter, unsigned long* bytesWritten);

// Importers. The file's bytes are read and described when the importer is
// found: fnfErr (or another file error) when the file cannot be read,
// notAFileErr at once for a named pipe or a device, cantFindHandler when no
// importer knows its format, codecBadDataErr for a damaged file,
// memFullErr for one too large to hold.
OSErr GetGraphicsImporterForFile(std::string_view posixPath, GraphicsImportComponent* importer);
// Gives an importer opened by type the bytes of the handle (copied).
ComponentResult GraphicsImportSetDataHandle(GraphicsImportComponent importer, Handle data);
ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent importer, Rect* naturalBounds);
ComponentResult GraphicsImportGetQuality(GraphicsImportComponent importer, CodecQ* quality);
// A new description of the image for the caller (DisposeHandle).
ComponentResult GraphicsImportGetImageDescription(GraphicsImportComponent importer, ImageDescriptionHandle* description);
ComponentResult GraphicsImportGetImageCount(GraphicsImportComponent importer, unsigned long* count);
// Chooses the image to draw, from 1; paramErr beyond the count.
ComponentResult GraphicsImportSetImageIndex(GraphicsImportComponent importer, unsigned long index);
ComponentResult GraphicsImportGetDefaultMatrix(GraphicsImportComponent importer, MatrixRecord* matrix);
ComponentResult GraphicsImportSetMatrix(GraphicsImportComponent importer, const MatrixRecord* matrix);
ComponentResult GraphicsImportGetMatrix(GraphicsImportComponent importer, MatrixRecord* matrix);
// Sets the matrix that maps the natural bounds onto the rectangle.
ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent importer, const Rect* bounds);
ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent importer, CGrafPtr port, GDHandle device);
// Draws the current image; paramErr without a live world to draw into.
ComponentResult GraphicsImportDraw(GraphicsImportComponent importer);

// User data: typed items in order; indices count from 1 within a type.
int16_t NewUserData(UserData* userData);
int16_t DisposeUserData(UserData userData);
int16_t CountUserDataType(UserData userData, OSType type);
int16_t GetUserDataText(UserData userData, std::string* text, OSType type, int32_t index);
int16_t AddUserDataText(UserData userData, std::string_view text, OSType type);
