// CoreGraphics contexts over cairo image surfaces.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <cstdint>
#include <string>
#include <vector>

#include "CGContext.h"
#include "QDRegions.h"
#include "cg_context_object.h"
#include "font_fallback.h"

namespace {

// Turns CoreGraphics drawing calls into cairo calls on pixels that the caller owns. MakeContext
// checks the layout, wraps the pixels in a surface and has StartDrawing set the default state;
// entry points that promise a bottom-left origin then apply FlipVertically. Colours live in the
// context and not in cairo, so a drawing call loads the fill or stroke colour into cairo's single
// source just before painting, and saving or restoring the state has to move both in step. Text is
// split by ForEachFontRun for measuring as well as drawing, so widths and glyphs come from the
// same fonts.
bool LayoutSupported(size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow, CGBitmapInfo info) {
  const CGBitmapInfo alpha = info & kCGBitmapAlphaInfoMask;
  const CGBitmapInfo order = info & kCGBitmapByteOrderMask;
  return width > 0 && height > 0 && width <= 32767 && height <= 32767 && bitsPerComponent == 8 &&
         bytesPerRow >= width * 4 && bytesPerRow % 4 == 0 && bytesPerRow <= INT32_MAX &&
         (order == 0 || order == kCGBitmapByteOrder32Host) &&
         (alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaNoneSkipFirst);
}

// A context on the pixels, with its origin at the top-left corner.
CGContextRef MakeContext(void* data, size_t width, size_t height, size_t bytesPerRow, CGBitmapInfo info) {
  if (data == nullptr || !LayoutSupported(width, height, 8, bytesPerRow, info)) return nullptr;
  // Both formats are 32-bit words; RGB24 makes cairo ignore the top byte, while ARGB32 treats it
  // as premultiplied alpha.
  const cairo_format_t format =
      (info & kCGBitmapAlphaInfoMask) == kCGImageAlphaNoneSkipFirst ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  // Until release() hands it over, the unique_ptr owns the context, so a failure in StartDrawing
  // destroys the surface and the cairo object through CGContext's destructor. The pixels stay the
  // caller's and must outlive the context.
  auto context = std::unique_ptr<CGContext>(new (std::nothrow) CGContext);
  if (context == nullptr) return nullptr;
  context->surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format,
                                                         static_cast<int>(width), static_cast<int>(height),
                                                         static_cast<int>(bytesPerRow));
  if (!cghost::StartDrawing(*context)) return nullptr;
  return context.release();
}

void Rectangle(CGContextRef context, CGRect rect) {
  cairo_rectangle(context->cairo, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

// Called right before a fill, stroke or text, because cairo has one source for them and the
// context keeps fill and stroke colours apart.
void SetSource(CGContextRef context, const double (&colour)[4]) {
  cairo_set_source_rgba(context->cairo, colour[0], colour[1], colour[2], colour[3]);
}

// Components are clamped to 0..1 when stored, so 1.5 is kept as 1 and -0.2 as 0.
void SetColour(double (&colour)[4], CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  colour[0] = std::clamp<double>(red, 0, 1);
  colour[1] = std::clamp<double>(green, 0, 1);
  colour[2] = std::clamp<double>(blue, 0, 1);
  colour[3] = std::clamp<double>(alpha, 0, 1);
}

// Looks at the sign of the y scale alone: after FlipVertically yy is -1 and the answer is true, in
// a top-left context it is 1 and the answer is false. CGContextDrawImage uses this to choose which
// way up the rows go.
bool UserSpaceRunsUp(cairo_t* cr) {
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  return matrix.yy < 0;
}

// The runs of the text in the context's font and the fonts standing in
// for the characters it lacks; each is drawn or measured after selecting
// its family (at the context's size, slant and weight).
template <typename PerRun>
void ForEachFontRun(cairo_t* cr, const std::string& text, PerRun perRun) {
  cairo_font_face_t* face = cairo_get_font_face(cr);
  const std::string family = cairo_toy_font_face_get_family(face);
  const cairo_font_slant_t slant = cairo_toy_font_face_get_slant(face);
  const cairo_font_weight_t weight = cairo_toy_font_face_get_weight(face);
  cairo_font_face_reference(face);
  for (const cghost::FontRun& run : cghost::FontRuns(family, text)) {
    if (run.family == family) {
      cairo_set_font_face(cr, face);
    } else {
      cairo_select_font_face(cr, run.family.c_str(), slant, weight);
    }
    perRun(run.utf8);
  }
  // Leaves the context's font as it was, so neither drawing nor measuring changes the selected
  // font for later calls.
  cairo_set_font_face(cr, face);
  cairo_font_face_destroy(face);
}

// Text is drawn upright whichever way the user space runs, at the size the
// user space's scale gives it (a page context counting in printer dots
// draws the font's pixels as points).
void ShowUprightText(CGContextRef context, CGFloat x, CGFloat y, const std::string& text) {
  cairo_t* cr = context->cairo;
  cairo_save(cr);
  double deviceX = x, deviceY = y;
  // The start point has to be converted while the user transform is still in force; the matrix is
  // replaced by the identity further down.
  cairo_user_to_device(cr, &deviceX, &deviceY);
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  cairo_matrix_t fontMatrix;
  cairo_get_font_matrix(cr, &fontMatrix);
  // The lengths of the transformed x and y unit vectors carry the scale without its sign, which is
  // what keeps the text upright. In a space scaled by 0.5 and flipped, yy is -0.5 and hypot gives
  // 0.5, so a 24-unit font is drawn 12 device units high and not mirrored.
  cairo_matrix_scale(&fontMatrix, std::hypot(user.xx, user.yx), std::hypot(user.xy, user.yy));
  cairo_identity_matrix(cr);
  cairo_set_font_matrix(cr, &fontMatrix);
  cairo_move_to(cr, deviceX, deviceY);
  SetSource(context, context->colours.fill);
  // cairo moves the current point past the glyphs it shows, so each run continues where the one
  // before it ended.
  ForEachFontRun(cr, text, [cr](const std::string& run) { cairo_show_text(cr, run.c_str()); });
  // Brings back the user transform and the font matrix, both of which were replaced for the
  // drawing.
  cairo_restore(cr);
}

}  // namespace

// The translation must come before the scale. User y then lands at device height - y: with a
// height of 100, y = 10 goes to row 90 and y = 0 to the bottom edge.
void cghost::FlipVertically(CGContext& context, double height) {
  cairo_translate(context.cairo, 0, height);
  cairo_scale(context.cairo, 1, -1);
}

// Can be called again on a context in use: the old cairo object goes, and with it the transform,
// the clip and the stack of saved states. savedColours is emptied for the same reason, since an
// entry left there would let CGContextRestoreGState call cairo_restore without a matching save.
bool cghost::StartDrawing(CGContext& context) {
  if (context.cairo != nullptr) cairo_destroy(context.cairo);
  context.cairo = cairo_create(context.surface);
  context.colours = CGContext::Colours{};
  context.savedColours.clear();
  // cairo_create does not return null on failure but an object in an error state, and an unusable
  // surface shows up here too, so this one test covers both.
  if (cairo_status(context.cairo) != CAIRO_STATUS_SUCCESS) return false;
  cairo_set_line_width(context.cairo, 1.0);
  cairo_select_font_face(context.cairo, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context.cairo, 12);
  return true;
}

// The colour space is ignored. The component size is checked here because MakeContext passes a
// fixed 8 to LayoutSupported.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef, CGBitmapInfo bitmapInfo) {
  if (bitsPerComponent != 8) return nullptr;
  CGContextRef context = MakeContext(data, width, height, bytesPerRow, bitmapInfo);
  if (context != nullptr) cghost::FlipVertically(*context, static_cast<double>(height));
  return context;
}

// Leaves out the flip, so the origin stays at the top-left corner with y running down, as in cairo
// itself.
CGContextRef cghost::CreateFlippedContext(void* data, size_t width, size_t height, size_t bytesPerRow,
                                          CGBitmapInfo bitmapInfo) {
  return MakeContext(data, width, height, bytesPerRow, bitmapInfo);
}

// The count is a plain int, so retains and releases of one context from several threads need a
// lock around them.
CGContextRef CGContextRetain(CGContextRef context) {
  if (context != nullptr) ++context->references;
  return context;
}

void CGContextRelease(CGContextRef context) {
  if (context != nullptr && --context->references == 0) {
    // Flushing completes any pending drawing into the caller's pixels before the surface is let
    // go. The delete goes through a virtual destructor, so a derived context is destroyed whole.
    cairo_surface_flush(context->surface);
    delete context;
  }
}

void CGContextSaveGState(CGContextRef context) {
  if (context == nullptr) return;
  // cairo_save covers the transform, clip, line width and font; the colours and the image alpha
  // are pushed beside it, so the two stacks have the same depth between calls.
  cairo_save(context->cairo);
  context->savedColours.push_back(context->colours);
}

void CGContextRestoreGState(CGContextRef context) {
  // A restore without a save is ignored. Passed on to cairo, it would put the cairo object into an
  // error state that stops later drawing.
  if (context == nullptr || context->savedColours.empty()) return;
  cairo_restore(context->cairo);
  context->colours = context->savedColours.back();
  context->savedColours.pop_back();
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty) {
  if (context != nullptr) cairo_translate(context->cairo, tx, ty);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy) {
  // A zero factor would make the matrix impossible to invert, which cairo answers with a lasting
  // error state, so such a call is dropped.
  if (context != nullptr && sx != 0 && sy != 0) cairo_scale(context->cairo, sx, sy);
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (context != nullptr) SetColour(context->colours.fill, red, green, blue, alpha);
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (context != nullptr) SetColour(context->colours.stroke, red, green, blue, alpha);
}

void CGContextSetLineWidth(CGContextRef context, CGFloat width) {
  // The width is in user space units, so the transform in force when the stroke is made scales it.
  // A negative width leaves the old one in place.
  if (context != nullptr && width >= 0) cairo_set_line_width(context->cairo, width);
}

void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias) {
  if (context != nullptr) {
    cairo_set_antialias(context->cairo, shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  }
}

// cairo_fill empties the path when it is done, so a path under construction does not survive this
// call.
void CGContextFillRect(CGContextRef context, CGRect rect) {
  if (context == nullptr) return;
  Rectangle(context, rect);
  SetSource(context, context->colours.fill);
  cairo_fill(context->cairo);
}

void CGContextStrokeRect(CGContextRef context, CGRect rect) {
  if (context == nullptr) return;
  Rectangle(context, rect);
  SetSource(context, context->colours.stroke);
  cairo_stroke(context->cairo);
}

void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, CGFloat width) {
  if (context == nullptr) return;
  // The save and restore confine the new width to this one stroke. They go straight to cairo,
  // because no colour changes and savedColours need not take part.
  cairo_save(context->cairo);
  cairo_set_line_width(context->cairo, width);
  CGContextStrokeRect(context, rect);
  cairo_restore(context->cairo);
}

void CGContextFillEllipseInRect(CGContextRef context, CGRect rect) {
  if (context == nullptr || rect.size.width <= 0 || rect.size.height <= 0) return;
  cairo_t* cr = context->cairo;
  cairo_save(cr);
  // Draws a unit circle in a space moved to the rectangle's centre and scaled by half its size.
  // For a 20 by 10 rectangle at the origin the centre is (10, 5) and the scales are 10 and 5.
  cairo_translate(cr, rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
  cairo_scale(cr, rect.size.width / 2, rect.size.height / 2);
  cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
  // The path is not part of cairo's saved state, and its points were transformed as they were
  // added, so the ellipse stays after the restore. The source is set afterwards because a restore
  // would undo it.
  cairo_restore(cr);
  SetSource(context, context->colours.fill);
  cairo_fill(cr);
}

void CGContextBeginPath(CGContextRef context) {
  if (context != nullptr) cairo_new_path(context->cairo);
}

void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y) {
  if (context != nullptr) cairo_move_to(context->cairo, x, y);
}

void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y) {
  if (context != nullptr) cairo_line_to(context->cairo, x, y);
}

// Angles grow from the x axis towards the y axis, counterclockwise when y
// runs up: cairo's direction of growing angles.
void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
  if (context == nullptr || radius < 0) return;
  // The flag decides which way round the circle the arc goes. From 0 to a quarter turn, cairo_arc
  // sweeps 90 degrees, while cairo_arc_negative lowers the end angle by a full turn and sweeps 270
  // degrees the other way.
  if (clockwise != 0) {
    cairo_arc_negative(context->cairo, x, y, radius, startAngle, endAngle);
  } else {
    cairo_arc(context->cairo, x, y, radius, startAngle, endAngle);
  }
}

void CGContextClosePath(CGContextRef context) {
  if (context != nullptr) cairo_close_path(context->cairo);
}

// Filling consumes the path, so stroking the same outline afterwards means building it again.
void CGContextFillPath(CGContextRef context) {
  if (context == nullptr) return;
  SetSource(context, context->colours.fill);
  cairo_fill(context->cairo);
}

void CGContextStrokePath(CGContextRef context) {
  if (context == nullptr) return;
  SetSource(context, context->colours.stroke);
  cairo_stroke(context->cairo);
}

// The new clip is the old one cut by the path, so it can shrink but not grow; restoring a saved
// state is the way back to a larger one. The path is emptied.
void CGContextClip(CGContextRef context) {
  if (context != nullptr) cairo_clip(context->cairo);
}

void CGContextClipToRect(CGContextRef context, CGRect rect) {
  if (context == nullptr) return;
  Rectangle(context, rect);
  cairo_clip(context->cairo);
}

void CGContextClipToRects(CGContextRef context, const CGRect* rects, size_t count) {
  if (context == nullptr || (rects == nullptr && count != 0)) return;
  // The rectangles go into one path and are clipped once, which keeps the area covered by their
  // union. Clipping by one after another would keep just their overlap. With a count of 0 and no
  // path begun, the clip becomes empty and later drawing leaves no mark.
  for (size_t i = 0; i < count; ++i) Rectangle(context, rects[i]);
  cairo_clip(context->cairo);
}

CGRect CGContextGetClipBoundingBox(CGContextRef context) {
  if (context == nullptr) return CGRect{};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // cairo gives the extents as two corners in user space, so the result follows the current
  // transform; the corners become an origin and a size below.
  cairo_clip_extents(context->cairo, &x1, &y1, &x2, &y2);
  return CGRectMake(static_cast<CGFloat>(x1), static_cast<CGFloat>(y1), static_cast<CGFloat>(x2 - x1),
                    static_cast<CGFloat>(y2 - y1));
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
  if (context == nullptr || image == nullptr || rect.size.width <= 0 || rect.size.height <= 0) return;
  const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
  // The cairo surface borrows this buffer, so it must live until the surface is destroyed at the
  // end of the function.
  std::vector<uint32_t> pixels;
  try {
    pixels.resize(width * height);
  } catch (const std::bad_alloc&) {
    // An image too large for the temporary copy is not drawn, and the exception does not reach the
    // caller.
    return;
  }
  if (!cghost::CopyPremultipliedPixels(image, pixels.data())) return;
  cairo_surface_t* source =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
                                          static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4));
  cairo_t* cr = context->cairo;
  cairo_save(cr);
  Rectangle(context, rect);
  cairo_clip(cr);
  cairo_translate(cr, rect.origin.x, rect.origin.y);
  // After this, one unit is one image pixel: a 16-pixel-wide image in a 32-unit-wide rectangle
  // gets a scale of 2.
  cairo_scale(cr, rect.size.width / static_cast<double>(width), rect.size.height / static_cast<double>(height));
  // The first row goes at the top as the pixels are seen, whichever way the
  // user space runs.
  if (UserSpaceRunsUp(cr)) {
    // The shift is in image pixels because the scale is already applied. With 16 rows drawn 32
    // units high at y = 10, the top edge of row 0 goes to 16 * 2 + 10 = 42, the upper edge of the
    // rectangle when y runs up.
    cairo_translate(cr, 0, static_cast<double>(height));
    cairo_scale(cr, 1, -1);
  }
  // cairo ties the source to the transform in force at this call, so the moves and scales above
  // have to come first.
  cairo_set_source_surface(cr, source, 0, 0);
  // The filter belongs to the source pattern just set, so it cannot be chosen earlier. Nearest
  // keeps enlarged pixels as hard-edged blocks instead of blending them.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint_with_alpha(cr, context->colours.alpha);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

// Affects CGContextDrawImage alone; fills, strokes and text use the alpha stored with their own
// colour.
void CGContextSetAlpha(CGContextRef context, CGFloat alpha) {
  if (context != nullptr) context->colours.alpha = std::clamp(static_cast<double>(alpha), 0.0, 1.0);
}

void CGContextFlush(CGContextRef context) {
  if (context != nullptr) cairo_surface_flush(context->surface);
}

// The encoding is ignored, and slant and weight go back to normal, so a bold or italic choice made
// through HostSelectFont does not carry over.
void CGContextSelectFont(CGContextRef context, const char* name, CGFloat size, CGTextEncoding) {
  if (context == nullptr || name == nullptr || size <= 0) return;
  cairo_select_font_face(context->cairo, name, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context->cairo, size);
}

void HostSelectFont(CGContextRef context, const char* name, CGFloat size, bool bold, bool italic) {
  if (context == nullptr || name == nullptr || size <= 0) return;
  cairo_select_font_face(context->cairo, name, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context->cairo, size);
}

HostFontMetrics HostGetFontMetrics(CGContextRef context) {
  if (context == nullptr) return {};
  cairo_font_extents_t extents;
  // Measures the selected face in user space units; fonts standing in for missing characters are
  // not considered.
  cairo_font_extents(context->cairo, &extents);
  return HostFontMetrics{static_cast<CGFloat>(extents.ascent), static_cast<CGFloat>(extents.descent),
                         static_cast<CGFloat>(extents.height)};
}

void CGContextShowTextAtPoint(CGContextRef context, CGFloat x, CGFloat y, const char* string, size_t length) {
  if (context == nullptr || string == nullptr || length == 0) return;
  // The text need not end in a null byte, so exactly length bytes are copied into a string, which
  // supplies the terminator cairo needs.
  ShowUprightText(context, x, y, std::string(string, length));
}

CGFloat HostTextWidth(CGContextRef context, const char* string, size_t length) {
  if (context == nullptr || string == nullptr || length == 0) return 0;
  double width = 0;
  ForEachFontRun(context->cairo, std::string(string, length), [&](const std::string& run) {
    cairo_text_extents_t extents;
    cairo_text_extents(context->cairo, run.c_str(), &extents);
    // Adds up advances and not ink widths, so spaces count and the sum is how far the pen moves
    // over the runs.
    width += extents.x_advance;
  });
  return static_cast<CGFloat>(width);
}

namespace {

// A flipped context over a 32-bit port's pixels, optionally cut to the
// port's clip region.
OSStatus PortContext(CGrafPtr port, bool clipToPort, CGContextRef* context) {
  if (context == nullptr) return paramErr;
  *context = nullptr;
  PixMapHandle pixMap = GetPortPixMap(port);
  if (pixMap == nullptr || GetPixDepth(pixMap) != 32) return paramErr;
  Rect bounds;
  GetPixBounds(pixMap, &bounds);
  // If right is less than left, the negative difference becomes a huge size_t, which MakeContext
  // refuses as being over 32767.
  const size_t width = static_cast<size_t>(bounds.right - bounds.left);
  const size_t height = static_cast<size_t>(bounds.bottom - bounds.top);
  CGContextRef made =
      MakeContext(GetPixBaseAddr(pixMap), width, height, GetPixRowBytes(pixMap), kCGImageAlphaNoneSkipFirst);
  if (made == nullptr) return paramErr;
  if (clipToPort) {
    OpaqueRgnHandle clip;
    GetPortClipRegion(port, &clip);
    for (const Rect& band : clip.rects) {
      // Bands are in the port's coordinates and the surface starts at 0, so the bounds' corner is
      // subtracted: with bounds.top at -20, a band at 5 starts in row 25. This has to happen
      // before FlipVertically, while y still runs down as it does in the port.
      cairo_rectangle(made->cairo, band.left - bounds.left, band.top - bounds.top, band.right - band.left,
                      band.bottom - band.top);
    }
    cairo_clip(made->cairo);
  }
  cghost::FlipVertically(*made, static_cast<double>(height));
  *context = made;
  return noErr;
}

}  // namespace

// The clip region is read once, here; a later change to the port's clip does not reach the
// context.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context) { return PortContext(port, true, context); }

// Drawing can reach the whole of the port's pixel bounds, whatever its clip region is.
OSStatus CreateCGContextForPort(CGrafPtr port, CGContextRef* context) { return PortContext(port, false, context); }

OSStatus QDEndCGContext(CGrafPtr, CGContextRef* context) {
  if (context == nullptr) return paramErr;
  // Drops one reference, so the context lives on if it was retained elsewhere. The caller's
  // variable is then cleared, and ending it a second time releases nothing.
  CGContextRelease(*context);
  *context = nullptr;
  return noErr;
}
