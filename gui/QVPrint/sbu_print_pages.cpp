// The page layout of a job's text: columns, fonts, and the loop that fills
// one page with the pieces of the text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "sbu_print.h"

namespace {

constexpr UINT kWordBreak = 0x10;
constexpr UINT kAlignLeft = 0;
constexpr int kKeepTogetherLines = 9;
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;
constexpr BYTE kOutlinePrecision = 7;
constexpr BYTE kEmbeddedClipPrecision = 128;
constexpr int kScreenDotsPerInch = 96;

// Turns hundredths of an inch into pixels: 50 at 300 dots per inch gives 150. The product is
// formed in 64 bits so that a large distance cannot overflow it.
int Hundredths(int distance, int dotsPerInch) {
  return static_cast<int>(static_cast<std::int64_t>(distance) * dotsPerInch / 100);
}

}  // namespace

// A failed query gives all zeros, which is why FitPiece checks the metrics before dividing by
// them.
TEXTMETRICA CSBUPrint::Metrics(CPrintDevice& dc) const {
  TEXTMETRICA metrics{};
  if (!dc.GetTextMetrics(metrics)) metrics = TEXTMETRICA{};
  return metrics;
}

int CSBUPrint::GapPixels(CPrintDevice& dc) const { return Hundredths(mColumnGap, dc.GetDeviceCaps(LOGPIXELSX)); }

// Splits the page into equal columns and starts again at the first. A page 1000 wide with a gap of
// 50 and three columns gives (1000 - 100) / 3 = 300, so the columns start 0, 350 and 700 from the
// left margin.
void CSBUPrint::LayOutColumns(CPrintDevice& dc, int wantedCount) {
  const std::int64_t gap = std::max(0, GapPixels(dc));
  const std::int64_t pageWidth = std::max<std::int64_t>(0, std::int64_t{mPage.right} - mPage.left);
  // Every column keeps at least one pixel.
  const std::int64_t most = std::max<std::int64_t>(1, (pageWidth + gap) / (1 + gap));
  const std::int64_t count = std::clamp<std::int64_t>(wantedCount, 1, most);
  mColumnCount = static_cast<int>(count);
  mColumnWidth = static_cast<int>(std::max<std::int64_t>(0, (pageWidth - (count - 1) * gap) / count));
  TakeColumn(dc, 0);
}

void CSBUPrint::TakeColumn(CPrintDevice& dc, int index) {
  mColumnIndex = index;
  mColumn = mPage;
  if (mColumnCount < 2) return;
  mColumn.left = mPage.left + index * (mColumnWidth + GapPixels(dc));
  mColumn.right = mColumn.left + mColumnWidth;
}

// Moves to the next column and returns 0, or goes back to the first after the last and returns 1.
// The caller must then end the page, since the first column has already been used.
int CSBUPrint::IsSkipPage(CPrintDevice& dc) {
  if (mColumnCount < 2) {
    TakeColumn(dc, 0);
    return 1;
  }
  if (mColumnIndex + 1 < mColumnCount) {
    TakeColumn(dc, mColumnIndex + 1);
    return 0;
  }
  TakeColumn(dc, 0);
  return 1;
}

int CSBUPrint::SetNewFont(CPrintDevice& dc) {
  if (mFace.empty()) return 0;
  LOGFONTA font{};
  // A negative height asks for the character height without internal leading. Sizes count in 96ths
  // of an inch, so size 12 at 300 dots per inch gives -37.
  font.lfHeight = -static_cast<LONG>(static_cast<std::int64_t>(mSize) * dc.GetDeviceCaps(LOGPIXELSY) / kScreenDotsPerInch);
  font.lfWeight = mBold ? kBoldWeight : kNormalWeight;
  font.lfItalic = mItalic;
  font.lfUnderline = mUnderline;
  font.lfStrikeOut = mStrikeout;
  font.lfOutPrecision = kOutlinePrecision;
  font.lfClipPrecision = kEmbeddedClipPrecision;
  std::strncpy(font.lfFaceName, mFace.c_str(), sizeof font.lfFaceName - 1);
  return dc.SelectNewFont(font) ? 1 : 0;
}

// Runs once per job, before the first page. The reading position set here is then carried from
// page to page by PrintQVMoveList, so calling this between pages would print the text from its
// start again.
void CSBUPrint::BeginJob(CPrintDevice& dc) {
  if (!SetNewFont(dc) && mReport) mReport("Font not found, Using Default");
  const int dotsX = dc.GetDeviceCaps(LOGPIXELSX);
  const int dotsY = dc.GetDeviceCaps(LOGPIXELSY);
  mPage = RECT{Hundredths(mMarginLeft, dotsX), Hundredths(mMarginTop, dotsY),
               dc.GetDeviceCaps(HORZRES) - Hundredths(mMarginRight, dotsX),
               dc.GetDeviceCaps(VERTRES) - Hundredths(mMarginBottom, dotsY)};
  mColumnCount = 1;
  mColumnWidth = std::max<int>(0, mPage.right - mPage.left);
  TakeColumn(dc, 0);
  mPosition = 0;
}

RECT CSBUPrint::ColumnTopLine() const { return RECT{mColumn.left, mColumn.top, mColumn.right, mColumn.top}; }

void CSBUPrint::MeasurePiece(CPrintDevice& dc, const char* text, int length, UINT format, RECT& line) {
  if (mTextHasTab) {
    const int count = static_cast<int>(mTabStops.size());
    const DWORD extent = dc.GetTabbedTextExtent(text, length, count, count > 0 ? mTabStops.data() : nullptr);
    line.right = line.left + static_cast<int>(extent & 0xFFFF);
    line.bottom = line.top + static_cast<int>(extent >> 16);
    return;
  }
  RECT measured{line.left, line.top, mColumn.right, line.top};
  dc.DrawText(text, length, measured, format | DT_CALCRECT);
  // DT_CALCRECT can shrink the right side to the text, so centred and right-aligned pieces get the
  // column's edge back; DrawText needs the full width to place them.
  line.right = mJustification != 0 ? mColumn.right : measured.right;
  line.bottom = measured.bottom;
}

int CSBUPrint::LongestTabbedFit(CPrintDevice& dc, const char* text, int length, int width) {
  const int count = static_cast<int>(mTabStops.size());
  const int* stops = count > 0 ? mTabStops.data() : nullptr;
  // A longer start of the text is never narrower, so the longest start
  // that fits is found by halving.
  int fitting = 0;
  // The full length is never tried, because the caller has already measured it as too wide. A
  // result of 0 means that no shorter start was found to fit.
  int tooLong = length;
  while (tooLong - fitting > 1) {
    const int middle = fitting + (tooLong - fitting) / 2;
    if (static_cast<int>(dc.GetTabbedTextExtent(text, middle, count, stops) & 0xFFFF) <= width) {
      fitting = middle;
    } else {
      tooLong = middle;
    }
  }
  return fitting;
}

void CSBUPrint::DrawPiece(CPrintDevice& dc, const char* text, int length, UINT format, RECT& line) {
  if (!mTextHasTab) {
    dc.DrawText(text, length, line, format);
    return;
  }
  const int count = static_cast<int>(mTabStops.size());
  dc.SetTextAlign(mJustification == 1 ? TA_RIGHT : kAlignLeft);
  const LONG size = dc.TabbedTextOut(line.left, line.top, text, length, count, count > 0 ? mTabStops.data() : nullptr,
                                     mColumn.left);
  line.bottom = line.top + static_cast<int>(static_cast<std::uint32_t>(size) & 0xFFFF);
  line.right = line.left + static_cast<int>(static_cast<std::uint32_t>(size) >> 16);
}

// Judges a measured piece. Text too tall for the space left, or tabbed text too wide for the
// column, is asked for again in a shorter form; a piece that cannot be shortened goes to the next
// column.
CSBUPrint::Fit CSBUPrint::FitPiece(CPrintDevice& dc, const TEXTMETRICA& metrics, const char* text, int length,
                                   bool atColumnTop, PageLine& page) {
  RECT& line = page.line;
  bool fits = line.bottom <= mColumn.bottom;
  const std::int64_t room = std::int64_t{mColumn.bottom} - line.top;
  const std::int64_t lineStep = std::int64_t{metrics.tmHeight} + metrics.tmExternalLeading;
  if (!fits && !mTextHasTab && room > lineStep && metrics.tmHeight > 0 && metrics.tmAveCharWidth > 0) {
    // As many characters as the lines left can hold.
    const std::int64_t characters =
        room * std::max(1, line.right - line.left) / metrics.tmHeight / metrics.tmAveCharWidth;
    // With 300 pixels of room, a width of 1000, a text height of 20 and characters 10 wide, the
    // estimate is 300 * 1000 / 20 / 10 = 1500 characters. The minus sign marks it as a limit for
    // NextMLBuffer.
    page.requested = -static_cast<int>(std::clamp<std::int64_t>(characters, 1, length));
    page.cutToRoom = true;
    return Fit::kFetchAgain;
  }
  if (fits && line.right > mColumn.right && !page.cutToWidth) {
    if (!mTextHasTab) {
      line.right = mColumn.right;
    } else if (const int fitting = LongestTabbedFit(dc, text, length, mColumn.right - line.left); fitting > 0) {
      page.requested = -fitting;
      // ReadRunningText cuts only at a blank, so the shorter piece can still be too wide. Without
      // this flag the same piece would be fetched again without end.
      page.cutToWidth = true;
      return Fit::kFetchAgain;
    } else {
      fits = false;
    }
  }
  // A column that holds nothing yet takes any piece, printed cut when too
  // big, so that no piece moves on from page to page for ever.
  return fits || atColumnTop ? Fit::kDraw : Fit::kNextColumn;
}

int CSBUPrint::PrintQVMoveList(CPrintDevice& dc) {
  PageLine page{ColumnTopLine()};
  RECT& line = page.line;
  for (;;) {
    const TEXTMETRICA metrics = Metrics(dc);
    // Going back to this position makes the next fetch read the same piece again, together with
    // the dot commands in front of it.
    const std::size_t mark = mPosition;
    const char* text = nullptr;
    int length = std::exchange(page.requested, 0);
    NextMLBuffer(dc, text, length);
    if (length == kLineBreak) {
      // The first break after text adds no space, each further one a line.
      const std::int64_t advance = std::int64_t{mPendingLines - 1} * metrics.tmHeight;
      line.top = static_cast<int>(std::min<std::int64_t>(line.top + advance, std::int64_t{mColumn.bottom} + 1));
      mPendingLines = 2;
      continue;
    }
    if (length == 0) return 0;
    if (length == kPageBreak) {
      TakeColumn(dc, 0);
      return 1;
    }
    mPendingLines = 1;
    const UINT format = kWordBreak | (mJustification == 2 ? DT_CENTER : mJustification == 1 ? DT_RIGHT : 0);
    const bool atColumnTop = line.top <= mColumn.top;
    const std::int64_t keptLines = std::int64_t{kKeepTogetherLines} * (metrics.tmHeight + metrics.tmExternalLeading);
    // Text that must stay together needs nine lines free below the current line: with a height of
    // 20 and a leading of 2 that is 198 pixels. The request is cleared after this check and so
    // covers one piece.
    if (!atColumnTop && (line.bottom > mColumn.bottom || (mKeepTogether && line.bottom + keptLines > mColumn.bottom))) {
      if (IsSkipPage(dc)) {
        mPosition = mark;
        return 1;
      }
      line = ColumnTopLine();
    }
    mKeepTogether = false;
    line.left = mColumn.left;
    line.right = mColumn.right;
    const RECT beforeMeasuring = line;
    MeasurePiece(dc, text, length, format, line);
    // A piece already cut to the room left is drawn as it is; judging it again could ask for one
    // cut after another.
    const Fit fit = page.cutToRoom ? Fit::kDraw : FitPiece(dc, metrics, text, length, atColumnTop, page);
    if (fit != Fit::kDraw) {
      mPosition = mark;
      line = beforeMeasuring;
      if (fit == Fit::kFetchAgain) continue;
      if (IsSkipPage(dc)) return 1;
      line = ColumnTopLine();
      page.cutToWidth = false;
      continue;
    }
    DrawPiece(dc, text, length, format, line);
    // One pixel past the bottom counts as an overrun below, which sends the remaining text to the
    // next column.
    if (page.cutToRoom) line.bottom = mColumn.bottom + 1;  // the rest goes on
    page.cutToRoom = page.cutToWidth = false;
    if (line.bottom <= mColumn.bottom) {
      line.top = line.bottom;
      continue;
    }
    // A piece that ran past the last column ends the page; a new one
    // follows only when some text is left for it.
    if (IsSkipPage(dc)) return RestIsBlank() ? 0 : 1;
    line = ColumnTopLine();
  }
}
