/*
 * Lets a control's caption carry its size and position in braces, as in "{s:80,20 p:5,7}", and
 * applies them to the window. ccAdjustControlPositionFromName reads the caption,
 * ccParseCaptionPlacement scans the brace block, and ReadPair takes the two numbers of an entry. A
 * size or position the block does not give is left as it was.
 */
#include <cctype>

#include "WinWindowCalls.h"
#include "ccdefaults.h"

namespace {

constexpr int kCaptionLength = 256;
constexpr unsigned long kLargestCoordinate = 32767;

// Reads "a,b" at the position: both numbers when they are present and at
// most 32767; the position moves to the first character after them (or to
// where reading stopped).
bool ReadPair(std::string_view text, std::size_t& at, int& first, int& second) {
  unsigned long numbers[2] = {0, 0};
  for (int which = 0; which < 2; ++which) {
    if (which == 1) {
      if (at >= text.size() || text[at] != ',') return false;
      ++at;
    }
    const std::size_t start = at;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
      // Adding stops once the number passes 32767, so it stays at or below 327679 and cannot
      // overflow, while the remaining digits are still stepped over.
      if (numbers[which] <= kLargestCoordinate) numbers[which] = numbers[which] * 10 + (text[at] - '0');
    }
    if (at == start) return false;
  }
  if (numbers[0] > kLargestCoordinate || numbers[1] > kLargestCoordinate) return false;
  first = static_cast<int>(numbers[0]);
  second = static_cast<int>(numbers[1]);
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

CcPlacement ccParseCaptionPlacement(std::string_view caption, bool stepOverOthers) {
  CcPlacement placement;
  std::size_t at = caption.find('{');
  if (at == std::string_view::npos) return placement;
  placement.found = true;
  while (at < caption.size() && caption[at] != '}') {
    const char c = caption[at];
    const bool entry = (c == 's' || c == 'p') && at + 1 < caption.size() && caption[at + 1] == ':';
    if (entry) {
      at += 2;
      int a = 0;
      int b = 0;
      // The scan goes on from where reading stopped; the two characters already passed guarantee
      // progress.
      if (!ReadPair(caption, at, a, b)) continue;
      if (c == 's') {
        placement.hasSize = true;
        placement.width = a;
        placement.height = b;
      } else {
        placement.hasPosition = true;
        placement.x = a;
        placement.y = b;
      }
    } else if (stepOverOthers || c == '{' || c == 's' || c == 'p' || IsBlank(c)) {
      // With stepOverOthers an unknown character is passed singly, so "{xs:1,2}" still gives a
      // size; without it the whole word is skipped and gives none.
      ++at;
    } else {
      while (at < caption.size() && !IsBlank(caption[at]) && caption[at] != '}') ++at;
    }
  }
  return placement;
}

int ccAdjustControlPositionFromName(HWND window, bool stepOverOthers) {
  char caption[kCaptionLength + 1] = {};
  GetWindowTextA(window, caption, sizeof caption);
  const CcPlacement placement = ccParseCaptionPlacement(caption, stepOverOthers);
  // An opening brace is enough for a result of 1, even if no entry after it could be read.
  if (!placement.found) return 0;
  UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
  if (placement.hasSize) flags &= ~SWP_NOSIZE;
  if (placement.hasPosition) flags &= ~SWP_NOMOVE;
  SetWindowPos(window, nullptr, placement.x, placement.y, placement.width, placement.height, flags);
  return 1;
}
