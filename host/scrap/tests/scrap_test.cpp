// Scraps in the process, and the clipboard's text shared with the desktop
// through SDL while SDL's video runs (the offscreen driver here).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Scrap.h"

namespace {

// Reads a flavour as a program would, size first and then data. Failure and an empty flavour both
// give an empty vector; result tells them apart.
std::vector<uint8_t> Flavour(ScrapRef scrap, ScrapFlavorType flavour, OSStatus* result = nullptr) {
  Size size = 0;
  OSStatus status = GetScrapFlavorSize(scrap, flavour, &size);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (status == noErr) status = GetScrapFlavorData(scrap, flavour, &size, bytes.data());
  if (result != nullptr) *result = status;
  return status == noErr ? bytes : std::vector<uint8_t>{};
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Cleared on each call, because scraps live as long as the process and flavours from an earlier
// test would make a put a duplicate.
ScrapRef Clipboard() {
  ScrapRef scrap = nullptr;
  GetScrapByName(HostClipboardScrapName(), kScrapClearNamedScrap, &scrap);
  return scrap;
}

TEST(ScrapTest, FlavoursAreKeptByTypeUntilTheScrapIsCleared) {
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetScrapByName(CFSTR("org.quorvin.scrap"), kScrapClearNamedScrap, &scrap), noErr);
  const uint8_t picture[] = {0, 10, 0, 0};
  EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypePicture, kScrapFlavorMaskNone, 4, picture), noErr);
  EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypePicture, kScrapFlavorMaskNone, 4, picture), duplicateScrapFlavorErr);
  EXPECT_EQ(Flavour(scrap, kScrapFlavorTypePicture), std::vector<uint8_t>(picture, picture + 4));
  // Room for less than the four stored bytes: the call succeeds with a partial copy.
  Size two = 2;
  uint8_t part[4] = {};
  EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypePicture, &two, part), noErr);
  EXPECT_EQ(two, 2);
  ScrapRef same = nullptr;
  GetScrapByName(CFSTR("org.quorvin.scrap"), kScrapGetNamedScrap, &same);
  EXPECT_EQ(same, scrap);
  // Cleared through the second reference and checked through the first, which shows that both name
  // one scrap.
  ClearScrap(&same);
  OSStatus result = noErr;
  Flavour(scrap, kScrapFlavorTypePicture, &result);
  EXPECT_EQ(result, noTypeErr);
}

TEST(ScrapTest, BadArgumentsAreRefused) {
  ScrapRef scrap = Clipboard();
  EXPECT_EQ(PutScrapFlavor(nullptr, kScrapFlavorTypeText, 0, 1, "x"), noScrapErr);
  EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, -1, "x"), paramErr);
  EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 4, nullptr), paramErr);
  EXPECT_EQ(GetScrapByName(nullptr, 0, &scrap), paramErr);
  // The pointer to the reference is valid here; it is the reference itself that is null.
  ScrapRef none = nullptr;
  EXPECT_EQ(ClearScrap(&none), noScrapErr);
}

TEST(ScrapTest, WithoutSDLTheClipboardTextStaysInTheProcess) {
  // The test means nothing once SDL's video runs, so it stops if an earlier test left it on.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  ScrapRef scrap = Clipboard();
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 5, "Nf3\xA5!"), noErr);
  EXPECT_EQ(Flavour(scrap, kScrapFlavorTypeText), Bytes("Nf3\xA5!"));
  OSStatus result = noErr;
  Flavour(scrap, kScrapFlavorTypeUnicode, &result);
  // In the process a flavour is found only under the type it was put as; no conversion from 'TEXT'
  // to 'utxt' takes place.
  EXPECT_EQ(result, noTypeErr);
}

// Runs each test with SDL's video on, which is what makes the clipboard scrap share its text.
class DesktopClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the video starts, as SDL picks its driver then. The offscreen driver needs no
    // display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Where the driver cannot start, the tests are skipped and not failed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when there may be no video to shut down.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

TEST_F(DesktopClipboardTest, TextPutOnTheClipboardReachesTheDesktopInUTF8) {
  ScrapRef scrap = Clipboard();
  // Mac Roman 0xA5 is a bullet.
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 5, "Nf3\xA5!"), noErr);
  char* desktop = SDL_GetClipboardText();
  // The bullet is U+2022, three bytes in UTF-8.
  EXPECT_STREQ(desktop, "Nf3\xE2\x80\xA2!");
  SDL_free(desktop);
}

TEST_F(DesktopClipboardTest, TextFromTheDesktopIsReadInEitherTextFlavour) {
  SDL_SetClipboardText("caf\xC3\xA9");
  ScrapRef scrap = nullptr;
  // Fetched without clearing: the Clipboard helper would empty the desktop text that was just set.
  GetScrapByName(HostClipboardScrapName(), kScrapGetNamedScrap, &scrap);
  EXPECT_EQ(Flavour(scrap, kScrapFlavorTypeText), Bytes("caf\x8E"));
  const std::vector<uint8_t> units = Flavour(scrap, kScrapFlavorTypeUnicode);
  // "café" is four UTF-16 units of two bytes, with no byte order mark in front.
  ASSERT_EQ(units.size(), 8u);
  uint16_t last = 0;
  // Copied into a uint16_t so that the check holds in the machine's own byte order.
  std::memcpy(&last, &units[6], 2);
  EXPECT_EQ(last, 0xE9);
  ClearScrap(&scrap);
  OSStatus result = noErr;
  Flavour(scrap, kScrapFlavorTypeText, &result);
  // Clearing the scrap empties the desktop's clipboard too, so no text flavour is left to read.
  EXPECT_EQ(result, noTypeErr);
}

}  // namespace
