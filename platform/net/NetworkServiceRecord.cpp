/*
 * Converts a service record between its fields and the big-endian bytes that are advertised.
 * EncodeServiceRecord builds the fixed 542-byte header and appends the data; DecodeServiceRecord
 * checks the sizes before it reads the fields into a record with its own copy of the data.
 * ServiceRecordData finds the data inside encoded bytes without copying, so that it can be changed
 * in place.
 */
#include "NetworkServiceRecord.h"

#include <algorithm>
#include <cstring>

#include "net_wire.h"

using nethost::LoadBE16;
using nethost::LoadBE32;
using nethost::StoreBE16;
using nethost::StoreBE32;

namespace {

constexpr size_t kNameOffset = 6;
constexpr size_t kUUIDOffset = 518;
constexpr size_t kDataPointerOffset = 538;
constexpr size_t kNameUnits = 255;

}  // namespace

static_assert(sizeof(HFSUniStr255) == 2 + 2 * kNameUnits);
// The offsets follow from the sizes: 6 + 512 = 518, 518 + 16 = 534, and 538 + 4 = 542.
static_assert(kNameOffset + sizeof(HFSUniStr255) == kUUIDOffset);
static_assert(kUUIDOffset + sizeof(CFUUIDBytes) == kServiceRecordDataSizeOffset);
static_assert(kDataPointerOffset + 4 == kServiceRecordHeaderSize);

std::vector<uint8_t> EncodeServiceRecord(uint32_t address, uint16_t port, const HFSUniStr255& name,
                                         const CFUUIDBytes& uuid, std::span<const uint8_t> data) {
  // The zero fill is what unused name units and the pointer slot at 538 are sent as.
  std::vector<uint8_t> bytes(kServiceRecordHeaderSize + data.size(), 0);
  StoreBE32(&bytes[0], address);
  StoreBE16(&bytes[4], port);
  const uint16_t length = std::min<uint16_t>(name.length, kNameUnits);
  StoreBE16(&bytes[kNameOffset], length);
  for (size_t unit = 0; unit < length; ++unit) StoreBE16(&bytes[kNameOffset + 2 + 2 * unit], name.unicode[unit]);
  std::memcpy(&bytes[kUUIDOffset], &uuid, sizeof uuid);
  StoreBE32(&bytes[kServiceRecordDataSizeOffset], static_cast<uint32_t>(data.size()));
  std::copy(data.begin(), data.end(), bytes.begin() + kServiceRecordHeaderSize);
  return bytes;
}

std::unique_ptr<ServiceRecord> DecodeServiceRecord(std::span<const uint8_t> bytes) {
  if (bytes.size() < kServiceRecordHeaderSize) return nullptr;
  const uint32_t dataSize = LoadBE32(&bytes[kServiceRecordDataSizeOffset]);
  // The sizes must agree exactly: 558 bytes need a data size of 16. The check above keeps the
  // subtraction from wrapping.
  if (dataSize != bytes.size() - kServiceRecordHeaderSize) return nullptr;
  const uint16_t nameLength = LoadBE16(&bytes[kNameOffset]);
  if (nameLength > kNameUnits) return nullptr;
  auto record = std::make_unique<ServiceRecord>();
  record->address = LoadBE32(&bytes[0]);
  record->port = LoadBE16(&bytes[4]);
  record->name.length = nameLength;
  for (size_t unit = 0; unit < nameLength; ++unit) record->name.unicode[unit] = LoadBE16(&bytes[kNameOffset + 2 + 2 * unit]);
  std::memcpy(&record->uuid, &bytes[kUUIDOffset], sizeof record->uuid);
  record->dataSize = dataSize;
  record->storage_.assign(bytes.begin() + kServiceRecordHeaderSize, bytes.end());
  // The pointer is taken after the assignment, which may allocate; it stays valid because records
  // cannot be copied.
  record->data = dataSize != 0 ? record->storage_.data() : nullptr;
  return record;
}

std::span<uint8_t> ServiceRecordData(std::span<uint8_t> bytes) {
  if (bytes.size() < kServiceRecordHeaderSize) return {};
  const uint32_t dataSize = LoadBE32(&bytes[kServiceRecordDataSizeOffset]);
  // Bytes beyond the record are accepted here, unlike in DecodeServiceRecord: 600 bytes with data
  // size 16 still give 16.
  if (dataSize > bytes.size() - kServiceRecordHeaderSize) return {};
  return bytes.subspan(kServiceRecordHeaderSize, dataSize);
}

bool SameUUID(const CFUUIDBytes& a, const CFUUIDBytes& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
