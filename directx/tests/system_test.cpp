// The system object, seen through a program that links the layer: run
// under a Preferences folder copied from a fixture, it imports the
// calibration tool's files into the application's registry, which xmllint
// then reads back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace directxtest {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = QUORVIN_DIRECTX_FIXTURES;
// Both registry paths are relative, so that they can be joined to the test's own folder or to a
// fixture.
const char* const kApplicationRegistry = "Brevane/Quorvin/Preferences Data";
const char* const kToolRegistry = "Oskerel/Preferences Data";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The XPath of a value: key names separated by '\', then ':' and the value.
std::string ValuePath(const std::string& path) {
  // "Settings:Shared" becomes /registry/key[@name='Settings']/value[@name='Shared']. Names go
  // between single quotes unescaped, so they must not contain one.
  std::string xpath = "/registry";
  // The last colon separates the value, so a key name may contain a colon but a value name may
  // not.
  const size_t colon = path.rfind(':');
  std::stringstream keys(path.substr(0, colon));
  for (std::string key; std::getline(keys, key, '\\');) xpath += "/key[@name='" + key + "']";
  return xpath + "/value[@name='" + path.substr(colon + 1) + "']";
}

// The value's text as xmllint reads it from the file; "(missing)" when the
// file has no such value.
std::string ReadValue(const fs::path& file, const std::string& path) {
  std::string output;
  int status = -1;
  const std::string xpath = ValuePath(path);
  // The count in front tells a missing value from an empty one: "0:" against "1:". Because concat
  // yields a string even when nothing matches, xmllint still exits with 0 for a missing value.
  EXPECT_TRUE(processhost::RunAndCapture(
      {"xmllint", "--xpath", "concat(count(" + xpath + "), ':', " + xpath + ")", file.string()}, output, &status));
  EXPECT_EQ(status, 0) << output;
  while (!output.empty() && output.back() == '\n') output.pop_back();
  // Only a leading "0:" means missing. The text is cut at the first colon, so "1:-512" gives
  // "-512" and a value with colons of its own stays whole.
  return output.rfind("0:", 0) == 0 ? "(missing)" : output.substr(output.find(':') + 1);
}

// Both pointers are borrowed. Callers pass c_str() of temporaries, which live until the end of the
// ExpectValues call, so an Expectation must not be kept beyond it.
struct Expectation {
  const char* path;
  const char* value;
};

// Gives each test a fresh folder that the probe process sees as its configuration home. A test
// fills the folder, runs the probe, then checks the probe's printed report and the files it left.
// Run may be called again on the same folder to observe a second start.
class SystemObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "directx-system-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Taken only now because mkdtemp replaces the X's in the pattern in place.
    mFolder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(mFolder, ignored);
  }

  // Copies the fixture's Preferences folder and starts the probe on it.
  void StartOn(const char* fixture) {
    // A null fixture leaves the folder empty. The copy puts the fixture's contents straight into
    // the existing folder, not into a subfolder with the fixture's name.
    if (fixture != nullptr) fs::copy(kFixtures / fixture, mFolder, fs::copy_options::recursive);
    Run();
  }
  void Run() {
    // Set before the probe starts, which inherits it; the final 1 replaces the folder left by an
    // earlier test.
    setenv("XDG_CONFIG_HOME", mFolder.c_str(), 1);
    std::string output;
    int status = -1;
    ASSERT_TRUE(processhost::RunAndCapture({QUORVIN_DIRECTX_SYSTEM_PROBE}, output, &status));
    ASSERT_EQ(status, 0) << output;
    std::stringstream lines(output);
    // The first word of a line is the key and the rest, without its separating space, the report:
    // "flush 0" is kept as "0" under "flush". Each line needs something after its name, since
    // substr(1) throws on an empty rest. A second run overwrites the entries of the first.
    for (std::string name, rest; lines >> name && std::getline(lines, rest);) mReport[name] = rest.substr(1);
  }

  void ExpectValues(const char* file, std::initializer_list<Expectation> expectations) {
    for (const Expectation& expected : expectations) {
      EXPECT_EQ(ReadValue(mFolder / file, expected.path), expected.value) << expected.path;
    }
  }

  fs::path mFolder;
  // Looking up a name the probe did not print gives an empty string, so the comparison fails
  // instead of crashing.
  std::map<std::string, std::string> mReport;
};

TEST_F(SystemObjectTest, FactoryMakesObjectsByTheirInterfaceAlone) {
  StartOn(nullptr);
  EXPECT_EQ(mReport["IDirectSound"], "00000000 object 1") << "any class identifier; one reference";
  // The probe sets the pointer to a non-null value before the call, so "null" shows that the
  // failing factory cleared it.
  EXPECT_EQ(mReport["IDirectSoundBuffer"], "80000004 null 0");
  for (const char* directPlay : {"IDirectPlay8Client", "IDirectPlay8Address", "IDirectPlay8Server", "IDirectPlay",
                                  "IDirectPlay4A", "IDirectPlayLobby3"}) {
    EXPECT_EQ(mReport[directPlay], "00000000 object 1") << directPlay;
  }
  EXPECT_EQ(mReport["DirectPlayCreate"], "00000000 object");
  EXPECT_EQ(mReport["clear"], "1") << "surfaces are cleared without the setting";
  EXPECT_EQ(mReport["flush"], "0");
  // Nothing stands between the two bars because the probe leaves the player name unset.
  EXPECT_EQ(mReport["lobby"], "1 4 Friday Blitz||192.0.2.7 47624");
}

TEST_F(SystemObjectTest, ToolFilesAreMergedIntoTheRegistry) {
  const fs::path devices = mFolder / "Oskerel/Virtual Devices";
  // Copied here rather than through StartOn, because the files below must be in place before the
  // probe's first run.
  fs::copy(kFixtures / "tool", mFolder, fs::copy_options::recursive);
  // Files too deep or too large to read, made here rather than kept.
  std::ofstream deep(devices / "f Deep");
  deep << "<?xml version=\"1.0\"?><registry>";
  // The keys are never closed, so the file nests 100,000 deep and also ends unfinished. Run still
  // requires the probe to exit with 0.
  for (int i = 0; i < 100000; ++i) deep << "<key name=\"k\">";
  deep.close();
  std::ofstream huge(devices / "g Huge");
  // This file is well formed and padded with 2,097,152 spaces, so its size is the only obstacle to
  // reading it. FromHuge would show up in the registry if it were read after all.
  huge << "<?xml version=\"1.0\"?><registry><key name=\"HKEY_CURRENT_USER\"><value name=\"FromHuge\" type=\"integer\">1</value>"
       << std::string(2 << 20, ' ') << "</key></registry>\n";
  // Closing flushes the text to disk before the probe, a separate process, reads it.
  huge.close();
  Run();

  EXPECT_EQ(mReport["clear"], "0") << "ClearSurfacesOnCreate = 0 is honoured";
  const std::string devicesKey = "HKEY_CURRENT_USER\\Software\\Vexilon\\DirectInput\\VirtualDevices";
  const std::string calibrations = "HKEY_CURRENT_USER\\Software\\Vexilon\\DirectInput\\Calibrations";
  ExpectValues(kApplicationRegistry, {
                                         {(calibrations + "\\Gamepad:Minimum").c_str(), "-512"},
                                         {(calibrations + "\\Gamepad:Maximum").c_str(), "511"},
                                         {(calibrations + ":Stale").c_str(), "(missing)"},
                                         {(devicesKey + ":Stale").c_str(), "(missing)"},
                                         {(devicesKey + "\\Wheel:Axis").c_str(), "2"},
                                         {(devicesKey + "\\Wheel:FromFirst").c_str(), "1"},
                                         {(devicesKey + "\\Wheel:FromLast").c_str(), "1"},
                                         {"HKEY_CURRENT_USER:FromHuge", "(missing)"},
                                     });
  ExpectValues(kToolRegistry, {{"Settings:FromOlder", "1"}, {"Settings:Shared", "5"}});
  // The deep and the huge file could not be read, yet neither may be renamed with an ".unreadable"
  // mark.
  for (const auto& item : fs::directory_iterator(devices)) {
    EXPECT_EQ(item.path().filename().string().find(".unreadable"), std::string::npos) << "the tool's files are left alone";
  }
}

TEST_F(SystemObjectTest, WithoutTheToolOnlyTheVirtualDevicesGo) {
  StartOn("none");
  const std::string input = "HKEY_CURRENT_USER\\Software\\Vexilon\\DirectInput";
  // Without the tool's files the stale calibration survives, while the test above expects it gone
  // once they are there; the stale virtual device goes in both cases.
  ExpectValues(kApplicationRegistry,
               {{(input + "\\Calibrations:Stale").c_str(), "1"}, {(input + "\\VirtualDevices:Stale").c_str(), "(missing)"}});
  EXPECT_EQ(mReport["clear"], "1");
}

TEST_F(SystemObjectTest, ToolFileIsRewrittenOnlyWhenTheMergeChangesIt) {
  // Read from the fixture, not from the copy, which the probe may already have changed by the time
  // it is compared.
  const std::string before = ReadText(kFixtures / "unchanged" / kToolRegistry);
  StartOn("unchanged");
  EXPECT_EQ(ReadText(mFolder / kToolRegistry), before);
  // Starting again after the older file gained a value rewrites it.
  std::ofstream older(mFolder / "PelloryConfig/Preferences Data");
  // Opening the stream truncated the older file, so Added is now its only value. Shared is still
  // expected in the tool's registry below: the merge adds values and does not drop those the older
  // file lacks.
  older << "<?xml version=\"1.0\"?><registry><key name=\"Settings\"><value name=\"Added\" type=\"integer\">3</value>"
           "</key></registry>\n";
  older.close();
  Run();
  ExpectValues(kToolRegistry, {{"Settings:Added", "3"}, {"Settings:Shared", "5"}});
  // No temporary file may stay beside the rewritten registry.
  EXPECT_FALSE(fs::exists(mFolder / (std::string(kToolRegistry) + ".tmp")));
}

TEST_F(SystemObjectTest, UnreadableToolFileIsLeftAlone) {
  const std::string before = ReadText(kFixtures / "unreadable" / kToolRegistry);
  StartOn("unreadable");
  EXPECT_EQ(ReadText(mFolder / kToolRegistry), before);
  // The unreadable tool file must not keep the application's own registry from being written.
  EXPECT_EQ(mReport["flush"], "0");
  size_t items = 0;
  for ([[maybe_unused]] const auto& item : fs::directory_iterator(mFolder / "Oskerel")) ++items;
  // The one item is the registry file itself; a renamed copy or a leftover temporary file would
  // make it two.
  EXPECT_EQ(items, 1u) << "nothing set aside or added";
}

}  // namespace
}  // namespace directxtest
