// Conversion of little-endian Windows records to the machine's byte order,
// in place, by byte-swap templates: one function per record type (named
// after the record with the suffix _ByteSwapFunc) that walks one record
// field by field and returns the address just past it.
//
// A template follows one contract: a null record gives null; fields are
// visited in declaration order with no automatic alignment between them;
// 2-byte fields have their bytes exchanged and 4-byte fields reversed on a
// big-endian machine (on a little-endian one the bytes stay as they are,
// but the walk is the same); 1-byte fields, character arrays and raw fields
// are stepped over. Where the Windows layout pads, the template holds an
// explicit step that raises the cursor to a multiple of 2 or 4 of the
// absolute address, so record buffers start at addresses aligned to at
// least 4. Variable parts (counted arrays, UTF-16 strings, optional parts)
// are decided by values already converted, so templates with such parts
// convert correctly only from little-endian to native order: they serve for
// reading.
//
// CByteSwap::Cursor is the walk that templates are written with.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Converts the record at the address (nesting depth as given) and returns
// the address after it; null for a null address.
using ByteSwapTemplate = void* (*)(void* record, long depth);

class CByteSwap {
 public:
  // Runs the template count times, each run starting where the previous
  // ended (the first at data), and returns the bytes covered (0 for a count
  // of 0 or less), which also becomes the last template size.
  static long ApplyTemplate(void* data, ByteSwapTemplate byteSwapTemplate, long count, long depth);
  static long GetLastTemplateSize() { return smLastTemplateSize; }

  // The cursor raised to a multiple of the smaller of size and the default
  // alignment. The default alignment is 0, so the cursor never moves.
  static void* AlignPointerToSize(void* cursor, long size);
  // The bytes from the address up to the next multiple of the alignment
  // (0 when aligned, and for alignment 0).
  static unsigned long GetBytesToAlign(void const* address, unsigned long alignment);

  // The standard fread, then the items read are converted: with a template
  // it runs once per item read (the last template size is the bytes it
  // covered); without one, items of 2, 4 or 8 bytes are reversed as whole
  // numbers and items of any other size stay as they are. Returns the items
  // read.
  static size_t fread(void* buffer, unsigned long size, unsigned long count, FILE* stream,
                      ByteSwapTemplate byteSwapTemplate);
  // Converts the count items to little-endian in place as fread converts
  // them, calls the standard fwrite, and converts them back, so the buffer
  // is as it was afterwards (it changes during the call). Returns the items
  // written.
  static size_t fwrite(void const* buffer, unsigned long size, unsigned long count, FILE* stream,
                       ByteSwapTemplate byteSwapTemplate);

  // One little-endian number of `width` bytes turned into the host's byte
  // order in place (the same step turns it back). Nothing changes on a
  // little-endian host.
  template <std::endian kHostOrder = std::endian::native>
  static void ConvertNumber(unsigned char* bytes, unsigned long width) {
    if constexpr (kHostOrder == std::endian::big) {
      for (unsigned long low = 0, high = width - 1; low < high; ++low, --high) {
        const unsigned char kept = bytes[low];
        bytes[low] = bytes[high];
        bytes[high] = kept;
      }
    }
  }

  // The little-endian numbers stored at the address, read whatever the
  // host's byte order and alignment.
  static uint16_t LoadLittle16(void const* address);
  static uint32_t LoadLittle32(void const* address);

  // A template's walk over one record, field by field.
  class Cursor {
   public:
    explicit Cursor(void* record) : mAt(static_cast<unsigned char*>(record)) {}

    // `count` 2-byte (4-byte) fields in a row, each converted.
    Cursor& Fields16(unsigned long count = 1);
    Cursor& Fields32(unsigned long count = 1);
    // One 2-byte (4-byte) field converted; its value in host order, for a
    // count or a flag that decides what follows.
    uint16_t Field16Value();
    uint32_t Field32Value();
    // A field kept raw (bytes, characters, pointers, markers), stepped over.
    Cursor& Raw(unsigned long size);
    // The explicit padding step: the absolute address raised to a multiple
    // of the alignment (2 or 4).
    Cursor& AlignTo(unsigned long alignment);
    // `count` nested records of the template, run at depth + 1.
    Cursor& Nested(ByteSwapTemplate byteSwapTemplate, long depth, long count = 1);
    // A NUL-terminated UTF-16 string: its length is measured first (the
    // terminator reads 0 in either order), then every unit and the
    // terminator are converted.
    Cursor& String16();
    // A Windows resource name or class in a template: a first unit of 0 is
    // no value, 0xFFFF announces one more unit (an ordinal), anything else
    // starts a NUL-terminated UTF-16 string.
    Cursor& StringOrOrdinal();

    void* Address() const { return mAt; }

   private:
    unsigned char* Field(unsigned long width);

    unsigned char* mAt;
  };

 private:
  // Converts `count` items of the buffer, by template or by item size.
  static void ConvertItems(void* buffer, unsigned long size, unsigned long count, ByteSwapTemplate byteSwapTemplate);

  static inline long smDefaultAlignment = 0;
  static inline long smLastTemplateSize = 0;
};
