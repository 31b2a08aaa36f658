// The records of a Windows PE module that the resource reader walks, with
// their byte-swap templates. The layouts are those of the file (the
// published PE/COFF format), byte for byte: the records are packed, so they
// may lie at any address in a mapped module.
#pragma once

#include <cstdint>

#include "CByteSwap.h"

#pragma pack(push, 1)

struct IMAGE_DOS_HEADER {
  uint8_t e_magic[2];  // "MZ", kept raw
  uint16_t e_cblp;
  uint16_t e_cp;
  uint16_t e_crlc;
  uint16_t e_cparhdr;
  uint16_t e_minalloc;
  uint16_t e_maxalloc;
  uint16_t e_ss;
  uint16_t e_sp;
  uint16_t e_csum;
  uint16_t e_ip;
  uint16_t e_cs;
  uint16_t e_lfarlc;
  uint16_t e_ovno;
  uint16_t e_res[4];
  uint16_t e_oemid;
  uint16_t e_oeminfo;
  uint16_t e_res2[10];
  uint32_t e_lfanew;  // file offset of the NT headers
};
static_assert(sizeof(IMAGE_DOS_HEADER) == 64);

struct IMAGE_FILE_HEADER {
  uint16_t Machine;
  uint16_t NumberOfSections;
  uint32_t TimeDateStamp;
  uint32_t PointerToSymbolTable;
  uint32_t NumberOfSymbols;
  uint16_t SizeOfOptionalHeader;
  uint16_t Characteristics;
};
static_assert(sizeof(IMAGE_FILE_HEADER) == 20);

struct IMAGE_DATA_DIRECTORY {
  uint32_t VirtualAddress;
  uint32_t Size;
};
static_assert(sizeof(IMAGE_DATA_DIRECTORY) == 8);

constexpr int kImageNumberOfDirectoryEntries = 16;
constexpr int kImageDirectoryEntryResource = 2;

struct IMAGE_OPTIONAL_HEADER32 {
  uint16_t Magic;
  uint8_t MajorLinkerVersion;
  uint8_t MinorLinkerVersion;
  uint32_t SizeOfCode;
  uint32_t SizeOfInitializedData;
  uint32_t SizeOfUninitializedData;
  uint32_t AddressOfEntryPoint;
  uint32_t BaseOfCode;
  uint32_t BaseOfData;
  uint32_t ImageBase;
  uint32_t SectionAlignment;
  uint32_t FileAlignment;
  uint16_t MajorOperatingSystemVersion;
  uint16_t MinorOperatingSystemVersion;
  uint16_t MajorImageVersion;
  uint16_t MinorImageVersion;
  uint16_t MajorSubsystemVersion;
  uint16_t MinorSubsystemVersion;
  uint32_t Win32VersionValue;
  uint32_t SizeOfImage;
  uint32_t SizeOfHeaders;
  uint32_t CheckSum;
  uint16_t Subsystem;
  uint16_t DllCharacteristics;
  uint32_t SizeOfStackReserve;
  uint32_t SizeOfStackCommit;
  uint32_t SizeOfHeapReserve;
  uint32_t SizeOfHeapCommit;
  uint32_t LoaderFlags;
  uint32_t NumberOfRvaAndSizes;
  IMAGE_DATA_DIRECTORY DataDirectory[kImageNumberOfDirectoryEntries];
};
static_assert(sizeof(IMAGE_OPTIONAL_HEADER32) == 224);

// The optional header's Magic of a 64-bit (PE32+) module.
constexpr uint16_t kImageOptionalHeader64Magic = 0x20B;

struct IMAGE_NT_HEADERS32 {
  uint8_t Signature[4];  // "PE\0\0", kept raw
  IMAGE_FILE_HEADER FileHeader;
  IMAGE_OPTIONAL_HEADER32 OptionalHeader;
};
static_assert(sizeof(IMAGE_NT_HEADERS32) == 248);
using IMAGE_NT_HEADERS = IMAGE_NT_HEADERS32;

// The section table starts this many bytes after the NT headers, plus
// SizeOfOptionalHeader.
constexpr uint32_t kImageSectionTableOffset = 24;

struct IMAGE_SECTION_HEADER {
  uint8_t Name[8];  // raw
  uint32_t VirtualSize;
  uint32_t VirtualAddress;
  uint32_t SizeOfRawData;
  uint32_t PointerToRawData;
  uint32_t PointerToRelocations;
  uint32_t PointerToLinenumbers;
  uint16_t NumberOfRelocations;
  uint16_t NumberOfLinenumbers;
  uint32_t Characteristics;
};
static_assert(sizeof(IMAGE_SECTION_HEADER) == 40);

// Followed by NumberOfNamedEntries + NumberOfIdEntries entries.
struct IMAGE_RESOURCE_DIRECTORY {
  uint32_t Characteristics;
  uint32_t TimeDateStamp;
  uint16_t MajorVersion;
  uint16_t MinorVersion;
  uint16_t NumberOfNamedEntries;
  uint16_t NumberOfIdEntries;
};
static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY) == 16);

// Offsets are from the start of the resource directory.
struct IMAGE_RESOURCE_DIRECTORY_ENTRY {
  uint32_t Name;          // high bit set: offset of a name string; clear: a number
  uint32_t OffsetToData;  // high bit set: a subdirectory; clear: a data entry
};
static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY) == 8);

constexpr uint32_t kImageResourceHighBit = 0x80000000;

struct IMAGE_RESOURCE_DATA_ENTRY {
  uint32_t OffsetToData;  // a relative virtual address
  uint32_t Size;
  uint32_t CodePage;
  uint32_t Reserved;
};
static_assert(sizeof(IMAGE_RESOURCE_DATA_ENTRY) == 16);

#pragma pack(pop)

void* IMAGE_DOS_HEADER_ByteSwapFunc(void* record, long depth);
void* IMAGE_FILE_HEADER_ByteSwapFunc(void* record, long depth);
void* IMAGE_DATA_DIRECTORY_ByteSwapFunc(void* record, long depth);
void* IMAGE_OPTIONAL_HEADER32_ByteSwapFunc(void* record, long depth);
void* IMAGE_NT_HEADERS32_ByteSwapFunc(void* record, long depth);
void* IMAGE_SECTION_HEADER_ByteSwapFunc(void* record, long depth);
// The directory's header and then all its entries.
void* IMAGE_RESOURCE_DIRECTORY_ByteSwapFunc(void* record, long depth);
void* IMAGE_RESOURCE_DIRECTORY_ENTRY_ByteSwapFunc(void* record, long depth);
void* IMAGE_RESOURCE_DATA_ENTRY_ByteSwapFunc(void* record, long depth);
// A name string (IMAGE_RESOURCE_DIR_STRING_U): a 2-byte length and then
// that many UTF-16 units, without a terminator.
void* IMAGE_RESOURCE_DIR_STRING_U_ByteSwapFunc(void* record, long depth);
