/*
 * Turns the bytes of a resource file into a list of entries, and later gives back the data of one.
 * Read checks the header, then walks the type list, each type's references and their names, and
 * refuses the whole file at the first offset that leads outside. Data does no checks of its own
 * and relies on those, so it must be given an entry of the same map.
 */
#include "resource_map.h"

namespace rmhost {
namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kMapHeaderSize = 28;  // header copy, handle, file reference, attributes, two offsets
constexpr std::size_t kTypeEntrySize = 8;
constexpr std::size_t kReferenceSize = 12;

// Big-endian reads that fail instead of reading past the end.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  // Added in 64 bits, so that two 32-bit values from the file cannot wrap round to a small sum.
  // The reads below check nothing; their callers test the range first.
  bool Fits(std::uint64_t offset, std::uint64_t length) const { return offset + length <= bytes_.size(); }
  std::uint32_t U32(std::size_t at) const {
    return std::uint32_t{bytes_[at]} << 24 | std::uint32_t{bytes_[at + 1]} << 16 | std::uint32_t{bytes_[at + 2]} << 8 |
           bytes_[at + 3];
  }
  std::uint32_t U24(std::size_t at) const {
    return std::uint32_t{bytes_[at]} << 16 | std::uint32_t{bytes_[at + 1]} << 8 | bytes_[at + 2];
  }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]); }
  std::uint8_t U8(std::size_t at) const { return bytes_[at]; }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

}  // namespace

std::optional<ResourceMap> ResourceMap::Read(std::vector<std::uint8_t> bytes) {
  const Reader in(bytes);
  if (!in.Fits(0, kHeaderSize)) return std::nullopt;
  const std::uint32_t dataStart = in.U32(0), mapStart = in.U32(4), dataLength = in.U32(8), mapLength = in.U32(12);
  // A map of at least 28 bytes guarantees the two offsets read at 24 and 26.
  if (!in.Fits(dataStart, dataLength) || !in.Fits(mapStart, mapLength) || mapLength < kMapHeaderSize) {
    return std::nullopt;
  }
  const std::uint64_t mapEnd = std::uint64_t{mapStart} + mapLength;
  const std::uint64_t typeList = mapStart + std::uint64_t{in.U16(mapStart + 24)};
  const std::uint64_t nameList = mapStart + std::uint64_t{in.U16(mapStart + 26)};
  if (typeList + 2 > mapEnd) return std::nullopt;
  const unsigned typeCount = (in.U16(typeList) + 1u) & 0xFFFF;  // stored less one; 0xFFFF for none
  ResourceMap map;
  map.dataStart_ = dataStart;
  for (unsigned t = 0; t < typeCount; ++t) {
    const std::uint64_t typeEntry = typeList + 2 + std::uint64_t{t} * kTypeEntrySize;
    if (typeEntry + kTypeEntrySize > mapEnd) return std::nullopt;
    const ResType type = in.U32(typeEntry);
    const unsigned count = in.U16(typeEntry + 4) + 1u;
    // Counted from the start of the type list, not of the map.
    const std::uint64_t references = typeList + in.U16(typeEntry + 6);
    for (unsigned r = 0; r < count; ++r) {
      const std::uint64_t reference = references + std::uint64_t{r} * kReferenceSize;
      if (reference + kReferenceSize > mapEnd) return std::nullopt;
      ResourceEntry entry{type, static_cast<ResID>(in.U16(reference)), {}, in.U24(reference + 5)};
      const std::uint16_t nameOffset = in.U16(reference + 2);
      if (nameOffset != 0xFFFF) {
        const std::uint64_t name = nameList + nameOffset;
        // The length byte must be inside the map before it is read for the second test.
        if (name + 1 > mapEnd || name + 1 + in.U8(name) > mapEnd) return std::nullopt;
        entry.name.assign(bytes.begin() + static_cast<long>(name + 1),
                          bytes.begin() + static_cast<long>(name + 1 + in.U8(name)));
      }
      const std::uint64_t data = std::uint64_t{dataStart} + entry.dataOffset;
      // The length word must fit before it is read. With 10 bytes of data, a resource at 0 may be
      // 6 long, as 4 + 6 = 10; 7 is refused.
      if (std::uint64_t{entry.dataOffset} + 4 > dataLength || data + 4 + in.U32(data) > std::uint64_t{dataStart} + dataLength) {
        return std::nullopt;
      }
      map.entries_.push_back(std::move(entry));
    }
  }
  // Moved last, because `in` reads through a reference to this vector.
  map.bytes_ = std::move(bytes);
  return map;
}

std::vector<std::uint8_t> ResourceMap::Data(const ResourceEntry& entry) const {
  const Reader in(bytes_);
  const std::size_t at = std::size_t{dataStart_} + entry.dataOffset;
  const std::uint32_t length = in.U32(at);
  return std::vector<std::uint8_t>(bytes_.begin() + static_cast<long>(at + 4),
                                   bytes_.begin() + static_cast<long>(at + 4 + length));
}

}  // namespace rmhost
