// The checks of message_tool lint.
#include <gtest/gtest.h>

#include "message_lint.h"
#include "unit_fixture.h"

namespace {

std::vector<std::string> findings(const std::string& source, const MessageFormats* formats) {
  std::vector<std::string> described;
  for (const SourceError& finding : lintMessageSource(parsedSource(source), formats))
    described.push_back(describeError(finding));
  return described;
}

TEST(MessageLint, FindsWhatCompilesButReadsWrongly) {
  MessageFormats formats;
  std::vector<SourceError> errors;
  parseMessageFormats("# message  placeholders\n52 %s\n160-161 %d %d\n", "formats.txt", formats, errors);
  ASSERT_TRUE(errors.empty());
  struct Case {
    const char* name;
    const char* source;
    std::vector<std::string> expected;
  };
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
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(findings(test.source, &formats), test.expected);
  }
  EXPECT_TRUE(findings("1 0 0 = %s %s", nullptr).empty()) << "no table, no placeholder check";
}

TEST(MessageLint, FormatsTableErrors) {
  MessageFormats formats;
  std::vector<SourceError> errors;
  parseMessageFormats("52 %s\n53 %x\n70000 %d\n", "formats.txt", formats, errors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(describeError(errors[0]), "formats.txt:2: \"%x\" is not a placeholder (%s, %d, %i or %u)");
  EXPECT_EQ(describeError(errors[1]), "formats.txt:3: \"70000\" is not a number or range from 0 to 65534");
  EXPECT_EQ(formats, (MessageFormats{{52, 1}}));
}

}  // namespace
