// The print module for tests: its entries registered as the shell registers
// them, its built file copied into a scratch folder that is the current
// folder, an application module there for its ini file, game services for
// the client, and pictures and a landscape page for certificates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "file_test_support.h"
#include "print_client.h"
#include "qvprn_module.h"
#include "recording_print_device.h"
#include "win32_files_test_support.h"

namespace printtest {

inline void RegisterPrintModule() {
  struct Entry {
    const char* name;
    void* function;
  };
  const Entry entries[] = {
      {Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_QVPrn)},
      {"InitSBUPrint", reinterpret_cast<void*>(&InitSBUPrint)},
      {"LoadQVCertBackGround", reinterpret_cast<void*>(&LoadQVCertBackGround)},
      {"LoadPalette", reinterpret_cast<void*>(&LoadPalette)},
      {"SetQVCertBGId", reinterpret_cast<void*>(&SetQVCertBGId)},
      {"SetQVCertValue", reinterpret_cast<void*>(&SetQVCertValue)},
      {"SetQVMoveList", reinterpret_cast<void*>(&SetQVMoveList)},
      {"StartPrint", reinterpret_cast<void*>(static_cast<StartPrintProc>(&StartPrint))},
  };
  for (const Entry& entry : entries) Wyndle::SetProcAddress(kPrintModuleName, entry.name, entry.function);
}

// An 8-bit packed DIB of the size, bottom-up, every pixel index 1 of a
// grey ramp palette.
inline std::string PackedDib(int width, int height) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 8;
  const std::size_t stride = (static_cast<std::size_t>(width) * 8 + 31) / 32 * 4;
  std::string bytes(sizeof header + 256 * 4 + stride * static_cast<std::size_t>(height), '\x01');
  std::memcpy(bytes.data(), &header, sizeof header);
  for (int i = 0; i < 256; ++i) {
    const char grey = static_cast<char>(i);
    const char entry[4] = {grey, grey, grey, 0};
    std::memcpy(bytes.data() + sizeof header + static_cast<std::size_t>(i) * 4, entry, 4);
  }
  return bytes;
}

// A Letter page turned to landscape, as certificates are printed.
class LandscapeRecordingDevice : public RecordingPrintDevice {
 public:
  int GetDeviceCaps(int index) override {
    if (index == HORZRES) return kLetterHeight;
    if (index == VERTRES) return kLetterWidth;
    return RecordingPrintDevice::GetDeviceCaps(index);
  }
};

// A scratch folder that is the current folder and holds the module's file
// (as "QVPrnFR.dll") and the application's module, whose folder the
// module's ini file is read from.
class PrintModuleTest : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(win32test::HfsPathOf(Path()), true));
    std::filesystem::copy_file(QUORVIN_PRINT_MODULE, Path(kPrintModuleName));
    RegisterPrintModule();
    Write("QuorvinFR.dll", "MZ");
    application_ = LoadLibraryA("QuorvinFR.dll");
    ASSERT_NE(application_, nullptr);
    Wyndle::SetAppModule(application_);
  }
  void TearDown() override {
    UnLoadPrintDLL();
    Wyndle::SetAppModule(nullptr);
    FreeLibrary(application_);
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }
  // The client's module with its job builder, made by the game palette.
  HMODULE LoadWithBuilder() {
    const HMODULE module = LoadPrintDLL();
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(LoadPrintPalette(nullptr), 1);
    EXPECT_NE(prnDLL.builder, nullptr);
    return module;
  }

  HMODULE application_ = nullptr;
};

}  // namespace printtest
