/*
 * Decodes a version resource from raw big-endian bytes by checking the size, assembling the fixed
 * fields and then reading two Pascal strings through one shared offset, and offers the same
 * decoding for the application's own resource with empty fields in place of a failure.
 */
#include "VersResource.h"

#include "Resources.h"

namespace shell {

namespace {

constexpr ResType kVersType = 0x76657273;  // 'vers'

// The Pascal string at offset, moving the offset past it; nothing when it
// runs beyond the bytes.
std::optional<CString> ReadPascal(const std::uint8_t* bytes, std::size_t size, std::size_t& offset) {
  // An offset at the end leaves no length byte to read.
  if (offset >= size) return std::nullopt;
  const std::size_t length = bytes[offset];
  // Cannot wrap, since offset is below size here. With size 10 and offset 6, three bytes follow
  // the length byte, so a length of 4 is refused.
  if (length > size - offset - 1) return std::nullopt;
  CString text(reinterpret_cast<const char*>(bytes + offset + 1), static_cast<long>(length));
  offset += length + 1;
  return text;
}

}  // namespace

std::optional<VersResource> ReadVersResource(const std::uint8_t* bytes, std::size_t size) {
  // The lower bound is what allows bytes 0 to 5 to be read without further checks.
  if (bytes == nullptr || size < kVersFixedSize || size > kVersMostSize) return std::nullopt;
  VersResource vers;
  vers.number = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
  vers.region = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  std::size_t offset = kVersFixedSize;
  // The order matters: this call leaves offset on the long version's length byte.
  std::optional<CString> shortVersion = ReadPascal(bytes, size, offset);
  if (!shortVersion) return std::nullopt;
  std::optional<CString> longVersion = ReadPascal(bytes, size, offset);
  if (!longVersion) return std::nullopt;
  vers.shortVersion = *shortVersion;
  vers.longVersion = *longVersion;
  return vers;
}

VersResource ReadAppVersion() {
  Handle resource = GetResource(kVersType, 1);
  if (resource == nullptr) return {};
  // A Handle points to a pointer, hence the one dereference to reach the bytes.
  const std::optional<VersResource> vers =
      ReadVersResource(reinterpret_cast<const std::uint8_t*>(*resource), static_cast<std::size_t>(GetHandleSize(resource)));
  return vers.value_or(VersResource{});
}

}  // namespace shell
