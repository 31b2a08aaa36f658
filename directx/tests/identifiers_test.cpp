// The layer's interface identifiers, checked against the MinGW headers as
// an independent list (read as text, never included).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "DirectPlayIdentifiers.h"
#include "DirectSound.h"

namespace directxtest {
namespace {

// Every DEFINE_GUID of the headers, as its 16 bytes in text.
std::map<std::string, std::string> HeaderIdentifiers() {
  // Group 1 is the identifier's name and group 2 the rest of the argument list, up to the first
  // ')'. The \s and [^)] classes match newlines too, so a definition may run over several lines.
  const std::regex definition(R"(DEFINE_GUID\(\s*(\w+)\s*,([^)]*)\))");
  std::map<std::string, std::string> identifiers;
  for (const char* header : {"dsound.h", "dplay.h", "dplobby.h", "dplay8.h", "dpaddr.h"}) {
    // A header that cannot be opened reads as empty text and adds nothing, so with no headers
    // installed the map comes back empty.
    std::ifstream in(std::string("/usr/i686-w64-mingw32/include/") + header);
    std::stringstream text;
    text << in.rdbuf();
    // The regex iterator and its matches point into this string, so it has to be a named object
    // that outlives the loop.
    const std::string all = text.str();
    for (std::sregex_iterator it(all.begin(), all.end(), definition), end; it != end; ++it) {
      std::stringstream fields((*it)[2]);
      std::string canonical;
      for (std::string field; std::getline(fields, field, ',');) {
        // Base 0 takes hexadecimal and decimal alike and leading blanks are skipped: "0x1F" and "
        // 31" both give "31.".
        canonical += std::to_string(std::stoull(field, nullptr, 0)) + ".";
      }
      // A name defined in more than one header keeps its first definition.
      identifiers.emplace((*it)[1], canonical);
    }
  }
  return identifiers;
}

// Gives a GUID the same form as the header text, eleven decimal numbers in argument order, each
// followed by a dot: {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}} becomes "1.2.3.4.5.6.7.8.9.10.11.".
std::string Canonical(const GUID& guid) {
  std::string text = std::to_string(guid.Data1) + "." + std::to_string(guid.Data2) + "." + std::to_string(guid.Data3) + ".";
  for (const auto byte : guid.Data4) text += std::to_string(byte) + ".";
  return text;
}

TEST(IdentifiersTest, MatchTheWindowsHeaders) {
  const std::map<std::string, std::string> headers = HeaderIdentifiers();
  if (headers.empty()) GTEST_SKIP() << "no MinGW headers (mingw-w64-i686-dev)";
// The stringized name is also the key for the header look-up, so it has to be spelled as the
// headers spell it.
#define VXN_IDENTIFIER(name) {#name, &name}
  const std::map<std::string, const GUID*> ours = {
      VXN_IDENTIFIER(IID_IDirectSound),        VXN_IDENTIFIER(IID_IDirectSoundBuffer),
      VXN_IDENTIFIER(IID_IDirectSoundBuffer8), VXN_IDENTIFIER(IID_IDirectSound3DBuffer),
      VXN_IDENTIFIER(IID_IDirectSound3DListener), VXN_IDENTIFIER(IID_IDirectSoundNotify),
      VXN_IDENTIFIER(IID_IDirectPlay),         VXN_IDENTIFIER(IID_IDirectPlay4),
      VXN_IDENTIFIER(IID_IDirectPlay4A),       VXN_IDENTIFIER(IID_IDirectPlayLobby),
      VXN_IDENTIFIER(IID_IDirectPlayLobby3),   VXN_IDENTIFIER(IID_IDirectPlayLobby3A),
      VXN_IDENTIFIER(IID_IDirectPlay8Client),  VXN_IDENTIFIER(IID_IDirectPlay8Server),
      VXN_IDENTIFIER(IID_IDirectPlay8Address), VXN_IDENTIFIER(IID_IDirectPlay2),
      VXN_IDENTIFIER(IID_IDirectPlay2A),       VXN_IDENTIFIER(IID_IDirectPlay3),
      VXN_IDENTIFIER(IID_IDirectPlay3A),       VXN_IDENTIFIER(CLSID_DirectPlay),
      VXN_IDENTIFIER(DPSPGUID_TCPIP),          VXN_IDENTIFIER(DPAID_ServiceProvider),
      VXN_IDENTIFIER(DPAID_INet),              VXN_IDENTIFIER(DPAID_INetPort),
  };
#undef VXN_IDENTIFIER
  for (const auto& [name, guid] : ours) {
    const auto found = headers.find(name);
    // Fatal, because the next line dereferences the iterator; a differing value only records a
    // failure and the loop goes on.
    ASSERT_NE(found, headers.end()) << name;
    EXPECT_EQ(Canonical(*guid), found->second) << name;
  }
}

}  // namespace
}  // namespace directxtest
