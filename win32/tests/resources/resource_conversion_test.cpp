// The conversion of resource bytes by type, from bytes laid out by hand:
// every walk stays inside the resource, and bytes malformed for their type
// are refused and left as stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CHResource.h"
#include "WinResources.h"
#include "pe_test_support.h"

namespace {

CWinResourceInfo InfoOfType(unsigned long type) {
  CWinResourceInfo info;
  CWinResourceID id;
  id.SetID(type);
  info.SetType(id);
  return info;
}

// Converts a copy of the bytes in a buffer of exactly their size, so that
// a read past the end is caught by the address checker.
bool Convert(unsigned long type, const std::string& bytes, std::string* converted = nullptr) {
  std::vector<unsigned char> exact(bytes.begin(), bytes.end());
  const bool ok = CHResource::SwapData(InfoOfType(type), exact.empty() ? nullptr : exact.data(), exact.size());
  if (converted != nullptr) converted->assign(exact.begin(), exact.end());
  return ok;
}

std::string Utf16(const std::u16string& text, bool terminated = true) {
  petest::LittleEndianBytes bytes;
  for (char16_t unit : text) bytes.U16(unit);
  if (terminated) bytes.U16(0);
  return bytes.Bytes();
}

// A dialog template of one item; `count` is the item count it claims.
std::string Dialog(uint16_t count) {
  petest::LittleEndianBytes bytes;
  bytes.U32(0x40).U32(0).U16(count).U16(1).U16(2).U16(3).U16(4);
  bytes.U16(0).U16(0).Text(Utf16(u"Title")).U16(8).Text(Utf16(u"Face"));
  bytes.PadTo((bytes.Size() + 3) / 4 * 4);
  bytes.U32(0x50000000).U32(0).U16(1).U16(2).U16(3).U16(4).U16(7);
  bytes.U16(0xFFFF).U16(0x0080).Text(Utf16(u"OK")).U16(2).U16(0xABCD);
  return bytes.Bytes();
}

// A bitmap of 24 bits, 3 pixels wide and 2 high: rows of 9 bytes padded to 12.
std::string Bitmap24(int32_t height = 2) {
  petest::LittleEndianBytes bytes;
  bytes.U32(40).U32(3).U32(static_cast<uint32_t>(height)).U16(1).U16(24).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  for (int row = 0; row < 2; ++row) bytes.Text("\x01\x02\x03\x04\x05\x06\x07\x08\x09\xEE\xEE\xEE");
  return bytes.Bytes();
}

std::string StringTable(int entries) {
  petest::LittleEndianBytes bytes;
  for (int entry = 0; entry < entries; ++entry) bytes.U16(1).U16(u'a' + entry);
  return bytes.Bytes();
}

TEST(ResourceConversion, WellFormedBytesOfEachTypeConvert) {
  const std::string dialog = Dialog(1);
  std::string converted;
  EXPECT_TRUE(Convert(5, dialog, &converted));
  EXPECT_EQ(converted, dialog) << "no 16- or 32-bit field changes on this host";
  EXPECT_TRUE(Convert(6, StringTable(16)));
  EXPECT_TRUE(Convert(10, "anything")) << "types without a template are kept";
  EXPECT_TRUE(Convert(10, ""));
}

TEST(ResourceConversion, TwentyFourBitRowsExchangeBlueAndRedButNotThePadding) {
  std::string converted;
  ASSERT_TRUE(Convert(2, Bitmap24(), &converted));
  EXPECT_EQ(converted.substr(40, 12), std::string("\x03\x02\x01\x06\x05\x04\x09\x08\x07\xEE\xEE\xEE"));
  EXPECT_EQ(converted.substr(52, 12), converted.substr(40, 12));
}

TEST(ResourceConversion, MalformedBytesAreRefusedAndLeftAsStored) {
  std::string unterminated = Dialog(1);
  unterminated.resize(28);  // cut inside the title
  std::string menuUnterminated = petest::LittleEndianBytes().U16(0).U16(0).U16(0).U16(1).Text(Utf16(u"Open", false)).Bytes();
  std::string bigHeader = Bitmap24();
  petest::Put32(bigHeader, 0, 0x7FFFFFF0);
  std::string smallHeader = Bitmap24();
  petest::Put32(smallHeader, 0, 12);
  std::string compressed = Bitmap24();
  petest::Put32(compressed, 16, 1);
  std::string hugeColourTable = Bitmap24();
  petest::Put16(hugeColourTable, 14, 8);
  petest::Put32(hugeColourTable, 32, 0xFFFFFFFF);
  const struct {
    const char* what;
    unsigned long type;
    std::string bytes;
  } cases[] = {
      {"dialog counting items past the end", 5, Dialog(2)},
      {"dialog cut inside its title", 5, unterminated},
      {"dialog of 3 bytes", 5, "\x01\x00\xFF"},
      {"extended dialog header only", 5, std::string("\x01\x00\xFF\xFF", 4)},
      {"string table of 15 entries", 6, StringTable(15)},
      {"string entry longer than the table", 6, petest::LittleEndianBytes().U16(0xFFFF).U16(1).Bytes()},
      {"menu text without terminator", 4, menuUnterminated},
      {"menu offset past the end", 4, petest::LittleEndianBytes().U16(0).U16(0xFFF0).Bytes()},
      {"bitmap rows past the end", 2, Bitmap24(3)},
      {"bitmap rows past the end, top-down", 2, Bitmap24(-3)},
      {"bitmap header size past the end", 2, bigHeader},
      {"bitmap header smaller than 40 bytes", 2, smallHeader},
      {"run-length compressed bitmap", 2, compressed},
      {"colour table past the end", 2, hugeColourTable},
      {"empty bitmap", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string after;
    EXPECT_FALSE(Convert(c.type, c.bytes, &after));
    EXPECT_EQ(after, c.bytes);
  }
}

TEST(ResourceConversion, EveryCutOfAWellFormedResourceIsRefused) {
  for (const std::string& whole : {Dialog(1), Bitmap24(), StringTable(16)}) {
    const unsigned long type = whole == Dialog(1) ? 5 : whole == Bitmap24() ? 2 : 6;
    for (size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(length);
      EXPECT_FALSE(Convert(type, whole.substr(0, length)));
    }
  }
}

TEST(ResourceConversion, AMenuConvertsEveryItemThatFits) {
  // The last item has 6 bytes: option, identifier and an empty text.
  const std::string menu = petest::LittleEndianBytes()
                               .U16(0).U16(0)
                               .U16(0x10).Text(Utf16(u""))  // a popup with an empty text
                               .U16(0).U16(1).Text(Utf16(u"Open"))
                               .U16(0x80).U16(2).U16(0)
                               .Bytes();
  EXPECT_TRUE(Convert(4, menu));
  EXPECT_FALSE(Convert(4, menu.substr(0, menu.size() - 8))) << "cut inside the second item's text";
}

}  // namespace
