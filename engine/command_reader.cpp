// The command reader: takes the host's characters into CmdBuff and splits
// its first line into tokens.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "output.h"
#include "timectl.h"
#include "xgam.h"

char CmdBuff[kCmdBuffSize];
char CmdCopy[kCmdBuffSize];
int CmdGotten = 0;

namespace {

// A read pass stops taking characters once CmdBuff holds this many and a
// complete line; characters other than line feeds are taken only below it.
constexpr size_t kCmdFull = 254;

uint32_t gShownSecond = 0;  // the time base's second at the last status line

// Takes one character into CmdBuff the way a read pass does.
void TakeKey(int key) {
  const size_t held = std::strlen(CmdBuff);
  if (key < 0) return;  // a byte of 128 or more
  if (key == 8) {
    if (held > 0) CmdBuff[held - 1] = '\0';
  } else if (key == '\n') {
    CmdBuff[held] = '\n';
    CmdBuff[held + 1] = '\0';
  } else if (key >= 32 && key <= 125) {
    if (held < kCmdFull) {
      CmdBuff[held] = static_cast<char>(key);
      CmdBuff[held + 1] = '\0';
    }
  } else {
    OutMess("\rkey = 0x%04X \n", key);
  }
}

bool HoldsLine() { return std::strchr(CmdBuff, '\n') != nullptr; }

bool FullWithLine() { return std::strlen(CmdBuff) >= kCmdFull && HoldsLine(); }

const char* UiModeTag() {
  static const char* const kTags[] = {"[H-H]", "[C-H]", "[H-C]", "[ANA-wait]", "[ANA-go]", "[EDIT]"};
  if (UiMode < 0 || UiMode > 5) OutError("CmdReshow: BUG 1");
  return kTags[UiMode];
}

const char* EnModeTag() {
  static const char* const kTags[] = {"[idle]", "[anal]", "[busy]", "[anti-0]", "[anti-1]"};
  static char multi[24];
  if (EnMode < 0 || EnMode > 4) OutError("CmdReshow: BUG 2");
  if (EnMode == kEnAnalysing && UiModeAnalMulti > 0) {
    std::snprintf(multi, sizeof multi, "[anal_%03d]", UiModeAnalMulti);
    return multi;
  }
  return kTags[EnMode];
}

// The pending input as the status line shows it: control characters as
// "^" and a letter, line feeds as a backslash and "n".
void AppendPending(char* line, size_t size) {
  size_t length = std::strlen(line);
  for (const char* c = CmdBuff; *c != '\0' && length + 3 < size; ++c) {
    if (*c == '\n') {
      line[length++] = '\\';
      line[length++] = 'n';
    } else if (static_cast<unsigned char>(*c) < 32) {
      line[length++] = '^';
      line[length++] = static_cast<char>(*c + 64);
    } else {
      line[length++] = *c;
    }
  }
  line[length] = '\0';
}

}  // namespace

void CmdReshow() {
  char line[640];
  const uint32_t now = CentiSecs(0);
  gShownSecond = now / 100;
  std::snprintf(line, sizeof line, "[%s]", AscSeconds(static_cast<int32_t>(now)));
  std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), "[%s]%s%s%s ", AscSeconds(XgamClkUsed()),
                EnginePlayWhite ? "(W)" : "(B)", EnModeTag(), UiModeTag());
  AppendPending(line, sizeof line);
  const size_t length = std::strlen(line);
  if (length > 79) {
    OutMess("\r%s...%s", AnsiLinecolor(0), line + length - 76);
  } else {
    OutMess("\r%s%s", AnsiLinecolor(0), line);
  }
}

int CmdSlice() {
  bool took = false;
  while (!FullWithLine()) {
    const int key = ReadKey();
    if (key == kNoKey) break;
    took = true;
    // The NUL that ends a message ends the pass once a line is complete,
    // so that a pass takes in one message; any other NUL is dropped like
    // the other control characters, and the pass goes on without a pause.
    if (key == 0) {
      if (HoldsLine()) break;
      continue;
    }
    TakeKey(key);
  }
  if (took || CentiSecs(0) / 100 != gShownSecond) CmdReshow();
  return HoldsLine();
}

void CmdGet(char* args[kCmdArgs + 1]) {
  CmdReshow();
  const char* end = std::strchr(CmdBuff, '\n');
  const size_t length = end ? static_cast<size_t>(end - CmdBuff) : std::strlen(CmdBuff);
  std::memcpy(CmdCopy, CmdBuff, length);
  CmdCopy[length] = '\0';
  OutFile(CmdGotten ? "(command %s)(again)\n" : "(command %s)\n", CmdCopy);
  CmdGotten = 1;
  static char nop[] = "nop";
  static char empty[] = "";
  int count = 0;
  for (char* c = CmdCopy; *c != '\0' && count < kCmdArgs;) {
    while (*c == ' ') *c++ = '\0';
    if (*c == '\0') break;
    args[count++] = c;
    while (*c != ' ' && *c != '\0') ++c;
  }
  if (count == 0) args[count++] = nop;
  args[count] = empty;
}

void CmdDrop() {
  const char* end = std::strchr(CmdBuff, '\n');
  const size_t taken = end ? static_cast<size_t>(end - CmdBuff) + 1 : std::strlen(CmdBuff);
  std::memmove(CmdBuff, CmdBuff + taken, std::strlen(CmdBuff + taken) + 1);
  CmdGotten = 0;
}

void CmdWait(char* args[kCmdArgs + 1]) {
  while (!CmdSlice()) TakeNap();
  CmdGet(args);
  CmdDrop();
}
