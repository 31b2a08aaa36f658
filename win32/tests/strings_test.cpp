// The string functions, formatting and character conversion.
#include <iconv.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "WinMemory.h"
#include "WinServices.h"
#include "resource_file_builder.h"
#include "win32_test_support.h"

namespace win32test {
namespace {

using Win32StringsTest = Win32Test;

// Either string may be null. The expected value is matched exactly, so lstrcmpA has to give -1, 0
// or 1 and not just a number of the right sign.
struct CompareCase {
  const char* a;
  const char* b;
  int expected;
};

// The first differing pair of characters decides. For "\xE9t\xE9" and "ete" that is 0xE9 against
// 'e': only the second is a word character, so the first string sorts earlier and the result is
// -1.
TEST_F(Win32StringsTest, lstrcmpSortsWordCharactersAfterOthers) {
  const CompareCase cases[] = {
      {"a-b", "a,b", 1},     // the hyphen is a word character, the comma is not
      {"a'b", "a b", 1},     // so is the apostrophe
      {"a b", "a-b", -1},    //
      {"ab", "abc", -1},     // the shorter sorts first
      {"abc", "ab", 1},      //
      {"", "", 0},           //
      {nullptr, "", -1},     // null sorts first
      {"", nullptr, 1},      //
      {nullptr, nullptr, 0}, //
      {"aZ", "a-", 1},       // two word characters: by value
      {"A", "a", -1},        //
      {"a\x80", "a!", -1},   // two others: by signed value, so 0x80 sorts first
      {"\xE9t\xE9", "ete", -1},  // bytes above 0x7F are not word characters
  };
  for (const CompareCase& test : cases) {
    SCOPED_TRACE(std::string(test.a ? test.a : "(null)") + " / " + (test.b ? test.b : "(null)"));
    EXPECT_EQ(lstrcmpA(test.a, test.b), test.expected);
  }
  EXPECT_EQ(lstrcmpiA("ABC", "abc"), 0);
  // Case is ignored but the word character rule still holds: 'a' matches 'A', then the hyphen
  // sorts after the comma and gives 1.
  EXPECT_EQ(lstrcmpiA("a-B", "A,b"), 1);
  EXPECT_EQ(lstrcmpiA(nullptr, "a"), -1);
}

// A size of 0 writes nothing and a size of 1 writes the terminator alone. Size 6 is the exact fit
// for "chess", five characters and a NUL. Size 8 gives the same bytes, because the rest of the
// buffer is not padded with zeros as strncpy would do.
TEST_F(Win32StringsTest, lstrcpynCopiesAtMostOneLessThanTheSizeAndANul) {
  struct Case {
    int size;
    std::string expected;  // the 8-byte buffer afterwards
  };
  // The lengths of 8 are needed because the expected texts contain a NUL, at which a std::string
  // made from the bare literal would end.
  for (const Case& test : {Case{0, "xxxxxxxx"}, Case{1, std::string("\0xxxxxxx", 8)}, Case{2, std::string("c\0xxxxxx", 8)},
                           Case{6, std::string("chess\0xx", 8)}, Case{8, std::string("chess\0xx", 8)}}) {
    SCOPED_TRACE(test.size);
    std::string buffer(8, 'x');
    EXPECT_EQ(lstrcpynA(buffer.data(), "chess", test.size), buffer.data());
    EXPECT_EQ(buffer, test.expected);
  }
  char buffer[4] = "abc";
  // A null source gives a null result and leaves the destination as it was.
  EXPECT_EQ(lstrcpynA(buffer, nullptr, 4), nullptr);
  EXPECT_STREQ(buffer, "abc");
}

TEST_F(Win32StringsTest, TheOtherStringFunctions) {
  char buffer[16] = "Knight";
  EXPECT_EQ(lstrlenA(buffer), 6);
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrcatA(buffer, " f3"), buffer);
  EXPECT_STREQ(buffer, "Knight f3");
  EXPECT_EQ(lstrcpyA(buffer, "Rook"), buffer);
  EXPECT_STREQ(Wyndle::strupr(buffer), "ROOK");
  EXPECT_STREQ(Wyndle::strlwr(buffer), "rook");
  EXPECT_EQ(Wyndle::strlwr(nullptr), nullptr);
  EXPECT_STREQ(CharLowerA(buffer), "rook");
  // CharLowerA also takes a single character passed as the pointer value itself. 'Q' goes in as
  // the number 0x51 and comes back as 0x71, with no memory read.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(CharLowerA(reinterpret_cast<LPSTR>(std::uintptr_t{'Q'}))),
            std::uintptr_t{'q'});
  EXPECT_EQ(Wyndle::stricmp("Bishop", "bISHOP"), 0);
  // By raw value 'a' (0x61) is above 'B' (0x42), so a negative result shows that case is folded
  // before comparing.
  EXPECT_LT(Wyndle::stricmp("a", "B"), 0);
  // The result is the difference of the first unequal characters, here 'b' less the terminating 0,
  // and not a bare 1.
  EXPECT_EQ(Wyndle::stricmp("ab", "a"), 'b');
  EXPECT_STREQ(Wyndle::itoa(-1234, buffer, 16), "-1234");  // the radix is not used
}

TEST_F(Win32StringsTest, wsprintfWritesAtMost1024BytesAndCountsThem) {
  // The buffer is twice the limit and filled with '#', so a write past byte 1024 would show in the
  // second half.
  std::string buffer(2048, '#');
  const std::string longText(2000, 'a');
  // The full text would be 2000 + 1 = 2001 characters. It is cut to 1023 and a NUL, and the count
  // returned is of what was written, not of what was wanted.
  EXPECT_EQ(wsprintfA(buffer.data(), "%s!", longText.c_str()), 1023);
  EXPECT_EQ(std::strlen(buffer.c_str()), 1023u);
  EXPECT_EQ(buffer.substr(1024), std::string(1024, '#'));
  EXPECT_EQ(wsprintfA(buffer.data(), "%2000d|", 7), 1023) << "a wide field is cut at the buffer's end";
  EXPECT_EQ(buffer.substr(1024), std::string(1024, '#'));
  EXPECT_EQ(wsprintfA(buffer.data(), "%d-%s", 7, "x"), 3);
  EXPECT_STREQ(buffer.c_str(), "7-x");
}

// One format, what wsprintfA wrote for it and what Windows writes.
struct FormatRow {
  // The three are kept together so that a mismatch can be reported with the format that caused it.
  std::string format;
  std::string written;
  std::string windows;
};

// The arguments pass straight on as variadic arguments, so their types matter: a row for "%ld" has
// to pass a 32-bit LONG and not a long, which has 64 bits on 64-bit Linux.
template <typename... Arguments>
FormatRow Row(const char* windows, const char* format, Arguments... arguments) {
  // 1024 bytes are enough for any format, since wsprintfA writes no more than that with its
  // terminator.
  char buffer[1024];
  const int length = wsprintfA(buffer, format, arguments...);
  // Holds only while a row writes no NUL into the middle of its text, which is why a character of
  // 0 has to vanish and not be stored.
  EXPECT_EQ(length, static_cast<int>(std::strlen(buffer))) << format;
  return FormatRow{format, buffer, windows};
}

TEST_F(Win32StringsTest, wsprintfFormatsAsWindowsDoes) {
  // Spelled out by character because an L"" literal has four-byte units on Linux, while WCHAR has
  // two.
  const WCHAR wide[] = {'w', 'i', 'd', 'e', 0};
  // Eight arguments are more than the registers hold under the usual 64-bit Linux calling
  // conventions, so values read from the stack are tested too.
  const DWORD one = 1, two = 2, three = 3, four = 4, five = 5, six = 6, seven = 7, eight = 8;
  // Worked values: 70000 as an unsigned short is 70000 - 65536 = 4464, and 65535 as a signed short
  // is -1. In the last row "%f" takes no argument, so the 3 is still there for "%d".
  const FormatRow rows[] = {
      // 'l' is 32 bits, as LONG and DWORD are.
      Row("-5", "%ld", LONG{-5}),
      Row("-5 x -7", "%ld %s %li", LONG{-5}, "x", LONG{-7}),
      Row("4000000000", "%lu", DWORD{4000000000u}),
      Row("deadbeef DEADBEEF", "%lx %lX", DWORD{0xDEADBEEF}, DWORD{0xDEADBEEF}),
      Row("1 2 3 4 5 6 7 8", "%lu %lu %lu %lu %lu %lu %lu %lu", one, two, three, four, five, six, seven, eight),
      Row("-2147483648 4294967295", "%d %u", INT_MIN, UINT_MAX),
      Row("4464 65535 -1", "%hd %hu %hi", 70000, -1, 65535),
      // Flags, widths and precisions; a precision of 0 or none is 1.
      Row("0xff 0XFF", "%#x %#X", 255, 255),
      Row("0000beef", "%08lx", DWORD{0xBEEF}),
      Row("[   42][42   ][00042]", "[%5d][%-5d][%05d]", 42, 42, 42),
      Row("007 0 5", "%.3d %.0d %.d", 7, 0, 5),
      // Strings and characters: S and C are wide in wsprintfA, h narrow,
      // l and w wide; a character of 0 writes nothing.
      Row("[ abc][abc  ][ab]", "[%4s][%-5s][%.2s]", "abc", "abc", "abc"),
      Row("wide wi narrow wide narrow", "%S %.2ls %hs %ws %hS", wide, wide, "narrow", wide, "narrow"),
      Row("xyzq", "%c%C%lc%hc", 'x', WCHAR{'y'}, WCHAR{'z'}, 'q'),
      Row("ab", "a%hc%lcb", 0, 0),
      Row("(null)", "%s", static_cast<const char*>(nullptr)),
      // Pointers show every digit; 'I' is pointer-sized.
      Row("0000000000001234", "%p", reinterpret_cast<void*>(0x1234)),
      Row("123456789", "%Ix", std::uintptr_t{0x123456789}),
      // A type with no meaning is written as it is and takes no argument.
      Row("100% f 3", "100%% %f %d", 3),
  };
  for (const FormatRow& row : rows) EXPECT_EQ(row.written, row.windows) << "format \"" << row.format << '"';
}

// FormatMessageA with its arguments in a va_list.
DWORD FormatWithList(DWORD flags, const char* source, char* buffer, DWORD size, ...) {
  // FormatMessageA wants a pointer to a va_list, which only a variadic function can make. va_start
  // names size because it is the last parameter before the dots.
  va_list arguments;
  va_start(arguments, size);
  const DWORD length = FormatMessageA(flags, source, 0, 0, buffer, size, &arguments);
  va_end(arguments);
  return length;
}

TEST_F(Win32StringsTest, FormatMessageForms) {
  struct Case {
    const char* name;
    DWORD flags;
    const char* source;
    DWORD id;
    const char* expected;
  };
  // Each insert takes one pointer-sized word: %1 reads the first as the address of a string, and
  // %2!d! reads the second as the number 12.
  const DWORD_PTR words[] = {reinterpret_cast<DWORD_PTR>("e4"), 12};
  // With both the system and the string flag the system text wins, but without its number:
  // "System", and neither "x" nor "System (5)".
  for (const Case& test : {
           Case{"system", FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, "System (5)"},
           Case{"system before string", FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_STRING, "x", 5, "System"},
           Case{"module", FORMAT_MESSAGE_FROM_HMODULE, nullptr, 7, "Module (7)"},
           Case{"application", 0, nullptr, 3, "App (3)"},
           Case{"string", FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "Move %1 of %2!d!%%", 0,
                "Move e4 of 12%"},
           Case{"inserts ignored", FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, "Move %1", 0, "Move %1"},
       }) {
    SCOPED_TRACE(test.name);
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    // The words are passed in every case but are an argument array only under
    // FORMAT_MESSAGE_ARGUMENT_ARRAY. A new case with inserts has to set that flag, or the pointer
    // would be taken for a va_list.
    EXPECT_EQ(FormatMessageA(test.flags, test.source, test.id, 0, buffer, sizeof buffer,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(words))),
              std::strlen(test.expected));
    EXPECT_STREQ(buffer, test.expected);
  }
  char buffer[64];
  // The inserts are numbered by argument and not by place in the text: "d5" is %1 and "e4" is %2,
  // so the later argument is written first.
  EXPECT_EQ(FormatWithList(FORMAT_MESSAGE_FROM_STRING, "%2 takes %1", buffer, sizeof buffer, "d5", "e4"), 11u);
  EXPECT_STREQ(buffer, "e4 takes d5");
}

TEST_F(Win32StringsTest, FormatMessageStaysWithinItsSizeOrAllocates) {
  // The whole text has 11 characters. A size of 5 gives "Syst" and a NUL with a result of 4, a
  // size of 1 the NUL alone with a result of 0, and a size of 0 leaves the buffer untouched.
  for (DWORD size : {0u, 1u, 2u, 5u}) {
    SCOPED_TRACE(size);
    std::string buffer(8, 'x');
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 42, 0, buffer.data(), size, nullptr);
    EXPECT_EQ(length, size > 0 ? size - 1 : 0);
    EXPECT_EQ(buffer.substr(size), std::string(8 - size, 'x'));
    if (size > 0) {
      EXPECT_EQ(buffer.substr(0, size), std::string("System (42)").substr(0, size - 1) + '\0');
    }
  }
  char* allocated = nullptr;
  // With the allocate flag the buffer argument is the address of a pointer that receives the new
  // block. The size of 2 does not cut the text here, as it would with a caller's buffer.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 42, 0,
                           reinterpret_cast<LPSTR>(&allocated), 2, nullptr),
            11u);
  ASSERT_NE(allocated, nullptr);
  EXPECT_STREQ(allocated, "System (42)");
  // Eleven characters and the terminator.
  EXPECT_EQ(LocalSize(allocated), 12u);
  // The block belongs to the caller, who gives it back with LocalFree; null is that call's answer
  // for success.
  EXPECT_EQ(LocalFree(allocated), nullptr);
}

// The units glibc's MACINTOSH table gives a byte.
WCHAR MacRomanByIconv(unsigned char byte) {
  // The byte order is named so that iconv puts no byte order mark in front, which would otherwise
  // be read as the converted character.
  iconv_t converter = iconv_open("UTF-16LE", "MACINTOSH");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  char in = static_cast<char>(byte);
  unsigned char out[4] = {};
  char* inPointer = &in;
  char* outPointer = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(converter);
  // Joined low byte first to match UTF-16LE, whatever the byte order of the host.
  return static_cast<WCHAR>(out[0] | out[1] << 8);
}

TEST_F(Win32StringsTest, HighBytesConvertAsTheMacRomanTableSays) {
  std::string high;
  // The range holds no 0 byte, so the length of -1 used below reads all 128 characters.
  for (int byte = 0x80; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
  std::vector<WCHAR> units(200, 0xAAAA);
  // 128 characters and the terminator make 129 units, which leaves unit 129 with its fill.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, high.c_str(), -1, units.data(), static_cast<int>(units.size())), 129);
  for (int i = 0; i < 128; ++i) {
    SCOPED_TRACE(0x80 + i);
    EXPECT_EQ(units[i], MacRomanByIconv(static_cast<unsigned char>(0x80 + i)));
  }
  EXPECT_EQ(units[128], 0);
  EXPECT_EQ(units[129], 0xAAAA);
}

TEST_F(Win32StringsTest, MultiByteToWideCharCountsAndTerminates) {
  std::vector<WCHAR> units(8, 0xAAAA);
  // A null output with a size of 0 only asks how many units are needed: five letters and the
  // terminator that a length of -1 includes.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "queen", -1, nullptr, 0), 6);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "queen", 2, nullptr, 0), 2) << "a length counts no terminator";
  // The usual pattern is to ask for the size, allocate and convert, so both calls have to agree
  // for a terminated text, an empty length, a part and the whole.
  for (const int length : {-1, 0, 1, 5}) {
    std::vector<WCHAR> room(8);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "queen", length, nullptr, 0),
              MultiByteToWideChar(CP_ACP, 0, "queen", length, room.data(), 8))
        << "the size asked is the size written, length " << length;
  }
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "queen", -1, units.data(), 8), 6);
  EXPECT_EQ(std::vector<WCHAR>(units.begin(), units.begin() + 7), (std::vector<WCHAR>{'q', 'u', 'e', 'e', 'n', 0, 0xAAAA}));
  units.assign(8, 0xAAAA);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "queen", 3, units.data(), 8), 3) << "no terminator with a length";
  EXPECT_EQ(units[3], 0xAAAA);
  units.assign(8, 0xAAAA);
  // An output that is too small is not refused: the text is cut to "qu" so that the terminator
  // still fits in the last of the three units.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "queen", -1, units.data(), 3), 3) << "a full output ends in the terminator";
  EXPECT_EQ(std::vector<WCHAR>(units.begin(), units.begin() + 4), (std::vector<WCHAR>{'q', 'u', 0, 0xAAAA}));
  units.assign(8, 0xAAAA);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "queen", -1, units.data(), 1), 1) << "room for the terminator alone";
  EXPECT_EQ(units[0], 0);
  EXPECT_EQ(units[1], 0xAAAA);
  // Without a NUL at the end, a search for one would run past the array.
  const char unterminated[3] = {'r', 'o', 'o'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, unterminated, 3, nullptr, 0), 3) << "read no further than its length";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, units.data(), 8), 0);
  WCHAR whole[6];
  // The output here is an array of six units, with no size passed separately; "pawn" and its
  // terminator use five.
  Wyndle::MultiByteToWideString("pawn", whole);
  EXPECT_EQ(std::vector<WCHAR>(whole, whole + 5), (std::vector<WCHAR>{'p', 'a', 'w', 'n', 0}));
}

// Each unit keeps its low 16 bits, so 0x1F600 becomes 0xF600 and not a surrogate pair. The copy
// therefore has as many units as the source.
TEST_F(Win32StringsTest, FourByteTextBecomesTwoByteText) {
  const std::uint32_t text[] = {'K', 0x1F600, 'x', 0};
  WCHAR* copy = Wyndle::WyndleGet2ByteFor4ByteString(text);
  EXPECT_EQ(std::vector<WCHAR>(copy, copy + 4), (std::vector<WCHAR>{'K', 0xF600, 'x', 0}));
  // A copy of a non-empty text belongs to the caller and is released with free.
  std::free(copy);
  const std::uint32_t empty[] = {0};
  // Empty and null input give the same pointer, so this result is shared and not a new block; it
  // is not freed here.
  EXPECT_EQ(Wyndle::WyndleGet2ByteFor4ByteString(empty), Wyndle::WyndleGet2ByteFor4ByteString(nullptr));
  EXPECT_EQ(Wyndle::WyndleGet2ByteFor4ByteString(nullptr)[0], 0);
}

// The script flag from the region of a 'vers' resource on top of the
// resource chain.
TEST_F(Win32StringsTest, TheScriptFlagFollowsTheVersionsRegion) {
  // The process id keeps test programs that run at the same time out of each other's folder.
  const std::string folder = std::filesystem::temp_directory_path() / ("vers-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Region 14 gives a flag of 1; regions 0 and 1 stand for the others, which give 0.
  for (const auto& [region, script] : {std::pair{14, 1u}, std::pair{0, 0u}, std::pair{1, 0u}}) {
    SCOPED_TRACE(region);
    const std::string path = folder + "/vers" + std::to_string(region);
    // The region is the big-endian number in bytes 4 and 5 of the resource. The test sets only the
    // low byte, so 14 is stored as 0, 14.
    rmtest::WriteFile(path, rmtest::BuildResourceFile(
                                {{rmtest::FourCC("vers"), 1, "", {1, 0, 0x80, 0, 0, static_cast<std::uint8_t>(region), 0, 0}}}));
    const ResFileRefNum file = HostOpenResourceFile(path.c_str());
    ASSERT_GT(file, 0);
    Wyndle::SetWyndleScriptCodeFromVers();
    // Closed in each round so that the next file's resource is not looked up behind an old one.
    // The flag is kept in a global and outlives the file.
    CloseResFile(file);
    EXPECT_EQ(Wyndle::gWyndleScriptCode, script);
    EXPECT_EQ(GetACP(), script);
  }
  std::filesystem::remove_all(folder);
  // The flag is global and GetACP answers from it, so it goes back to 0 for later tests.
  Wyndle::gWyndleScriptCode = 0;
}

}  // namespace
}  // namespace win32test
