// Address conversions, interface addresses and reachability.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "CFileUtilities.h"
#include "CInternetUtilities.h"
#include "InternetServices.h"

namespace {

TEST(InternetUtilities, DottedTextBothWays) {
  struct Case {
    const char* text;
    unsigned long address;
  };
  const Case cases[] = {
      {"10.0.0.1", 0x0A000001},       {"255.255.255.255", 0xFFFFFFFF}, {"192.168", 0xC0A80000},
      {"1.2.3.4.5", 0x01020304},      {"300.1.2.3", 0},                {"1.2.256.4", 0x01020000},
      {"", 0},                        {"x.1.2.3", 0},                  {"01.002.3.4", 0x01020304},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CInternetUtilities::ConvertIPAddress(CString(c.text), false), c.address) << c.text;
  }
  EXPECT_TRUE(CInternetUtilities::ConvertIPAddress(0x0A000001) == CString("10.0.0.1"));
  EXPECT_TRUE(CInternetUtilities::ConvertIPAddress(0xFFFFFFFF) == CString("255.255.255.255"));
}

TEST(InternetUtilities, ResolvingNamesAndText) {
  EXPECT_EQ(CInternetUtilities::ConvertIPAddress(CString("127.0.0.1"), true), 0x7F000001u);
  // Only the top byte is compared, because the whole 127 block is loopback and a system may map
  // the name to another address in it.
  EXPECT_EQ(CInternetUtilities::ConvertIPAddress(CString("localhost"), true) >> 24, 127u);
  EXPECT_EQ(CInternetUtilities::ConvertIPAddress(CString(""), true), 0u);
}

TEST(InternetUtilities, InterfaceAddressesComeFromTheKit) {
  InetInterfaceInfo info;
  // The expected address is asked of the kit, so the test holds on any machine; without an
  // interface both sides are 0.
  const unsigned long expected = OTInetGetInterfaceInfo(info, -1) == 0 ? info.address : 0;
  EXPECT_EQ(CInternetUtilities::GetIPAddress(-1), expected);
  EXPECT_EQ(CInternetUtilities::IsNetworkAvailable(kNetworkTypeIP), expected != 0);
  // An interface index that does not exist gives address 0, not an error.
  EXPECT_EQ(CInternetUtilities::GetIPAddress(100000), 0u);
  EXPECT_FALSE(CInternetUtilities::IsNetworkAvailable(static_cast<NetworkType>(2)));
}

// One test, so that no other test asks about reachability while the
// switch file exists.
TEST(InternetUtilities, AForceNoNetworkFileNextToTheApplicationTurnsReachabilityOff) {
  // This first check shows that the name is reachable without the file, so the later false can be
  // put down to the file.
  EXPECT_TRUE(CInternetUtilities::IsHostReachable(CString("localhost")));
  CFile suppress = CFileUtilities::GetFileInAppFolder(CString("ForceNoNetwork"));
  const std::string path = suppress.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8();
  ASSERT_FALSE(path.empty());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next check.
  std::ofstream(path).put('\n');
  ASSERT_TRUE(suppress.Exists());
  EXPECT_FALSE(CInternetUtilities::IsHostReachable(CString("localhost")));
  EXPECT_FALSE(CInternetUtilities::IsNetworkAvailable(kNetworkTypeInternet));
  std::filesystem::remove(path);
  // Reachability returns once the file is gone, so its presence must not be remembered from an
  // earlier call.
  EXPECT_TRUE(CInternetUtilities::IsHostReachable(CString("localhost")));
}

TEST(InternetUtilities, AnEmptyURLIsAParameterError) { EXPECT_EQ(CInternetUtilities::LaunchURL(CString("")), -50); }

// The opener is found on the path: a stand-in that writes down the one
// argument it got shows that the URL went as it is, through no shell.
TEST(InternetUtilities, AURLGoesToTheOpenerAsOneArgument) {
  char folder[] = "/tmp/launch-XXXXXX";
  // mkdtemp writes the final name over the X characters, which is why the template is a writable
  // array.
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string opener = std::string(folder) + "/xdg-open", written = std::string(folder) + "/argument";
  // The script writes to a temporary name and then renames it, so the wait below cannot find a
  // half-written file. It records the argument count, a bar and the first argument.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << written << ".tmp\"\nmv \"" << written
                        << ".tmp\" \"" << written << "\"\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // The folder goes in front of the old path, so this opener is found before an installed one.
  setenv("PATH", (std::string(folder) + ":" + oldPath).c_str(), 1);
  // A shell would split this text at the space and the semicolon and run the parts in $() and
  // backquotes.
  const char* url = "http://example.org/a b?x=$(touch pwned);y=`id`";
  const OSStatus result = CInternetUtilities::LaunchURL(CString(url));
  // The path is restored before the assertion, which would otherwise leave the test with it still
  // changed.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_EQ(result, 0);
  // The opener may still be running when LaunchURL returns, so its output is awaited; the minute
  // only bounds a failure.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(written) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream in(written);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, std::string("1|") + url);
  // The file would appear in the working directory if the touch inside the URL had been run.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  std::filesystem::remove_all(folder);
}

}  // namespace
