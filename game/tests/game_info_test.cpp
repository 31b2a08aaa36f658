// The game information block: defaults, the title's file-safe characters,
// the fields that cut their texts, copies that own their texts and the
// hidden player's generic name.
#include "game_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "game_record.h"
#include "game_test_support.h"

namespace {

class GameInfo : public gametest::ServicesTest {
 protected:
  void SetUp() override { gameInfoInit(&game); }
  // Frees whatever the annotation slots hold, so a test may leave there only texts from the game
  // library's allocator, or null.
  void TearDown() override { gameInfoAnnotationFree(&game); }

  tag_GAME game{};
};

TEST_F(GameInfo, DefaultsMarkVersionSignatureAndToday) {
  game.result = 11;
  char comment[] = "not freed by init";
  // A stack array stands in the slot on purpose. Init must overwrite the pointer without freeing
  // it, so a block with live texts has to be freed before it is initialised again.
  game.info.annotations[2] = comment;
  gameInfoInit(&game);
  // Reading raw bytes ties the two marks to their offsets in the block, so moving a field shows up
  // here.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&game.info);
  EXPECT_EQ(bytes[32], 26);
  EXPECT_EQ(bytes[33], 9);
  EXPECT_EQ(game.result, 0);
  for (char* text : game.info.annotations) EXPECT_EQ(text, nullptr);
  EXPECT_EQ(std::string(game.info.signature), services.stringResource(79));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0 and tm_year from 1900, and nothing is padded: 5 March 2024 is stored as
  // 3-5-2024.
  const std::string today = std::to_string(local.tm_mon + 1) + "-" + std::to_string(local.tm_mday) + "-" +
                            std::to_string(1900 + local.tm_year);
  EXPECT_EQ(getGameInfoDate(&game), today);
}

// Each refused byte becomes one hyphen, so the length stays the same until the cut: 200 characters
// keep 127, leaving room for the closing zero.
TEST_F(GameInfo, TitlesKeepOnlyFileSafeCharacters) {
  const struct {
    const char* name;
    std::string text;
    std::string stored;
  } cases[] = {
      {"colon", "Round 1: Kasparov", "Round 1- Kasparov"},
      {"reserved marks", "a\\b*c?d\"e<f>g|h", "a-b-c-d-e-f-g-h"},
      {"e acute stays", "Caf\xE9", "Caf\xE9"},
      {"ellipsis byte", "Wait\x85", "Wait-"},
      {"delete byte stays", "x\x7Fy", "x\x7Fy"},
      {"control bytes", "tab\there\x01", "tab-here-"},
      {"kept high bytes", "\x8A\x9A\x9C\x9F\xA1\xB6\xBF\xFF", "\x8A\x9A\x9C\x9F\xA1\xB6\xBF\xFF"},
      {"other high bytes", "\x80\x9B\xA0\xBE", "----"},
      {"slash stays", "1/2", "1/2"},
      {"long text", std::string(200, 'T'), std::string(127, 'T')},
  };
  for (const auto& test : cases) {
    setGameInfoTitle(&game, test.text.c_str());
    EXPECT_EQ(getGameInfoTitle(&game), test.stored) << test.name;
  }
}

TEST_F(GameInfo, EcoAndAnnotatorAreCutAndKeptWhenEmpty) {
  setGameInfoECO(&game, "B90x");
  EXPECT_STREQ(getGameInfoECO(&game), "B90");
  // An empty or null code does not clear the field; B90 from the first call stays.
  setGameInfoECO(&game, "");
  setGameInfoECO(&game, nullptr);
  EXPECT_STREQ(getGameInfoECO(&game), "B90");
  setGameInfoAnnotator(&game, std::string(40, 'a').c_str());
  EXPECT_EQ(std::string(getGameInfoAnnotator(&game)), std::string(31, 'a'));
  setGameInfoAnnotator(&game, "");
  EXPECT_EQ(std::strlen(getGameInfoAnnotator(&game)), 31u);
}

// Each field has its own limit, and the 300 characters exceed them all. The expected lengths are
// what remains in front of the closing zero.
TEST_F(GameInfo, TextFieldsNeverRunPastTheirEnd) {
  const std::string huge(300, 'z');
  setGameInfoPlace(&game, huge.c_str());
  setGameInfoEvent(&game, huge.c_str());
  setGameInfoRound(&game, huge.c_str());
  setGameInfoDate(&game, huge.c_str());
  setGameInfoScoring(&game, huge.c_str());
  EXPECT_EQ(std::strlen(getGameInfoPlace(&game)), 127u);
  EXPECT_EQ(std::strlen(getGameInfoEvent(&game)), 63u);
  EXPECT_EQ(std::strlen(getGameInfoRound(&game)), 11u);
  EXPECT_EQ(std::strlen(getGameInfoDate(&game)), 19u);
  EXPECT_EQ(std::strlen(game.info.scoring), 78u);
  EXPECT_EQ(std::strlen(setGameInfoPlayerELO(&game, 1, "123456")), 4u);
  EXPECT_EQ(game.info.annotator[0], '\0');  // the neighbour untouched
  setGameInfoPlayerCountry(&game, 0, "Deutschland");
  // The second text writes only C, h and a zero over the cut first one, so the fourth byte still
  // holds the t of Deutschland. Comparing whole fields byte by byte would therefore see old text.
  setGameInfoPlayerCountry(&game, 0, "Ch");
  EXPECT_STREQ(getGameInfoPlayerCountry(&game, 0), "Ch");
  EXPECT_EQ(game.info.blackCountry[3], 't');  // the rest of the field stays as it was
}

TEST_F(GameInfo, CopiesOwnTheirTexts) {
  ASSERT_TRUE(setGameInfoAnnotation(&game, "first comment"));
  char* analysis = gameCopyText("analysis");
  // The slot takes over the text made by gameCopyText, and gameInfoAnnotationFree later releases
  // it with the others.
  game.info.annotations[2] = analysis;
  GAME_INFO copy{};
  ASSERT_TRUE(gameInfoCopy(&copy, &game.info));
  // The source is freed before the copy is read, so a copy that merely shared the pointers would
  // fail here.
  gameInfoAnnotationFree(&game);
  EXPECT_STREQ(copy.annotations[0], "first comment");
  EXPECT_STREQ(copy.annotations[2], "analysis");
  EXPECT_EQ(copy.annotations[1], nullptr);
  // The copy's texts belong to the test. Its pointers stay stale after this loop, and the next
  // gameInfoCopy must overwrite them without freeing them.
  for (char* text : copy.annotations) gameRelease(text);

  setGameInfoAnnotation(&game, "again");
  services.failAllocationsFrom(1);
  // A failed copy must leave null in every slot, since a caller freeing a half-made copy would
  // otherwise release stale pointers.
  EXPECT_FALSE(gameInfoCopy(&copy, &game.info));
  // When no memory can be had, the old text must survive, which is why "again" is still read back
  // below.
  EXPECT_FALSE(setGameInfoAnnotation(&game, "lost"));
  services.allowAllocations();
  for (char* text : copy.annotations) EXPECT_EQ(text, nullptr);
  EXPECT_STREQ(getGameInfoAnnotation(&game), "again");
  // Unlike the ECO code, an empty annotation does replace the earlier text.
  setGameInfoAnnotation(&game, "");
  EXPECT_STREQ(getGameInfoAnnotation(&game), "");
}

TEST_F(GameInfo, PlayersNamesTypesAndTheHiddenName) {
  setGameInfoPlayerName(&game, 1, "Ann");
  setGameInfoPlayerName(&game, 0, "Bob");
  EXPECT_STREQ(getGameInfoPlayerName(&game, 1), "Ann");
  game.black.hideName = 1;
  // Hiding works only in the getter, which returns the generic name; the stored name stays Bob.
  EXPECT_EQ(getGameInfoPlayerName(&game, 0), services.stringResource(224));
  EXPECT_STREQ(game.black.name, "Bob");
  setGameInfoPlayerType(&game, 2, 0x1FF);  // any side but 1 is Black; the low byte, sign-extended
  EXPECT_EQ(game.black.type, -1);
  // Only the low byte counts: 0x101 keeps 0x01 and gives type 1, as 0x1FF kept 0xFF and gave -1.
  setGameInfoPlayerType(&game, 1, 0x101);
  EXPECT_EQ(game.white.type, 1);
  setGameInfoResult(&game, 10);
  EXPECT_EQ(getGameInfoResult(&game), 10);
}

}  // namespace
