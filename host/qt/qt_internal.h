// Records behind the QuickTime handles, shared by this folder's sources.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ImageCompression.h"
#include "QuickTimeComponents.h"
#include "image_codec.h"

struct OpaqueUserData {
  std::vector<std::pair<OSType, std::string>> items;
};

namespace qthost {

struct ExporterState {
  GWorldPtr input = nullptr;
  std::string outputPath;
  int32_t depth = 32;
  OpaqueUserData metadata;
  CodecQ quality = codecNormalQuality;
  int32_t compressionMethod = 0;
};

struct ImporterState {
  std::unique_ptr<ImageReader> reader;
  uint32_t index = 0;  // from 0
  MatrixRecord matrix{};
  GWorldPtr destination = nullptr;
  DecodedImage decoded;
  bool hasDecoded = false;
  uint32_t decodedIndex = 0;
};

}  // namespace qthost

struct OpaqueComponentInstance {
  OSType type = 0;
  OSType subType = 0;
  qthost::ExporterState exporter;
  qthost::ImporterState importer;
};
