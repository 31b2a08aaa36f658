// Reads a PNG back with libpng, for checking what the exporter wrote.
#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

struct ReadPng {
  bool ok = false;
  uint32_t width = 0;
  uint32_t height = 0;
  int colourType = -1;
  std::vector<uint8_t> bytes;  // rows of packed channels
  std::vector<std::pair<std::string, std::string>> texts;
};

inline ReadPng ReadPngFile(const std::string& path) {
  ReadPng result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return result;
  // Without handlers of our own, libpng reports an error by jumping to the point set below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Errors in any later libpng call land here, and the caller gets `ok` false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    result.ok = false;
    return result;
  }
  png_init_io(png, file);
  // No transformation is asked for, so the bytes keep the file's own bit depth and channels.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  result.width = png_get_image_width(png, info);
  result.height = png_get_image_height(png, info);
  result.colourType = png_get_color_type(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  // The rows belong to `info`, so they are copied before it is destroyed.
  for (uint32_t y = 0; y < result.height; ++y) result.bytes.insert(result.bytes.end(), rows[y], rows[y] + rowBytes);
  png_textp texts = nullptr;
  int count = png_get_text(png, info, &texts, nullptr);
  // libpng gives the length of international text in `itxt_length` and leaves `text_length` 0;
  // other text does the reverse.
  for (int i = 0; i < count; ++i) result.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].itxt_length ? texts[i].itxt_length : texts[i].text_length));
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  result.ok = true;
  return result;
}
