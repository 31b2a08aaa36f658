// The English phrase unit as the build made it: the same sources give the
// same bytes, its messages are the ones the callers ask for, and the texts
// of the dialogs and analysis lines that fill numbers read as they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engmess_test_support.h"
#include "message_compiler.h"
#include "message_lint.h"
#include "message_source.h"
#include "phrase_text.h"
#include "unit_fixture.h"

namespace {

using namespace engmess;

std::vector<std::string> unitSources() {
  std::vector<std::string> sources;
  std::istringstream list(ENGMESS_SOURCES);
  for (std::string source; std::getline(list, source, '|');) sources.push_back(source);
  return sources;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(EnglishUnit, TheSameSourcesGiveTheSameBytes) {
  std::vector<std::string> sources = unitSources();
  ASSERT_GE(sources.size(), 2u);
  // In another order, through the compiler the tool uses.
  std::reverse(sources.begin(), sources.end());
  MessageSource source;
  for (const std::string& path : sources) parseMessageSource(readTextFile(path), path, source);
  ASSERT_TRUE(source.errors.empty());
  std::vector<SourceError> errors;
  const std::optional<CompiledMessageUnit> unit = compileMessageUnit(source.entries, errors);
  ASSERT_TRUE(unit);
  const std::filesystem::path folder(ENGMESS_FOLDER);
  EXPECT_EQ(unit->cellFile, fileBytes(folder / "ENGMESS.CEL"));
  EXPECT_EQ(unit->stringPool, fileBytes(folder / "ENGMESS.STR"));
}

// The checks the build makes before compiling the unit: its sources against
// the formats table and the voice clip list.
TEST(EnglishUnit, SourcesPassTheBuildsChecks) {
  const std::filesystem::path folder(ENGMESS_DATA);
  MessageFormats formats;
  std::vector<SourceError> errors;
  parseMessageFormats(readTextFile((folder / "formats.txt").string()), "formats.txt", formats, errors);
  ASSERT_TRUE(errors.empty());
  VoiceClips clips;
  parseVoiceClips(readTextFile((folder / "voice_clips.txt").string()), clips);
  MessageSource source;
  for (const std::string& path : unitSources()) parseMessageSource(readTextFile(path), path, source);
  for (const SourceError& finding : lintMessageSource(source.entries, &formats, &clips))
    ADD_FAILURE() << describeError(finding);
  // What the table and the list catch in this unit's messages.
  const std::vector<SourceEntry> faulty = parsedSource(
      "151 1 0 = -0.%d\n187 5 0 = %d.%02d %d.%d\n187 4 0 = %d.%02d\n52 4 116 = %s won %d\n"
      "194 68 2 = {W:square_e4_last}\n");
  std::vector<std::string> found;
  for (const SourceError& finding : lintMessageSource(faulty, &formats, &clips)) found.push_back(finding.message);
  EXPECT_EQ(found, (std::vector<std::string>{"placeholder 1 is %d where message 151 row 1 is given %02d",
                                             "placeholder 4 is %d where message 187 row 5 is given %02d",
                                             "placeholder 2 is %02d where message 187 is given %d",
                                             "the text holds 2 placeholder(s); message 52 is given 1",
                                             "the voice clip \"square_e4_last\" is not on the clip list"}));
}

TEST(EnglishUnit, HoldsTheMessagesTheCallersAskFor) {
  const RecordedUnit unit;
  ASSERT_TRUE(unit.loaded());
  const MessageUnit* loaded = CurrentMessageUnit();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->messageCount(), 201u) << "messages 0 to 200";
  const std::set<unsigned> unasked = {6,   11,  12,  14,  16,  29,  30,  86,  104, 106, 107, 108, 109, 110,
                                      111, 112, 144, 147, 148, 149, 182, 183, 184, 185, 188, 189, 190};
  for (unsigned id = 0; id < loaded->messageCount(); ++id)
    EXPECT_EQ(loaded->firstCell(id) == kNoCell, unasked.count(id) == 1) << "message " << id;
}

// Texts whose callers are the dialogs and the game model's analysis lines.
TEST(EnglishUnit, NumbersReadAsTheyShould) {
  const RecordedUnit unit;
  ASSERT_TRUE(unit.loaded());
  auto formatted = [](unsigned id, int selector1, std::initializer_list<PhraseText::Argument> arguments) {
    char format[kMessageTextSize];
    get_message(id, selector1, 0, format);
    char text[kMessageTextSize];
    PhraseText out(text, sizeof text);
    out.putFormatted(format, arguments);
    return std::string(text);
  };
  EXPECT_EQ(formatted(151, 0, {12, 5}), "12.05");
  EXPECT_EQ(formatted(151, 0, {-3, 40}), "-3.40");
  EXPECT_EQ(formatted(151, 1, {45}), "-0.45");
  EXPECT_EQ(formatted(152, 0, {1, 5, 12, 0, 12}), "(1:05, depth 12)");
  EXPECT_NE(formatted(146, 0, {40}).find(": 40% "), std::string::npos);
  EXPECT_EQ(formatted(187, 5, {15, 4, 0, 95}), "Pawns lost by weak moves\t15.04\t0.95");
  EXPECT_EQ(formatted(153, 1, {1}), "Analysis with a setting of 1 second per move.");
  char text[kMessageTextSize];
  EXPECT_STREQ(get_message(13, 0, 0, text), "Advice");
  EXPECT_NE(std::string(get_message(15, 0, 0, text)), "");
  EXPECT_NE(std::string(get_message(150, 0, 0, text)), "");
}

}  // namespace
