// The toolkit's own scroll bars, drawn from the skin images of the control
// defaults. A window keeps its bars in its non-client area through one
// tag_CCSBINFO (the list-like controls embed it in their layout record);
// the scroll-bar control is one such bar filling its window.
//
// The arithmetic of a bar (its values, part rectangles, thumb, steps, the
// drag target and the wheel) is in plain functions on the records, below
// the window side.
#pragma once

#include <cstdint>
#include <optional>

#include "WinControls.h"
#include "WinFixedAnswers.h"
#include "Win32.h"

struct tag_CCDEFAULTDATA;

// The bar's five parts: both arrows, the page areas before and after the
// thumb, the thumb. Parts 0 to 3 coincide with the scroll codes.
enum SbPart { kSbFirstArrow, kSbSecondArrow, kSbPageBefore, kSbPageAfter, kSbThumb, kSbPartCount };
constexpr int kSbAllParts = 0x1F;
constexpr int kSbMovingParts = 0x1C;  // the page areas and the thumb
// The pseudo parts of a step: a thumb drag and the release.
constexpr int kSbDragStep = 5;
constexpr int kSbReleaseStep = 8;

// The bar numbers: the horizontal and the vertical bar.
constexpr int kSbHorizontal = 0;
constexpr int kSbVertical = 1;

// The bar request bits of a window's extended style.
constexpr LONG kSbWantVertical = 0x200;
constexpr LONG kSbWantHorizontal = 0x400;

// Private messages of the bars to their owner (and the bar shown or
// hidden to the owner's parent).
constexpr UINT kSbHorzTrack = 0x8611;
constexpr UINT kSbVertTrack = 0x8612;
constexpr UINT kSbHorzClamped = 0x8613;
constexpr UINT kSbVertClamped = 0x8614;
constexpr UINT kSbShownOrHidden = 0x8615;

constexpr UINT_PTR kSbRepeatTimer = 111;
constexpr int kSbFirstRepeatDelay = 200;
constexpr int kSbRepeatDelay = 25;
constexpr int kSbWheelNotch = 120;

struct tag_CCSBBAR {
  SCROLLINFO si;
  std::int32_t fVisible;
  std::uint32_t nPressed;
  RECT rcPart[kSbPartCount];  // window coordinates of the owner
  RECT rcBar;
  std::int32_t nLineInc;
  // 0 or -2: automatic (nPage - line step, at least 1); positive: used as
  // it is; other negative values count as 1.
  std::int32_t nPageInc;
  std::int32_t fRectsDirty;
  std::int32_t nWheelRemainder;
};

struct tag_CCSBINFO {
  HWND hwnd;
  std::int32_t nRepeatDelay;
  std::int32_t iTrackPart;  // -1 none
  std::int32_t iTrackBar;   // 1 vertical, 0 horizontal, -1 none
  std::int32_t nGrabOffset;
  tag_CCSBBAR* pVert;
  tag_CCSBBAR* pHorz;
  std::int32_t fOwnCapture;
};

// ---- Arithmetic -----------------------------------------------------------

// A bar's sizes from its skin: the arrows' lengths along the bar, the
// shortest thumb (its two end caps) and the thickness.
struct SbMetrics {
  bool vertical = true;
  int firstArrow = 0;
  int secondArrow = 0;
  int minThumb = 0;
  int thickness = 0;
};
SbMetrics sbMetrics(const tag_CCDEFAULTDATA* defaults, bool vertical);

// nMax less the page (less nothing for pages of 0 or 1).
std::int64_t sbMaxPosition(const SCROLLINFO& si);
// The bar's values after taking those of `info` its mask names, with the
// range, page and position put in order. The answer is whether the
// position had to be moved into the range.
bool sbApplyScrollInfo(SCROLLINFO& si, const SCROLLINFO& info);
// Thumb length and its offset from the track's start, for a track of the
// length (products in 64 bits: no range overflows).
int sbThumbLength(const SCROLLINFO& si, int track, int minThumb);
int sbThumbOffset(const SCROLLINFO& si, int track, int thumb);
// The track between the arrows, from the rectangles computed so far.
int sbTrackLength(const tag_CCSBBAR& bar, bool vertical);
// Computes the parts of the mask (later parts from earlier ones); the
// mask.
int sbCalcParts(tag_CCSBBAR& bar, const SbMetrics& metrics, int mask);
// The page step of the bar.
int SB_GetPageIncrement(const tag_CCSBBAR* bar);
// The position a thumb `offset` pixels into the track stands for.
int sbDragTarget(const SCROLLINFO& si, int track, int thumb, int offset);
// The amount one step of the part takes off nPos, or nothing when the
// step does not happen (at either end; a point off its page area or on
// the thumb).
std::optional<std::int64_t> sbStepAmount(const tag_CCSBBAR& bar, const SbMetrics& metrics, int part, int position,
                                         const POINT* point);
// What a wheel delta does: the notches to step (positive: up or left) and
// the remainder kept for the next delta.
struct SbWheelTurn {
  int notches;
  int remainder;
};
SbWheelTurn sbWheelTurn(int remainder, int delta);

// ---- Creation and values ----------------------------------------------------

tag_CCSBINFO* SB_OnNCCreate2(tag_CCSBINFO* state, HWND window, LONG request);
tag_CCSBINFO* SB_OnNCCreate(HWND window, LONG request);
void SB_OnNCDestroy2(tag_CCSBINFO* state);
void SB_OnNCDestroy(tag_CCSBINFO* state);
tag_CCSBBAR* sbBar(const tag_CCSBINFO* state, int bar);

int SB_SetScrollInfo(tag_CCSBINFO* state, int bar, const SCROLLINFO* info);
// Copies at most the 28 bytes of the bar's values, as far as the caller's
// cbSize covers.
int SB_GetScrollInfo(const tag_CCSBINFO* state, int bar, SCROLLINFO* info);
int SB_SetLineIncrement(tag_CCSBINFO* state, int bar, int n);
int SB_SetPageIncrement(tag_CCSBINFO* state, int bar, int n);
int SB_GetScrollSize(const tag_CCSBINFO* state, int bar);
int SB_IsVisible(HWND window, const tag_CCSBINFO* state, int bar);
int SB_Show(HWND window, tag_CCSBINFO* state, int bar, int show);
void SB_SetRedraw(tag_CCSBINFO* state, BOOL on);

// ---- Non-client area, mouse and painting -------------------------------------

// The rectangle is in window coordinates: the bars take their room off its
// right and bottom edges. 1 when a bar is visible.
int SB_OnNCCalcSize(tag_CCSBINFO* state, WPARAM wParam, RECT* rect);
// The same for a WM_NCCALCSIZE rectangle in the parent's coordinates whose
// window starts at `origin` there.
int sbCalcSizeAt(tag_CCSBINFO* state, WPARAM wParam, RECT* rect, POINT origin);
LRESULT SB_OnNCHitTest(const tag_CCSBINFO* state, LPARAM screenPoint);
void SB_LMouseButtonDown(tag_CCSBINFO* state, LRESULT hit, POINT windowPoint);
void SB_OnNCLButtonDown(tag_CCSBINFO* state, LRESULT hit, LPARAM screenPoint);
void SB_OnLButtonDown(tag_CCSBINFO* state, LRESULT hit, LPARAM windowPoint);
void SB_OnNCMouseMove(tag_CCSBINFO* state, LRESULT hit, LPARAM screenPoint);
void SB_OnNCLButtonUp(tag_CCSBINFO* state, LRESULT hit, LPARAM screenPoint);
void SB_ScrollTimer(HWND window, tag_CCSBINFO* state);
int SB_MouseWheel(tag_CCSBINFO* state, int bar, int delta);
void SB_BeingHidden(tag_CCSBINFO* state);
// One step of the tracked bar; 1 when the position could move.
int scrollControl(tag_CCSBINFO* state, int part, int position, const POINT* point);
int calcScrollRects(tag_CCSBINFO* state, int bar, int mask);
void SB_Paint(tag_CCSBINFO* state, int bar, int mask);
void SB_NCPaint(tag_CCSBINFO* state);

// ---- The scroll-bar control -------------------------------------------------

LRESULT CALLBACK ScrollWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ATOM RegisterScroll(HINSTANCE instance);
