// The clipboard over the scrap: text put and got back byte for byte, and
// the block the clipboard keeps until its next call.
#include <cstring>
#include <string>

#include "CHGlobal.h"
#include "Scrap.h"
#include "WinMemory.h"
#include "win32_test_support.h"

namespace win32test {
namespace {

class Win32ClipboardTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
  }
  void TearDown() override {
    CloseClipboard();
    OpenClipboard(nullptr);  // frees what the clipboard still holds
    Win32Test::TearDown();
  }

  static HGLOBAL BlockOf(const std::string& bytes) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
  }
  static HANDLE OwnerOf(HANDLE block) { return CHGlobal::GetObjectA(block)->CHObject::GetHandle(); }
  static std::string BytesOf(HANDLE block) {
    const std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
  }
};

TEST_F(Win32ClipboardTest, TextSetThenGotIsExactlyItsBytes) {
  const std::string text("1. e4 e5 2. Nf3 \x8E", 17);  // Mac Roman bytes, no terminator
  const HGLOBAL block = BlockOf(text);
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  EXPECT_EQ(Wyndle::gDataHandle, block) << "the clipboard owns the block now";
  // Data addresses may come again for later blocks; the owners' handles
  // never do.
  const HANDLE handedOver = OwnerOf(block);
  const HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_FALSE(CHObject::IsValid(handedOver)) << "the block handed over was freed by the next call";
  EXPECT_EQ(BytesOf(got), text);
  const HANDLE gotOwner = OwnerOf(got);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(CHObject::IsValid(gotOwner)) << "the block got was freed by the next call";
}

TEST_F(Win32ClipboardTest, FormatsOtherThanTextUseTheUnknownFlavour) {
  const HGLOBAL block = BlockOf("private");
  EXPECT_EQ(SetClipboardData(49161, block), block);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(BytesOf(GetClipboardData(49162)), "private");
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetScrapByName(HostClipboardScrapName(), kScrapGetNamedScrap, &scrap), noErr);
  Size size = 0;
  EXPECT_EQ(GetScrapFlavorSize(scrap, 0x3F3F3F3F, &size), noErr);
  EXPECT_EQ(size, 7);
}

TEST_F(Win32ClipboardTest, AnEmptyClipboardGivesNothing) {
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(Wyndle::gDataHandle, nullptr);
}

TEST_F(Win32ClipboardTest, ABlockThatCouldNotBePutStaysTheCallers) {
  EXPECT_NE(SetClipboardData(CF_TEXT, BlockOf("first")), nullptr);
  const HGLOBAL second = BlockOf("second");
  EXPECT_EQ(SetClipboardData(CF_TEXT, second), nullptr) << "the flavour is on the scrap already";
  EXPECT_EQ(Wyndle::gDataHandle, nullptr);
  EXPECT_EQ(BytesOf(second), "second");
  EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), "first");
  GlobalFree(second);
  int notABlock = 0;
  EXPECT_EQ(SetClipboardData(CF_TEXT, &notABlock), nullptr);
}

// A block the clipboard gave out, handed back to it: it is read before
// anything is freed.
TEST_F(Win32ClipboardTest, TheBlockGotCanBeHandedBack) {
  EXPECT_NE(SetClipboardData(CF_TEXT, BlockOf("again")), nullptr);
  const HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_NE(got, nullptr);
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetScrapByName(HostClipboardScrapName(), kScrapClearNamedScrap, &scrap), noErr);
  EXPECT_EQ(SetClipboardData(CF_TEXT, got), got);
  EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), "again");
}

}  // namespace
}  // namespace win32test
