// The checks of message_tool lint.
#include <gtest/gtest.h>

#include "message_lint.h"
#include "unit_fixture.h"

namespace {

// Parses small message sources, lints them and compares the findings as printed text, including
// file name and line. The findings helper passes on two optional tables, the placeholders each
// message is given and the list of voice clips; a null pointer switches off the checks that need
// that table. The tests fill the tables through their own parsers, whose errors and results are
// checked here as well.
std::vector<std::string> findings(const std::string& source, const MessageFormats* formats,
                                  const VoiceClips* clips = nullptr) {
  std::vector<std::string> described;
  for (const SourceError& finding : lintMessageSource(parsedSource(source), formats, clips))
    described.push_back(describeError(finding));
  return described;
}

TEST(MessageLint, FindsWhatCompilesButReadsWrongly) {
  MessageFormats formats;
  std::vector<SourceError> errors;
  // An entry with a row, such as 187:5-6, replaces the plain entry for those values of the first
  // selector. So 187 5 0 is given four placeholders, 187 4 0 falls back to the plain two, and
  // 187:99, with nothing after it, is given none.
  parseMessageFormats(
      "# message  placeholders\n52 %s\n160-161 %d %d\n151:0 %d %02d\n151:1 %02d\n187 %d %d\n"
      "187:5-6 %d %02d %d %02d\n187:99\n",
      "formats.txt", formats, errors);
  ASSERT_TRUE(errors.empty());
  struct Case {
    const char* name;
    const char* source;
    std::vector<std::string> expected;
  };
  // A text may use fewer placeholders than it is given, but not more or other ones; %i passes for
  // %d, while %02d and %d are kept apart. Message 1 has no entry, so a lone percent sign is
  // ordinary text there, yet a real placeholder is still reported.
  const std::vector<Case> cases = {
      {"clean lines", "52 0 0 = %s won\n160 0 0 = %d of %d, 100%%\n1 0 0 = {H:e4} then {W:Delay 5}\n", {}},
      {"command never closed", "1 0 0 = see {H:e4", {"test.txt:1: a '{' is never closed"}},
      {"close without open", "1 0 0 = e4} here", {"test.txt:1: a '}' closes no command"}},
      {"command inside a command", "1 0 0 = {H:{G:e4}}", {"test.txt:1: a '{' opens a command inside another"}},
      {"typed tab", "1 0 0 = a\tb", {"test.txt:1: the text holds the control character 9 (write \\t)"}},
      {"typed control character", "1 0 0 = a\x01", {"test.txt:1: the text holds the control character 1"}},
      {"escaped line end is fine", "1 0 0 = a\\r\\n\\t", {}},
      {"repeated wording",
       "3 0 0 = same\n3 0 0 = other\n3 0 1,0 = same\n",
       {"test.txt:3: repeats a wording of test.txt:1 for the same key"}},
      {"same wording under other keys", "3 0 0 = same\n3 0 1 = same\n4 0 0 = same\n", {}},
      {"placeholder where none is filled", "1 0 0 = %s", {"test.txt:1: the text holds 1 placeholder(s); message 1 is given 0"}},
      {"more placeholders than filled",
       "52 0 0 = %s and %d\n161 0 0 = %d %i %u",
       {"test.txt:1: the text holds 2 placeholder(s); message 52 is given 1",
        "test.txt:2: the text holds 3 placeholder(s); message 161 is given 2"}},
      {"fewer placeholders than filled", "160 0 0 = %d only\n", {}},
      {"number for text", "52 0 0 = %d won\n", {"test.txt:1: placeholder 1 is %d where message 52 is given %s"}},
      {"lone percent sign in a format",
       "52 0 0 = %s, 50% more\n1 0 0 = 50% more\n",
       {"test.txt:1: a '%' starts no placeholder (write %% for a percent sign)"}},
      {"padded number where given", "151 0 0 = %d.%02d\n151 1 0 = -0.%02d\n187 5 0 = %d.%02d %i.%02d\n", {}},
      {"padded number elsewhere",
       "151 0 0 = %02d.%d\n187 4 0 = %d%% %02d\n160 0 0 = %02d\n",
       {"test.txt:1: placeholder 1 is %02d where message 151 row 0 is given %d",
        "test.txt:2: placeholder 2 is %02d where message 187 is given %d",
        "test.txt:3: placeholder 1 is %02d where message 160 is given %d"}},
      {"rows of one line checked each",
       "187 4-6 0 = %d %d\n",
       {"test.txt:1: placeholder 2 is %d where message 187 row 5 is given %02d",
        "test.txt:1: placeholder 2 is %d where message 187 row 6 is given %02d"}},
      {"row without placeholders", "187 99 0 = %d\n", {"test.txt:1: the text holds 1 placeholder(s); message 187 row 99 is given 0"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The whole list is compared, so an additional finding or a changed order fails the case just
    // as a missing finding does.
    EXPECT_EQ(findings(test.source, &formats), test.expected);
  }
  EXPECT_TRUE(findings("1 0 0 = %s %s", nullptr).empty()) << "no table, no placeholder check";
}

TEST(MessageLint, FormatsTableErrors) {
  MessageFormats formats;
  std::vector<SourceError> errors;
  parseMessageFormats("52 %s\n53 %x\n70000 %d\n54:256 %d\n55:1 %5d\n56:2-1 %s\n", "formats.txt", formats, errors);
  std::vector<std::string> described;
  for (const SourceError& error : errors) described.push_back(describeError(error));
  EXPECT_EQ(described, (std::vector<std::string>{
                           "formats.txt:2: \"%x\" is not a placeholder (%s, %d, %i, %u or %02d)",
                           "formats.txt:3: \"70000\" is not a number or range from 0 to 65534",
                           "formats.txt:4: \"256\" is not a number or range from 0 to 255",
                           "formats.txt:5: \"%5d\" is not a placeholder (%s, %d, %i, %u or %02d)",
                           "formats.txt:6: the range \"2-1\" runs backwards",
                       }));
  // The faulty lines leave nothing behind: message 52 is the only entry, and the second part of
  // the table stays empty.
  EXPECT_EQ(formats, (MessageFormats{{{52, {"%s"}}}, {}}));
}

TEST(MessageLint, VoiceClipsMustBeOnTheList) {
  VoiceClips clips;
  // The comment and the blank line add no clip, and the spaces after knight are not part of its
  // name.
  parseVoiceClips("# clips\nsq_e4\n\nknight  \n", clips);
  EXPECT_EQ(clips, (VoiceClips{"knight", "sq_e4"}));
  // W, w and Z each name a clip here, and the ":loud" after the second sq_e4 is not taken as part
  // of the name. Delay250 is a pause rather than a clip, and the square in the H command is not
  // looked up.
  EXPECT_EQ(findings("194 4 1 = {W:sq_e4}{w:knight}{Z:sq_e4:loud}{W:Delay250}{H:e4}\n", nullptr, &clips),
            std::vector<std::string>{});
  // The listed knight passes beside the unlisted sq_e5 on the same line, and the lower-case z
  // command is checked too.
  EXPECT_EQ(findings("191 4 1 = {W:knight}{W:sq_e5}\n191 5 1 = {z:pawn}\n", nullptr, &clips),
            (std::vector<std::string>{"test.txt:1: the voice clip \"sq_e5\" is not on the clip list",
                                      "test.txt:2: the voice clip \"pawn\" is not on the clip list"}));
  EXPECT_TRUE(findings("191 4 1 = {W:anything}\n", nullptr).empty()) << "no list, no clip check";
}

}  // namespace
