// The service record: what a host advertises of a service and what
// browsers receive. On the wire it is big-endian:
//
//   offset  size        field
//   0       4           IPv4 address of the host, high byte first
//   4       2           port
//   6       512         service name: 16-bit length, then 255 UTF-16 units
//   518     16          service UUID
//   534     4           data size
//   538     4           data pointer slot: 0 in transit, ignored on receipt
//   542     data size   data
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "CFUUID.h"
#include "Files.h"

inline constexpr size_t kServiceRecordHeaderSize = 542;
inline constexpr size_t kServiceRecordDataSizeOffset = 534;

// A received service, as the browsing service keeps it; `data` points at
// the record's own copy of the data, or is null when there is none.
struct ServiceRecord {
  uint32_t address = 0;
  uint16_t port = 0;
  HFSUniStr255 name{};
  CFUUIDBytes uuid{};
  uint32_t dataSize = 0;
  const uint8_t* data = nullptr;

  ServiceRecord() = default;
  ServiceRecord(const ServiceRecord&) = delete;
  ServiceRecord& operator=(const ServiceRecord&) = delete;

 private:
  friend std::unique_ptr<ServiceRecord> DecodeServiceRecord(std::span<const uint8_t> bytes);
  std::vector<uint8_t> storage_;
};

// The record as it is advertised (names of more than 255 units are cut).
std::vector<uint8_t> EncodeServiceRecord(uint32_t address, uint16_t port, const HFSUniStr255& name,
                                         const CFUUIDBytes& uuid, std::span<const uint8_t> data);
// Null when the bytes do not hold one record exactly: too short, a name
// longer than 255 units, or a data size other than what follows.
std::unique_ptr<ServiceRecord> DecodeServiceRecord(std::span<const uint8_t> bytes);
// The data part of an encoded record, as its data size says; empty when the
// size does not fit the bytes.
std::span<uint8_t> ServiceRecordData(std::span<uint8_t> bytes);

bool SameUUID(const CFUUIDBytes& a, const CFUUIDBytes& b);
