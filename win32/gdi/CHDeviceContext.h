// CHDeviceContext, the object behind HDC: the Win32 drawing state (the
// selected bitmap, brush, pen, font, palette and clip region, colours and
// modes, pen position, window origin) with a stack of saved states, and the
// bracket around every drawing operation that makes the right QuickDraw
// port current, clipped and coloured.
//
// Four kinds: a window DC draws into the port of its window's root at the
// window's place there; a memory DC into the bitmap selected into it; a
// display DC answers questions about its display and otherwise draws as a
// memory DC; a printer DC into the port of the print session's current
// page.
//
// Ownership: every state retains the objects selected into it and owns its
// own copy of its clip region, so objects the game deletes while they are
// selected stay alive until the DC lets them go, and nothing is freed
// twice. A window DC forgets its window when the window's destruction
// begins; it draws nothing from then on.
#pragma once

#include <list>
#include <optional>

#include "CDisplayRef.h"
#include "CGContext.h"
#include "CGGeometry.h"
#include "CHObject.h"
#include "CMsgListener.h"
#include "StSaveQD.h"
#include "WinGDI.h"

class CHBitmap;
class CHBrush;
class CHFont;
class CHPalette;
class CHPen;
class CHRegion;
class CHWindow;
class CPrintDialog;

class CHDeviceContext : public CHObject, public CMsgListener {
 public:
  // A window DC of the client area or of the whole frame; a memory DC
  // when the window is null.
  CHDeviceContext(CHWindow* window, bool client);
  // A display DC.
  explicit CHDeviceContext(const CDisplayRef& display);
  // A printer DC: the print session is set to 300 dots per inch.
  struct PrinterTag {};
  explicit CHDeviceContext(PrinterTag);
  ~CHDeviceContext() override;

  static CHDeviceContext* FromHandle(HDC dc);
  HDC GetHDC() const { return static_cast<HDC>(GetHandle()); }

  // The window of a window DC (null once the window has gone).
  CHWindow* GetWindow() const { return mWindow; }
  bool IsWindowDC() const { return mWindow != nullptr || mWindowGone; }
  bool IsPrinter() const { return mPrinter; }
  bool IsClientDC() const { return mClient; }
  void SetClientDC(bool client) { mClient = client; }

  // The current state's objects; each selection retains the new object
  // and lets the old one go.
  CHBitmap* GetBitmap() const { return Current().bitmap; }
  void SetBitmap(CHBitmap* bitmap);
  CHBrush* GetBrush() const { return Current().brush; }
  void SetBrush(CHBrush* brush);
  CHPen* GetPen() const { return Current().pen; }
  void SetPen(CHPen* pen);
  CHFont* GetFont() const { return Current().font; }
  void SetFont(CHFont* font);
  CHPalette* GetPalette() const { return Current().palette; }
  void SetPalette(CHPalette* palette);
  bool IsNullBrush() const { return Current().nullBrush; }
  bool IsNullPen() const { return Current().nullPen; }
  // The state's own clip region. Setting copies the region (a null region
  // changes nothing). The first change remembers the clip the DC was made
  // with as its base, which later clips stay inside while drawing;
  // selecting an area equal to the base again forgets it.
  CHRegion* GetClipRegion() const { return Current().clip; }
  void SetClipRegion(const CHRegion* region);

  int GetMapMode() const { return Current().mapMode; }
  int SetMapMode(int mode) { return Exchange(Current().mapMode, mode); }
  int GetBackgroundMode() const { return Current().backgroundMode; }
  int SetBackgroundMode(int mode) { return Exchange(Current().backgroundMode, mode); }
  UINT GetTextAlignMode() const { return Current().textAlign; }
  UINT SetTextAlignMode(UINT align) { return Exchange(Current().textAlign, align); }
  COLORREF GetBackgroundColour() const { return Current().backgroundColour; }
  COLORREF SetBackgroundColour(COLORREF colour) { return Exchange(Current().backgroundColour, colour); }
  COLORREF GetTextColour() const { return Current().textColour; }
  COLORREF SetTextColour(COLORREF colour) { return Exchange(Current().textColour, colour); }

  POINT GetPenPosition() const { return mPenPosition; }
  void SetPenPosition(const POINT& position) { mPenPosition = position; }
  // The window origin, subtracted from every drawing position.
  POINT GetDCOffset() const { return mWindowOrigin; }
  void SetDCOffset(const POINT& origin) { mWindowOrigin = origin; }

  // SaveDC and RestoreDC: a copy of the current state goes in front; the
  // first saved state is taken off again. The initial state always stays.
  void PushState();
  void PopState();
  std::size_t GetStateDepth() const { return mStates.size(); }

  // GetDeviceCaps.
  int GetCaps(int index) const;

  // Whether drawing can reach anything: not through a window DC whose
  // window has gone or is hidden (with an ancestor), nor through an empty
  // clip region. Drawing operations ask before they begin.
  bool CanDraw() const;
  // Makes the DC's port current, clipped to the DC's clip in device
  // coordinates and with the colours (0x00RRGGBB words) as foreground and
  // background, and gives the offset to add to every drawing position.
  // Returns the bitmap locked for a memory or display DC (null otherwise,
  // or when it cannot be locked: nothing is drawn then). A window DC whose
  // window has gone, or that is locked from update, draws nowhere. Always
  // paired with EndDrawing; never nested. With touched (DC coordinates),
  // only that area will be drawn: a bitmap of 8 or 24 bits then converts
  // only the part of it inside the clip region. With untouched (DC
  // coordinates, inside touched), drawing leaves that rectangle alone (the
  // inside of a frame): such a bitmap neither converts nor writes it back.
  CHBitmap* BeginDrawing(CGPoint& offset, COLORREF foreground, COLORREF background, bool flip,
                         const CGRect* touched = nullptr, const CGRect* untouched = nullptr);
  void EndDrawing();

  // Complements every pixel of the region (device coordinates, moved by
  // the window origin like any drawing).
  void InvertRegion(const CHRegion* region);

  // Text in the selected font, laid out by the theme text in the port's
  // font: drawn in the box (DC coordinates) by the DrawText format flags,
  // in the text colour, erasing behind it in the background colour when
  // the background mode is OPAQUE; nothing without a font.
  void DrawString(const CString& text, const CGRect& rect, unsigned long format);
  // The text's size on one line, or wrapped at size.width, into size (0 by
  // 0 without a font or text). With fitCount: how many UTF-16 units of the
  // text's start fit in size.width on one line.
  void MeasureString(const CString& text, bool wrap, CGSize& size, unsigned long* fitCount);

  // How many references the states of all device contexts hold on the
  // object: those selections keep it, not its owner.
  static uint32_t CountSelections(const CHObject* object);

  // Drawing primitives, in the DC's coordinates. Rectangles cover x in
  // [left, left + width) and y in [top, top + height); frames lie inside.
  // Shapes fill with the selected brush (not with the null brush) and frame
  // with the selected pen (not with the null pen). PATINVERT draws in
  // exclusive-or; every other raster operation paints.
  void DrawRect(const CGRect& rect, bool frame, bool fill, long rop);
  // The oval of the rectangle moved one pixel right and down.
  void DrawEllipse(const CGRect& rect, bool frame, bool fill, long rop);
  // The arc of the rectangle's oval from startAngle over arcAngle degrees,
  // clockwise from twelve o'clock (counter-clockwise when negative).
  void DrawArc(const CGRect& rect, float startAngle, float arcAngle, long rop);
  // A line of the selected pen from the pen position to the point, which
  // becomes the pen position.
  void DrawLine(const CGPoint& to);
  // The region filled with the brush and framed in the brush's colour with
  // a square pen of the selected pen's width.
  void DrawRegion(const CHRegion* region, bool frame, bool fill);
  // From the first colour to the second, top to bottom for direction 1
  // (GRADIENT_FILL_RECT_V), else left to right.
  void DrawGradient(const CGRect& rect, const RGBColor& first, const RGBColor& second, unsigned long direction);
  // The colour word (0x00RRGGBB) of the pixel; CLR_INVALID outside the
  // DC's pixels.
  COLORREF GetPixel(long x, long y);
  // Paints the pixel in the colour's low 24 bits and answers the colour
  // the pixel then holds; CLR_INVALID, painting nothing, outside the DC's
  // pixels or clip and through a hidden window.
  COLORREF SetPixel(long x, long y, COLORREF colour);
  // The gradient's shading function: info is the two colours.
  static void GradientLinear(void* info, const CGFloat* in, CGFloat* out);
  // FrameRect and FrameRgn: a frame in the brush's colour with a pen of the
  // given width, drawn only while a pen other than the null pen is
  // selected.
  void FrameRectInBrushColour(const CGRect& rect);
  void FrameRegionWithWidth(const CHRegion* region, int width);

  // Blits. The pixel-combining raster operations (and kMaskRop, which
  // makes a mask: black where the source has the source DC's background
  // colour, white elsewhere) combine pixel by pixel without scaling;
  // every other operation copies, scaling to the destination rectangle.
  // Both rectangles are top-down pixel coordinates of their bitmaps; what
  // lies outside either bitmap or the DC's clip is left alone.
  static constexpr unsigned long kMaskRop = 17;
  // Whether the raster operation combines pixels (and so never scales).
  static bool CombinesPixels(unsigned long rop);
  static constexpr uint32_t mColourBlack = 0xFF000000u;
  static constexpr uint32_t mColourWhite = 0xFFFFFFFFu;
  void DrawBitmap(CHDeviceContext* source, CHBitmap* bitmap, const CGRect& sourceRect, const CGRect& destRect,
                  unsigned long rop);
  // The bitmap to copy from: the selected bitmap, or with live, for a
  // window DC, a snapshot of the window's current pixels.
  CHBitmap* GetBitmap(bool live);
  // The snapshot of a window DC's pixels: one bitmap for the program,
  // made again when the window's size changes; null when none can be made.
  CHBitmap* UpdateWindowBitmap();

  // A window DC's clip as GetDCEx sets it: the visible region of the
  // window (client area, children cut out), its whole frame (a child's cut
  // to its parent's visible client area), or the visible region of its
  // parent (moved into the window's client space).
  enum class ClipSource { kVisible, kWholeWindow, kParent };
  void SetClipFromWindow(ClipSource source);

  // The print session's calls: 0 or its error.
  static OSStatus BeginPrintingDocument();
  static OSStatus EndPrintingDocument();
  static OSStatus BeginPrintingPage();
  static OSStatus EndPrintingPage();
  static CPrintDialog& GetPrintDialog();

  // Makes the default objects when there are none; ResetDefaultState has
  // DCs made afterwards take the stock objects afresh.
  static void CreateDefaults();
  static void ResetDefaultState();

  void DoMessage(unsigned long message, void* parameter) override;

 private:
  struct DCState {
    bool nullBrush = false;
    bool nullPen = false;
    CHBitmap* bitmap = nullptr;
    CHBrush* brush = nullptr;
    CHFont* font = nullptr;
    CHPen* pen = nullptr;
    CHPalette* palette = nullptr;
    CHRegion* clip = nullptr;
    int mapMode = 1;         // MM_TEXT
    int backgroundMode = 2;  // OPAQUE
    UINT textAlign = 0;
    COLORREF backgroundColour = 0xFFFFFF;
    COLORREF textColour = 0;
  };

  void InitialiseSelf(CHWindow* window, const CDisplayRef* display, bool client);
  DCState& Current() { return mStates.front(); }
  const DCState& Current() const { return mStates.front(); }
  static void RetainObjects(const DCState& state);
  // Retains what a copied state holds and gives it a clip of its own.
  static void Adopt(DCState& state);
  static void Abandon(DCState& state);
  template <typename Value>
  static Value Exchange(Value& field, Value value) {
    const Value old = field;
    field = value;
    return old;
  }
  // Limits the next lock of the selected bitmap to what drawing can touch.
  void LimitLockToDrawing(CHBitmap& bitmap, bool flip, const CGRect* touched, const CGRect* untouched) const;
  // Begins drawing into a window's root port; false when it reaches nothing.
  bool BeginWindowDrawing(CGPoint& offset);
  bool BeginPrinterDrawing();
  // The open page's PDF context, its state saved, counting in the page's
  // dots from the top-left corner and cut to the clip's bounds; null when
  // no page is open. CGContextRestoreGState ends it.
  CGContextRef BeginPageContext();
  void DrawStringOnPage(const CHFont& font, const CString& text, const CGRect& rect, unsigned long format);
  struct FramePen {
    COLORREF colour;
    int width;
    bool dotted;
  };
  FramePen SelectedFramePen() const;
  COLORREF BrushColour() const;
  void DrawRectWith(const CGRect& rect, const FramePen* frame, bool fill, long rop);
  void DrawRegionWith(const CHRegion* region, const int* frameWidth, bool fill);
  void DrawLockedBitmap(CHDeviceContext* source, CHBitmap* bitmap, CHBitmap* destination, const Rect& sourceRows,
                        const Rect& destRect, unsigned long rop, bool flip);
  void DrawBitmapSimple(CGrafPtr source, const Rect& sourceRect, const Rect& destRect);
  void DrawBitmapComplex(CHDeviceContext* sourceDC, CGrafPtr source, const Rect& sourceRect, const Rect& destRect,
                         unsigned long rop);
  void ClipPort(const CGPoint& offset);
  // Stores into the region the visible client area of the window's parent,
  // in the window's frame space, or its client space when asked.
  void StoreParentsClientArea(const CHWindow& parent, CHRegion* into, bool client) const;
  // Cuts the clip, in the window's frame space, to the visible client area
  // of the window's parent: a child never draws outside its parent, frame
  // included.
  void CutToParentsClientArea();
  int DeviceWidth(bool horizontal) const;

  CHWindow* mWindow = nullptr;
  bool mWindowGone = false;
  CDisplayRef mDisplay;
  bool mPrinter = false;
  CHRegion* mBaseRegion = nullptr;
  bool mFirstClipRemembered = false;
  std::size_t mFirstClipDepth = 0;  // the number of states when it was remembered
  POINT mPenPosition{0, 0};
  POINT mWindowOrigin{0, 0};
  bool mClient = true;
  std::list<DCState> mStates;
  std::optional<StSaveQDPort> mPortGuard;
  std::optional<StSaveQDGWorld> mOffscreenGuard;
  std::optional<StSaveQDClip> mClipGuard;
  std::optional<StSaveQDColours> mColourGuard;
  CHBitmap* mLockedBitmap = nullptr;
  bool mDrawing = false;

  static CHBitmap* mDefaultBitmap;
  static CHBrush* mDefaultBrush;
  static CHFont* mDefaultFont;
  static CHPen* mDefaultPen;
  static CHPalette* mDefaultPalette;
  static CHRegion* mScratchRegion;
  static CHBitmap* mScreenBitmap;
};
