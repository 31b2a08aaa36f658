// The reader behind dibReadFile, over any source of a file's bytes, so
// that the bytes of a file can also be read from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CFile.h"
#include "WinBitmap.h"

// The first two bytes of a bitmap file, "BM", as a little-endian word.
constexpr std::uint16_t kBitmapFileType = 0x4D42;

class BitmapFileSource {
 public:
  virtual ~BitmapFileSource() = default;
  virtual std::uint64_t size() const = 0;
  // True when all count bytes at the offset were read.
  virtual bool readAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
};

// A bitmap file held in memory.
class BitmapFileBytes : public BitmapFileSource {
 public:
  BitmapFileBytes(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool readAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    if (count > 0) std::memcpy(buffer, bytes_ + offset, count);
    return true;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
};

// The data fork of the file a game path names, opened for reading.
class GamePathFile : public BitmapFileSource {
 public:
  explicit GamePathFile(const char* path);
  ~GamePathFile() override;
  GamePathFile(const GamePathFile&) = delete;
  GamePathFile& operator=(const GamePathFile&) = delete;

  bool isOpen() const { return open_; }
  std::uint64_t size() const override { return size_; }
  bool readAt(std::uint64_t offset, void* buffer, std::size_t count) override;

 private:
  CFile file_;
  bool open_ = false;
  std::uint64_t size_ = 0;
};

// The packed DIB of the file, or null (as dibReadFile).
BITMAPINFOHEADER* dibReadBitmap(BitmapFileSource& source);
