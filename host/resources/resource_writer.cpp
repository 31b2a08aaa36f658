/*
 * Lays out a resource file in memory from a list of resources. One pass over them collects the
 * data, the names and a 12-byte reference each, grouped by type; a second, over the types, builds
 * the type list and joins the reference lists in the same order. With the sizes known, the header
 * is made and the parts are put together: header, padding, data, map. Resources that do not fit
 * the layout's fields give nothing.
 */
#include "resource_writer.h"

#include <map>

namespace rmhost {
namespace {

// The Mac leaves the first 256 bytes of a resource fork to the system.
constexpr std::uint32_t kDataStart = 256;
constexpr std::uint32_t kMapHeaderSize = 28;
constexpr std::uint32_t kMaxDataOffset = 0xFFFFFF;
constexpr std::size_t kMaxMapOffset = 0xFFFF;
constexpr std::size_t kMaxNameLength = 255;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// A reference list entry: id, name offset, attributes, 24-bit data offset,
// and the handle slot the Resource Manager fills in memory.
std::vector<std::uint8_t> Reference(const NewResource& resource, std::vector<std::uint8_t>& names,
                                    std::uint32_t dataOffset) {
  std::vector<std::uint8_t> reference;
  Put16(reference, static_cast<std::uint16_t>(resource.id));
  if (resource.name.empty()) {
    Put16(reference, 0xFFFF);
  } else {
    // The offset is taken before the name is added, so it points at the length byte.
    Put16(reference, static_cast<std::uint32_t>(names.size()));
    names.push_back(static_cast<std::uint8_t>(resource.name.size()));
    names.insert(names.end(), resource.name.begin(), resource.name.end());
  }
  reference.push_back(0);
  reference.push_back(static_cast<std::uint8_t>(dataOffset >> 16));
  Put16(reference, dataOffset & 0xFFFF);
  Put32(reference, 0);
  return reference;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildResourceFile(const std::vector<NewResource>& resources) {
  std::vector<std::uint8_t> data, names;
  std::vector<ResType> types;
  std::map<ResType, std::vector<std::vector<std::uint8_t>>> references;
  for (const NewResource& resource : resources) {
    const bool namesFull = !resource.name.empty() && names.size() >= kMaxMapOffset;  // 0xFFFF means no name
    // data.size() is where this resource's length word will go, so the limit is on its start, not
    // its end.
    if (resource.name.size() > kMaxNameLength || namesFull || data.size() > kMaxDataOffset) {
      return std::nullopt;
    }
    // The map sorts by type; `types` keeps the order of first appearance.
    if (!references.count(resource.type)) types.push_back(resource.type);
    references[resource.type].push_back(Reference(resource, names, static_cast<std::uint32_t>(data.size())));
    Put32(data, static_cast<std::uint32_t>(resource.data.size()));
    Append(data, resource.data);
  }
  std::vector<std::uint8_t> typeList, referenceLists;
  // With no types, 0 - 1 keeps its low 16 bits, 0xFFFF, which the reader takes as none.
  Put16(typeList, static_cast<std::uint32_t>(types.size()) - 1);  // stored less one
  // From the start of the type list: two types put the first references at 2 + 16 = 18, and three
  // of them put the next type's at 18 + 36 = 54.
  std::size_t referenceOffset = 2 + 8 * types.size();
  for (ResType type : types) {
    if (referenceOffset > kMaxMapOffset) return std::nullopt;
    Put32(typeList, type);
    Put16(typeList, static_cast<std::uint32_t>(references[type].size()) - 1);
    Put16(typeList, static_cast<std::uint32_t>(referenceOffset));
    for (const auto& reference : references[type]) Append(referenceLists, reference);
    referenceOffset += 12 * references[type].size();
  }
  const std::size_t nameListOffset = kMapHeaderSize + typeList.size() + referenceLists.size();
  // Also stops a last type whose references run too far, which the loop does not test.
  if (nameListOffset > kMaxMapOffset || data.size() > std::size_t{0xFFFFFFFF} - kDataStart) return std::nullopt;
  const auto mapOffset = static_cast<std::uint32_t>(kDataStart + data.size());
  const auto mapLength = static_cast<std::uint32_t>(nameListOffset + names.size());
  std::vector<std::uint8_t> header;
  Put32(header, kDataStart);
  Put32(header, mapOffset);
  Put32(header, static_cast<std::uint32_t>(data.size()));
  Put32(header, mapLength);

  std::vector<std::uint8_t> file = header;
  file.resize(kDataStart, 0);
  Append(file, data);
  Append(file, header);
  Put32(file, 0);  // next map
  Put16(file, 0);  // file reference
  Put16(file, 0);  // attributes
  // The type list comes right after these 28 bytes: 16 of header copy, 8 of zeros, 4 of offsets.
  Put16(file, kMapHeaderSize);
  Put16(file, static_cast<std::uint32_t>(nameListOffset));
  Append(file, typeList);
  Append(file, referenceLists);
  Append(file, names);
  return file;
}

}  // namespace rmhost
