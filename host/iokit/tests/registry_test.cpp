/*
 * Runs the registry calls against a made-up device list in a temporary folder, so the results do
 * not depend on the hardware of the machine. The fixture writes the files, points the registry at
 * them before each test and restores the usual folder afterwards. The tests then follow a caller's
 * path: match a class, step through the iterator, read names and properties, and release what was
 * returned. The failing paths are checked as well: a class with no devices, a missing folder and
 * null arguments.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CFData.h"
#include "IOKitLib.h"

namespace {

namespace fs = std::filesystem;

// A sysfs PCI device list with a bridge and a graphics card bound to a
// driver.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs in parallel from sharing a folder.
    root_ = fs::temp_directory_path() / ("pci-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(root_);
    // The bridge has no revision, label or driver link, which gives the tests their absent
    // properties and the fallback to the slot name.
    Write("0000:00:00.0", {{"class", "0x060000"}, {"vendor", "0x8086"}, {"device", "0x0d57"}});
    Write("0000:01:00.0", {{"class", "0x030000"},
                           {"vendor", "0x1002"},
                           {"device", "0x4e50"},
                           {"revision", "0x01"},
                           {"subsystem_device", "0x0400"},
                           {"label", "Onboard - Video"}});
    fs::create_directories(root_ / "drivers" / "radeon");
    // The link goes inside the card's folder, so it must follow the Write call that creates that
    // folder.
    fs::create_directory_symlink(root_ / "drivers" / "radeon", Devices() / "0000:01:00.0" / "driver");
    iokithost::SetPCIDevicesFolder(Devices().string());
  }
  void TearDown() override {
    // The folder setting is shared by the whole process and would otherwise carry over to later
    // tests.
    iokithost::SetPCIDevicesFolder("/sys/bus/pci/devices");
    fs::remove_all(root_);
  }

  void Write(const std::string& slot, const std::vector<std::pair<std::string, std::string>>& files) {
    fs::create_directories(Devices() / slot);
    for (const auto& [file, text] : files) std::ofstream(Devices() / slot / file) << text << "\n";
  }
  fs::path Devices() const { return root_ / "devices"; }

  static std::uint32_t Word(io_object_t service, const char* key) {
    CFDataRef data = static_cast<CFDataRef>(IORegistryEntryCreateCFProperty(service, CFSTR(key), 0));
    // A marker for an absent property, so that it cannot be mistaken for a word of 0.
    if (data == nullptr) return 0xDEADBEEF;
    std::uint32_t word = 0;
    EXPECT_EQ(CFDataGetLength(data), 4);
    std::memcpy(&word, CFDataGetBytePtr(data), 4);
    CFRelease(data);
    return word;
  }

  fs::path root_;
};

TEST_F(RegistryTest, PCIDevicesAreServicesWithTheirIds) {
  io_iterator_t iterator = nullptr;
  ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOPCIDevice"), &iterator), KERN_SUCCESS);
  io_object_t bridge = IOIteratorNext(iterator);
  io_object_t card = IOIteratorNext(iterator);
  ASSERT_NE(card, nullptr);
  // The list holds two devices, so the third call is already past the end.
  EXPECT_EQ(IOIteratorNext(iterator), nullptr);
  io_name_t name;
  ASSERT_EQ(IORegistryEntryGetName(bridge, name), KERN_SUCCESS);
  EXPECT_STREQ(name, "0000:00:00.0");  // no driver: the slot
  ASSERT_EQ(IORegistryEntryGetName(card, name), KERN_SUCCESS);
  EXPECT_STREQ(name, "radeon");
  EXPECT_EQ(Word(card, "class-code"), 0x030000u);
  EXPECT_EQ(Word(card, "vendor-id"), 0x1002u);
  EXPECT_EQ(Word(card, "device-id"), 0x4E50u);
  EXPECT_EQ(Word(card, "revision-id"), 1u);
  EXPECT_EQ(Word(card, "subsystem-id"), 0x400u);
  EXPECT_EQ(Word(bridge, "revision-id"), 0xDEADBEEFu);  // no such file: no property
  CFDataRef model = static_cast<CFDataRef>(IORegistryEntryCreateCFProperty(card, CFSTR("model"), 0));
  ASSERT_NE(model, nullptr);
  // Comparing as a C string relies on the terminator being part of the data.
  EXPECT_STREQ(reinterpret_cast<const char*>(CFDataGetBytePtr(model)), "Onboard - Video");
  CFRelease(model);
  EXPECT_EQ(IORegistryEntryCreateCFProperty(bridge, CFSTR("model"), 0), nullptr);
  // Each service belongs to the caller once returned and is released separately from the iterator.
  IOObjectRelease(bridge);
  IOObjectRelease(card);
  IOObjectRelease(iterator);
}

TEST_F(RegistryTest, NothingMatchedIsNoDevice) {
  // Starts as a non-null value that is never dereferenced, so the check below proves that the
  // failing call wrote null.
  io_iterator_t iterator = reinterpret_cast<io_iterator_t>(1);
  EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOAGPDevice"), &iterator),
            kIOReturnNoDevice);
  EXPECT_EQ(iterator, nullptr);
  // A folder that does not exist counts as an empty list, so even the PCI class finds nothing.
  iokithost::SetPCIDevicesFolder((root_ / "missing").string());
  EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOPCIDevice"), &iterator),
            kIOReturnNoDevice);
  EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, nullptr, &iterator), kIOReturnBadArgument);
  EXPECT_EQ(IOIteratorNext(nullptr), nullptr);
  EXPECT_EQ(IOObjectRelease(nullptr), kIOReturnBadArgument);
}

}  // namespace
