// Facts about this process, and documents opened as the Finder opens them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "CProcessUtilities.h"
#include "file_test_support.h"

namespace {

using filetest::EnvironmentScope;

constexpr OSType kUnknownCode = 0x3F3F3F3F;  // '????'

std::string Pascal(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// Outside a bundle the process is its program file, with no signature.
TEST(ProcessInfoTest, ThisProgramWithoutABundle) {
  ProcessInfoRec info{};
  ASSERT_EQ(CProcessUtilities::GetProcessInfo(info), 0);
  EXPECT_EQ(info.processInfoLength, sizeof(ProcessInfoRec));
  EXPECT_EQ(Pascal(info.processName), "platform_tests");
  EXPECT_EQ(info.processType, 0x4150504Cu);  // 'APPL'
  EXPECT_EQ(info.processSignature, kUnknownCode);
  EXPECT_EQ(Pascal(info.processAppSpec->name), "platform_tests");
  EXPECT_EQ(CProcessUtilities::GetProcessCreatorCode(), kUnknownCode);

  ProcessInfoRec again{};
  CProcessUtilities::GetProcessInfo(again);
  EXPECT_EQ(again.processName, info.processName) << "the class's own buffers, reused";
}

// A stand-in for the document opener reports what it was given through a
// named pipe, whose opening waits for it: no sleeping, no polling.
class FinderOpenTest : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    ASSERT_EQ(mkfifo(Path("opened").c_str(), 0600), 0);
    MakeFolder("bin");
    Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" > \"" + Path("opened") + "\"\n");
    chmod(Path("bin/xdg-open").c_str(), 0700);
    path_ = std::make_unique<EnvironmentScope>("PATH", Path("bin") + ":" + std::getenv("PATH"));
  }
  void TearDown() override {
    path_.reset();
    ScratchTest::TearDown();
  }
  // The line of the next document opened.
  std::string Opened() {
    std::string line;
    const int pipe = open(Path("opened").c_str(), O_RDONLY);
    char buffer[512];
    ssize_t got;
    while ((got = read(pipe, buffer, sizeof buffer)) > 0) line.append(buffer, static_cast<size_t>(got));
    close(pipe);
    return line;
  }
  FSSpec Spec(const std::string& relative) {
    FSSpec spec{};
    At(relative).GetFSSpec(spec);
    return spec;
  }

 private:
  std::unique_ptr<EnvironmentScope> path_;
};

TEST_F(FinderOpenTest, EachDocumentGoesToTheOpenerAsOneArgument) {
  Write("a game; rm x.pgn", "1. e4 *");
  const FSSpec specs[] = {Spec("a game; rm x.pgn")};
  ASSERT_EQ(CProcessUtilities::FinderOpen(1, specs), 0);
  EXPECT_EQ(Opened(), Path("a game; rm x.pgn") + "\n");
}

TEST_F(FinderOpenTest, NoDocumentsOrAMissingOneOpensNothing) {
  Write("here.txt", "");
  Write("later.txt", "");
  const FSSpec specs[] = {Spec("here.txt"), Spec("gone.txt")};
  EXPECT_EQ(CProcessUtilities::FinderOpen(0, specs), paramErr);
  EXPECT_EQ(CProcessUtilities::FinderOpen(1, nullptr), paramErr);
  EXPECT_EQ(CProcessUtilities::FinderOpen(2, specs), fnfErr);
  // Nothing reached the opener: the document it hears of first is the next.
  const FSSpec later[] = {Spec("later.txt")};
  ASSERT_EQ(CProcessUtilities::FinderOpen(1, later), 0);
  EXPECT_EQ(Opened(), Path("later.txt") + "\n");
}

TEST_F(FinderOpenTest, WithoutAnOpenerTheFinderIsNotRunning) {
  EnvironmentScope noPath("PATH", Path("empty"));
  Write("here.txt", "");
  const FSSpec specs[] = {Spec("here.txt")};
  EXPECT_EQ(CProcessUtilities::FinderOpen(1, specs), -600);
}

}  // namespace
