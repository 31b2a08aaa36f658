// The look of the standard controls, in the colours of the game's skin so
// that the program has one look: pale cyan faces with a blue-grey frame,
// black text (dark grey when disabled), a deeper face while pressed, the
// skin's ink for what is on or chosen and its blue for the default button
// and the focus. Drawn in the view's own coordinates.
#include <algorithm>
#include <cmath>

#include "controls_internal.h"

namespace {

// Paints each kind of standard control with Core Graphics, in coordinates that start at the view's
// top left corner and grow downwards. DrawStandardControl is the way in: it saves the graphics
// state, picks a painter by the kind and restores the state afterwards. The painters read the
// value, highlight, enabled flag and frame from the control, and the text, selection, menu or tabs
// from its ControlKindState, then build the picture from shared helpers for faces, fills, frames
// and text. The measuring functions in wshost give the positions the painters use and can be
// called from elsewhere, so a change to one moves what is drawn.
struct Colour {
  double r, g, b;
};
// Shifting binds tighter than masking, so each byte is moved down and then cut out. 0xE2F8F8 gives
// 226, 248 and 248, which is about 0.89, 0.97 and 0.97.
constexpr Colour Rgb(unsigned rgb) {
  return Colour{(rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}
// The skin's "face", "pressed", "edge", "black", "disabled", "ink", "white",
// "select", "track" and "accent".
constexpr Colour kFace = Rgb(0xE2F8F8), kPressedFace = Rgb(0xC6DFE6), kFrame = Rgb(0x7E98A2), kText = Rgb(0x010101),
                 kDisabledText = Rgb(0x6A6A6A), kMark = Rgb(0x3E4C52), kWhite = Rgb(0xFFFFFF),
                 kSelection = Rgb(0xB5D5FF), kTrack = Rgb(0xD5E5EA), kFocusRing = Rgb(0x3D7FC4);
// The skin's "facelight" and "pale": the light top of a raised face and the
// dark bottom of a pressed one.
constexpr Colour kLightFace = Rgb(0xF6FDFD), kPaleFace = Rgb(0xAFCAD5);
constexpr double kCornerRadius = 3;
constexpr double kPi = 3.14159265358979323846;

// The outline of the rectangle with rounded corners as the path.
void RoundedPath(CGContextRef context, CGRect rect, double radius) {
  const double left = rect.origin.x, top = rect.origin.y;
  const double right = left + rect.size.width, bottom = top + rect.size.height;
  // The radius is held to half the shorter side so that the corners cannot overlap: a rectangle 4
  // pixels high asked for 3 gets 2. A negative size gives 0.
  const double r = std::max(0.0, std::min({radius, double(rect.size.width) / 2, double(rect.size.height) / 2}));
  // Any path already in the context is dropped. The new one is left current for the caller to clip
  // to or stroke.
  CGContextBeginPath(context);
  CGContextMoveToPoint(context, left + r, top);
  // Angles grow clockwise on screen because y runs downwards, so the corners follow in the order
  // top right, bottom right, bottom left, top left. Each arc is joined to the last point by a
  // straight line, which makes the sides.
  CGContextAddArc(context, right - r, top + r, r, -kPi / 2, 0, 0);
  CGContextAddArc(context, right - r, bottom - r, r, 0, kPi / 2, 0);
  CGContextAddArc(context, left + r, bottom - r, r, kPi / 2, kPi, 0);
  CGContextAddArc(context, left + r, top + r, r, kPi, 3 * kPi / 2, 0);
  CGContextClosePath(context);
}

// The colour between the two at t (0 the first, 1 the second).
void Blend(void* info, const CGFloat* in, CGFloat* out) {
  // The info pointer must lead to two Colours, the start and then the end, as RoundedFace passes
  // them.
  const auto* ends = static_cast<const Colour*>(info);
  const double t = in[0];
  out[0] = ends[0].r + (ends[1].r - ends[0].r) * t;
  out[1] = ends[0].g + (ends[1].g - ends[0].g) * t;
  out[2] = ends[0].b + (ends[1].b - ends[0].b) * t;
  // The fourth output is alpha, always opaque; the four outputs match the four pairs in
  // RoundedFace's range.
  out[3] = 1;
}

// A raised face as the skinned buttons have it: rounded, a gentle gradient
// from top to bottom and a frame of the given colour and width.
void RoundedFace(CGContextRef context, CGRect rect, const Colour& top, const Colour& bottom, const Colour& frame,
                 double frameWidth = 1) {
  // A stroke lies half on each side of its path, so the outline moves in by half the width and the
  // frame stays inside the rectangle. A width of 2 moves it in by 1 pixel on each side.
  const double half = frameWidth / 2;
  const CGRect outline = CGRectMake(rect.origin.x + half, rect.origin.y + half, double(rect.size.width) - frameWidth,
                                    double(rect.size.height) - frameWidth);
  // The function keeps only a pointer to this local array and has no release callback, so it must
  // be used and released before this returns.
  Colour ends[2] = {top, bottom};
  const CGFunctionCallbacks callbacks{0, &Blend, nullptr};
  const CGFloat domain[2] = {0, 1};
  const CGFloat range[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  CGFunctionRef function = CGFunctionCreate(ends, 1, domain, 4, range, &callbacks);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // The axis runs straight down the left edge for the full height, so the colour changes only with
  // y. Both ends extend, which leaves no unpainted strip.
  CGShadingRef shading = CGShadingCreateAxial(space, rect.origin,
                                              CGPoint{rect.origin.x, rect.origin.y + rect.size.height}, function,
                                              true, true);
  CGContextSaveGState(context);
  RoundedPath(context, outline, kCornerRadius);
  CGContextClip(context);
  CGContextDrawShading(context, shading);
  // The clip has to go before the frame is stroked, or the outer half of the line would be cut
  // away.
  CGContextRestoreGState(context);
  CGShadingRelease(shading);
  CGColorSpaceRelease(space);
  CGFunctionRelease(function);
  CGContextSaveGState(context);
  CGContextSetLineWidth(context, frameWidth);
  CGContextSetRGBStrokeColor(context, frame.r, frame.g, frame.b, 1);
  // Clipping used up the first path, so the outline is built again for the stroke.
  RoundedPath(context, outline, kCornerRadius);
  CGContextStrokePath(context);
  CGContextRestoreGState(context);
}

// A button's face, raised or pressed.
void ButtonFace(CGContextRef context, CGRect rect, bool pressed, const Colour& frame, double frameWidth = 1) {
  RoundedFace(context, rect, pressed ? kPressedFace : kLightFace, pressed ? kPaleFace : kFace, frame, frameWidth);
}

// The fill colour stays set in the context afterwards, so each painter sets its own colour before
// it fills.
void Fill(CGContextRef context, const Colour& colour, CGRect rect) {
  CGContextSetRGBFillColor(context, colour.r, colour.g, colour.b, 1);
  CGContextFillRect(context, rect);
}

// The rectangle is moved in by half the line width, as in RoundedFace, so the whole line falls
// inside the one given.
void Frame(CGContextRef context, const Colour& colour, CGRect rect, double width = 1) {
  CGContextSetRGBStrokeColor(context, colour.r, colour.g, colour.b, 1);
  CGContextStrokeRectWithWidth(context, CGRectMake(rect.origin.x + width / 2, rect.origin.y + width / 2,
                                                   rect.size.width - width, rect.size.height - width),
                               width);
}

// The y given is the baseline, not the top of the text. Font and colour are set on each call, so
// nothing depends on what was drawn before, and the length passed is in UTF-8 bytes, not in units.
void Text(CGContextRef context, const std::u16string& units, double x, double baseline, bool enabled) {
  const std::string utf8 = wshost::Utf8OfUnits(units);
  const Colour& colour = enabled ? kText : kDisabledText;
  CGContextSetRGBFillColor(context, colour.r, colour.g, colour.b, 1);
  CGContextSelectFont(context, wshost::kControlFontName, wshost::kControlFontSize, kCGEncodingMacRoman);
  CGContextShowTextAtPoint(context, x, baseline, utf8.data(), utf8.size());
}

// The baseline that centres one line of text in a band of that height.
double CentredBaseline(double top, double height) { return top + (height + wshost::kControlFontSize * 0.7) / 2; }

// The frame's origin is left out because drawing happens in the view's own coordinates; only the
// size matters.
CGRect Bounds(ControlRef control) { return CGRectMake(0, 0, double(control->frame.size.width), double(control->frame.size.height)); }

std::u16string TitleOf(ControlRef control) { return wshost::UnitsOf(control->title); }

bool Enabled(ControlRef control) { return control->enabled; }

// A button is drawn as the default one when its data says so or when it
// is its window's default button.
bool IsDefaultButton(ControlRef control, const wshost::ControlKindState& state) {
  ControlRef windowDefault = nullptr;
  // The window is asked only when the data does not already say so, and a failed query counts as
  // not being the default.
  return state.isDefault || (GetWindowDefaultButton(control->window, &windowDefault) == noErr && windowDefault == control);
}

// A failed query counts as no focus.
bool HasFocus(ControlRef control) {
  ControlRef focus = nullptr;
  return GetKeyboardFocus(control->window, &focus) == noErr && focus == control;
}

void DrawPushButton(ControlRef control, wshost::ControlKindState& state, CGContextRef context) {
  const CGRect bounds = Bounds(control);
  const bool isDefault = IsDefaultButton(control, state);
  ButtonFace(context, bounds, control->hilite != 0, isDefault ? kFocusRing : kFrame, isDefault ? 2 : 1);
  const std::u16string title = TitleOf(control);
  const double x = (double(bounds.size.width) - wshost::TextWidth(title)) / 2;
  // A title wider than the button would start left of it: 60 pixels with a title of 80 gives x =
  // -10. Holding x at 2 or more keeps the beginning readable and lets the end run off.
  Text(context, title, std::max(2.0, x), CentredBaseline(0, double(bounds.size.height)), Enabled(control));
}

// A 14-pixel box at the left, centred, with the title after it.
void DrawCheckBox(ControlRef control, CGContextRef context, double top, double height) {
  // In a height of 18 the box starts 2 pixels down; in less than 14 it stays at the top instead of
  // moving above it.
  const CGRect box = CGRectMake(1, top + std::max(0.0, (height - 14) / 2), 14, 14);
  RoundedFace(context, box, control->hilite != 0 ? kPressedFace : kWhite, control->hilite != 0 ? kPaleFace : kFace,
              kFrame);
  // The value 1 is a solid square set 3 pixels in. The value 2, mixed, is a bar 2 pixels high with
  // 6 above and below it, and other values leave the box empty.
  if (control->value == 1) Fill(context, kMark, CGRectMake(box.origin.x + 3, box.origin.y + 3, 8, 8));
  if (control->value == 2) Fill(context, kMark, CGRectMake(box.origin.x + 3, box.origin.y + 6, 8, 2));
  Text(context, TitleOf(control), 20, CentredBaseline(top, height), Enabled(control));
}

void DrawGroupBox(ControlRef control, CGContextRef context) {
  const CGRect bounds = Bounds(control);
  // The frame's top line lies at 9, half way down the 18-pixel title band, so that the title sits
  // on the line.
  Frame(context, kFrame, CGRectMake(0, 9, double(bounds.size.width), std::max(0.0, double(bounds.size.height) - 9)));
  // The title's text starts at 28, which is the shift of 8 plus 20 inside DrawCheckBox. A patch
  // that starts at 6 and is 24 wider than the text therefore ends 2 pixels after it.
  const double titleWidth = 24 + wshost::TextWidth(TitleOf(control));
  CGContextSaveGState(context);
  // Clears the frame line behind the title. The width is held to 6 pixels short of the right edge,
  // and the patch must be filled before the shift below, since its place is given in unshifted
  // coordinates.
  Fill(context, kWhite, CGRectMake(6, 0, std::min(titleWidth, double(bounds.size.width) - 12), 18));
  CGContextTranslateCTM(context, 8, 0);
  DrawCheckBox(control, context, 0, 18);
  CGContextRestoreGState(context);
}

void DrawSeparator(ControlRef control, CGContextRef context) {
  const CGRect bounds = Bounds(control);
  // The longer side decides the direction, and a square counts as horizontal. The line is rounded
  // down to a whole pixel: a height of 5 puts it at 2.
  if (double(bounds.size.width) >= double(bounds.size.height)) {
    Fill(context, kFrame, CGRectMake(0, std::floor(double(bounds.size.height) / 2), double(bounds.size.width), 1));
  } else {
    Fill(context, kFrame, CGRectMake(std::floor(double(bounds.size.width) / 2), 0, 1, double(bounds.size.height)));
  }
}

// Draws a plain ring: a filled disc with a white one 3 pixels smaller all round on top. The size
// is held at zero so that tiny bounds do not turn it inside out.
void DrawChasingArrows(CGContextRef context, CGRect bounds) {
  CGContextSetRGBFillColor(context, kFrame.r, kFrame.g, kFrame.b, 1);
  CGContextFillEllipseInRect(context, bounds);
  CGContextSetRGBFillColor(context, kWhite.r, kWhite.g, kWhite.b, 1);
  CGContextFillEllipseInRect(context, CGRectMake(bounds.origin.x + 3, bounds.origin.y + 3,
                                                 std::max(0.0, double(bounds.size.width) - 6),
                                                 std::max(0.0, double(bounds.size.height) - 6)));
}

// Lines at each line break, from the top.
void DrawStaticText(ControlRef control, wshost::ControlKindState& state, CGContextRef context) {
  double baseline = wshost::kControlFontSize;
  size_t start = 0;
  // The test is <= so that empty text, or text ending in a break, still passes through one last
  // empty line. For "ab\ncd" start goes 0, 3, 6, and 6 is past the size of 5, which ends the loop.
  while (start <= state.text.size()) {
    size_t end = state.text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = state.text.size();
    Text(context, state.text.substr(start, end - start), 0, baseline, Enabled(control));
    baseline += wshost::kControlFontSize + 3;
    start = end + 1;
  }
}

void DrawEditText(ControlRef control, wshost::ControlKindState& state, CGContextRef context) {
  const CGRect bounds = Bounds(control);
  // A disabled field, which takes no typing, shows the grey face.
  Fill(context, Enabled(control) ? kWhite : kFace, bounds);
  Frame(context, kFrame, bounds);
  // Everything below measures this string and not the stored text, so that the caret and selection
  // fit what is seen. The selection offsets index it too, so it must have one unit for each unit
  // of the text.
  const std::u16string shown = wshost::ShownText(state);
  // The caret follows selectionEnd, the end that moves, even when it lies before selectionStart.
  const double caretX = 3 + wshost::TextWidth(shown.substr(0, static_cast<size_t>(state.selectionEnd)));
  // The text moves left just enough to keep the caret in view. In a field 100 wide a caret at 120
  // gives a scroll of 24 and shows at 96; a caret up to 96 gives none.
  const double scroll = std::max(0.0, caretX - (double(bounds.size.width) - 4));
  CGContextSaveGState(context);
  // The clip is set before the shift, so it stays fixed inside the frame while the text slides
  // under it.
  CGContextClipToRect(context, CGRectMake(1, 1, std::max(0.0, double(bounds.size.width) - 2), std::max(0.0, double(bounds.size.height) - 2)));
  CGContextTranslateCTM(context, -scroll, 0);
  const bool focused = HasFocus(control);
  // The two ends may come in either order, so they are sorted before the highlight is measured.
  const int from = std::min(state.selectionStart, state.selectionEnd), to = std::max(state.selectionStart, state.selectionEnd);
  const double lineHeight = std::min(double(bounds.size.height) - 4, wshost::kControlFontSize + 4);
  // The highlight goes under the text, so it must be filled first. It and the caret exclude each
  // other, and neither shows without the focus.
  if (focused && from != to) {
    const double left = 3 + wshost::TextWidth(shown.substr(0, static_cast<size_t>(from)));
    const double right = 3 + wshost::TextWidth(shown.substr(0, static_cast<size_t>(to)));
    Fill(context, kSelection, CGRectMake(left, 2, right - left, lineHeight));
  }
  // The band is capped, so in a tall field the line stays at the top instead of moving to the
  // middle.
  Text(context, shown, 3, CentredBaseline(0, std::min(double(bounds.size.height), wshost::kControlFontSize + 8)), Enabled(control));
  if (focused && from == to) Fill(context, kText, CGRectMake(std::floor(caretX), 2, 1, lineHeight));
  CGContextRestoreGState(context);
  // Drawn after the restore; inside it the ring would be shifted by the scroll and cut by the
  // clip.
  if (focused) wshost::DrawFocusRing(context, bounds);
}

// The button, the chosen item's text and an arrow at the right.
void DrawPopupButton(ControlRef control, wshost::ControlKindState& state, CGContextRef context) {
  const CGRect bounds = Bounds(control);
  ButtonFace(context, bounds, control->hilite != 0, kFrame);
  CFStringRef item = nullptr;
  std::u16string text;
  // The value is the chosen item's number, counted from 1 as menus do. Without a menu, or when the
  // item cannot be read, the text stays empty and only the title shows.
  if (state.menu != nullptr && CopyMenuItemTextAsCFString(state.menu, static_cast<MenuItemIndex>(control->value), &item) == noErr) {
    text = wshost::UnitsOf(item);
    // The copied string belongs to this function once the call has succeeded.
    CFRelease(item);
  }
  std::u16string title = TitleOf(control);
  if (!title.empty()) title += u" ";
  Text(context, title + text, 6, CentredBaseline(0, double(bounds.size.height)), Enabled(control));
  const double middle = std::floor(double(bounds.size.height) / 2), right = double(bounds.size.width) - 8;
  // Four rows 8, 6, 4 and 2 pixels wide, each starting one pixel further in, make a triangle that
  // points down.
  for (int row = 0; row < 4; ++row) Fill(context, kFrame, CGRectMake(right - 7 + row, middle - 2 + row, 8 - 2 * row, 1));
}

}  // namespace

// The tabs along the top: each as wide as its name plus 20 pixels.
std::vector<CGRect> wshost::TabRects(const wshost::ControlKindState& state) {
  std::vector<CGRect> rects;
  // The tabs touch, starting 8 pixels in: names 30 and 40 wide give tabs at 8 and 58, 50 and 60
  // wide.
  double x = 8;
  for (const std::u16string& name : state.tabNames) {
    const double width = wshost::TextWidth(name) + 20;
    rects.push_back(CGRectMake(x, 0, width, 22));
    x += width;
  }
  return rects;
}

namespace {

void DrawTabs(ControlRef control, wshost::ControlKindState& state, CGContextRef context) {
  const CGRect bounds = Bounds(control);
  // The pane's top line lies at 21, the last row of the 22-pixel tab strip, so that a tab can
  // either cover it or stop above it.
  Frame(context, kFrame, CGRectMake(0, 21, double(bounds.size.width), std::max(0.0, double(bounds.size.height) - 21)));
  const std::vector<CGRect> rects = wshost::TabRects(state);
  for (size_t i = 0; i < rects.size(); ++i) {
    // The value and the highlighted part both count tabs from 1, while the index starts at 0.
    const bool chosen = static_cast<std::int32_t>(i + 1) == control->value;
    const bool pressed = control->hilite == static_cast<ControlPartCode>(i + 1);
    // Rounded at the top only: the face reaches below the pane's top line,
    // which the chosen tab then covers.
    const CGRect tab = CGRectMake(rects[i].origin.x, rects[i].origin.y, rects[i].size.width, 26);
    CGContextSaveGState(context);
    // The clip cuts off the face's lower corners. At 22 the chosen tab paints over the pane's line
    // and seems to open into the pane; at 21 the others stop short of it.
    CGContextClipToRect(context, CGRectMake(tab.origin.x, 0, tab.size.width, chosen ? 22 : 21));
    if (chosen) {
      RoundedFace(context, tab, kWhite, kWhite, kFrame);
    } else {
      ButtonFace(context, tab, pressed, kFrame);
    }
    CGContextRestoreGState(context);
    if (!chosen) Fill(context, kFrame, CGRectMake(rects[i].origin.x, 21, rects[i].size.width, 1));
    // Ten is half of the 20 pixels TabRects adds to the name, so the name is centred.
    Text(context, state.tabNames[i], double(rects[i].origin.x) + 10, CentredBaseline(0, 22), Enabled(control));
  }
}

}  // namespace

// Where the thumb's centre lies along the track for the value, and the
// track's length: the thumb travels from 5 pixels in to 5 pixels before
// the end.
double wshost::SliderPosition(ControlRef control, std::int32_t value, bool vertical) {
  const double length = vertical ? double(control->frame.size.height) : double(control->frame.size.width);
  // Converting to double before subtracting keeps a very wide range from overflowing 32 bits. The
  // floor of 1 avoids a division by zero when the minimum equals the maximum.
  const double span = std::max(1.0, static_cast<double>(control->maximum) - control->minimum);
  const double travel = std::max(0.0, length - 10);
  const double fraction = (static_cast<double>(value) - control->minimum) / span;
  // A vertical slider is turned over because y grows downwards and its maximum belongs at the top.
  // With a length of 110 and a range of 0 to 100, the value 25 lies at 30 across but at 80 down.
  // The value is not clamped here.
  return vertical ? 5 + travel * (1 - fraction) : 5 + travel * fraction;
}

// The shape of the frame decides, not the orientation kept in the state, and a square is
// horizontal.
bool wshost::SliderIsVertical(ControlRef control) { return double(control->frame.size.height) > double(control->frame.size.width); }

namespace {

void DrawSlider(ControlRef control, wshost::ControlKindState& state, CGContextRef context) {
  const CGRect bounds = Bounds(control);
  const bool vertical = wshost::SliderIsVertical(control);
  const double at = wshost::SliderPosition(control, control->value, vertical);
  if (vertical) {
    const double middle = std::floor(double(bounds.size.width) / 2);
    Fill(context, kTrack, CGRectMake(middle - 2, 5, 4, std::max(0.0, double(bounds.size.height) - 10)));
    // At least two marks are needed, since the spacing divides by one less than their number. Five
    // marks along 110 pixels fall at 5, 30, 55, 80 and 105, the same span the thumb's centre
    // travels.
    for (int i = 0; state.tickMarks > 1 && i < state.tickMarks; ++i) {
      Fill(context, kFrame, CGRectMake(double(bounds.size.width) - 4, 5 + (double(bounds.size.height) - 10) * i / (state.tickMarks - 1), 4, 1));
    }
    // The thumb is 10 pixels long and centred on its position. The 5 pixels SliderPosition leaves
    // at each end are half of that, so the thumb stays inside the view at both limits.
    const CGRect thumb = CGRectMake(middle - 8, at - 5, 16, 10);
    Fill(context, control->hilite != 0 ? kPressedFace : kFace, thumb);
    Frame(context, kFrame, thumb);
  } else {
    const double middle = std::floor(double(bounds.size.height) / 2);
    Fill(context, kTrack, CGRectMake(5, middle - 2, std::max(0.0, double(bounds.size.width) - 10), 4));
    for (int i = 0; state.tickMarks > 1 && i < state.tickMarks; ++i) {
      Fill(context, kFrame, CGRectMake(5 + (double(bounds.size.width) - 10) * i / (state.tickMarks - 1), double(bounds.size.height) - 4, 1, 4));
    }
    const CGRect thumb = CGRectMake(at - 5, middle - 8, 10, 16);
    Fill(context, control->hilite != 0 ? kPressedFace : kFace, thumb);
    Frame(context, kFrame, thumb);
  }
}

}  // namespace

// The save and restore around the switch let the painters leave colours, fonts and line widths
// behind. A kind with no case draws nothing.
void wshost::DrawStandardControl(ControlRef control, ControlKindState& state, CGContextRef context) {
  CGContextSaveGState(context);
  switch (state.kind) {
    case kControlKindPushButton: DrawPushButton(control, state, context); break;
    case kControlKindCheckBox: DrawCheckBox(control, context, 0, double(control->frame.size.height)); break;
    case kControlKindCheckGroupBox: DrawGroupBox(control, context); break;
    case kControlKindSeparator: DrawSeparator(control, context); break;
    case kControlKindChasingArrows: DrawChasingArrows(context, Bounds(control)); break;
    case kControlKindStaticText: DrawStaticText(control, state, context); break;
    case kControlKindEditText:
    case kControlKindEditUnicodeText: DrawEditText(control, state, context); break;
    case kControlKindPopupButton: DrawPopupButton(control, state, context); break;
    case kControlKindTabs: DrawTabs(control, state, context); break;
    case kControlKindSlider: DrawSlider(control, state, context); break;
    default: break;
  }
  CGContextRestoreGState(context);
}

void wshost::DrawFocusRing(CGContextRef context, CGRect bounds) {
  // Frame keeps the 2-pixel line inside the bounds, so the ring covers the field's own 1-pixel
  // frame.
  Frame(context, kFocusRing, bounds, 2);
}

// The font must be the one Text selects, or centring, tabs, caret and highlight would drift from
// the drawn text.
double wshost::TextWidth(const std::u16string& units) {
  if (units.empty()) return 0;
  static std::uint32_t pixel = 0;
  // The measuring context is made on first use and kept for good. It draws into the static pixel
  // above, which therefore has to live as long; one 32-bit pixel makes a row of 4 bytes.
  static CGContextRef measure = [] {
    CGContextRef context = CGBitmapContextCreate(&pixel, 1, 1, 8, 4, nullptr,
                                                 kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host);
    CGContextSelectFont(context, kControlFontName, kControlFontSize, kCGEncodingMacRoman);
    return context;
  }();
  const std::string utf8 = Utf8OfUnits(units);
  return HostTextWidth(measure, utf8.data(), utf8.size());
}

// The image is scaled to fill the rectangle, whatever its own size; a null argument gives paramErr
// and draws nothing.
OSStatus HIViewDrawCGImage(CGContextRef context, const HIRect* rect, CGImageRef image) {
  if (context == nullptr || rect == nullptr || image == nullptr) return paramErr;
  CGContextDrawImage(context, *rect, image);
  return noErr;
}
