// The best-times reader on any bytes: the table read, written and read
// again must give the same bytes, and every row of every kind must render.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "drill_builder.h"
#include "drill_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DrillRecords records = DrillRecords::fromBytes(data, size);
  const auto bytes = records.toBytes();
  if (DrillRecords::fromBytes(bytes.data(), bytes.size()).toBytes() != bytes) std::abort();
  for (int kind = 0; kind < drill::kKindCount; ++kind) (void)drillResultRows(records, kind);
  return 0;
}
