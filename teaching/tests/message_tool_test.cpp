// message_tool on the command line, and the unit the build compiles with
// quorvin_message_unit() read through the platform's files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "CMacFilePath.h"
#include "unit_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs message_tool as a separate process and checks its exit status, its output and the unit
// files it leaves. The fixture's run sends both output streams to files in a scratch folder and
// reads them back into a ToolRun, while write and read handle the sources and the compiled units.
// The last test leaves the tool aside and loads a unit made by the build through the message
// functions themselves, with the platform's file layer underneath.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

class MessageToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "message-tool-XXXXXX").string();
    // The folder name is final only after mkdtemp has filled in the X's, so folder_ is set after
    // this line.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& text) {
    // Binary mode keeps the bytes exactly as given, and the temporary stream closes here, so the
    // tool finds the complete file.
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return (folder_ / name).string();
  }
  static std::string read(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, so comparing two absent files would
    // succeed; CompileGetAndDump checks that the unit files exist first.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  ToolRun run(const std::string& arguments) {
    // The arguments go to the shell as they are, so callers put their own quotes around paths.
    // Both output files are overwritten by the next run.
    const std::string command = std::string("'") + MESSAGE_TOOL + "' " + arguments + " >'" +
                                (folder_ / "out").string() + "' 2>'" + (folder_ / "err").string() + "'";
    const int status = std::system(command.c_str());
    // A tool that did not exit normally gives -1, which cannot be confused with its own statuses
    // 0, 1 and 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(folder_ / "out"), read(folder_ / "err")};
  }
  // This is the name without an extension; compiling adds .CEL and .STR to it.
  std::string unit() const { return (folder_ / "UNIT").string(); }

  fs::path folder_;
};

TEST_F(MessageToolTest, CompileGetAndDump) {
  const std::string source = write("en.txt", "# test\n17 1 0 = one\n17 2 0 = café\n18 0 0 = a\n18 0 0 = b\n");
  const ToolRun compiled = run("compile '" + unit() + "' '" + source + "'");
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_TRUE(fs::exists(unit() + ".CEL"));
  EXPECT_TRUE(fs::exists(unit() + ".STR"));

  EXPECT_EQ(run("get '" + unit() + "' 17 2 0").out, "café\n");
  const ToolRun none = run("get '" + unit() + "' 17 3 0");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "\n") << "no phrase: an empty line";
  std::vector<std::string> bySeed;
  for (int seed = 0; seed < 4; ++seed)
    bySeed.push_back(run("get '" + unit() + "' 18 0 0 --seed " + std::to_string(seed)).out);
  // Two phrases share the key 18 0 0, and the four seeds together must reach both of them.
  EXPECT_EQ(std::set<std::string>(bySeed.begin(), bySeed.end()), (std::set<std::string>{"a\n", "b\n"}));
  EXPECT_EQ(run("get '" + unit() + "' 18 0 0 --seed 3").out, bySeed[3]) << "a seed repeats its choice";

  const ToolRun dumped = run("dump '" + unit() + "'");
  ASSERT_EQ(dumped.status, 0);
  // A dump is itself valid source: compiling it again has to give the same two files byte for
  // byte.
  const std::string again = write("again.txt", dumped.out);
  ASSERT_EQ(run("compile '" + (folder_ / "AGAIN").string() + "' '" + again + "'").status, 0);
  EXPECT_EQ(read(folder_ / "AGAIN.CEL"), read(unit() + ".CEL"));
  EXPECT_EQ(read(folder_ / "AGAIN.STR"), read(unit() + ".STR"));
}

TEST_F(MessageToolTest, FailuresAreReported) {
  const std::string good = write("good.txt", "1 0 0 = fine\n");
  ASSERT_EQ(run("compile '" + unit() + "' '" + good + "'").status, 0);
  const std::string before = read(unit() + ".CEL");

  // The first line is good, so this shows that one bad line is enough to stop the whole unit from
  // being written.
  const std::string bad = write("bad.txt", "1 0 0 = fine\n2 0 = broken\n");
  const ToolRun failed = run("compile '" + unit() + "' '" + bad + "'");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, bad + ":2: expected ID SEL1 SEL2 = TEXT\n");
  EXPECT_EQ(read(unit() + ".CEL"), before) << "a failed compile leaves the unit";

  EXPECT_EQ(run("compile '" + unit() + "' '" + (folder_ / "missing.txt").string() + "'").status, 1);
  const ToolRun unloadable = run("get '" + (folder_ / "NOUNIT").string() + "' 1 0 0");
  EXPECT_EQ(unloadable.status, 1);
  EXPECT_NE(unloadable.err.find("no message unit"), std::string::npos);
  // Status 2 stands for a wrong command line, as distinct from 1 for work that was understood but
  // failed.
  for (const char* wrong : {"", "get UNIT 1 0", "lint --formats"})
    EXPECT_EQ(run(wrong).status, 2) << wrong;
}

TEST_F(MessageToolTest, Lint) {
  const std::string formats = write("formats.txt", "52 %s\n");
  const std::string clean = write("clean.txt", "52 0 0 = %s wins\n");
  const std::string faulty = write("faulty.txt", "52 0 0 = %s {H:e4\n");
  EXPECT_EQ(run("lint --formats '" + formats + "' '" + clean + "'").status, 0);
  const ToolRun found = run("lint --formats '" + formats + "' '" + clean + "' '" + faulty + "'");
  EXPECT_EQ(found.status, 1);
  // The exact match also shows that the clean file, given first, adds nothing to the report.
  EXPECT_EQ(found.err, faulty + ":1: a '{' is never closed\n");
  const std::string clips = write("clips.txt", "sq_e4\n");
  const std::string voiced = write("voiced.txt", "194 68 1 = {W:sq_e4}\n194 52 1 = {W:sq_e5}\n");
  const ToolRun unlisted = run("lint --clips '" + clips + "' --formats '" + formats + "' '" + clean + "' '" + voiced + "'");
  EXPECT_EQ(unlisted.status, 1);
  EXPECT_EQ(unlisted.err, voiced + ":2: the voice clip \"sq_e5\" is not on the clip list\n");
  // A clip list that cannot be read is a failure with status 1, while the option without a value,
  // below, is a usage error.
  EXPECT_EQ(run("lint --clips '" + (folder_ / "none.txt").string() + "' '" + clean + "'").status, 1);
  EXPECT_EQ(run("lint --clips").status, 2);
}

// The unit the build made, through the default services: the platform's
// files with the Windows path mapping, from the emulated current folder.
TEST(BuiltUnit, LoadsThroughThePlatformFiles) {
  const CFile folder(CString(SAMPLE_UNIT_FOLDER), kCFURLPOSIXPathStyle);
  // The path tables are shared by the whole process, so they are reset before the current folder
  // is set and again at the end.
  CMacFilePath::ResetTables();
  ASSERT_TRUE(CMacFilePath::SetCurrentDir(folder.GetFullPath(kCFURLHFSPathStyle), true));
  // The bare name is looked up in the emulated current folder, so the folder has to be set first.
  ASSERT_EQ(LoadMessageUnit("TESTMESS"), 1);
  char text[kMessageTextSize];
  EXPECT_STREQ(get_message(17, 2, 0, text), "two");
  EXPECT_STREQ(get_message(105, 7, 1, text), "a square of the eighth rank");
  // The literal is split after \xE4 because the f and e that follow are hexadecimal digits and
  // would be read as part of the escape.
  EXPECT_STREQ(get_message(190, 0, 0, text), "Sch\xE4""fer\x92s mate\x85 {H:f7}");
  EXPECT_EQ(LoadMessageUnit("NOTTHERE"), 0);
  UnloadMessageUnits();
  CMacFilePath::ResetTables();
}

}  // namespace
