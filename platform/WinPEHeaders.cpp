/*
 * Swaps the byte order of PE header records in place, one function for each record type. Each
 * moves a cursor over the fields in file order and returns the address where it ends, which lets
 * records be chained or nested. A null record gives null. Widths and counts must match the layout
 * exactly, because one wrong step shifts the fields after it.
 */
#include "WinPEHeaders.h"

void* IMAGE_DOS_HEADER_ByteSwapFunc(void* record, long) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  // The magic is two characters and has no byte order. The steps add up to the 64 bytes of the
  // record: 2 + 26 + 8 + 4 + 20 + 4.
  cursor.Raw(2)         // e_magic
      .Fields16(13)     // e_cblp .. e_ovno
      .Fields16(4)      // e_res
      .Fields16(2)      // e_oemid, e_oeminfo
      .Fields16(10)     // e_res2
      .Fields32(1);     // e_lfanew
  return cursor.Address();
}

void* IMAGE_FILE_HEADER_ByteSwapFunc(void* record, long) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  cursor.Fields16(2)    // Machine, NumberOfSections
      .Fields32(3)      // TimeDateStamp, PointerToSymbolTable, NumberOfSymbols
      .Fields16(2);     // SizeOfOptionalHeader, Characteristics
  return cursor.Address();
}

void* IMAGE_DATA_DIRECTORY_ByteSwapFunc(void* record, long) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  cursor.Fields32(2);   // VirtualAddress, Size
  return cursor.Address();
}

void* IMAGE_OPTIONAL_HEADER32_ByteSwapFunc(void* record, long depth) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  // Fits the 32-bit form, as the 64-bit one has a wider ImageBase and wider stack and heap sizes.
  // The fields before the directories take 96 bytes. The number of directories is the fixed
  // constant, not the record's NumberOfRvaAndSizes.
  cursor.Fields16(1)    // Magic
      .Raw(2)           // linker versions
      .Fields32(9)      // SizeOfCode .. FileAlignment
      .Fields16(6)      // operating system, image and subsystem versions
      .Fields32(4)      // Win32VersionValue, SizeOfImage, SizeOfHeaders, CheckSum
      .Fields16(2)      // Subsystem, DllCharacteristics
      .Fields32(6)      // stack and heap sizes, LoaderFlags, NumberOfRvaAndSizes
      .Nested(IMAGE_DATA_DIRECTORY_ByteSwapFunc, depth, kImageNumberOfDirectoryEntries);
  return cursor.Address();
}

void* IMAGE_NT_HEADERS32_ByteSwapFunc(void* record, long depth) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  // The file header has to come first, since the optional header starts right where it ends.
  cursor.Raw(4)         // Signature
      .Nested(IMAGE_FILE_HEADER_ByteSwapFunc, depth)
      .Nested(IMAGE_OPTIONAL_HEADER32_ByteSwapFunc, depth);
  return cursor.Address();
}

void* IMAGE_SECTION_HEADER_ByteSwapFunc(void* record, long) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  cursor.Raw(8)         // Name
      .Fields32(6)      // VirtualSize .. PointerToLinenumbers
      .Fields16(2)      // NumberOfRelocations, NumberOfLinenumbers
      .Fields32(1);     // Characteristics
  return cursor.Address();
}

void* IMAGE_RESOURCE_DIRECTORY_ENTRY_ByteSwapFunc(void* record, long) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  // Offsets are swapped as numbers and not followed; what they lead to needs its own call.
  cursor.Fields32(2);   // Name, OffsetToData
  return cursor.Address();
}

void* IMAGE_RESOURCE_DIRECTORY_ByteSwapFunc(void* record, long depth) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  cursor.Fields32(2)    // Characteristics, TimeDateStamp
      .Fields16(2);     // MajorVersion, MinorVersion
  // The two counts are read as they are passed, because they size the array after the 16-byte
  // header: 2 named and 3 numbered give 5 entries of 8 bytes.
  const long named = cursor.Field16Value();
  const long numbered = cursor.Field16Value();
  cursor.Nested(IMAGE_RESOURCE_DIRECTORY_ENTRY_ByteSwapFunc, depth, named + numbered);
  return cursor.Address();
}

void* IMAGE_RESOURCE_DATA_ENTRY_ByteSwapFunc(void* record, long) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  cursor.Fields32(4);   // OffsetToData, Size, CodePage, Reserved
  return cursor.Address();
}

void* IMAGE_RESOURCE_DIR_STRING_U_ByteSwapFunc(void* record, long) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  // The length counts 16-bit characters, not bytes: 5 means ten bytes follow, and 0 means none.
  const unsigned long length = cursor.Field16Value();
  cursor.Fields16(length);
  return cursor.Address();
}
