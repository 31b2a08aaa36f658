// The browser's scroll bar: shown at its right edge when the folder holds
// more items than the rows show. A click in the track above or below the
// thumb scrolls by a page; the thumb follows the mouse.
#include <algorithm>
#include <cmath>

#include "nav_dialog.h"

namespace {

// The bar's width is also what RowWidth takes off the rows. The shortest thumb keeps it large
// enough to grab in long lists.
constexpr double kBarWidth = 15, kShortestThumb = 16;

int EntryCount(NavDialogRef dialog) { return static_cast<int>(dialog->entries.size()); }

// How far the list can scroll: the index of the last possible top row.
int LastFirstShown(NavDialogRef dialog) { return std::max(0, EntryCount(dialog) - navhost::VisibleRows(dialog)); }

HIRect BrowserBounds(NavDialogRef dialog) {
  HIRect bounds{};
  HIViewGetBounds(dialog->browser, &bounds);
  return bounds;
}

// The right and bottom edges do not belong to the rectangle, so a point on a shared edge falls in
// only one of two neighbours.
bool Inside(const CGRect& rect, HIPoint point) {
  return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width && point.y >= rect.origin.y &&
         point.y < rect.origin.y + rect.size.height;
}

// Follows the thumb with the mouse until the release: the list's top row
// goes where the thumb's place along the track says.
void DragThumb(NavDialogRef dialog, double grabbedAt) {
  // Mouse points arrive in the window port's coordinates, the bar is in the browser's; the
  // browser's top in the port converts between them.
  Rect inPort{};
  GetControlBounds(dialog->browser, &inPort);
  Point point{};
  MouseTrackingResult result = kMouseTrackingMouseDown;
  while (result != kMouseTrackingMouseUp && result != kMouseTrackingUserCancelled && navhost::IsLiveDialog(dialog)) {
    if (TrackMouseLocationWithOptions(GetWindowPort(dialog->window), 0, kEventDurationForever, &point, nullptr, &result) !=
        noErr) {
      return;
    }
    // The wait has no time limit and the dialog may be disposed of meanwhile, so it is checked
    // before anything is read from it.
    if (!navhost::IsLiveDialog(dialog)) return;
    // Worked out afresh each round, since the number of entries may have changed during the wait.
    const navhost::ScrollBar bar = navhost::BrowserScrollBar(dialog);
    const double travel = double(bar.track.size.height) - double(bar.thumb.size.height);
    if (travel <= 0) return;
    // Taking off the place where the thumb was grabbed keeps it from jumping to the pointer. With
    // a travel of 100 and a last top row of 40, a thumb top of 25 gives 0.25 and so row 10.
    const double thumbTop = point.v - inPort.top - grabbedAt - bar.track.origin.y;
    const double fraction = std::clamp(thumbTop / travel, 0.0, 1.0);
    navhost::ScrollBrowserTo(dialog, static_cast<int>(std::lround(fraction * LastFirstShown(dialog))));
  }
}

}  // namespace

navhost::ScrollBar navhost::BrowserScrollBar(NavDialogRef dialog) {
  ScrollBar bar;
  const int rows = VisibleRows(dialog), count = EntryCount(dialog);
  bar.shown = count > rows;
  if (!bar.shown) return bar;
  const HIRect bounds = BrowserBounds(dialog);
  const double trackHeight = std::max(0.0, double(bounds.size.height) - 2);
  // The track is one unit narrower than the bar and starts one unit down, which leaves a margin at
  // the right, top and bottom.
  bar.track = CGRectMake(double(bounds.size.width) - kBarWidth, 1, kBarWidth - 1, trackHeight);
  // The thumb's share of the track is the share of items in view. With 10 rows, 40 items and a
  // track of 200 it is 50 high, leaving a travel of 150; at top row 15 of at most 30 it sits 75
  // below the track's top. With 1000 items the share would be 2, so the minimum of 16 applies.
  const double thumbHeight = std::min(trackHeight, std::max(kShortestThumb, trackHeight * rows / count));
  const double travel = trackHeight - thumbHeight;
  const double top = bar.track.origin.y + travel * dialog->firstShown / std::max(1, LastFirstShown(dialog));
  bar.thumb = CGRectMake(bar.track.origin.x + 2, top, bar.track.size.width - 4, thumbHeight);
  return bar;
}

void navhost::DrawScrollBar(NavDialogRef dialog, CGContextRef context) {
  const ScrollBar bar = BrowserScrollBar(dialog);
  if (!bar.shown) return;
  CGContextSetRGBFillColor(context, 0.90, 0.90, 0.91, 1);
  CGContextFillRect(context, bar.track);
  CGContextSetRGBFillColor(context, 0.42, 0.42, 0.45, 1);
  CGContextFillRect(context, CGRectMake(bar.track.origin.x, bar.track.origin.y, 1, bar.track.size.height));
  CGContextSetRGBFillColor(context, 0.55, 0.55, 0.58, 1);
  // Drawn last, so that it lies over the track.
  CGContextFillRect(context, bar.thumb);
}

double navhost::RowWidth(NavDialogRef dialog) {
  const HIRect bounds = BrowserBounds(dialog);
  return BrowserScrollBar(dialog).shown ? double(bounds.size.width) - kBarWidth : double(bounds.size.width);
}

bool navhost::ClickScrollBar(NavDialogRef dialog, HIPoint point) {
  const ScrollBar bar = BrowserScrollBar(dialog);
  // A point left of the bar is not taken, which leaves the click to the caller.
  if (!bar.shown || point.x < bar.track.origin.x) return false;
  const int rows = VisibleRows(dialog);
  if (point.y < bar.thumb.origin.y) {
    // May ask for a negative row; ScrollBrowserTo brings it into range, so top row 3 less 10 rows
    // ends at 0.
    ScrollBrowserTo(dialog, dialog->firstShown - rows);
  } else if (point.y >= bar.thumb.origin.y + bar.thumb.size.height) {
    ScrollBrowserTo(dialog, dialog->firstShown + rows);
  } else if (Inside(bar.thumb, point) || point.x >= bar.track.origin.x) {
    // The drag may outlast the dialog, so nothing is read from it afterwards.
    DragThumb(dialog, point.y - bar.thumb.origin.y);
  }
  return true;
}

void navhost::ScrollBrowserTo(NavDialogRef dialog, int first) {
  first = std::clamp(first, 0, LastFirstShown(dialog));
  // No redraw when the top row stays the same, as happens often during a drag.
  if (first == dialog->firstShown) return;
  dialog->firstShown = first;
  RedrawBrowser(dialog);
}
