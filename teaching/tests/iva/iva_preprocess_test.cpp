// Pre-processing: scripts become timed commands and one voice stream.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "WinProfile.h"
#include "game_memory.h"
#include "iva_test_support.h"

namespace {

using ivatest::IvaFixture;
using ivatest::Milliseconds;

// Checks how a script's text is turned into commands with due times in milliseconds and one wave
// file that joins its voices. Expected times and lengths are computed from the real clips:
// ClipBytes gives a clip's size, Milliseconds turns it into time, and half of it is the sample
// count. PrepareScript takes a script up to the point where it plays, where its command list and
// stream file can be read. The file lives as long as the script, so tests stop a script and run
// the tasks before they expect the folder to be empty. The same results are also checked through
// the command-line tool.
class IvaPreprocessTest : public IvaFixture {
 protected:
  // The bytes of samples of a clip of the spoken-move archive.
  static std::uint32_t ClipBytes(const std::string& clip) {
    void* data = nullptr;
    std::uint32_t tag = 0, stored = 0, unpacked = 0;
    EXPECT_EQ(loadDataFileItem((clip + ".raw").c_str(), dataslot::kSpokenMoves, &data, &tag, &stored, &unpacked, 0), 1)
        << clip;
    // Only the size is wanted; the loaded data belongs to the caller and is released here.
    memFree_rel(data);
    return unpacked;
  }
  // soxi's sample count of a wave file; -1 when it cannot read it.
  static long SoxiSamples(const std::filesystem::path& file, std::string* format = nullptr) {
    std::string command;
    // The order is fixed by the reader below: the first line is taken as the sample count, and the
    // rate, channels and bits after it are joined with spaces, as in "22050 1 16 ".
    for (const char* what : {"-s", "-r", "-c", "-b"}) command += std::string("soxi ") + what + " '" + file.string() + "' 2>/dev/null;";
    // The pointer's deleter is pclose, so the pipe is closed and the child process waited for when
    // the function returns.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char line[128];
    // Stays -1 when soxi prints nothing, which cannot match the length of a real stream.
    long samples = -1;
    std::string rest;
    for (int i = 0; pipe != nullptr && fgets(line, sizeof line, pipe.get()) != nullptr; ++i) {
      if (i == 0) samples = std::atol(line);
      else rest += std::string(line).substr(0, std::string(line).find('\n')) + " ";
    }
    if (format != nullptr) *format = rest;
    return samples;
  }
  _IVA* PrepareScript(int type, const std::string& script) {
    _IVA* iva = startIVAWithoutHook(type, script.c_str());
    EXPECT_NE(iva, nullptr);
    return Prepare(iva);
  }
};

TEST_F(IvaPreprocessTest, CommandsAreDueWhenTheVoiceBeforeThemEndsAndVoicesFollowEachOther) {
  const std::uint32_t a = ClipBytes("square_e4"), b = ClipBytes("takes");
  // The time at which the second voice ends, without any wait. A wait delays the commands after it
  // but not the next voice, and that voice's end sets the time anew. With clips of 1000 and 800 ms
  // the first case gives 1000 for the move and the wait, 1500 for the arrow and 1800, not 2300,
  // for the highlight.
  const std::uint32_t la = Milliseconds(a), lab = Milliseconds(a) + Milliseconds(b);
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> commands;
    // Samples have 16 bits and one channel, so this is the bytes divided by two. The buzz and
    // Delay200 last 200 ms, which at 22050 samples a second makes 4410.
    long samples;  // of the stream; -1 for none
  } cases[] = {
      {"the example: voice a, slide, wait, arrow, voice b, highlight",
       "Look: {W:square_e4}{S:e2e4}{D:500}{A:Ne2e4}{W:takes}{H:e4}",
       {std::to_string(la) + " S:e2e4", std::to_string(la) + " D:500", std::to_string(la + 500) + " A:Ne2e4",
        std::to_string(lab) + " H:e4"},
       static_cast<long>((a + b) / 2)},
      {"two waits before any voice", "{D:250}{d:250}{S:e2e4}", {"0 D:250", "250 d:250", "500 S:e2e4"}, -1},
      {"no braces", "Only words for the window.", {}, -1},
      {"a missing clip plays the buzz", "{W:no_such_clip}{K:after}", {"200 K:after"}, 4410},
      {"a delay is silence that counts", "{W:Delay200}{K:after}", {"200 K:after"}, 4410},
      {"a question keeps its groups", "{Q:Which?{W:takes}{S:e2e4}|yes}{K}", {"0 Q:Which?{W:takes}{S:e2e4}|yes", "0 K"}, -1},
      {"a voice letter without a colon is no voice", "{Wtakes}{K}", {"0 K"}, -1},
      {"a group never closed runs to the end", "{W:takes}{S:e2e4", {std::to_string(Milliseconds(b)) + " S:e2e4"},
       static_cast<long>(b / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _IVA* iva = PrepareScript(ivatype::kSpokenMoves, c.script);
    ASSERT_NE(iva, nullptr) << "plays";
    // Commands gives a line per command, its due time and then its text, so this compares times,
    // order and wording at once.
    EXPECT_EQ(Commands(iva), c.commands);
    const std::vector<std::filesystem::path> streams = StreamFiles();
    if (c.samples < 0) {
      EXPECT_TRUE(streams.empty());
      EXPECT_EQ(iva->preprocess->stream, nullptr);
    } else {
      ASSERT_EQ(streams.size(), 1u);
      std::string format;
      EXPECT_EQ(SoxiSamples(streams[0], &format), c.samples);
      EXPECT_EQ(format, "22050 1 16 ");
      EXPECT_EQ(stream_.calls.back(), "play");
    }
    // The next case expects exactly one stream file or none, so this one's file must be gone
    // before it starts.
    stopIVAImmediately();
    RunTasks();
    EXPECT_TRUE(StreamFiles().empty()) << "the stream file goes with the IVA";
  }
}

TEST_F(IvaPreprocessTest, WithoutAudioOrArchiveVoicesAddNoTimeAndNoStream) {
  _IVA* iva = PrepareScript(ivatype::kNoArchive, "{W:takes}{K:a}{D:100}{K:b}");
  ASSERT_NE(iva, nullptr);
  // The voice takes no time at all, so the first command is due at 0 and only the wait of 100
  // moves the last one.
  EXPECT_EQ(Commands(iva), (std::vector<std::string>{"0 K:a", "0 D:100", "100 K:b"})) << "no archive: skipped";
  stopIVAImmediately();
  RunTasks();
  // The archive is available for the second script; now the setting alone must silence it.
  WritePrivateProfileStringA("debug", "DoIVAAudio", "0", envGetPrivateProfile());
  iva = PrepareScript(ivatype::kSpokenMoves, "{W:takes}{K:a}");
  ASSERT_NE(iva, nullptr);
  EXPECT_EQ(Commands(iva), (std::vector<std::string>{"0 K:a"}));
  EXPECT_EQ(iva->preprocess->voiceFlag, 0);
  EXPECT_TRUE(StreamFiles().empty());
  EXPECT_TRUE(stream_.calls.empty()) << "no stream is played";
}

TEST_F(IvaPreprocessTest, OneGroupPerStepAndTheLimitsOfNamesAndCommands) {
  _IVA* iva = startIVAWithoutHook(ivatype::kNoArchive, "x{K:1} y {K:2}{K:3}");
  ASSERT_NE(iva, nullptr);
  // Plain text between groups takes a step of its own. The steps are "x", {K:1}, " y ", {K:2} and
  // {K:3}, and the count of commands after them is 0, 1, 1, 2, 3.
  const std::vector<int> counts = {0, 1, 1, 2, 3};
  for (int expected : counts) {
    taskListExecute(0);
    ASSERT_TRUE(ivaIsLive(iva));
    // Once playing has begun the steps of preparation are over and there is nothing more to count.
    if (iva->play != nullptr) break;
    EXPECT_EQ(iva->preprocess->count, expected);
  }
  stopIVAImmediately();
  RunTasks();
  // This command has 10,002 characters with its "K:", more than is kept; the voice name of 5,000
  // is cut as well.
  const std::string longCommand = "K:" + std::string(10000, 'x');
  iva = PrepareScript(ivatype::kSpokenMoves, "{W:" + std::string(5000, 'n') + "}{" + longCommand + "}");
  ASSERT_NE(iva, nullptr);
  // The voice goes into the stream and is not a command, so the list holds the long command alone.
  ASSERT_EQ(iva->preprocess->count, 1);
  EXPECT_EQ(iva->preprocess->first->due, 200u) << "a name cut to 1,023 characters is not found: the buzz";
  EXPECT_EQ(std::string(iva->preprocess->first->text).size(), kIvaLongestCommand);
}

// What teach_tool prints of a script, with relative paths.
std::string TeachTool(const std::filesystem::path& folder, const std::string& options) {
  // Runs inside the work folder so that the file names stay relative. Error output is joined to
  // the normal output, so an unexpected message makes the comparison fail.
  const std::string command = "cd '" + folder.string() + "' && '" TEACH_TOOL "' iva --data '" QUORVIN_DATA_FOLDER
                              "' --type 5 " + options + " script.txt stream.wav 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  char line[512];
  while (pipe != nullptr && fgets(line, sizeof line, pipe.get()) != nullptr) output += line;
  return output;
}

TEST_F(IvaPreprocessTest, TeachToolPrintsTheCommandsAndWritesTheStream) {
  const std::uint32_t a = ClipBytes("takes");
  const std::filesystem::path work = folder_.Root() / "tool";
  std::filesystem::create_directories(work);
  folder_.Write("tool/script.txt", "Say it: {W:takes}{H:e4}{D:250}{K:done}");
  const std::string la = std::to_string(Milliseconds(a));
  // The wait moves the last command to 250 ms after the voice, yet the stream line still gives the
  // voice's length alone: waits add no silence to the file.
  EXPECT_EQ(TeachTool(work, ""), "command " + la + " H:e4\ncommand " + la + " D:250\ncommand " +
                                     std::to_string(Milliseconds(a) + 250) + " K:done\nstream " + la + "\n");
  EXPECT_EQ(SoxiSamples(work / "stream.wav"), static_cast<long>(a / 2));
  // Without this the file of the first run would still be there, and its absence after the run
  // without audio could not be checked.
  std::filesystem::remove(work / "stream.wav");
  EXPECT_EQ(TeachTool(work, "--no-audio"), "command 0 H:e4\ncommand 0 D:250\ncommand 250 K:done\nstream 0\n");
  EXPECT_FALSE(std::filesystem::exists(work / "stream.wav"));
}

TEST_F(IvaPreprocessTest, TheFirstVoiceNameOfAScript) {
  char name[1024] = "x";
  // The voice letter is accepted in lower case, {S:...} and {Z:...} are passed over, and the name
  // stops at the next colon, so "first:2" gives "first".
  EXPECT_EQ(preprocessIVAGetWaveFileName("{S:e2e4}{Z:zed}{w:first:2}{W:second}", name), 1);
  EXPECT_STREQ(name, "first");
  // The buffer still holds "first" from the call above, so the empty result shows that a failed
  // search clears it.
  EXPECT_EQ(preprocessIVAGetWaveFileName("{Z:only}", name), 0);
  EXPECT_STREQ(name, "");
}

}  // namespace
