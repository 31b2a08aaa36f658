#include "CByteSwap.h"

long CByteSwap::ApplyTemplate(void* data, ByteSwapTemplate byteSwapTemplate, long count, long depth) {
  void* cursor = data;
  for (long i = 0; i < count; ++i) cursor = byteSwapTemplate(cursor, depth);
  smLastTemplateSize = count > 0 ? static_cast<long>(static_cast<char*>(cursor) - static_cast<char*>(data)) : 0;
  return smLastTemplateSize;
}

void* CByteSwap::AlignPointerToSize(void* cursor, long size) {
  const long alignment = smDefaultAlignment < size ? smDefaultAlignment : size;
  if (alignment <= 0) return cursor;
  return static_cast<char*>(cursor) + GetBytesToAlign(cursor, static_cast<unsigned long>(alignment));
}

unsigned long CByteSwap::GetBytesToAlign(void const* address, unsigned long alignment) {
  if (alignment == 0) return 0;
  const unsigned long remainder = reinterpret_cast<uintptr_t>(address) % alignment;
  return remainder == 0 ? 0 : alignment - remainder;
}

uint16_t CByteSwap::LoadLittle16(void const* address) {
  const auto* bytes = static_cast<const unsigned char*>(address);
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t CByteSwap::LoadLittle32(void const* address) {
  const auto* bytes = static_cast<const unsigned char*>(address);
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void CByteSwap::ConvertItems(void* buffer, unsigned long size, unsigned long count,
                             ByteSwapTemplate byteSwapTemplate) {
  if (byteSwapTemplate != nullptr) {
    ApplyTemplate(buffer, byteSwapTemplate, static_cast<long>(count), 0);
    return;
  }
  if (size != 2 && size != 4 && size != 8) return;
  auto* item = static_cast<unsigned char*>(buffer);
  for (unsigned long i = 0; i < count; ++i, item += size) ConvertNumber(item, size);
}

size_t CByteSwap::fread(void* buffer, unsigned long size, unsigned long count, FILE* stream,
                        ByteSwapTemplate byteSwapTemplate) {
  const size_t itemsRead = std::fread(buffer, size, count, stream);
  // Only whole items that were read are converted: the rest of the buffer
  // holds whatever was there before.
  ConvertItems(buffer, size, static_cast<unsigned long>(itemsRead), byteSwapTemplate);
  return itemsRead;
}

size_t CByteSwap::fwrite(void const* buffer, unsigned long size, unsigned long count, FILE* stream,
                         ByteSwapTemplate byteSwapTemplate) {
  // The caller's buffer is converted for the write and converted back.
  void* converted = const_cast<void*>(buffer);
  ConvertItems(converted, size, count, byteSwapTemplate);
  const size_t itemsWritten = std::fwrite(buffer, size, count, stream);
  ConvertItems(converted, size, count, byteSwapTemplate);
  return itemsWritten;
}

unsigned char* CByteSwap::Cursor::Field(unsigned long width) {
  mAt = static_cast<unsigned char*>(AlignPointerToSize(mAt, static_cast<long>(width)));
  unsigned char* field = mAt;
  ConvertNumber(field, width);
  mAt += width;
  return field;
}

CByteSwap::Cursor& CByteSwap::Cursor::Fields16(unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) Field(2);
  return *this;
}

CByteSwap::Cursor& CByteSwap::Cursor::Fields32(unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) Field(4);
  return *this;
}

uint16_t CByteSwap::Cursor::Field16Value() {
  const uint16_t value = LoadLittle16(mAt);
  Field(2);
  return value;
}

uint32_t CByteSwap::Cursor::Field32Value() {
  const uint32_t value = LoadLittle32(mAt);
  Field(4);
  return value;
}

CByteSwap::Cursor& CByteSwap::Cursor::Raw(unsigned long size) {
  mAt += size;
  return *this;
}

CByteSwap::Cursor& CByteSwap::Cursor::AlignTo(unsigned long alignment) {
  mAt += GetBytesToAlign(mAt, alignment);
  return *this;
}

CByteSwap::Cursor& CByteSwap::Cursor::Nested(ByteSwapTemplate byteSwapTemplate, long depth, long count) {
  for (long i = 0; i < count; ++i) mAt = static_cast<unsigned char*>(byteSwapTemplate(mAt, depth + 1));
  return *this;
}

CByteSwap::Cursor& CByteSwap::Cursor::String16() {
  unsigned long length = 0;
  while (LoadLittle16(mAt + 2 * length) != 0) ++length;
  return Fields16(length + 1);
}

CByteSwap::Cursor& CByteSwap::Cursor::StringOrOrdinal() {
  const uint16_t first = LoadLittle16(mAt);
  if (first == 0) return Fields16(1);
  if (first == 0xFFFF) return Fields16(2);
  return String16();
}
