// QuickTime stand-in: graphics exporters (PNG so far) and the user-data
// lists that carry their metadata.
//
// An exporter takes a 32-bit ARGB offscreen world as input and writes a
// file at a POSIX path (this host's form of an output file). Every '©inf'
// text item of its metadata is written into the PNG as a UTF-8 "Comment".
// A failed export leaves no file behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "QuickDraw.h"

using ComponentResult = int32_t;

struct OpaqueComponentInstance;
using ComponentInstance = OpaqueComponentInstance*;
using GraphicsExportComponent = ComponentInstance;

struct OpaqueUserData;
using UserData = OpaqueUserData*;

enum : OSType {
  GraphicsExporterComponentType = 0x67726578,  // 'grex'
  kQTFileTypePNG = 0x504E4766,                 // 'PNGf'
  kUserDataTextInformation = 0xA9696E66        // '©inf'
};

enum : int32_t {
  badComponentInstance = -2147450879,  // 0x80008001
  badComponentType = -2147450878,      // 0x80008002: no such component
  userDataItemNotFound = -2026
};

// Components. Only the PNG graphics exporter exists.
int16_t OpenADefaultComponent(OSType componentType, OSType componentSubType, ComponentInstance* instance);
int16_t CloseComponent(ComponentInstance instance);

ComponentResult GraphicsExportSetInputGWorld(GraphicsExportComponent exporter, GWorldPtr world);
ComponentResult GraphicsExportSetOutputFile(GraphicsExportComponent exporter, std::string_view posixPath);
// 24: red, green and blue; 32: with alpha. 32 until set.
ComponentResult GraphicsExportSetDepth(GraphicsExportComponent exporter, int32_t depth);
// Adds the exporter's metadata items to the list / replaces them by the list's.
ComponentResult GraphicsExportGetMetaData(GraphicsExportComponent exporter, UserData userData);
ComponentResult GraphicsExportSetMetaData(GraphicsExportComponent exporter, UserData userData);
ComponentResult GraphicsExportDoExport(GraphicsExportComponent exporter, unsigned long* bytesWritten);

// User data: typed items in order; indices count from 1 within a type.
int16_t NewUserData(UserData* userData);
int16_t DisposeUserData(UserData userData);
int16_t CountUserDataType(UserData userData, OSType type);
int16_t GetUserDataText(UserData userData, std::string* text, OSType type, int32_t index);
int16_t AddUserDataText(UserData userData, std::string_view text, OSType type);
