// The I/O Registry: the machine's PCI devices as registry services.
//
// Each PCI device that Linux lists in sysfs is a service of the class
// "IOPCIDevice". Its name is the name of the kernel driver bound to it
// (else its slot, as "0000:01:00.0"); its properties "vendor-id",
// "device-id", "revision-id", "subsystem-id" and "class-code" are data of
// one 32-bit word in the machine's byte order, and "model" (when the
// firmware labels the device) is the label as zero-terminated text. No
// device of this machine is an "IOAGPDevice": AGP has gone from the
// hardware Linux runs on.
#pragma once

#include <cstdint>
#include <string>

#include "CFDictionary.h"
#include "CFString.h"

using kern_return_t = int;
using IOOptionBits = std::uint32_t;
using mach_port_t = std::uint32_t;
using io_object_t = struct IORegistryObject*;
using io_iterator_t = io_object_t;
using io_registry_entry_t = io_object_t;
using io_service_t = io_object_t;
using io_name_t = char[128];

constexpr mach_port_t kIOMasterPortDefault = 0;
enum : kern_return_t {
  KERN_SUCCESS = 0,
  kIOReturnNoDevice = static_cast<kern_return_t>(0xE00002C0),
  kIOReturnBadArgument = static_cast<kern_return_t>(0xE00002C2),
};

// A matching dictionary for the services of a class (key
// "IOProviderClass"); the caller owns it until it hands it to
// IOServiceGetMatchingServices.
CFMutableDictionaryRef IOServiceMatching(const char* className);
// An iterator over the services the dictionary matches, in slot order; the
// call consumes the dictionary. kIOReturnNoDevice (and a null iterator)
// when nothing matches; kIOReturnBadArgument for a null dictionary or
// iterator pointer.
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching, io_iterator_t* existing);
// The next service (the caller releases it); null after the last.
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);
kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name);
// A new reference to the property's value; null when the entry has no such
// property.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, IOOptionBits options);

namespace iokithost {

// Where the PCI devices are listed: "/sys/bus/pci/devices" unless a test
// points elsewhere.
void SetPCIDevicesFolder(const std::string& folder);

}  // namespace iokithost
