// The job text: appending it, reading it piece by piece and carrying out
// its dot commands.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "sbu_print.h"

namespace {

constexpr std::size_t kLongestToken = 127;
constexpr int kTabCapacityStep = 10;
constexpr int kDefaultTabCharacters = 8;
// Numbers in commands are read up to this size; larger ones mean the same.
constexpr long kLargestNumber = 1000000;
// Font sizes kept to what a page can show.
constexpr int kSmallestSize = 1;
constexpr int kLargestSize = 1000;
constexpr int kMostLineBreaks = 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsNewline(char c) { return c == '\n'; }
bool StartsWithDigit(const std::string& token) {
  return !token.empty() && std::isdigit(static_cast<unsigned char>(token[0]));
}
bool IsNumber(const std::string& token) {
  return StartsWithDigit(token) ||
         (token.size() > 1 && token[0] == '-' && std::isdigit(static_cast<unsigned char>(token[1])));
}
// The cast matters: toupper is undefined for negative values other than EOF, and a plain char
// beyond ASCII can be negative.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The leading number of the token, held within the largest number.
int NumberOf(const std::string& token) {
  const long value = std::strtol(token.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp(value, -kLargestNumber, kLargestNumber));
}

}  // namespace

CSBUPrint::CSBUPrint(MessageSink report)
    : mReport(std::move(report)),
      mCertificateValues{"Quorvin Certificate", "This is to certify that ", "What's His Name", " has ",
                         " Successfully ", " completed ", "Tutorial 1", " on ", "April 15, 2002", "Great Job!!!",
                         "Entire body", ""} {}

int CSBUPrint::SetQVMoveList(const char* text, bool reset) {
  if (reset) mJobText.clear();
  if (text != nullptr) mJobText += text;
  // ReadRunningText turns newlines into blanks as it goes, so reading works on a copy and a later
  // append starts from the unchanged text. The reading position is left to BeginJob.
  mWork = mJobText;
  return 1;
}

void CSBUPrint::SkipBlanksAndNewlines() {
  while (mPosition < mWork.size() && (mWork[mPosition] == ' ' || mWork[mPosition] == '\r' || IsNewline(mWork[mPosition])))
    ++mPosition;
}

bool CSBUPrint::RestIsBlank() const {
  for (std::size_t index = mPosition; index < mWork.size(); ++index)
    if (!IsBlank(mWork[index]) && !IsNewline(mWork[index])) return false;
  return true;
}

// Splits one command line, so ".c 3 30" gives the letter C and the tokens 3 and 30. The newline
// stays unread, and a token is cut after 127 characters with its remainder skipped. No token is
// empty, so the commands may read its first character unchecked.
CSBUPrint::CommandLine CSBUPrint::ReadCommandLine() {
  CommandLine command;
  ++mPosition;  // the dot
  if (mPosition < mWork.size() && !IsNewline(mWork[mPosition])) command.letter = Upper(mWork[mPosition++]);
  while (mPosition < mWork.size() && !IsNewline(mWork[mPosition])) {
    if (IsBlank(mWork[mPosition])) {
      ++mPosition;
      continue;
    }
    const std::size_t start = mPosition;
    while (mPosition < mWork.size() && !IsNewline(mWork[mPosition]) && !IsBlank(mWork[mPosition])) ++mPosition;
    command.tokens.emplace_back(mWork, start, std::min(mPosition - start, kLongestToken));
  }
  return command;
}

// The length works both ways: a negative value on entry limits the piece, and on return it holds
// the piece's length, 0 at the end of the text, or a command's break answer. The text pointer
// leads into mWork and is good only until SetQVMoveList replaces that string.
void CSBUPrint::NextMLBuffer(CPrintDevice& dc, const char*& text, int& length) {
  const int limit = length < 0 ? -length : 0;
  length = 0;
  mTextHasTab = false;
  text = mWork.data() + std::min(mPosition, mWork.size());
  SkipBlanksAndNewlines();
  while (mPosition < mWork.size() && mWork[mPosition] == '.') {
    const int answer = RunCommand(dc, ReadCommandLine());
    if (answer != 0) {
      length = answer;
      return;
    }
    SkipBlanksAndNewlines();
  }
  text = mWork.data() + mPosition;
  if (mPosition < mWork.size()) length = ReadRunningText(limit);
}

// Takes text up to the next line that opens with a dot, or up to the limit. With a limit of 6,
// "abc def ghi" yields "abc": six characters are passed, then reading goes back to the last blank.
// A first word longer than the limit is taken whole.
int CSBUPrint::ReadRunningText(int limit) {
  const std::size_t start = mPosition;
  std::size_t lastBreak = std::string::npos;
  while (mPosition < mWork.size()) {
    char& c = mWork[mPosition];
    if (IsNewline(c)) {
      std::size_t next = mPosition + 1;
      while (next < mWork.size() && IsBlank(mWork[next])) ++next;
      if (next < mWork.size() && mWork[next] == '.') break;  // the command is read next
      c = ' ';  // running lines join into one paragraph
    }
    if (c == '\r') c = ' ';
    if (c == ' ' || c == '\t') lastBreak = mPosition;
    ++mPosition;
    // The break must lie beyond the start, because a piece of length 0 would be taken for the end
    // of the text.
    if (limit > 0 && mPosition - start >= static_cast<std::size_t>(limit) && lastBreak != std::string::npos &&
        lastBreak > start) {
      mPosition = lastBreak;
      break;
    }
  }
  // The blanks a piece ends with are not part of it (its first character
  // is never a blank).
  std::size_t end = mPosition;
  while (end > start + 1 && mWork[end - 1] == ' ') --end;
  mTextHasTab = std::memchr(mWork.data() + start, '\t', end - start) != nullptr;
  return static_cast<int>(end - start);
}

// An answer of 0 lets NextMLBuffer read on, so settings take effect before the next piece is
// measured. Only N gives the page loop something to act on; unknown letters are skipped.
int CSBUPrint::RunCommand(CPrintDevice& dc, const CommandLine& command) {
  const auto firstLetter = [&command] { return command.tokens.empty() ? '\0' : Upper(command.tokens[0][0]); };
  switch (command.letter) {
    case 'C': SetColumns(dc, command.tokens); break;
    case 'D':
      if (firstLetter() == 'B') mKeepTogether = true;
      if (firstLetter() == 'E') mKeepTogether = false;
      break;
    case 'F': SetFontFromTokens(dc, command.tokens); break;
    case 'J':
      switch (firstLetter()) {
        case 'L': mJustification = 0; break;
        case 'R': mJustification = 1; break;
        case 'C':
        case 'B': mJustification = 2; break;
        default: break;
      }
      break;
    case 'N': return LineBreakCommand(command.tokens);
    case 'T': SetTabStops(dc, command.tokens); break;
    default: break;
  }
  return 0;
}

int CSBUPrint::LineBreakCommand(const std::vector<std::string>& tokens) {
  if (tokens.empty()) return kLineBreak;
  const std::string& token = tokens[0];
  if (Upper(token[0]) == 'P') return kPageBreak;
  if (StartsWithDigit(token)) {
    const int count = std::min(NumberOf(token), kMostLineBreaks);
    // One more than the count, since the page loop takes one off: ".N 3" moves down three lines. A
    // count of 0 or 1 acts like a plain break.
    if (count > 1) mPendingLines = count + 1;
  }
  return kLineBreak;
}

// The last positive number wins, so ".C 2 0" gives two columns; without one the layout stays as it
// is.
void CSBUPrint::SetColumns(CPrintDevice& dc, const std::vector<std::string>& tokens) {
  int wanted = 0;
  for (const std::string& token : tokens) {
    if (!StartsWithDigit(token)) continue;
    const int number = NumberOf(token);
    if (number > 0) wanted = number;
  }
  if (wanted > 0) LayOutColumns(dc, wanted);
}

// N takes off bold only, while R takes off italic, underline and strikeout but leaves bold. Any
// other word selects the default face. The font is made once at the end, so a command's settings
// arrive together.
void CSBUPrint::SetFontFromTokens(CPrintDevice& dc, const std::vector<std::string>& tokens) {
  for (const std::string& token : tokens) {
    if (IsNumber(token)) {
      mSize = std::clamp(NumberOf(token), kSmallestSize, kLargestSize);
    } else if (token.size() == 1 && std::strchr("BNIUSR", Upper(token[0])) != nullptr) {
      switch (Upper(token[0])) {
        case 'B': mBold = true; break;
        case 'N': mBold = false; break;
        case 'I': mItalic = true; break;
        case 'U': mUnderline = true; break;
        case 'S': mStrikeout = true; break;
        default: mUnderline = mItalic = mStrikeout = false; break;
      }
    } else {
      mFace = mDefaultFace;
    }
  }
  if (!SetNewFont(dc) && mReport) mReport("Cannot load font, Using Default");
}

// Each number is a distance from the stop before, in average character widths: with a width of 10,
// "5 10" gives stops at 50 and 150. A negative number also adds to the distance but makes the stop
// negative, so -3 after 50 gives -80. The column width caps the distance.
void CSBUPrint::SetTabStops(CPrintDevice& dc, const std::vector<std::string>& tokens) {
  const std::int64_t average = Metrics(dc).tmAveCharWidth;
  const std::int64_t cap = std::max<std::int64_t>(0, mColumn.right - mColumn.left);
  const auto capped = [cap](std::int64_t stop) { return stop < 0 ? std::max(stop, -cap) : std::min(stop, cap); };
  std::vector<int> stops;
  std::int64_t previous = 0;
  for (const std::string& token : tokens) {
    if (!IsNumber(token)) continue;
    const std::int64_t count = NumberOf(token);
    const std::int64_t magnitude = previous < 0 ? -previous : previous;
    previous = capped(count * average + (count < 0 ? -magnitude : magnitude));
    stops.push_back(static_cast<int>(previous));
  }
  // The list never gets shorter: it keeps its size or grows in steps of ten, and spare places are
  // filled with stops eight characters apart. After 50 and 150 come 230, 310 and so on, up to the
  // cap.
  std::size_t capacity = mTabStops.size();
  while (capacity < stops.size()) capacity += kTabCapacityStep;
  while (stops.size() < capacity) {
    const std::int64_t magnitude = previous < 0 ? -previous : previous;
    previous = capped(magnitude + kDefaultTabCharacters * average);
    stops.push_back(static_cast<int>(previous));
  }
  mTabStops = std::move(stops);
}
