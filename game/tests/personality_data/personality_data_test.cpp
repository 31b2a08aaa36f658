// The shipped personalities: every row of the tables built into a whole
// file that the program and game_tool read, with its book built; the
// selection window's boxes and the random choices over the built folder;
// the tables' checks that make the build fail naming the row.
#include <algorithm>
#include <cstring>
#include <set>

#include "book_reader.h"
#include "personality.h"
#include "personality_data_support.h"
#include "personality_list.h"

namespace {

using personalitydata::builtFile;
using personalitydata::builtFolder;
using personalitydata::textOf;
using playerstest::quoted;
using playerstest::runCommand;

class PersonalityDataTest : public personalitydata::ShippedPersonalitiesTest {};

// Whether a text field of the file's bytes ends within its width.
bool endsInField(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t width) {
  // Looks for a zero byte among the width bytes from offset on; for {0, 32} these are bytes 0 to
  // 31. Without one, reading the field as a C string would run on into the next field. The caller
  // must have checked the size, since the range is not tested here.
  return std::find(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + width), 0) !=
         bytes.begin() + static_cast<long>(offset + width);
}

// Names without their folder in a sorted set, so that two folders can be compared whatever order
// the directory listing has.
std::set<std::string> qvpFilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    if (item.path().extension() == ".QVP") names.insert(item.path().filename().string());
  return names;
}

std::set<std::string> expectedFiles(const std::vector<PersonalityTableRow>& rows) {
  std::set<std::string> names;
  for (const PersonalityTableRow& row : rows) names.insert(builtFile(row.name).filename().string());
  return names;
}

TEST_F(PersonalityDataTest, EveryRowIsAWholeFileWithItsBookAndPicture) {
  const std::vector<PersonalityTableRow> rows = personalitydata::shippedRows();
  // The bounds guard the checks below from passing over an empty or cut table.
  ASSERT_GE(rows.size(), 20u);
  ASSERT_LE(rows.size(), 40u);
  // Comparing the sets for equality works both ways: it finds a row without a file and a file left
  // over from a row that no longer exists.
  EXPECT_EQ(qvpFilesIn(builtFolder()), expectedFiles(rows)) << "the folder holds the table's personalities only";
  const std::map<std::string, int> depths = personalitydata::bookDepths();
  std::set<std::string> pictures;
  for (const PersonalityTableRow& row : rows) {
    SCOPED_TRACE(utf8OfGameText(row.name));
    const std::vector<std::uint8_t> bytes = bytesOf(builtFile(row.name));
    // Has to stop the test on failure, because the field checks below use fixed offsets into these
    // bytes.
    ASSERT_EQ(bytes.size(), kPersonalityFileSize);
    tag_PERSONALITY record{};
    ASSERT_EQ(decodePersonalityFile(bytes.data(), bytes.size(), record), PersonalityFileStatus::kRead);
    EXPECT_EQ(bytes[32], kPersonalitySignature);
    // Encodes the table's row anew and compares the whole file, so bytes outside the fields that
    // are looked at one by one are covered as well.
    std::vector<std::uint8_t> expected(kPersonalityFileSize);
    writePersonalityRecord(row.record, expected.data());
    EXPECT_EQ(bytes, expected) << "the file is the row";
    // Offset and width of each text. From 192 on they follow one another without a gap, for
    // example 192 + 260 = 452 and 452 + 30 = 482, so an unterminated text would run straight into
    // its neighbour.
    for (const auto& [offset, width] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 32}, {192, 260}, {452, 30}, {482, 100}, {582, 1000}, {1582, 1000}, {2582, 260}, {2842, 260}}) {
      EXPECT_TRUE(endsInField(bytes, offset, width)) << "the text at " << offset << " ends within its field";
    }
    EXPECT_GT(std::strlen(record.tagline), 0u);
    EXPECT_GT(std::strlen(record.biography), 0u);
    const std::string style = record.styleText;
    // Exactly one percent sign, and it belongs to %d: used as a printf format, such a text takes a
    // single int. A second sign would ask for an argument that nobody passes.
    EXPECT_EQ(std::count(style.begin(), style.end(), '%'), 1) << style;
    EXPECT_NE(style.find("%d"), std::string::npos) << style;

    // Reads the same file a second way, through the command line tool. The line breaks around the
    // searched texts make them match whole lines, so "version 9" does not match "version 90".
    const playerstest::CommandResult shown =
        runCommand(std::string(GAME_TOOL_PATH) + " personality show " + quoted(builtFile(row.name).string()));
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("\nversion 9\n"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("\ntagline " + utf8OfGameText(record.tagline) + "\n"), std::string::npos);

    // Its book was built, loads into a player's slot and keeps as many
    // plies as the personality plays from it.
    const auto depth = depths.find(record.bookName);
    // Stops here when the book is unknown, since the next line reads through the iterator.
    ASSERT_NE(depth, depths.end()) << record.bookName << " is no book of books.tsv";
    EXPECT_EQ(depth->second, record.params[kPersonalityBookDepth]) << record.bookName;
    EXPECT_EQ(loadPersonalityBook(&record, 1), 1) << record.bookName;
    // Its picture is named for the "faces" archive: a bitmap of its own.
    EXPECT_TRUE(std::string(record.pictureName).ends_with(".BMP")) << record.pictureName;
    // insert reports false for a name that is already in the set, which is how two personalities
    // with the same picture are found.
    EXPECT_TRUE(pictures.insert(record.pictureName).second) << record.pictureName << " twice";
  }
  // The books were loaded into slot 1. The unload call takes no number, so that slot is made
  // active first, and 0 is made active again afterwards.
  eSetActiveBookNumber(1);
  eUnloadBookData();
  eSetActiveBookNumber(0);
}

TEST_F(PersonalityDataTest, TheTablesMakeTheSameFilesEveryTimeAndInEnglishToo) {
  gametest::ScratchFolder first("first"), second("second"), english("english");
  const std::string tool = std::string(GAME_TOOL_PATH) + " personality build ";
  const std::string table = quoted((personalitydata::sources() / "personalities.tsv").string()) + " ";
  const std::string french = quoted((personalitydata::sources() / "texts.fr.tsv").string()) + " ";
  const std::string inEnglish = quoted((personalitydata::sources() / "texts.en.tsv").string()) + " ";
  // The French texts are built twice into separate folders to show that the output does not change
  // from run to run; the English ones go into a third. The pairs hold pointers, so neither strings
  // nor folders are copied.
  for (const auto& [texts, folder] : {std::pair{&french, &first}, std::pair{&french, &second}, std::pair{&inEnglish, &english}}) {
    const playerstest::CommandResult built = runCommand(tool + table + *texts + quoted(folder->path().string()));
    ASSERT_EQ(built.status, 0) << built.output;
  }
  const std::set<std::string> names = qvpFilesIn(builtFolder());
  // The file names must agree before the contents are compared, as the loop below opens each name
  // in all the folders.
  ASSERT_EQ(qvpFilesIn(first.path()), names);
  ASSERT_EQ(qvpFilesIn(english.path()), names);
  for (const std::string& name : names) {
    const std::vector<std::uint8_t> built = bytesOf(builtFolder() / name);
    EXPECT_EQ(bytesOf(first.path() / name), built) << name;
    EXPECT_EQ(bytesOf(second.path() / name), built) << name;
    const std::vector<std::uint8_t> inEnglishBytes = bytesOf(english.path() / name);
    ASSERT_EQ(inEnglishBytes.size(), built.size());
    // The first 482 bytes end where the 100-byte tagline field begins, so the name, the numbers
    // and the fields up to there must not depend on the language. The comparison after it needs a
    // difference somewhere in the file, which can then only be in the rest.
    EXPECT_TRUE(std::equal(built.begin(), built.begin() + 482, inEnglishBytes.begin())) << name << ": same numbers";
    EXPECT_NE(inEnglishBytes, built) << name << ": other texts";
  }
}

// Each box of the filter page, alone in its group, shows at least two
// personalities: the kinds, the sexes, the age groups (children's groups in
// the kids room's window) and the rating bands.
TEST_F(PersonalityDataTest, EveryFilterBoxSelectsAtLeastTwo) {
  using namespace persfilter;
  // The ages appear in two groups because the kids room's window divides them differently: its
  // four boxes split up what kAge6To18 covers as one.
  const std::vector<std::vector<int>> groups = {
      {kGrandmasters, kFictional},
      {kMale, kFemale},
      {kAge6To18, kAge19To24, kAge25To40, kAgeOver40},
      {kAge6To8, kAge9To11, kAge12To14, kAge15To18},
      {kBand0, kBand1, kBand2, kBand3, kBand4},
  };
  for (const std::vector<int>& group : groups) {
    // The children's group is recognised by its first box, so kAge6To8 has to stay at the front of
    // that list. The list mode and the room are switched together, since both go into the
    // selection.
    const bool kidsMode = group.front() == kAge6To8;
    PersonalityListMode mode;
    mode.kidsOnly = kidsMode;
    games.room = kidsMode ? roommode::kKids : roommode::kGame;
    for (int box : group) {
      PersonalityFilters filters = defaultPersonalityFilters();
      // Clears only the other boxes of the same group; the other groups keep their defaults. For
      // kFemale, for example, kMale goes off while the kinds, ages and rating bands stay as they
      // were.
      for (int other : group) filters.on[other] = other == box;
      PersonalitySelection selection;
      selection.entries = loadPersonalityList(mode);
      RescanPersonalities(selection, filters, kidsMode, games.room);
      EXPECT_GE(selection.visible.size(), 2u) << "box " << kPersonalityFilterKeys[box];
    }
  }
}

TEST_F(PersonalityDataTest, RandomOpponentsComeFromEveryBandAndTheKidsRoomFromTheChildren) {
  // Maps each name to its entry, so that the drawn names can be checked for type, rating and age.
  std::map<std::string, PersonalityListEntry> byName;
  for (const PersonalityListEntry& entry : loadPersonalityList({})) byName[entry.name] = entry;
  for (int draw = 0; draw < 10; ++draw) {
    const std::string master = SelectRandomGMPersonality();
    // The count is checked first because operator[] would add an empty entry for an unknown name
    // and hide the real fault.
    ASSERT_EQ(byName.count(master), 1u) << master;
    EXPECT_EQ(byName[master].type, kPersonalityGrandmaster) << master;
  }
  // The windows of the rated game's random opponent for a user of each
  // rating from 300 to 2,700.
  for (int rating = 300; rating <= 2700; rating += 100) {
    // The window is 200 points either way, held within 300 to 2700. A rating of 400 gives 300 to
    // 700, 1500 gives 1300 to 1700, and 2600 gives 2300 to 2700. The parts meet at the edges: 500
    // also gives 300 to 700, and 2500 gives 2300 to 2700.
    const int lowest = rating < 500 ? 300 : rating < 2501 ? rating - 200 : 2300;
    const int highest = rating < 500 ? 700 : rating < 2501 ? rating + 200 : 2700;
    for (int draw = 0; draw < 5; ++draw) {
      const std::string chosen = SelectRandomPersonalityByRating(lowest, highest);
      ASSERT_EQ(byName.count(chosen), 1u) << chosen;
      EXPECT_GE(byName[chosen].rating, lowest) << rating << ": " << chosen;
      EXPECT_LE(byName[chosen].rating, highest) << rating << ": " << chosen;
    }
  }
  games.room = roommode::kKids;
  for (int draw = 0; draw < 40; ++draw) {
    // The window covers the whole range of ratings, so it is the room that has to keep adults and
    // grandmasters out.
    const std::string chosen = SelectRandomPersonalityByRating(0, 2700);
    ASSERT_EQ(byName.count(chosen), 1u) << chosen;
    EXPECT_EQ(byName[chosen].type, kPersonalityCharacter) << chosen;
    // 120 is 8 + 16 + 32 + 64; one of these four bits in the entry's age groups is enough.
    EXPECT_NE(byName[chosen].ageGroups & 120u, 0u) << chosen << " is no child";
  }
}

// One row and its texts, with a cell changed; the tables read back.
struct BadRow {
  std::string what;
  std::string column;  // the cell changed, or "" for none
  std::string value;
  std::string texts;   // the texts row; "" for the row's own
  // Only a part of the message, searched for within the whole; it begins with the line number and
  // the name that the message must give.
  std::string expected;
};

std::string replaceCell(const std::string& header, const std::string& row, const std::string& column,
                        const std::string& value) {
  std::vector<std::string> names, cells;
  std::istringstream h(header), r(row);
  for (std::string cell; std::getline(h, cell, '\t');) names.push_back(cell);
  for (std::string cell; std::getline(r, cell, '\t');) cells.push_back(cell);
  std::string joined;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The column "<drop>" is no real name: it leaves out the ponder cell, so the row has 38 cells
    // against a header of 39. Other columns are matched by name, and an empty column name changes
    // nothing.
    if (column == "<drop>" && names[i] == "ponder") continue;
    // A tab is written only when there is text before it, so the first cell, the name, must not be
    // empty or the row would lose a column.
    joined += (joined.empty() ? "" : "\t") + (names[i] == column ? value : cells[i]);
  }
  return joined;
}

TEST(PersonalityTables, FaultsNameTheirRow) {
  const std::string table = textOf(personalitydata::sources() / "personalities.tsv");
  std::istringstream lines(table);
  std::string header, row;
  // Takes the first line that is neither empty nor a comment as the header, then the row of Lila.
  // The cases thus start from shipped data and follow the table when its columns change.
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (header.empty()) header = line;
    else if (row.empty() && line.rfind("Lila\t", 0) == 0) row = line;
  }
  ASSERT_FALSE(row.empty());
  const std::string textsHeader = "name\ttagline\tbiography\tstyle\n";
  const std::string lilaTexts = "Lila\tUne devise.\tUne vie.\tUn style : %d.\n";
  // A case that changes the name brings a texts row with the same new name; otherwise the missing
  // texts could be reported instead. The name of 31 characters is one over the limit, and the
  // tagline of 100 leaves no room for the ending zero in its field of 100 bytes.
  const BadRow cases[] = {
      {"a missing column", "<drop>", "", "", "line 2 (Lila): 38 columns, 39 expected"},
      {"md out of range", "md", "100", "", "line 2 (Lila): md is \"100\""},
      {"cfd out of range (stored ten times)", "cfd", "501", "", "line 2 (Lila): cfd"},
      {"a name of 31 characters", "name", "Abcdefghijklmnopqrstuvwxyz01234", "Abcdefghijklmnopqrstuvwxyz01234\tA.\tB.\t%d\n",
       "line 2 (Abcdefghijklmnopqrstuvwxyz01234): a name has 1 to 30 characters"},
      {"a name with a path", "name", "../Lila", "../Lila\tA.\tB.\t%d\n", "line 2 (../Lila): a name"},
      {"a name with a backslash", "name", "a\\b", "a\\b\tA.\tB.\t%d\n", "line 2 (a\\b): a name"},
      {"a book with a path", "book", "..\\lila.obk", "", "line 2 (Lila): the book is no plain file name"},
      {"a user-made type", "type", "132", "", "line 2 (Lila): the type"},
      {"a style with %s", "", "", "Lila\tA.\tB.\tStyle %s, %d.\n", "texts line 2 (Lila): the style text holds one"},
      {"a style without %d", "", "", "Lila\tA.\tB.\tStyle.\n", "texts line 2 (Lila): the style text holds one"},
      {"a tagline too long", "", "", "Lila\t" + std::string(100, 'x') + "\tB.\t%d\n", "texts line 2 (Lila): tagline"},
      {"no texts", "", "", "Nino\tA.\tB.\t%d\n", "line 2 (Lila): the texts table has no row"},
  };
  for (const BadRow& c : cases) {
    const std::string numbers = header + "\n" + replaceCell(header, row, c.column, c.value) + "\n";
    const std::string texts = textsHeader + (c.texts.empty() ? lilaTexts : c.texts);
    std::vector<PersonalityTableRow> rows;
    std::string error;
    EXPECT_FALSE(readPersonalityTables(numbers, texts, rows, error)) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
  std::vector<PersonalityTableRow> rows;
  std::string error;
  // The unchanged row must be accepted: this shows that the failures above came from the changed
  // cell and not from the shortened tables.
  EXPECT_TRUE(readPersonalityTables(header + "\n" + row + "\n", textsHeader + lilaTexts, rows, error)) << error;
  EXPECT_FALSE(readPersonalityTables(header + "\n" + row + "\n" + row + "\n", textsHeader + lilaTexts, rows, error));
  EXPECT_NE(error.find("line 3 (Lila): two rows have this name"), std::string::npos) << error;
  // The table has a header and no rows, so the unknown column has to be found from the header
  // alone.
  EXPECT_FALSE(readPersonalityTables(header + "\tcolour\n", textsHeader, rows, error));
  EXPECT_NE(error.find("column \"colour\" is unknown"), std::string::npos) << error;
}

TEST(PersonalityTables, TheBuildFailsNamingTheRow) {
  gametest::ScratchFolder folder;
  // The shipped table with one short row of seven cells at its end. The stream is a temporary that
  // closes at the end of this statement, so the file is complete before the tool reads it.
  std::ofstream(folder.path() / "table.tsv") << textOf(personalitydata::sources() / "personalities.tsv")
                                             << "Trop\t179\t500\t1\t8\tlila.obk\tTrop.BMP\n";
  const playerstest::CommandResult built =
      runCommand(std::string(GAME_TOOL_PATH) + " personality build " + quoted((folder.path() / "table.tsv").string()) +
                 " " + quoted((personalitydata::sources() / "texts.fr.tsv").string()) + " " +
                 quoted((folder.path() / "out").string()));
  EXPECT_EQ(built.status, 1);
  EXPECT_NE(built.output.find("(Trop): 7 columns, 39 expected"), std::string::npos) << built.output;
  // Lila's row is valid and stands before the faulty one, so her file would exist if the tool
  // wrote each row as soon as it was read. All rows have to pass before the first file is written.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "Lila.QVP")) << "nothing is written";
}

}  // namespace
