/*
 * Checks system facts, function lookup in system frameworks, the output of launched programs and
 * the authorization calls. CString results that are compared pass through Text, so a failure
 * prints readable UTF-8. The output tests really launch echo and printf, so both must be found on
 * the machine that runs them.
 */
#include <gtest/gtest.h>

#include <string>

#include "CCCFNetwork.h"
#include "CProcessUtilities.h"
#include "CSystemUtilities.h"

namespace {

std::string Text(const CString& text) { return text.GetUTF8(); }

TEST(SystemUtilitiesTest, VersionTexts) {
  struct Case {
    unsigned long version;
    const char* text;
  };
  // The version is read as hexadecimal digits: the lowest is the last part, the next the middle
  // part, the rest the first. So 0x1039 gives 10.3.9, a final zero is dropped (0x1040 gives 10.4),
  // and a digit above nine prints as a letter.
  const Case cases[] = {{0x1039, "10.3.9"}, {0x1040, "10.4"}, {0x1049, "10.4.9"}, {0x0922, "9.2.2"}, {0x10AF, "10.a.f"}};
  for (const Case& c : cases) EXPECT_EQ(Text(CSystemUtilities::GetVersionAsString(c.version)), c.text) << c.version;
}

TEST(SystemUtilitiesTest, SystemFacts) {
  EXPECT_GE(CSystemUtilities::GetSystemVersion(), 0x1040u);
  EXPECT_TRUE(CSystemUtilities::IsRunningOnX());
  EXPECT_FALSE(CSystemUtilities::IsRunningInClassic());
  EXPECT_FALSE(CSystemUtilities::IsClassicRunning());
  EXPECT_TRUE(CSystemUtilities::HasAquaAppearance());
  // The shift drops the low byte, so 0x0700 to 0x07FF pass.
  EXPECT_EQ(CSystemUtilities::GetQuickTimeVersion() >> 8, 7u);
  EXPECT_FALSE(CSystemUtilities::HasQuickTime5());
  EXPECT_GT(CSystemUtilities::GetPhysicalMemory(), 0u);
  int marker = 0;
  EXPECT_EQ(CSystemUtilities::GetOSCallback(&marker), &marker);
}

TEST(SystemUtilitiesTest, FunctionsOfSystemFrameworks) {
  EXPECT_NE(CSystemUtilities::GetFrameworkFunction(CString("CoreServices.framework"), CString("UpdateSystemActivity")),
            nullptr);
  EXPECT_EQ(CSystemUtilities::GetFrameworkFunction(CString("CoreServices.framework"), CString("Missing")), nullptr);
  EXPECT_EQ(CSystemUtilities::GetFrameworkFunction(CString("Missing.framework"), CString("UpdateSystemActivity")),
            nullptr);
  // A non-null start value, not a real bundle: the null check below then proves that the failing
  // load wrote to the output.
  CFBundleRef bundle = reinterpret_cast<CFBundleRef>(1);
  EXPECT_EQ(CSystemUtilities::LoadFrameworkBundle(CString("Missing.framework").GetCFString(), &bundle), -4960);
  EXPECT_EQ(bundle, nullptr);
  struct Case {
    const char* framework;
    bool found;
  };
  const Case cases[] = {
      {"CoreServices.framework", true},
      {"Carbon", false},        // no ".framework"
      {".framework", false},    // not after the first character
      {"COREServices.FRAMEWORK", false},  // found by the check, but bundle names are exact
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CSystemUtilities::GetLibraryFunction(CString(c.framework), CString("UpdateSystemActivity")) != nullptr,
              c.found)
        << c.framework;
  }
  EXPECT_TRUE(CProcessUtilities::CheckForUpdateSystemActivityAvailable());
}

TEST(SystemUtilitiesTest, ProgramOutputWithoutAShell) {
  // Runs of spaces separate words, so echo gets two arguments and joins them with one space.
  EXPECT_EQ(Text(CSystemUtilities::BsdSystemOutput(CString("echo  a   b"))), "a b\n");
  // Shell syntax is not read: the words reach the program as they are.
  EXPECT_EQ(Text(CSystemUtilities::BsdSystemOutput(CString("echo $HOME | cat > /dev/null"))),
            "$HOME | cat > /dev/null\n");
  EXPECT_EQ(Text(CSystemUtilities::BsdSystemOutput(CString("no-such-program-anywhere"))), "");
  // With a trailing ampersand the result is empty, although echo would print text.
  EXPECT_EQ(Text(CSystemUtilities::BsdSystemOutput(CString("echo in the background &"))), "");
  // The list form passes each element as one argument, so spaces, quotes and the semicolon
  // survive.
  const CStringList arguments{CString("printf"), CString("%s"), CString("it's \"one\" argument; ok")};
  EXPECT_EQ(Text(CSystemUtilities::BsdSystemOutput(arguments)), "it's \"one\" argument; ok");
}

TEST(SystemUtilitiesTest, OutputThatIsNotUtf8ReadsAsMacRoman) {
  // printf turns the octal escape into the single byte 0xA5, which is not valid UTF-8 by itself.
  const CStringList arguments{CString("printf"), CString("\\245")};  // a bullet in Mac Roman
  EXPECT_EQ(Text(CSystemUtilities::BsdSystemOutput(arguments)), "\u2022");
}

TEST(AuthorizationTest, WithoutTheFrameworkEveryOperationFails) {
  CCCFNetwork network;
  EXPECT_EQ(network.AuthorizationCreate(nullptr, nullptr, 0), errAuthorizationInternal);
  EXPECT_EQ(network.AuthorizationCopyRights(nullptr, nullptr, 0, nullptr), errAuthorizationInternal);
  EXPECT_EQ(network.AuthorizationExecuteWithPrivileges("/bin/true", 0, nullptr, nullptr), errAuthorizationInternal);
  EXPECT_EQ(network.AuthorizationFree(0), errAuthorizationInternal);
}

}  // namespace
