// The voice archives the build speaks: every clip of the English unit's
// list packed as IMA ADPCM, the same bytes when made again, and a table
// that does not match the list refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the voice build's command-line tools through a shell and holds what they print and write
// against the clip list and the built archives. Shell returns a command's output with its status,
// Bytes reads a file whole for comparison, and ListedClips turns the list into the item names an
// archive should hold. The fixture gives each test its own scratch folder and removes it
// afterwards, so remade archives and faulty tables stay apart from the build's data.
struct ShellRun {
  int status;
  std::string output;
};

ShellRun Shell(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string output;
  // A longer output line arrives in pieces, which the loop joins again unchanged.
  char line[512];
  while (pipe != nullptr && fgets(line, sizeof line, pipe) != nullptr) output += line;
  // This is the raw wait status, not an exit code, so the tests compare it only with zero; -1
  // marks a pipe that did not open.
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  return {status, output};
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> ListedClips() {
  std::ifstream in(ENGMESS_DATA "/voice_clips.txt");
  std::set<std::string> clips;
  for (std::string line; std::getline(in, line);) {
    // A '#' counts as a comment only in the first column; the suffix is added because archive
    // items carry it and the list does not.
    if (!line.empty() && line[0] != '#') clips.insert(line + ".raw");
  }
  return clips;
}

class VoiceArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "voices-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override { fs::remove_all(scratch_); }
  fs::path scratch_;
};

TEST_F(VoiceArchiveTest, EveryListedClipIsAnAdpcmItemAndTheBuzzLastsAFifthOfASecond) {
  for (const char* archive : {"fr_moves", "fr_nla"}) {
    SCOPED_TRACE(archive);
    const ShellRun list = Shell(std::string("'" DAT_TOOL "' list '" QUORVIN_DATA_FOLDER "/") + archive + "'");
    ASSERT_EQ(list.status, 0) << list.output;
    std::set<std::string> names;
    std::istringstream lines(list.output);
    for (std::string name, tag, unpacked, stored; lines >> name >> tag >> unpacked >> stored;) {
      names.insert(name);
      EXPECT_EQ(tag, "ADPC") << name;
      EXPECT_GT(std::stoul(unpacked), 4000u) << name << ": speech, not silence";
    }
    // Set equality fails both for a listed clip that was not packed and for a packed item that is
    // not listed.
    EXPECT_EQ(names, ListedClips());
  }
  EXPECT_EQ(fs::file_size(QUORVIN_DATA_FOLDER "/buzz.raw"), 8820u) << "0.2 s of 16-bit samples at 22,050 Hz";
}

TEST_F(VoiceArchiveTest, SpeakingTheTableAgainGivesTheSameBytes) {
  const std::string clips = (scratch_ / "clips").string();
  // The cd makes the relative names clips and again land in the scratch folder, and && skips
  // packing when the speaking step fails.
  const ShellRun spoken = Shell("cd '" + scratch_.string() + "' && python3 '" MAKE_VOICES "' --lang en --out clips --clips '" ENGMESS_DATA
                           "/voice_clips.txt' '" VOICE_TABLE "' '" WHY_NOT_TABLE "' && '" DAT_TOOL "' pack --adpcm again clips");
  ASSERT_EQ(spoken.status, 0) << spoken.output;
  EXPECT_TRUE(Bytes(scratch_ / "again.dat") == Bytes(QUORVIN_DATA_FOLDER "/fr_moves.dat"));
  EXPECT_TRUE(Bytes(scratch_ / "again.idx") == Bytes(QUORVIN_DATA_FOLDER "/fr_moves.idx"));
}

TEST_F(VoiceArchiveTest, ATableThatDoesNotMatchTheListIsRefused) {
  std::ofstream(scratch_ / "list.txt") << "# two clips\nhello\nworld\n";
  const struct {
    const char* name;
    const char* table;
    const char* says;
  } cases[] = {
      {"a clip without a line", "hello = hello\n", "no line for the clips world"},
      {"a line without a clip", "hello = hello\nworld = world\nextra = more\n", "lines for clips the list does not name: extra"},
      {"a line without words", "hello = hello\nworld =\n", "not a \"clip = words\" line"},
      {"a clip twice", "hello = hello\nworld = world\nhello = again\n", "given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the table is on disk before the
    // script starts; reopening the file discards the previous case's table.
    std::ofstream(scratch_ / "table.txt") << c.table;
    const ShellRun run = Shell("python3 '" MAKE_VOICES "' --lang en --out '" + (scratch_ / "out").string() + "' --clips '" +
                          (scratch_ / "list.txt").string() + "' '" + (scratch_ / "table.txt").string() + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

}  // namespace
