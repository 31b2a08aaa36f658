// CSBUPrint, the print module's job builder: it keeps the job text (running
// text with dot commands for columns, fonts, justification, line and page
// breaks, tab stops and keep-together blocks) and lays it out on a print
// surface in columns and pages with word wrapping and tab stops. Distances
// in its settings are hundredths of an inch; the layout is in device
// pixels.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "print_device.h"
#include "qv_print_wrappers.h"

// The text scale of the certificate being printed (0 before the first
// certificate fitted to its picture).
extern double gMacScale;

// What a job prints.
enum WHAT_TO_PRINT : int {
  kPrintFontTest = 0,
  kPrintPageFunction = 1,
  kPrintMoveList = 2,
  kPrintCertificate = 3,
  kPrintKidsCertificate = 4,
};

class CSBUPrint {
 public:
  // Shows a message of the job (a missing font and the like) to the user.
  using MessageSink = std::function<void(const char* message)>;

  explicit CSBUPrint(MessageSink report);

  // The page function of a job of kind kPrintPageFunction: draws one page
  // on the job's DC; non-zero when another page follows.
  using PageFunction = std::function<int(QvCDC&)>;

  // Whether printing can be set up: the printers can be listed; 0 when
  // they cannot (the user is told why).
  int InitSBUPrint();
  // Runs the print dialog and prints the job as a document of that name:
  // 1 when a document was attempted, 0 when nothing was printed (the
  // dialog cancelled, no printer DC, kind 1 without a page function).
  int StartPrint(const char* documentName, const PageFunction& pageFunction, int kind);

  // The twelve certificate values.
  static constexpr int kCertificateValues = 12;
  static constexpr int kValueName = 2, kValueDate = 8, kValueKids = 11;
  // Replaces value index (others are ignored); 1.
  int SetQVCertValue(const char* text, int index);
  const std::string& CertificateValue(int index) const { return mCertificateValues.at(index); }
  // The bitmap id of the certificate background; 1.
  int SetQVCertBGId(int bitmapId);
  int CertificateBackgroundId() const { return mBackgroundId; }
  // Loads the background of the stored id from the module's bitmaps: 1, or
  // 0 (the previous background kept) when the id is 0 or the bitmap cannot
  // be loaded.
  int LoadQVCertBackGround(HINSTANCE module);
  // Takes the picture as the background: 1, or 0 (the previous one kept)
  // when it is not a DIB that can be drawn.
  int SetCertificateBackground(const QvDib& picture);
  bool HasBackground() const { return mBackground.has_value(); }
  // The module whose bitmaps an adult certificate loads its background from.
  void SetResourceModule(HINSTANCE module) { mResourceModule = module; }
  // One certificate page each; 0.
  int PrintQVCertificate(CPrintDevice& dc);
  int PrintQVKidsCertificate(CPrintDevice& dc);
  // The rectangle fitted to the picture's proportions inside it; sets
  // gMacScale.
  RECT MAC_SET_SCALE(CPrintDevice& dc, const RECT& rectangle, int pictureWidth, int pictureHeight);

  // Appends the text to the job text, after emptying it when reset is set,
  // and takes a fresh working copy of the whole; 1.
  int SetQVMoveList(const char* text, bool reset);
  const std::string& JobText() const { return mJobText; }

  // Starts a job on the surface: the font is made and selected, the page
  // is the surface less the margins, one column covers it, and the text is
  // read from its start.
  void BeginJob(CPrintDevice& dc);
  // Lays out one page: 1 when another page follows, 0 when the text is
  // finished.
  int PrintQVMoveList(CPrintDevice& dc);

  // Line and page break answers of NextMLBuffer.
  static constexpr int kLineBreak = -1;
  static constexpr int kPageBreak = -2;
  // The next piece of running text after the commands before it, which are
  // carried out: text points into the working copy and length is its size
  // (0 at the end of the text, kLineBreak or kPageBreak for those
  // commands). A negative length on entry asks for at most that many
  // characters, ended at a blank.
  void NextMLBuffer(CPrintDevice& dc, const char*& text, int& length);
  // Moves to the next column: 1 when a new page is needed (the first column
  // is then current again), 0 when a column on this page was taken.
  int IsSkipPage(CPrintDevice& dc);
  // Makes and selects the font of the current settings: 1 when it was made.
  int SetNewFont(CPrintDevice& dc);

  // The settings the commands change.
  const RECT& PageRect() const { return mPage; }
  const RECT& ColumnRect() const { return mColumn; }
  int ColumnCount() const { return mColumnCount; }
  int ColumnIndex() const { return mColumnIndex; }
  const std::vector<int>& TabStops() const { return mTabStops; }
  int FontSize() const { return mSize; }
  bool Bold() const { return mBold; }
  bool Italic() const { return mItalic; }
  bool Underline() const { return mUnderline; }
  bool Strikeout() const { return mStrikeout; }
  const std::string& Face() const { return mFace; }
  int Justification() const { return mJustification; }
  bool KeepTogether() const { return mKeepTogether; }

 private:
  struct CommandLine {
    char letter = 0;
    std::vector<std::string> tokens;
  };

  CommandLine ReadCommandLine();
  // Carries out a command; a line or page break answer, or 0.
  int RunCommand(CPrintDevice& dc, const CommandLine& command);
  void SetColumns(CPrintDevice& dc, const std::vector<std::string>& tokens);
  void SetFontFromTokens(CPrintDevice& dc, const std::vector<std::string>& tokens);
  void SetTabStops(CPrintDevice& dc, const std::vector<std::string>& tokens);
  int LineBreakCommand(const std::vector<std::string>& tokens);
  void SkipBlanksAndNewlines();
  // Whether nothing but blanks and newlines follows the parse position.
  bool RestIsBlank() const;
  // Reads running text from the parse position up to the limit (0 for
  // none); its length.
  int ReadRunningText(int limit);

  int GapPixels(CPrintDevice& dc) const;
  // The column count and width for a wanted count, kept to what the page
  // holds, with the first column current.
  void LayOutColumns(CPrintDevice& dc, int wantedCount);
  void TakeColumn(CPrintDevice& dc, int index);
  TEXTMETRICA Metrics(CPrintDevice& dc) const;
  // The piece's size where the line starts: right and bottom of the line.
  void MeasurePiece(CPrintDevice& dc, const char* text, int length, UINT format, RECT& line);
  // The most characters of the tabbed piece whose width fits; 0 for none.
  int LongestTabbedFit(CPrintDevice& dc, const char* text, int length, int width);
  // Draws the piece at the line and sets the line's right and bottom.
  void DrawPiece(CPrintDevice& dc, const char* text, int length, UINT format, RECT& line);
  // A line at the top of the current column.
  RECT ColumnTopLine() const;

  // The line a page is filled from, and how the next piece is asked for.
  struct PageLine {
    RECT line{};
    int requested = 0;        // the length asked of the next piece
    bool cutToRoom = false;   // the piece was asked again, cut to the room left in the column
    bool cutToWidth = false;  // the tabbed piece was asked again, cut to the column's width
  };
  enum class Fit { kDraw, kFetchAgain, kNextColumn };
  // Whether the measured piece is drawn where it is, asked again shorter
  // (page says how), or moved to the next column.
  Fit FitPiece(CPrintDevice& dc, const TEXTMETRICA& metrics, const char* text, int length, bool atColumnTop,
               PageLine& page);

  // A certificate text's box: insets from the area in picture units (a
  // negative right inset keeps the area's right edge), where it is drawn
  // and with which flags.
  struct CertificateText {
    int value, size;
    int left, top, right;
    UINT measureFlags;
    bool drawMeasuredBox;
    int drawLeft, drawRight;
    int shift;  // device pixels times the scale, downwards
    UINT drawFlags;
  };
  void PrintCertificateTexts(CPrintDevice& dc, const RECT& area, const CertificateText* texts, std::size_t count);
  // Draws the background over the fitted area, or a frame round the page
  // without one; the area.
  RECT DrawCertificateBackground(CPrintDevice& dc);
  // Draws one page of the job's kind; non-zero when another page follows.
  int PrintPage(CPrintDevice& dc, QvCDC& job, const PageFunction& pageFunction, int kind);

  MessageSink mReport;
  std::array<std::string, kCertificateValues> mCertificateValues;
  int mBackgroundId = 404;
  std::optional<QvDib> mBackground;
  HINSTANCE mResourceModule = nullptr;
  int mMarginLeft = 100, mMarginTop = 100, mMarginRight = 100, mMarginBottom = 100;
  int mColumnGap = 50;
  RECT mPage{};
  RECT mColumn{};
  int mColumnIndex = 0;
  int mColumnCount = 1;
  int mColumnWidth = 0;
  int mJustification = 0;
  bool mKeepTogether = false;
  int mPendingLines = 1;
  std::vector<int> mTabStops;  // its size is the tab capacity
  bool mTextHasTab = false;
  std::string mFace = "Quorvin";
  std::string mDefaultFace = "Quorvin";
  int mSize = 12;
  bool mUnderline = false, mItalic = false, mStrikeout = false, mBold = false;
  std::string mJobText;
  std::string mWork;
  std::size_t mPosition = 0;
};
