// The print job builder's text stream and page layout, on a recording
// Letter page at 300 dots per inch with a fixed-pitch font 10 pixels wide:
// the page is 300..2250 by 300..3000 pixels (one-inch margins) and a
// 12-point line is 37 pixels tall.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "recording_print_device.h"
#include "sbu_print.h"

namespace {

using printtest::DrawnText;
using printtest::PrintAllPages;
using printtest::RecordingPrintDevice;

constexpr int kPageLeft = 300, kPageTop = 300, kPageRight = 2250, kPageBottom = 3000;
// A 12-point line comes from the same sum as the font heights below: 12 * 300 / 96 is 37.5, cut to
// 37 in whole numbers. A page of 2700 pixels therefore holds 72 full lines, which the page tests
// count on.
constexpr int kLine = 37;

struct Job {
  std::vector<std::string> messages;
  // The callback holds this, so a Job must stay where it was built; a copy would report into the
  // first object's list. The list is declared before the builder so that it exists for as long as
  // the builder can call back.
  CSBUPrint builder{[this](const char* message) { messages.emplace_back(message); }};
  RecordingPrintDevice device;

  // The true starts a new job text; false would add to the text already there.
  explicit Job(const std::string& text) { builder.SetQVMoveList(text.c_str(), true); }
  // Every piece up to the end of the text, with "<br>" and "<page>" for
  // the breaks, each asked with the limit.
  std::vector<std::string> Pieces(int limit = 0) {
    builder.BeginJob(device);
    std::vector<std::string> pieces;
    for (;;) {
      const char* text = nullptr;
      // The length goes in as the limit and comes back as the result, so it has to be set again on
      // each round. Going in, 0 means no limit and -8 means at most eight characters; coming back,
      // 0 ends the text, the two break constants mark breaks and other values count characters.
      int length = limit;
      builder.NextMLBuffer(device, text, length);
      if (length == 0) return pieces;
      if (length == CSBUPrint::kLineBreak) {
        pieces.emplace_back("<br>");
      } else if (length == CSBUPrint::kPageBreak) {
        pieces.emplace_back("<page>");
      } else {
        // The piece is copied by its count, so nothing here relies on a terminating null after it.
        pieces.emplace_back(text, static_cast<std::size_t>(length));
      }
    }
  }
  int Print() { return PrintAllPages(builder, device); }
};

// The break command after each line keeps it a piece of its own; without it, running lines would
// be joined into one paragraph. The text ends with a break too, so whatever follows starts on a
// new line.
std::string Lines(int count, const std::string& prefix) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += prefix + std::to_string(line) + "\n.n l\n";
  return text;
}

// The words of the drawn texts, in order.
std::vector<std::string> Words(const std::vector<DrawnText>& drawn) {
  // Splitting at white space makes the result independent of where lines were wrapped or cut, so a
  // test can show that no word was lost, doubled or moved.
  std::vector<std::string> words;
  for (const DrawnText& text : drawn) {
    std::istringstream stream(text.text);
    for (std::string word; stream >> word;) words.push_back(word);
  }
  return words;
}

TEST(PrintTextStream, CommandsChangeTheSettings) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void(const Job&)> check;
  };
  const Case cases[] = {
      {"a columns command of 0 keeps the count", ".c 2\n.c 0\n",
       [](const Job& job) { EXPECT_EQ(job.builder.ColumnCount(), 2); }},
      {"columns take the last positive number", ".c 3 x 0 2\n",
       [](const Job& job) {
         EXPECT_EQ(job.builder.ColumnCount(), 2);
         EXPECT_EQ(job.builder.ColumnRect().left, kPageLeft);
         // Two columns share 1950 pixels less one gap of 150, so each is 900 wide and the first
         // ends at 1200.
         EXPECT_EQ(job.builder.ColumnRect().right, kPageLeft + (1950 - 150) / 2);
       }},
      {"a face, a size and bold", ".f Quorvin 11 b\n",
       [](const Job& job) {
         EXPECT_EQ(job.builder.FontSize(), 11);
         EXPECT_TRUE(job.builder.Bold());
         // A negative lfHeight asks for a character height rather than a cell height. Here 11 *
         // 300 / 96 is cut to 34, giving -34.
         EXPECT_EQ(job.device.fonts.back().lfHeight, -(11 * 300 / 96));
         EXPECT_EQ(job.device.fonts.back().lfWeight, 700);
         EXPECT_STREQ(job.device.fonts.back().lfFaceName, "Quorvin");
       }},
      {"another face gives the default face", ".f Helvetica 11\n",
       [](const Job& job) {
         EXPECT_EQ(job.builder.Face(), "Quorvin");
         EXPECT_EQ(job.builder.FontSize(), 11);
         EXPECT_STREQ(job.device.fonts.back().lfFaceName, "Quorvin");
         EXPECT_EQ(job.device.fonts.back().lfWeight, 400);
       }},
      {"R clears underline, italic and strikeout", ".f i u s b\n.f r\n",
       [](const Job& job) {
         EXPECT_FALSE(job.builder.Italic() || job.builder.Underline() || job.builder.Strikeout());
         EXPECT_TRUE(job.builder.Bold());
       }},
      {"N clears bold", ".f b\n.f n\n", [](const Job& job) { EXPECT_FALSE(job.builder.Bold()); }},
      {"centre", ".j C\n", [](const Job& job) { EXPECT_EQ(job.builder.Justification(), 2); }},
      {"B centres too", ".J b\n", [](const Job& job) { EXPECT_EQ(job.builder.Justification(), 2); }},
      {"right", ".j r\n", [](const Job& job) { EXPECT_EQ(job.builder.Justification(), 1); }},
      {"left again", ".j c\n.j L\n", [](const Job& job) { EXPECT_EQ(job.builder.Justification(), 0); }},
      {"keep together", ".D B\n", [](const Job& job) { EXPECT_TRUE(job.builder.KeepTogether()); }},
      {"keep together ended", ".D B\n.d e\n", [](const Job& job) { EXPECT_FALSE(job.builder.KeepTogether()); }},
      {"tab stops, then every 8 average widths", ".t 5 15 10\n",
       [](const Job& job) {
         // The numbers are distances from the stop before, in average widths of 10 pixels: 5 gives
         // 50, 15 more gives 200, 10 more gives 300. The rest of the ten stops follow at steps of
         // 80.
         EXPECT_EQ(job.builder.TabStops(), (std::vector<int>{50, 200, 300, 380, 460, 540, 620, 700, 780, 860}));
       }},
      {"tab stops stay inside the column", ".t 100 100\n",
       [](const Job& job) {
         EXPECT_EQ(job.builder.TabStops()[0], 1000);
         // The second stop would be at 2000, beyond the 1950-pixel column, and is held at its edge
         // together with those after it.
         EXPECT_EQ(job.builder.TabStops()[1], 1950);
         EXPECT_EQ(job.builder.TabStops()[9], 1950);
       }},
      {"a huge column count keeps columns on the page", ".c 1000000\n",
       [](const Job& job) {
         const int count = job.builder.ColumnCount();
         // Each extra column costs a 150-pixel gap: 13 columns leave 150 / 13 = 11 pixels each,
         // while 14 would leave nothing. The count must be lowered until the width is at least 1.
         const int width = (1950 - (count - 1) * 150) / count;
         EXPECT_GT(count, 1);
         EXPECT_GE(width, 1);
         EXPECT_EQ(job.builder.ColumnRect().right - job.builder.ColumnRect().left, width);
       }},
      {"an unknown command is ignored", ".x 5\n", [](const Job& job) { EXPECT_EQ(job.builder.ColumnCount(), 1); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Job job(test.text);
    // The pieces are read to the end before the check because the builder gets the device only
    // there, and the font checks look at what the device recorded. Command lines yield no pieces,
    // so the list is empty.
    EXPECT_TRUE(job.Pieces().empty());
    test.check(job);
  }
}

TEST(PrintTextStream, PiecesOfRunningText) {
  struct Case {
    const char* name;
    const char* text;
    // Passed on as the starting length: with -8, "aaa bbb ccc" is cut at the blank after "bbb",
    // and that blank appears in neither piece.
    int limit;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"running lines join", "1. e4 e5\n2. Nf3 Nc6\n", 0, {"1. e4 e5 2. Nf3 Nc6"}},
      {"a line break stands between", "1. e4 e5\n.n l\n2. Nf3", 0, {"1. e4 e5", "<br>", "2. Nf3"}},
      {"an indented page break", "a\n   .N P\nb", 0, {"a", "<page>", "b"}},
      {"a limit ends at the last blank", "aaa bbb ccc", -8, {"aaa bbb", "ccc"}},
      {"a word longer than the limit stays whole", "abcdefghij kl", -4, {"abcdefghij", "kl"}},
      {"an unknown command line is skipped", ".x whatever\nabc", 0, {"abc"}},
      {"blank lines and carriage returns", "\r\n\r\n  a\r\nb\r\n", 0, {"a  b"}},
      {"nothing", "", 0, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Job job(test.text);
    EXPECT_EQ(job.Pieces(test.limit), test.pieces);
  }
}

TEST(PrintTextStream, TheJobTextGrowsUntilReset) {
  Job job("1. e4");
  // Added text is joined as it stands, so the blank between "e4" and "e5" has to come with it.
  job.builder.SetQVMoveList(" e5\n", false);
  EXPECT_EQ(job.Pieces(), std::vector<std::string>{"1. e4 e5"});
  job.builder.SetQVMoveList("2. Nf3", true);
  EXPECT_EQ(job.Pieces(), std::vector<std::string>{"2. Nf3"});
}

TEST(PrintPages, LinesFollowEachOther) {
  struct Case {
    const char* name;
    const char* text;
    // The first break only ends the line, and further ones move down a line each. The numbered
    // form with 3 lands four lines down, at 300 + 4 * 37 = 448.
    int secondTop;
  };
  const Case cases[] = {
      {"a line break adds no space", "a\n.n l\nb", kPageTop + kLine},
      {"a second one adds a line", "a\n.n l\n.n l\nb", kPageTop + 2 * kLine},
      {"three breaks at once", "a\n.n 3\nb", kPageTop + 4 * kLine},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Job job(test.text);
    EXPECT_EQ(job.Print(), 1);
    // An ASSERT, since the indexing below would run past the end if a text were not drawn.
    ASSERT_EQ(job.device.drawn.size(), 2u);
    EXPECT_EQ(job.device.drawn[0].box.top, kPageTop);
    EXPECT_EQ(job.device.drawn[0].box.left, kPageLeft);
    EXPECT_EQ(job.device.drawn[1].box.top, test.secondTop);
  }
}

TEST(PrintPages, CentredTextTakesTheColumnsWidth) {
  Job job(".j c\nQuorvin Game Record\n");
  job.Print();
  ASSERT_EQ(job.device.drawn.size(), 1u);
  const DrawnText& title = job.device.drawn[0];
  // 0x10 is DT_WORDBREAK. DT_CENTER centres within the rectangle given, so the box must span the
  // whole column and not just the measured text.
  EXPECT_EQ(title.format, 0x10u | DT_CENTER);
  EXPECT_EQ(title.box.left, kPageLeft);
  EXPECT_EQ(title.box.right, kPageRight);
}

TEST(PrintPages, TabbedLinesUseTheStopsFromTheColumn) {
  Job job(".t 5 15 10\n1.\te4\te5\n");
  job.Print();
  ASSERT_EQ(job.device.drawn.size(), 1u);
  const DrawnText& line = job.device.drawn[0];
  EXPECT_TRUE(line.tabbed);
  EXPECT_EQ(line.box.left, kPageLeft);
  // "1." ends 20 pixels in and "e4" starts at the stop at 50, so "e5" goes to the stop at 200. Its
  // two characters add 20, which puts the right edge at 520.
  EXPECT_EQ(line.box.right, kPageLeft + 200 + 20) << "e5 at the second stop";
}

TEST(PrintPages, ATooWideTabbedLineWrapsInsideTheColumn) {
  std::string moves = ".t 5 15\n";
  // There are no newlines or breaks between the moves, so the wrapping is left entirely to the
  // layout. Sixty moves of three words make the 180 counted below.
  for (int move = 1; move <= 60; ++move) moves += std::to_string(move) + ".\te4\te5 ";
  Job job(moves);
  EXPECT_EQ(job.Print(), 1);
  ASSERT_GT(job.device.drawn.size(), 1u);
  for (const DrawnText& line : job.device.drawn) {
    EXPECT_TRUE(line.tabbed);
    EXPECT_LE(line.box.right, kPageRight);
  }
  EXPECT_EQ(Words(job.device.drawn).size(), 180u) << "nothing lost";
}

TEST(PrintPages, AKeepTogetherBlockMovesWhole) {
  // 68 lines leave room for four more on a page of 72. The block of eight does not fit there, so
  // it starts the second page, with "after" following as the ninth text.
  std::string text = Lines(68, "line ") + ".D B\n" + Lines(8, "rank ") + ".D E\nafter";
  Job job(text);
  EXPECT_EQ(job.Print(), 2);
  const std::vector<DrawnText> second = job.device.OnPage(1);
  ASSERT_GE(second.size(), 9u);
  EXPECT_EQ(second[0].text, "rank 1");
  EXPECT_EQ(second[0].box.top, kPageTop);
  EXPECT_EQ(job.device.OnPage(0).size(), 68u);
}

TEST(PrintPages, APieceTooLowIsCutAtABlank) {
  std::string paragraph;
  for (int word = 0; word < 200; ++word) paragraph += "word" + std::to_string(word) + " ";
  // 70 lines leave room for two, and the paragraph of nearly 1500 characters needs at least eight.
  // The page takes what fits as its 71st text, and the rest goes to the next.
  Job job(Lines(70, "line ") + paragraph);
  EXPECT_EQ(job.Print(), 2);
  const std::vector<DrawnText> first = job.device.OnPage(0);
  const std::vector<DrawnText> second = job.device.OnPage(1);
  ASSERT_EQ(first.size(), 71u);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first.back().text.substr(0, 5), "word0");
  EXPECT_EQ(second.front().box.top, kPageTop);
  // The two parts are put together again to check that the cut dropped only a blank and kept the
  // order.
  std::vector<DrawnText> paragraphPieces{first.back()};
  paragraphPieces.insert(paragraphPieces.end(), second.begin(), second.end());
  const std::vector<std::string> words = Words(paragraphPieces);
  ASSERT_EQ(words.size(), 200u);
  for (int word = 0; word < 200; ++word) EXPECT_EQ(words[word], "word" + std::to_string(word));
}

TEST(PrintPages, PageBreaksAndColumns) {
  Job breaks("a\n.n p\nb");
  EXPECT_EQ(breaks.Print(), 2);
  ASSERT_EQ(breaks.device.OnPage(1).size(), 1u);
  EXPECT_EQ(breaks.device.OnPage(1)[0].box.top, kPageTop);

  // 72 of the 100 lines fill the first column, and the other 28 go to the second column of the
  // same page, so one page is enough.
  Job columns(".c 2\n" + Lines(100, "move "));
  EXPECT_EQ(columns.Print(), 1);
  const std::vector<DrawnText>& drawn = columns.device.drawn;
  ASSERT_EQ(drawn.size(), 100u);
  const int perColumn = (kPageBottom - kPageTop) / kLine;
  EXPECT_EQ(drawn[perColumn - 1].box.left, kPageLeft);
  EXPECT_EQ(drawn[perColumn].box.left, kPageLeft + 900 + 150) << "the second column after the gap";
  EXPECT_EQ(drawn[perColumn].box.top, kPageTop);
  EXPECT_LE(drawn[perColumn].box.right, kPageRight);
}

TEST(PrintPages, APieceTallerThanThePageIsPrintedCut) {
  // Size 1000 gives 3125 pixels, more than the 2700 of an empty page. Moving to a new page can
  // never make it fit, so it has to be drawn anyway or the job would not end.
  Job one(".f Quorvin 1000\nBig");
  EXPECT_EQ(one.Print(), 1);
  ASSERT_EQ(one.device.drawn.size(), 1u);
  EXPECT_EQ(one.device.drawn[0].text, "Big");

  // Each text takes a page of its own. The tab in the last one sends an oversized piece through
  // the tabbed drawing as well.
  Job two(".f Quorvin 1000\nA\n.n l\nB\n.n l\n.t 1\nC\tD");
  EXPECT_EQ(two.Print(), 3);
  EXPECT_EQ(two.device.drawn.size(), 3u);
}

TEST(PrintPages, FontFailuresAreReportedAndTheJobGoesOn) {
  Job job(".f 14\ntext");
  // Set before printing, so that the font request made by the text already fails. The messages are
  // compared in order, and the single page shows that the job went on.
  job.device.missingFaces.insert("Quorvin");
  EXPECT_EQ(job.Print(), 1);
  EXPECT_EQ(job.messages,
            (std::vector<std::string>{"Font not found, Using Default", "Cannot load font, Using Default"}));
}

}  // namespace
