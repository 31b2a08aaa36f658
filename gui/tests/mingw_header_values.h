// The numbers the MinGW Windows headers give names, read through the C
// preprocessor as an independent list to check the toolkit's against.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace guitest {

// The values of the names in the MinGW headers, through the C
// preprocessor; empty without the headers.
inline std::map<std::string, long> MingwHeaderValues(const std::vector<std::string>& names, const std::string& scratch) {
  const std::string probe = scratch + "/probe.c", out = scratch + "/probe.i";
  {
    std::ofstream source(probe);
    source << "#include <windows.h>\n#include <commctrl.h>\n";
    // Numbered: the names themselves would be replaced.
    for (std::size_t index = 0; index < names.size(); ++index) source << "@" << index << "=" << names[index] << "\n";
  }
  const std::string command = "cpp -P -undef -D_WIN32 -D__MINGW32__ -D__GNUC__=12 -D__i386__ -D_X86_ -I/usr/i686-w64-mingw32/include '" +
                              probe + "' > '" + out + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out);
  std::map<std::string, long> values;
  const std::regex line(R"(^@(\d+)=(.*)$)");
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    if (!std::regex_match(text, match, line)) continue;
    // Numbers, unsigned suffixes, sums and differences in brackets.
    std::string expression = std::regex_replace(match[2].str(), std::regex(R"((0x[0-9A-Fa-f]+|\d+)[uUlL]+)"), "$1");
    long total = 0, sign = 1;
    std::vector<long> signs{1};
    for (std::size_t at = 0; at < expression.size();) {
      const char c = expression[at];
      if (c == '(') {
        signs.push_back(signs.back() * sign);
        sign = 1;
        ++at;
      } else if (c == ')') {
        signs.pop_back();
        ++at;
      } else if (c == '+' || c == '-') {
        sign = c == '-' ? -1 : 1;
        ++at;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        std::size_t used = 0;
        total += signs.back() * sign * std::stol(expression.substr(at), &used, 0);
        sign = 1;
        at += used;
      } else {
        ++at;
      }
    }
    const auto index = static_cast<std::size_t>(std::stoul(match[1].str()));
    if (index < names.size()) values[names[index]] = total;
  }
  return values;
}

}  // namespace guitest

// Checks each of our numbers against the MinGW headers' value of its name;
// skips the test without the headers.
#define EXPECT_MATCHES_MINGW_HEADERS(ours, scratch)                                          \
  do {                                                                                       \
    std::vector<std::string> names;                                                          \
    for (const auto& [name, value] : (ours)) names.push_back(name);                          \
    const std::map<std::string, long> headers = guitest::MingwHeaderValues(names, scratch);  \
    if (headers.empty()) GTEST_SKIP() << "no MinGW headers (mingw-w64-i686-dev)";           \
    for (const auto& [name, value] : (ours)) {                                               \
      const auto found = headers.find(name);                                                 \
      ASSERT_NE(found, headers.end()) << name;                                               \
      EXPECT_EQ(value, found->second) << name;                                               \
    }                                                                                        \
  } while (false)
