// The I/O Registry's PCI devices, read from sysfs when they are matched.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "CFData.h"
#include "IOKitLib.h"

// Common base of the two kinds of object a caller can hold as an io_object_t. The virtual
// destructor lets IOObjectRelease delete either kind through this type, and it makes the
// dynamic_cast checks below possible.
struct IORegistryObject {
  virtual ~IORegistryObject() = default;
};

namespace {

namespace fs = std::filesystem;

struct PCIService final : IORegistryObject {
  std::string name;
  std::map<std::string, std::uint32_t> words;  // property name -> value
  std::string model;                           // empty: none
};

// Owns the services not yet handed out, so releasing an iterator early also destroys the ones the
// caller never asked for.
struct ServiceIterator final : IORegistryObject {
  std::vector<std::unique_ptr<PCIService>> services;
  // Index of the next service to hand out; the entries before it hold null.
  size_t next = 0;
};

// Returned by reference because SetPCIDevicesFolder assigns through it. A new folder affects later
// matches only, as existing services hold copies of what was read.
std::string& PCIDevicesFolder() {
  static std::string folder = "/sys/bus/pci/devices";
  return folder;
}

// A file that cannot be opened leaves the line empty, so callers see a missing file and a blank
// one alike.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// A sysfs number such as "0x030000"; nothing when the file is missing or
// holds no hexadecimal number.
std::optional<std::uint32_t> HexFile(const fs::path& file) {
  const std::string text = FirstLine(file);
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 16);
  // No digits were converted when end has not moved; this tells bad text from a real value of 0.
  if (end == text.c_str()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::unique_ptr<PCIService> ReadService(const fs::path& folder) {
  auto service = std::make_unique<PCIService>();
  std::error_code error;
  // The link's last path component is the driver's name: a target ending in "drivers/radeon" gives
  // "radeon". A missing link sets error instead of throwing, and the slot is used.
  const fs::path driver = fs::read_symlink(folder / "driver", error);
  service->name = !error ? driver.filename().string() : folder.filename().string();
  const std::pair<const char*, const char*> words[] = {{"vendor", "vendor-id"},
                                                       {"device", "device-id"},
                                                       {"revision", "revision-id"},
                                                       {"subsystem_device", "subsystem-id"},
                                                       {"class", "class-code"}};
  for (const auto& [file, property] : words) {
    // A file without a number adds no entry, so the property later reads as absent and not as 0.
    if (const auto value = HexFile(folder / file)) service->words[property] = *value;
  }
  service->model = FirstLine(folder / "label");
  return service;
}

std::vector<std::unique_ptr<PCIService>> PCIServices() {
  std::vector<fs::path> folders;
  std::error_code error;
  // With the error argument, a folder that cannot be opened gives an empty loop, which the
  // matching call reports as kIOReturnNoDevice.
  for (const fs::directory_entry& entry : fs::directory_iterator(PCIDevicesFolder(), error)) folders.push_back(entry.path());
  // Directory order is unspecified; sorting the paths puts "0000:00:00.0" before "0000:01:00.0".
  std::sort(folders.begin(), folders.end());
  std::vector<std::unique_ptr<PCIService>> services;
  for (const fs::path& folder : folders) services.push_back(ReadService(folder));
  return services;
}

CFDataRef WordData(std::uint32_t word) {
  CFMutableDataRef data = CFDataCreateMutable(sizeof word);
  // The length is set before the copy because new mutable data has a length of 0, whatever its
  // capacity.
  if (data != nullptr && CFDataSetLength(data, sizeof word)) std::memcpy(CFDataGetMutableBytePtr(data), &word, sizeof word);
  return data;
}

CFDataRef TextData(const std::string& text) {
  // One byte more than the text, for the terminator: "Onboard - Video" has 15 characters and takes
  // 16 bytes.
  CFMutableDataRef data = CFDataCreateMutable(static_cast<CFIndex>(text.size() + 1));
  if (data != nullptr && CFDataSetLength(data, static_cast<CFIndex>(text.size() + 1))) {
    std::memcpy(CFDataGetMutableBytePtr(data), text.c_str(), text.size() + 1);
  }
  return data;
}

std::string KeyText(CFStringRef key) {
  const CFIndex length = CFStringGetLength(key);
  // A UTF-16 unit needs at most 3 bytes in UTF-8, so "model" gets 16 bytes here and is cut to the
  // 5 used below.
  std::string text(static_cast<size_t>(length) * 3 + 1, '\0');
  CFIndex used = 0;
  CFStringGetBytes(key, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                   reinterpret_cast<UInt8*>(text.data()), static_cast<CFIndex>(text.size()), &used);
  text.resize(static_cast<size_t>(used));
  return text;
}

}  // namespace

void iokithost::SetPCIDevicesFolder(const std::string& folder) { PCIDevicesFolder() = folder; }

CFMutableDictionaryRef IOServiceMatching(const char* className) {
  if (className == nullptr) return nullptr;
  CFMutableDictionaryRef matching =
      CFDictionaryCreateMutable(1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFStringRef name = CFStringCreateWithCString(className, kCFStringEncodingUTF8);
  CFDictionarySetValue(matching, CFSTR("IOProviderClass"), name);
  // The dictionary's value callbacks retain the name, so this reference is given up.
  if (name != nullptr) CFRelease(name);
  return matching;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t, CFDictionaryRef matching, io_iterator_t* existing) {
  if (matching == nullptr || existing == nullptr) {
    // The dictionary is consumed on failure too, so the caller must not release it after any call.
    if (matching != nullptr) CFRelease(matching);
    return kIOReturnBadArgument;
  }
  // The value is borrowed from the dictionary, so it has to be compared before the dictionary is
  // released.
  const auto className = static_cast<CFStringRef>(CFDictionaryGetValue(matching, CFSTR("IOProviderClass")));
  const bool pci = className != nullptr && CFStringCompare(className, CFSTR("IOPCIDevice"), 0) == kCFCompareEqualTo;
  CFRelease(matching);
  *existing = nullptr;
  auto iterator = std::make_unique<ServiceIterator>();
  if (pci) iterator->services = PCIServices();
  // Another class and an empty device list both end here; the unique_ptr frees the unused
  // iterator.
  if (iterator->services.empty()) return kIOReturnNoDevice;
  *existing = iterator.release();
  return KERN_SUCCESS;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
  // The cast gives null for a null argument and for a service passed in place of an iterator.
  auto* services = dynamic_cast<ServiceIterator*>(iterator);
  if (services == nullptr || services->next >= services->services.size()) return nullptr;
  // Ownership passes to the caller and the entry becomes null, so the service outlives the
  // iterator.
  return services->services[services->next++].release();
}

kern_return_t IOObjectRelease(io_object_t object) {
  if (object == nullptr) return kIOReturnBadArgument;
  // There is no reference count: one release destroys the object, whichever kind it is.
  delete object;
  return KERN_SUCCESS;
}

kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name) {
  const auto* service = dynamic_cast<const PCIService*>(entry);
  if (service == nullptr || name == nullptr) return kIOReturnBadArgument;
  // The size comes from the type because the parameter itself is only a pointer. At most 127 bytes
  // are copied, leaving room for the terminator.
  const size_t length = std::min(service->name.size(), sizeof(io_name_t) - 1);
  std::memcpy(name, service->name.data(), length);
  name[length] = '\0';
  return KERN_SUCCESS;
}

CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, IOOptionBits) {
  const auto* service = dynamic_cast<const PCIService*>(entry);
  if (service == nullptr || key == nullptr) return nullptr;
  const std::string name = KeyText(key);
  // The label is kept apart from the numeric words, and an empty one counts as no property.
  if (name == "model") return service->model.empty() ? nullptr : TextData(service->model);
  const auto found = service->words.find(name);
  return found != service->words.end() ? WordData(found->second) : nullptr;
}
