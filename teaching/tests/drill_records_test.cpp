// The best-times file: its layout, the end-of-drill rule, the rows the
// dialog shows, files of any length or content, and the whole-file write.
#include "drill_records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fifo_test_support.h"
#include "drill_builder.h"
#include "game_test_support.h"

namespace {

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(DrillRecords, LayoutIsFortyLittleEndianEntries) {
  DrillRecords records;
  ASSERT_TRUE(records.applyResult(drill::kFork, 2, "Ann", 0x01020304));
  ASSERT_TRUE(records.applyResult(drill::kPin, 5, std::string(40, 'x'), 65));
  const std::vector<std::uint8_t> bytes = records.toBytes();
  // Eight kinds with five choices make 40 entries of 36 bytes: 32 for the name, then 4 for the
  // seconds, low byte first.
  ASSERT_EQ(bytes.size(), 1440u);
  // An entry's index is kind * 5 + choice - 1: kFork is 1, so choice 2 is entry 6, at byte 216.
  // For kPin, which is 7, choice 5 is entry 39, the last.
  const std::size_t fork = (1 * 5 + 2 - 1) * 36;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[fork])), "Ann");
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + fork + 32, bytes.begin() + fork + 36),
            (std::vector<std::uint8_t>{4, 3, 2, 1}));
  const std::size_t pin = 39 * 36;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[pin])), std::string(31, 'x')) << "31 bytes and the NUL";
  EXPECT_EQ(bytes[pin + 32], 65);
  const DrillRecords back = DrillRecords::fromBytes(bytes.data(), bytes.size());
  EXPECT_EQ(back.toBytes(), bytes);
}

TEST(DrillRecords, EndOfDrillRule) {
  const struct {
    const char* name;
    std::uint32_t held;
    std::uint32_t time;
    bool best;
  } cases[] = {{"first result", 0, 500, true}, {"better", 60, 59, true}, {"equal", 60, 60, false}, {"worse", 60, 61, false}};
  for (const auto& c : cases) {
    DrillRecords records;
    if (c.held) records.applyResult(drill::kCheck, 3, "Holder", c.held);
    // A held time of 0 stands for an empty entry, which is why 500 wins there. Otherwise the new
    // time must be strictly lower, so the earlier holder keeps a tie.
    EXPECT_EQ(records.applyResult(drill::kCheck, 3, "New", c.time), c.best) << c.name;
    EXPECT_EQ(records.entry(drill::kCheck, 3)->name, c.best ? "New" : "Holder") << c.name;
  }
  DrillRecords records;
  // Kind 8 and choice 0 are refused, while a choice of 7 is folded to 5 and stored.
  EXPECT_FALSE(records.applyResult(8, 1, "x", 5));
  EXPECT_FALSE(records.applyResult(0, 0, "x", 5));
  EXPECT_TRUE(records.applyResult(drill::kPin, 7, "Any", 5)) << "a choice above 5 is any piece";
  EXPECT_EQ(records.entry(drill::kPin, 5)->name, "Any");
}

TEST(DrillRecords, RowsShownPerKind) {
  DrillRecords records;
  records.applyResult(drill::kPin, 1, "Queenie", 125);
  const auto pin = drillResultRows(records, drill::kPin);
  EXPECT_EQ(pin[0].name, "Queenie");
  EXPECT_EQ(pin[0].time, "2:05");
  EXPECT_EQ(pin[1].name, "*****");
  EXPECT_EQ(pin[1].time, "*****");
  const struct {
    int kind;
    // Row r stands for choice r + 1, so the pin hides row 3, the knight, and kAvertMate, which has
    // no drill piece to choose, shows the any-piece row alone.
    std::array<bool, 5> shown;
  } cases[] = {{drill::kPin, {true, true, true, false, true}},
               {drill::kAvertMate, {false, false, false, false, true}},
               {drill::kMateInTwo, {true, true, true, true, true}}};
  for (const auto& c : cases) {
    const auto rows = drillResultRows(records, c.kind);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(rows[row].shown, c.shown[row]) << c.kind << " row " << row;
  }
}

// Files short, long or of garbage read as zeros past what is valid.
TEST(DrillRecords, FilesOfAnyLengthOrContent) {
  const gametest::ScratchFolder scratch;
  const auto& folder = scratch.path();
  DrillRecords full;
  // Seconds of 10 + kind tell the kinds apart and are never 0, the value shown by an entry that
  // was not read.
  for (int kind = 0; kind < drill::kKindCount; ++kind) full.applyResult(kind, 1, "K" + std::to_string(kind), 10 + kind);
  const std::vector<std::uint8_t> bytes = full.toBytes();
  const struct {
    const char* name;
    std::vector<std::uint8_t> content;
    // Number of leading kinds whose entry for choice 1 is whole in the file. The second case has
    // 10 * 36 + 35 = 395 bytes: ten entries cover kinds 0 and 1, and the eleventh lacks its last
    // byte, so its seconds read as 0 rather than from the three bytes present. Bytes past 1440 are
    // ignored.
    int validKinds;
  } cases[] = {
      {"empty", {}, 0},
      {"one entry short of kind 2", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10 * 36 + 35), 2},
      {"long", [&] { auto b = bytes; b.resize(5000, 0xAB); return b; }(), 8},
  };
  for (const auto& c : cases) {
    const auto path = folder / "Drills.rec";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.content.data()),
                                                static_cast<std::streamsize>(c.content.size()));
    DrillRecords records;
    std::string error;
    ASSERT_TRUE(loadDrillRecords(path.string(), records, error)) << c.name << error;
    for (int kind = 0; kind < drill::kKindCount; ++kind)
      EXPECT_EQ(records.entry(kind, 1)->seconds, kind < c.validKinds ? 10u + kind : 0u) << c.name << " kind " << kind;
  }
  std::vector<std::uint8_t> garbage(1440, 0xFF);
  const DrillRecords read = DrillRecords::fromBytes(garbage.data(), garbage.size());
  EXPECT_EQ(read.entry(0, 1)->name.size(), 31u) << "a name without its NUL ends at the field";
  DrillRecords missing;
  std::string error;
  // A missing file is no error: it loads as empty records, as before a first result is saved.
  EXPECT_TRUE(loadDrillRecords((folder / "none.rec").string(), missing, error));
  EXPECT_TRUE(missing.entry(0, 1)->empty());
}

// A FIFO or a device (through a link) in the file's place is refused at
// once, with its reason, and never replaced by a write.
TEST(DrillRecords, PipesAndDevicesAreRefusedAndKept) {
  const gametest::ScratchFolder scratch;
  const auto fifo = scratch.path() / "Drills.rec";
  ASSERT_TRUE(fifotest::MakeFifo(fifo.string()));
  const auto device = scratch.path() / "Device.rec";
  ASSERT_TRUE(fifotest::MakeDeviceLink(device.string()));
  // Counts the folder's entries, so that a temporary file left by a refused save shows as a
  // difference at the end.
  const auto entries = [&scratch] { return std::distance(std::filesystem::directory_iterator(scratch.path()), {}); };
  const auto before = entries();
  // Opening a FIFO that has no writer normally blocks the reader, so a load that did not check the
  // file type first could hang here.
  fifotest::StuckReaderGuard guard(fifo.string());
  for (const auto& path : {fifo, device}) {
    DrillRecords records;
    std::string error;
    EXPECT_FALSE(loadDrillRecords(path.string(), records, error)) << path;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    records.applyResult(drill::kMate, 4, "Nora", 42);
    EXPECT_FALSE(saveDrillRecords(path.string(), records, error)) << path;
  }
  EXPECT_FALSE(guard.WasStuck());
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  // The call to status follows the link and is_symlink does not, so together they show that the
  // link is still a link and still leads to a device.
  EXPECT_TRUE(std::filesystem::is_symlink(device));
  EXPECT_EQ(std::filesystem::status(device).type(), std::filesystem::file_type::character);
  EXPECT_EQ(entries(), before);
}

TEST(DrillRecords, WrittenWholeThroughATemporaryFile) {
  const gametest::ScratchFolder scratch;
  const auto& folder = scratch.path();
  const auto path = folder / "Drills.rec";
  // 3000 bytes are more than the 1440 of a record file, so a write that left the old tail in place
  // would fail the comparison.
  std::ofstream(path, std::ios::binary) << std::string(3000, 'z');
  DrillRecords records;
  records.applyResult(drill::kMate, 4, "Nora", 42);
  std::string error;
  ASSERT_TRUE(saveDrillRecords(path.string(), records, error)) << error;
  EXPECT_EQ(fileBytes(path), records.toBytes());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";

  if (::geteuid() != 0) {  // root writes into a read-only folder
    // Without write permission no temporary file can be made in the folder, so the save fails
    // before the old file is replaced.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    DrillRecords other;
    EXPECT_FALSE(saveDrillRecords(path.string(), other, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fileBytes(path), records.toBytes()) << "the old file is kept";
    // Gives write permission back, without which the scratch folder's content could not be
    // deleted.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  }
  EXPECT_FALSE(saveDrillRecords((folder / "missing" / "Drills.rec").string(), records, error));
}

}  // namespace
