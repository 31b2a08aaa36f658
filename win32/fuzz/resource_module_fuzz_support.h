// The fuzz targets' stand-in for a resource module: a minimal 32-bit PE
// file holding one resource (type, name 1, French) whose bytes are the
// fuzzer's, written to a file of the process's own and loaded as a
// module, so that the Win32 calls reach the bytes as they reach a real
// module's.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "CFile.h"
#include "CHModule.h"
#include "pe_test_support.h"

namespace resfuzz {

// A PE image: headers, then one ".rsrc" section at file offset 0x200
// (address 0x1000) with the three directory levels, one data entry, and
// the bytes.
inline std::string ModuleHolding(uint16_t type, const uint8_t* bytes, size_t size) {
  constexpr uint32_t kSectionOffset = 0x200;
  constexpr uint32_t kSectionAddress = 0x1000;
  constexpr uint32_t kDataOffset = 0x58;  // in the section
  const uint32_t sectionSize = kDataOffset + static_cast<uint32_t>(size);
  petest::LittleEndianBytes image;
  image.Text("MZ").PadTo(60).U32(64);                                 // DOS header, then the NT headers at 64
  image.Text(std::string("PE\0\0", 4)).U16(0x14C).U16(1).U32(0).U32(0).U32(0).U16(224).U16(0x2102);
  const size_t optional = image.Size();
  image.U16(0x10B).PadTo(optional + 92).U32(16);                      // magic; 16 data directories
  image.PadTo(optional + 96 + 2 * 8).U32(kSectionAddress).U32(sectionSize);  // the resource directory
  image.PadTo(optional + 224);
  image.Text(std::string(".rsrc\0\0\0", 8)).U32(sectionSize).U32(kSectionAddress).U32(sectionSize).U32(kSectionOffset);
  image.U32(0).U32(0).U16(0).U16(0).U32(0x40000040);
  image.PadTo(kSectionOffset);
  // Type, name and language directories of one entry each, then the data entry.
  image.U32(0).U32(0).U16(0).U16(0).U16(0).U16(1).U32(type).U32(0x80000018);
  image.U32(0).U32(0).U16(0).U16(0).U16(0).U16(1).U32(1).U32(0x80000030);
  image.U32(0).U32(0).U16(0).U16(0).U16(0).U16(1).U32(0x040C).U32(0x48);
  image.U32(kSectionAddress + kDataOffset).U32(static_cast<uint32_t>(size)).U32(0).U32(0);
  image.Text(std::string(reinterpret_cast<const char*>(bytes), size));
  return image.Bytes();
}

// The module of the image, loaded from a scratch file of this process
// that is removed again at once (the module keeps its mapping); the caller
// releases it.
inline CHModule* LoadModule(const std::string& image) {
  const std::string path = "/tmp/quorvin-resource-fuzz-" + std::to_string(getpid()) + ".dll";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << image;
  auto* module = new CHModule(CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle), true);
  unlink(path.c_str());
  return module;
}

}  // namespace resfuzz
