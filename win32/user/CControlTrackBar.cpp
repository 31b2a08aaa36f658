/*
 * Keeps a position within a range and turns mouse movement along the bar into new positions and
 * scroll messages to the parent. The position, range and tick frequency are private window values,
 * and changes of the position or the range pass through SetPosition, which clamps. A press takes
 * the capture and each captured move runs FollowPoint; the release sends the closing message.
 * Nothing is painted here: the thumb, channel and tick queries give the geometry to whoever draws.
 */
#include "CControlTrackBar.h"

#include <algorithm>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"

namespace {

constexpr int kPositionValue = 5000;
constexpr int kMinimumValue = 5001;
constexpr int kMaximumValue = 5002;
constexpr int kFrequencyValue = 5003;
// The channel's inset from the client's sides, and the positions' further
// inset within the channel.
constexpr int kChannelInset = 5;
constexpr int kPositionInset = 3;
// Seven is the position's own pixel with kPositionInset pixels on either side, which centres the
// thumb on the position.
constexpr int kThumbWidth = 7;
constexpr int kThumbHeight = 13;
constexpr int kChannelHeight = 4;

LONG Value(HWND bar, int index) { return static_cast<LONG>(GetWindowLongA(bar, index)); }

RECT Client(HWND bar) {
  RECT client{};
  GetClientRect(bar, &client);
  return client;
}

void SetPosition(HWND bar, LONG position, bool redraw) {
  // The maximum is applied first and the minimum last, so the minimum wins if the two are
  // inverted. In a range of 0 to 100, 130 becomes 100.
  position = std::max(std::min(position, Value(bar, kMaximumValue)), Value(bar, kMinimumValue));
  SetWindowLongA(bar, kPositionValue, position);
  if (redraw) InvalidateRect(bar, nullptr, TRUE);
}

// The position's share of the range; 0 for an empty range.
float Fraction(HWND bar) {
  const LONG minimum = Value(bar, kMinimumValue), maximum = Value(bar, kMaximumValue);
  if (maximum == minimum) return 0.0f;
  return static_cast<float>(Value(bar, kPositionValue) - minimum) / static_cast<float>(maximum - minimum);
}

void ThumbRect(HWND bar, RECT* rect) {
  if (rect == nullptr) return;
  const RECT client = Client(bar);
  const int left = client.left + kChannelInset + kPositionInset;
  const int right = client.right - kChannelInset - kPositionInset;
  // With a client from 0 to 116 the positions run from 8 to 107. Half the range gives 0.5 * 99 + 8
  // = 57.5, cut to 57, and the thumb covers 54 to 60 around it.
  rect->left = static_cast<LONG>(Fraction(bar) * static_cast<float>(right - 1 - left) + static_cast<float>(left)) -
               kPositionInset;
  rect->right = rect->left + kThumbWidth;
  rect->top = client.top + (client.bottom - client.top - kThumbHeight) / 2;
  rect->bottom = rect->top + kThumbHeight;
}

void ChannelRect(HWND bar, RECT* rect) {
  if (rect == nullptr) return;
  const RECT client = Client(bar);
  rect->left = client.left + kChannelInset;
  rect->right = client.right - kChannelInset;
  rect->top = client.top + (client.bottom - client.top - kChannelHeight) / 2;
  rect->bottom = rect->top + kChannelHeight;
}

LRESULT TickCount(HWND bar) {
  const LONG style = static_cast<LONG>(GetWindowLongA(bar, GWL_STYLE));
  if ((style & TBS_NOTICKS) != 0) return 0;
  if ((style & (TBS_AUTOTICKS | TBS_TOP | TBS_BOTH)) == 0) return 2;
  const auto span = static_cast<ULONG>(Value(bar, kMaximumValue) - Value(bar, kMinimumValue));
  const auto frequency = static_cast<ULONG>(Value(bar, kFrequencyValue));
  // The 2 stands for the ends of the range, and a zero frequency leaves just those instead of
  // dividing. A range of 10 with frequency 3 gives 3 + 2 = 5.
  return frequency == 0 ? 2 : static_cast<LRESULT>(span / frequency + 2);
}

LRESULT TickPosition(HWND bar, WPARAM index) {
  const auto count = static_cast<ULONG>(TickCount(bar));
  // This also covers a bar without ticks, whose count of 0 must not reach the division below.
  if (index >= count) return -1;
  RECT channel{};
  ChannelRect(bar, &channel);
  const auto width = static_cast<ULONG>(channel.right - channel.left);
  return static_cast<LRESULT>(static_cast<ULONG>(index) * width / count + static_cast<ULONG>(channel.left) +
                              kPositionInset);
}

void SendScroll(HWND bar, WORD code) {
  const bool vertical = (GetWindowLongA(bar, GWL_STYLE) & TBS_VERT) != 0;
  // Only the low 16 bits of the position fit beside the code; a parent with a larger range has to
  // ask with TBM_GETPOS.
  const WPARAM wParam = code | (static_cast<WPARAM>(Value(bar, kPositionValue) & 0xFFFF) << 16);
  SendMessageW(GetParent(bar), vertical ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(bar));
}

// The inverse of ThumbRect's mapping, with points beyond either end held at that end. In a client
// 116 wide, x = 57 gives 49 / 99, which in a range of 0 to 100 is cut to 49. The position is
// stored before the parent is told, so it reads the new value.
void FollowPoint(HWND bar, LPARAM point) {
  const int x = static_cast<short>(point & 0xFFFF);
  const RECT client = Client(bar);
  const int left = client.left + kChannelInset + kPositionInset;
  const int right = client.right - kChannelInset - kPositionInset - 1;
  float fraction = 0.0f;
  if (x >= right) {
    fraction = 1.0f;
  } else if (x > left && right != left) {
    fraction = static_cast<float>(x - left) / static_cast<float>(right - left);
  }
  const LONG minimum = Value(bar, kMinimumValue), maximum = Value(bar, kMaximumValue);
  SetPosition(bar, minimum + static_cast<LONG>(fraction * static_cast<float>(maximum - minimum)), true);
  SendScroll(bar, TB_THUMBTRACK);
}

// The last FollowPoint has already set the position, so this only reports it. A release outside
// the client sends no closing message but keeps the position.
void Release(HWND bar, LPARAM point) {
  if (GetCapture() != bar) return;
  ReleaseCapture();
  const int x = static_cast<short>(point & 0xFFFF), y = static_cast<short>((point >> 16) & 0xFFFF);
  const RECT client = Client(bar);
  if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) SendScroll(bar, TB_THUMBPOSITION);
}

}  // namespace

LRESULT CALLBACK CControlTrackBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT answer = DefWindowProcW(window, message, wParam, lParam);
      if (answer == 0) SetWindowLongA(window, kFrequencyValue, 1);
      return answer;
    }
    case TBM_GETPOS: return Value(window, kPositionValue);
    case TBM_GETRANGEMIN: return Value(window, kMinimumValue);
    case TBM_GETRANGEMAX: return Value(window, kMaximumValue);
    case TBM_SETPOS: SetPosition(window, static_cast<LONG>(lParam), wParam != 0); return 0;
    case TBM_SETRANGE:
      // The packed form carries signed 16-bit limits, -32768 to 32767; the two separate messages
      // below take a full LONG.
      SetWindowLongA(window, kMinimumValue, static_cast<short>(lParam & 0xFFFF));
      SetWindowLongA(window, kMaximumValue, static_cast<short>((lParam >> 16) & 0xFFFF));
      // Setting the current position again clamps it to the new range.
      SetPosition(window, Value(window, kPositionValue), wParam != 0);
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      SetWindowLongA(window, message == TBM_SETRANGEMIN ? kMinimumValue : kMaximumValue, static_cast<LONG>(lParam));
      SetPosition(window, Value(window, kPositionValue), wParam != 0);
      return 0;
    case TBM_GETTICPOS: return TickPosition(window, wParam);
    case TBM_GETNUMTICS: return TickCount(window);
    case TBM_SETTICFREQ: SetWindowLongA(window, kFrequencyValue, static_cast<LONG>(wParam)); return 0;
    case TBM_GETTHUMBRECT: ThumbRect(window, reinterpret_cast<RECT*>(lParam)); return 0;
    case TBM_GETCHANNELRECT: ChannelRect(window, reinterpret_cast<RECT*>(lParam)); return 0;
    case WM_LBUTTONDOWN:
      if (IsWindowEnabled(window)) {
        SetCapture(window);
        FollowPoint(window, lParam);
      }
      return 0;
    case WM_MOUSEMOVE:
      if ((wParam & MK_LBUTTON) != 0 && GetCapture() == window) FollowPoint(window, lParam);
      return 0;
    case WM_LBUTTONUP: Release(window, lParam); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}
