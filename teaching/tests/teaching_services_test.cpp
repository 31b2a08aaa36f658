// The standard services' files: read whole, and refused unread when they
// are no regular file or larger than any teaching data file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fifo_test_support.h"
#include "game_test_support.h"
#include "teaching_services.h"

namespace {

// Names are files of a scratch folder.
class FolderServices : public StandardTeachingServices {
 public:
  explicit FolderServices(std::filesystem::path folder) : folder_(std::move(folder)) {}

 protected:
  CFile fileNamed(const char* name) override {
    return CFile(CString((folder_ / name).c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  }

 private:
  std::filesystem::path folder_;
};

TEST(TeachingServices, FilesAreReadWholeWithinTheirBound) {
  const gametest::ScratchFolder scratch;
  FolderServices services(scratch.path());
  std::ofstream(scratch.path() / "UNIT.CEL", std::ios::binary) << "\x01\x02\x03";
  EXPECT_EQ(services.readFile("UNIT.CEL"), (std::vector<std::uint8_t>{1, 2, 3}));
  // 2 GB that take no disk: refused from the length alone.
  std::ofstream(scratch.path() / "HUGE.STR", std::ios::binary) << "x";
  std::filesystem::resize_file(scratch.path() / "HUGE.STR", std::uintmax_t{2} << 30);
  EXPECT_EQ(services.readFile("HUGE.STR"), std::nullopt);
  const std::string fifo = (scratch.path() / "PIPE.STR").string();
  ASSERT_TRUE(fifotest::MakeFifo(fifo));
  fifotest::StuckReaderGuard guard(fifo);
  EXPECT_EQ(services.readFile("PIPE.STR"), std::nullopt);
  EXPECT_FALSE(guard.WasStuck());
  EXPECT_EQ(services.readFile("MISSING.STR"), std::nullopt);
}

}  // namespace
