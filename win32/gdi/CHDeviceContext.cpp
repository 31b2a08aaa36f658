/*
 * Keeps the state a Win32 device context draws with (bitmap, brush, pen, font, palette and clip)
 * on a stack, and sets up QuickDraw for each drawing to a window, an offscreen bitmap or the
 * printer. A drawing is bracketed by BeginDrawing, which makes a port current, clips it and sets
 * its colours, and EndDrawing, which undoes this in an order that matters. Each state on the stack
 * holds its own references to its objects and its own copy of the clip. The default objects, the
 * selection counts and the print dialog are shared by all DCs.
 */
#include "CHDeviceContext.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "CGraphicsUtilities.h"
#include "CHBitmap.h"
#include "CHFont.h"
#include "CHGdiObjects.h"
#include "CHRegion.h"
#include "CHWindow.h"
#include "CPrintDialog.h"
#include "CWindowManager.h"
#include "StRegion.h"
#include "WinDeviceContexts.h"

// Null until the first DC is made. mDefaultBitmap also tells CreateDefaults whether the others are
// set, so it is the one ResetDefaultState clears.
CHBitmap* CHDeviceContext::mDefaultBitmap = nullptr;
CHBrush* CHDeviceContext::mDefaultBrush = nullptr;
CHFont* CHDeviceContext::mDefaultFont = nullptr;
CHPen* CHDeviceContext::mDefaultPen = nullptr;
CHPalette* CHDeviceContext::mDefaultPalette = nullptr;
CHRegion* CHDeviceContext::mScratchRegion = nullptr;

namespace {

// The widest clip a new state starts with.
constexpr RECT kWidestClip{-32767, -32767, 32767, 32767};
constexpr double kPrinterDotsPerInch = 300.0;
constexpr int kScreenDotsPerInch = 72;
constexpr double kPointsPerInch = 72.0;
constexpr int kWindowDepth = 32;
constexpr int kLeastReportedDepth = 16;
constexpr int kObjectKinds = 255;

// The cast is unchecked: the caller must name the class that belongs to the stock index.
template <typename Object>
Object* StockObject(int index) {
  return static_cast<Object*>(CHObject::FromHandle(GetStockObject(index)));
}

// The references the states of all DCs hold, by object.
std::unordered_map<const CHObject*, uint32_t>& Selections() {
  static std::unordered_map<const CHObject*, uint32_t> selections;
  return selections;
}

// Counts the reference per object beside the object's own count, so that CountSelections can tell
// selections from other owners. Pair it with ReleaseObject.
void RetainObject(CHObject* object) {
  if (object == nullptr) return;
  object->Retain();
  ++Selections()[object];
}

// The entry goes before Release, which may destroy the object: a later object at the same address
// must not inherit its count. An object without an entry, such as a state's clip, is only
// released.
void ReleaseObject(CHObject* object) {
  if (object == nullptr) return;
  const auto held = Selections().find(object);
  if (held != Selections().end() && --held->second == 0) Selections().erase(held);
  object->Release();
}

// Retains the new object, lets the old one go, and stores the new one.
template <typename Object>
void Replace(Object*& slot, Object* object) {
  // Retaining first matters when the object is already in the slot: releasing it first could drop
  // its last reference and leave the slot pointing at a destroyed object.
  RetainObject(object);
  ReleaseObject(slot);
  slot = object;
}

// The top byte of a COLORREF is not alpha, so it is replaced by full opacity: 0x02112233 is
// converted as 0xFF112233.
RGBColor QuickDrawColour(COLORREF colour) {
  RGBColor converted{};
  CGraphicsUtilities::ConvertColour(0xFF000000 | (colour & 0x00FFFFFF), converted);
  return converted;
}

// The caller owns the copy through the reference it was created with, and must release it.
CHRegion* CopyOfRegion(const CHRegion& region) {
  auto* copy = new CHRegion(RECT{0, 0, 0, 0});
  copy->Combine(&region, nullptr, RGN_COPY);
  return copy;
}

}  // namespace

CHDeviceContext::CHDeviceContext(CHWindow* window, bool client) : CHObject(kHandleDeviceContext, CString()) {
  InitialiseSelf(window, nullptr, client);
}

CHDeviceContext::CHDeviceContext(const CDisplayRef& display) : CHObject(kHandleDeviceContext, CString()) {
  InitialiseSelf(nullptr, &display, true);
}

// The resolution is set on the shared print dialog, so it holds for every printer DC, and GetCaps
// and DeviceWidth read it back from there.
CHDeviceContext::CHDeviceContext(PrinterTag) : CHObject(kHandleDeviceContext, CString()) {
  InitialiseSelf(nullptr, nullptr, true);
  mPrinter = true;
  GetPrintDialog().SetResolution(PMResolution{kPrinterDotsPerInch, kPrinterDotsPerInch});
}

// An unfinished drawing is ended first, because it may still have a bitmap locked that the states
// below hold the last reference to.
CHDeviceContext::~CHDeviceContext() {
  if (mDrawing) EndDrawing();
  for (DCState& state : mStates) Abandon(state);
  mBaseRegion->Release();
}

CHDeviceContext* CHDeviceContext::FromHandle(HDC dc) {
  return static_cast<CHDeviceContext*>(CHObject::FromHandle(dc, kHandleDeviceContext));
}

// The defaults must exist before the first state is filled in. That state stays at the bottom of
// the stack until the DC is destroyed, since PopState refuses to remove it.
void CHDeviceContext::InitialiseSelf(CHWindow* window, const CDisplayRef* display, bool client) {
  CreateDefaults();
  if (mScratchRegion == nullptr) mScratchRegion = new CHRegion(RECT{0, 0, 0, 0});
  mWindow = window;
  if (window != nullptr) window->AddListener(this);
  if (display != nullptr) mDisplay = *display;
  mBaseRegion = new CHRegion(RECT{0, 0, 0, 0});
  mClient = client;
  DCState initial;
  initial.bitmap = mDefaultBitmap;
  initial.brush = mDefaultBrush;
  initial.font = window != nullptr && window->GetFont() != nullptr ? window->GetFont() : mDefaultFont;
  initial.pen = mDefaultPen;
  initial.palette = mDefaultPalette;
  RetainObjects(initial);
  // Set after RetainObjects because the clip is not counted as a selection: the state owns it
  // through its creation reference alone.
  initial.clip = new CHRegion(kWidestClip);
  mStates.push_front(initial);
}

void CHDeviceContext::RetainObjects(const DCState& state) {
  RetainObject(state.bitmap);
  RetainObject(state.brush);
  RetainObject(state.font);
  RetainObject(state.pen);
  RetainObject(state.palette);
}

// Turns a plain copy of a state, which still shares its source's pointers, into an independent
// one. The clip is duplicated rather than shared because it is changed in place, which would
// otherwise alter the saved state too.
void CHDeviceContext::Adopt(DCState& state) {
  RetainObjects(state);
  state.clip = CopyOfRegion(*state.clip);
}

// The pointers are left as they were, so the state must be dropped or overwritten right after.
void CHDeviceContext::Abandon(DCState& state) {
  ReleaseObject(state.bitmap);
  ReleaseObject(state.brush);
  ReleaseObject(state.font);
  ReleaseObject(state.pen);
  ReleaseObject(state.palette);
  ReleaseObject(state.clip);
}

// Does its work for the first DC, and again for the next DC made after ResetDefaultState. The
// bitmap is one 32-bit pixel with its own zeroed storage.
void CHDeviceContext::CreateDefaults() {
  if (mDefaultBitmap != nullptr) return;
  tagBITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  mDefaultBitmap = new CHBitmap(&info, nullptr, true, nullptr, nullptr, 0, 4);
  mDefaultBitmap->SetReleasable(false);
  mDefaultBrush = StockObject<CHBrush>(BLACK_BRUSH);
  mDefaultFont = StockObject<CHFont>(SYSTEM_FONT);
  mDefaultPen = StockObject<CHPen>(BLACK_PEN);
  mDefaultPalette = StockObject<CHPalette>(DEFAULT_PALETTE);
  CImageBuffer::InitialiseTables();
}

// The old default bitmap stays with the DCs that hold it; it is never
// destroyed, as they may still draw into it.
void CHDeviceContext::ResetDefaultState() { mDefaultBitmap = nullptr; }

// Counts states, not DCs: a brush selected in one DC counts 1, and 2 after PushState, because the
// saved state holds it as well.
uint32_t CHDeviceContext::CountSelections(const CHObject* object) {
  const auto held = Selections().find(object);
  return held != Selections().end() ? held->second : 0;
}

void CHDeviceContext::SetBitmap(CHBitmap* bitmap) { Replace(Current().bitmap, bitmap); }

void CHDeviceContext::SetBrush(CHBrush* brush) {
  Replace(Current().brush, brush);
  // The flag lives in the state, so PushState and PopState save and restore it with the brush. A
  // null pointer is not the null brush and leaves it false.
  Current().nullBrush = brush != nullptr && brush == StockObject<CHBrush>(NULL_BRUSH);
}

void CHDeviceContext::SetPen(CHPen* pen) {
  Replace(Current().pen, pen);
  Current().nullPen = pen != nullptr && pen == StockObject<CHPen>(NULL_PEN);
}

void CHDeviceContext::SetFont(CHFont* font) { Replace(Current().font, font); }

void CHDeviceContext::SetPalette(CHPalette* palette) { Replace(Current().palette, palette); }

// The first change stores the clip in force until then as the base region, which ClipPort
// intersects with later clips so they cannot draw outside it. Selecting a region equal to the base
// ends this, and the next change starts anew. The base must be copied before the last line
// overwrites the clip.
void CHDeviceContext::SetClipRegion(const CHRegion* region) {
  if (region == nullptr) return;
  if (!mFirstClipRemembered) {
    mFirstClipRemembered = true;
    // Lets PopState see when this change is undone: made with 2 states on the stack, it is
    // forgotten once only 1 is left.
    mFirstClipDepth = mStates.size();
    mBaseRegion->Combine(Current().clip, nullptr, RGN_COPY);
  } else if (EqualRgn(region->GetRegionRef(), mBaseRegion->GetRegionRef())) {
    mFirstClipRemembered = false;
    SetEmptyRgn(mBaseRegion->GetRegionRef());
  }
  Current().clip->Combine(region, nullptr, RGN_COPY);
}

void CHDeviceContext::PushState() {
  DCState copy = Current();
  Adopt(copy);
  mStates.push_front(copy);
}

void CHDeviceContext::PopState() {
  // The last state stays, so an unmatched pop does nothing and there is a current state for the
  // other methods.
  if (mStates.size() <= 1) return;
  Abandon(mStates.front());
  mStates.pop_front();
  // Back in a state saved before the first clip change, the clip the DC was
  // made with is selected again: the base region goes with the change.
  if (mFirstClipRemembered && mStates.size() < mFirstClipDepth) {
    mFirstClipRemembered = false;
    SetEmptyRgn(mBaseRegion->GetRegionRef());
  }
}

// Gives the height when horizontal is false. A window is measured by its whole frame, even for a
// client DC.
int CHDeviceContext::DeviceWidth(bool horizontal) const {
  if (mWindow != nullptr) {
    CGRect frame{};
    mWindow->GetFrame(frame, false);
    return static_cast<int>(horizontal ? frame.size.width : frame.size.height);
  }
  if (mPrinter) {
    // The paper in the page's points, counted in the page's dots.
    PMRect paper{};
    // Zero when the page format has no paper size to give. Otherwise paper 612 points wide at 300
    // dots per inch gives 612 * 300 / 72 = 2550 dots.
    if (PMGetAdjustedPaperRect(GetPrintDialog().GetPageFormat(), &paper) != 0) return 0;
    const PMResolution resolution = GetPrintDialog().GetResolution();
    return static_cast<int>(horizontal ? (paper.right - paper.left) * resolution.hRes / kPointsPerInch
                                       : (paper.bottom - paper.top) * resolution.vRes / kPointsPerInch);
  }
  return horizontal ? mDisplay.GetWidth() : mDisplay.GetHeight();
}

int CHDeviceContext::GetCaps(int index) const {
  switch (index) {
    case HORZRES: return DeviceWidth(true);
    case VERTRES: return DeviceWidth(false);
    case BITSPIXEL:
      if (IsWindowDC()) return kWindowDepth;
      // A display of 8 bits is reported as 16.
      return std::max<int>(mDisplay.GetDepth(), kLeastReportedDepth);
    case PLANES:
    case NUMCOLORS: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMMARKERS:
    case NUMFONTS: return kObjectKinds;
    case LOGPIXELSX:
    case LOGPIXELSY: {
      if (!mPrinter) return kScreenDotsPerInch;
      const PMResolution resolution = GetPrintDialog().GetResolution();
      return static_cast<int>(index == LOGPIXELSX ? resolution.hRes : resolution.vRes);
    }
    default: return 0;
  }
}

// A window that has died is told from a DC made without one by mWindowGone, as mWindow is null in
// both cases.
bool CHDeviceContext::CanDraw() const {
  if (mWindowGone) return false;
  if (mWindow != nullptr && !mWindow->IsVisible(true)) return false;
  return Current().clip->GetType() != NULLREGION;
}

// Writes the current state's clip directly, without SetClipRegion, so the base region is neither
// set nor cleared. A DC without a window keeps its clip.
void CHDeviceContext::SetClipFromWindow(ClipSource source) {
  if (mWindow == nullptr) return;
  const HRGN clip = static_cast<HRGN>(Current().clip->GetHandle());
  switch (source) {
    case ClipSource::kWholeWindow: {
      CGRect frame{};
      mWindow->GetFrame(frame, false);
      if (mWindow->IsVisible(true)) {
        Current().clip->Set(RECT{0, 0, static_cast<LONG>(frame.size.width), static_cast<LONG>(frame.size.height)});
        // The rectangle just set is in frame coordinates, with the window's corner at 0, 0, which
        // is the space the cut works in.
        CutToParentsClientArea();
      } else {
        SetEmptyRgn(Current().clip->GetRegionRef());
      }
      break;
    }
    case ClipSource::kParent: {
      CHWindow* parent = mWindow->GetParent();
      if (parent == nullptr) {
        mWindow->CalculateVisibleRegion(clip, true, true);
        break;
      }
      StoreParentsClientArea(*parent, Current().clip, true);
      break;
    }
    case ClipSource::kVisible: mWindow->CalculateVisibleRegion(clip, true, true); break;
  }
}

// The client flag chooses the target space: the window's client area when true, its frame when
// false.
void CHDeviceContext::StoreParentsClientArea(const CHWindow& parent, CHRegion* into, bool client) const {
  parent.CalculateVisibleRegion(static_cast<HRGN>(into->GetHandle()), true, false);
  // From the parent's client space into the window's frame or client space.
  CGRect parentClient{}, parentFrame{}, frame{};
  parent.GetFrame(parentClient, true);
  parent.GetFrame(parentFrame, false);
  mWindow->GetFrame(frame, false);
  CGPoint own{0, 0};
  if (client) mWindow->GetClientOffset(own);
  // With the parent's frame at x 100, its client area at 104 and the window's frame at 10, the
  // region moves by 104 - 100 - 10 = -6: column 6 of the parent's client area is the window's
  // column 0. A client offset of 2 makes it -8.
  into->Offset(static_cast<int>(parentClient.origin.x - parentFrame.origin.x - frame.origin.x - own.x),
               static_cast<int>(parentClient.origin.y - parentFrame.origin.y - frame.origin.y - own.y));
}

void CHDeviceContext::CutToParentsClientArea() {
  const CHWindow* parent = mWindow->GetParent();
  if (parent == nullptr) return;
  auto* parentArea = new CHRegion(RECT{0, 0, 0, 0});
  StoreParentsClientArea(*parent, parentArea, false);
  Current().clip->Combine(Current().clip, parentArea, RGN_AND);
  parentArea->Release();
}

// Returns the locked bitmap, or null for a window, the printer or a bitmap that gave no port.
// Adding offset to DC coordinates gives port coordinates. The port is chosen first because the
// clip and colours then apply to whichever port is current. Each call needs an EndDrawing.
CHBitmap* CHDeviceContext::BeginDrawing(CGPoint& offset, COLORREF foreground, COLORREF background, bool flip,
                                        const CGRect* touched, const CGRect* untouched) {
  mDrawing = true;
  offset = CGPoint{0, 0};
  bool clip = true;
  if (mPrinter) {
    clip = BeginPrinterDrawing();
  } else if (IsWindowDC()) {
    clip = BeginWindowDrawing(offset);
  } else {
    CHBitmap* bitmap = Current().bitmap;
    // Must precede LockBitmap, as the limits apply to the next lock only.
    LimitLockToDrawing(*bitmap, flip, touched, untouched);
    const GWorldPtr port = bitmap->LockBitmap(false, flip);
    mOffscreenGuard.emplace(nullptr);
    if (port != nullptr) {
      mLockedBitmap = bitmap;
      SetGWorld(port, nullptr);
    } else {
      // Unlocking after a failed lock clears the limits set above, which would otherwise restrict
      // the bitmap's next lock.
      bitmap->UnlockBitmap();
      SetGWorld(nullptr, nullptr);
      clip = false;
    }
  }
  if (clip) ClipPort(offset);
  // Subtracted only after ClipPort has used the offset, since the clip ignores the window origin.
  // With a client offset of 8 and an origin of 20 the offset becomes -12, so DC column 20 lands on
  // port column 8.
  offset.x -= mWindowOrigin.x;
  offset.y -= mWindowOrigin.y;
  const RGBColor fore = QuickDrawColour(foreground);
  const RGBColor back = QuickDrawColour(background);
  mColourGuard.emplace(&fore, &back);
  return mLockedBitmap;
}

namespace {

// The device pixels of a rectangle in DC coordinates: all it covers when
// outward, only those it covers whole otherwise. A rectangle of negative
// width or height spans from its far edge.
RECT DevicePixels(const CGRect& rect, const POINT& origin, bool outward) {
  // Clamping comes before the cast because converting a double that LONG cannot hold is undefined.
  // The limit lies well beyond the largest bitmap side, 32767.
  const auto device = [](double value, double from, bool up) {
    const double placed = up ? std::ceil(value - from) : std::floor(value - from);
    return static_cast<LONG>(std::clamp(placed, -65536.0, 65536.0));
  };
  const double x0 = rect.origin.x, x1 = x0 + rect.size.width;
  const double y0 = rect.origin.y, y1 = y0 + rect.size.height;
  // Columns 10.5 to 14.5 become 10 to 15 outward and 11 to 14 inward, so a pixel only partly
  // inside the untouched area still counts as drawn.
  return RECT{device(std::min(x0, x1), origin.x, !outward), device(std::min(y0, y1), origin.y, !outward),
              device(std::max(x0, x1), origin.x, outward), device(std::max(y0, y1), origin.y, outward)};
}

}  // namespace

// Nothing is drawn outside the clip region, nor outside the drawing's own
// box when it is known: only that area of the bitmap is presented, so a
// bitmap drawn through a 32-bit copy converts only it for drawing and back,
// less the rectangle the drawing leaves alone.
void CHDeviceContext::LimitLockToDrawing(CHBitmap& bitmap, bool flip, const CGRect* touched,
                                         const CGRect* untouched) const {
  RECT area{};
  Current().clip->GetBounds(area);
  // With an empty clip the lock is left unlimited; the clip itself keeps the drawing out.
  if (area.right <= area.left || area.bottom <= area.top) return;
  if (touched != nullptr) {
    const RECT box = DevicePixels(*touched, mWindowOrigin, true);
    area = RECT{std::max(area.left, box.left), std::max(area.top, box.top), std::min(area.right, box.right),
                std::min(area.bottom, box.bottom)};
  }
  RECT skipped = untouched != nullptr ? DevicePixels(*untouched, mWindowOrigin, false) : RECT{0, 0, 0, 0};
  if (!flip && bitmap.IsBottomUp()) {
    // The lock presents the rows in memory order: the bottom row first.
    const LONG height = static_cast<LONG>(bitmap.GetHeight());
    // Top and bottom change places: in a bitmap 100 rows high, rows 10 to 30 become rows 70 to 90.
    area = RECT{area.left, height - area.bottom, area.right, height - area.top};
    skipped = RECT{skipped.left, height - skipped.bottom, skipped.right, height - skipped.top};
  }
  bitmap.LimitNextLockTo(area.left, area.top, area.right, area.bottom);
  bitmap.SkipInNextLock(skipped.left, skipped.top, skipped.right, skipped.bottom);
}

// Returns whether the caller should still apply the DC's clip. The offset leads from the DC's
// origin to the port's, with the client offset added for a client DC.
bool CHDeviceContext::BeginWindowDrawing(CGPoint& offset) {
  mPortGuard.emplace();
  if (mWindow == nullptr) {
    // The window has gone: no port is current, so nothing is drawn.
    SetGWorld(nullptr, nullptr);
    return false;
  }
  mWindow->EstablishPort();
  offset = mWindow->GetRootOffset();
  if (mClient) {
    CGPoint client{};
    mWindow->GetClientOffset(client);
    offset.x += client.x;
    offset.y += client.y;
  }
  // A window locked against updates gets an empty clip, and false keeps ClipPort from replacing
  // it.
  if (mWindow == CWindowManager::GetWindowManager().GetUpdateLock()) {
    const Rect nothing{0, 0, 0, 0};
    mClipGuard.emplace(nothing);
    return false;
  }
  return true;
}

bool CHDeviceContext::BeginPrinterDrawing() {
  mPortGuard.emplace();
  CGrafPtr port = nullptr;
  const OSStatus status = PMSessionGetQuickDrawPort(GetPrintDialog().GetPrintSession(), &port);
  if (status != 0 || port == nullptr) {
    SetGWorld(nullptr, nullptr);
    return false;
  }
  SetPort(port);
  return true;
}

// Gives a Core Graphics context scaled so that drawing uses the DC's dots, counted down from the
// paper's top. It saves the graphics state, so the caller must restore it when done; null means
// nothing was saved. A page must have been begun.
CGContextRef CHDeviceContext::BeginPageContext() {
  CPrintDialog& dialog = GetPrintDialog();
  const PMResolution resolution = dialog.GetResolution();
  PMRect paper{};
  CGContextRef page = nullptr;
  // The resolutions are divisors below, so zero is refused here.
  if (resolution.hRes <= 0 || resolution.vRes <= 0 || PMGetAdjustedPaperRect(dialog.GetPageFormat(), &paper) != 0 ||
      PMSessionGetCGGraphicsContext(dialog.GetPrintSession(), &page) != 0 || page == nullptr) {
    return nullptr;
  }
  CGContextSaveGState(page);
  // Core Graphics counts upwards from the bottom in points. On paper 792 points high at 300 dots
  // per inch, dot row 300 lands at 792 - 300 * 72 / 300 = 720, one inch below the top.
  CGContextTranslateCTM(page, 0, static_cast<CGFloat>(paper.bottom - paper.top));
  CGContextScaleCTM(page, static_cast<CGFloat>(kPointsPerInch / resolution.hRes),
                    static_cast<CGFloat>(-kPointsPerInch / resolution.vRes));
  // Only the clip's bounding box is used, so gaps inside a complex region are not clipped out.
  RECT clip{};
  Current().clip->GetBounds(clip);
  CGContextClipToRect(page, CGRectMake(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
  return page;
}

// The clip is in device coordinates: the window origin does not move it.
void CHDeviceContext::ClipPort(const CGPoint& offset) {
  StRegion clip;
  const RgnHandle selected = Current().clip->GetRegionRef();
  // An empty base region means that no clip change is remembered. Otherwise a clip of columns 0 to
  // 100 with a base of 20 to 200 leaves 20 to 100, which an offset of 8 moves to 28 to 108.
  if (EmptyRgn(mBaseRegion->GetRegionRef())) {
    CopyRgn(selected, clip);
  } else {
    SectRgn(selected, mBaseRegion->GetRegionRef(), clip);
  }
  OffsetRgn(clip, static_cast<int16_t>(offset.x), static_cast<int16_t>(offset.y));
  mClipGuard.emplace(static_cast<RgnHandle>(clip));
}

// Colours and clip are put back while the port they belong to is still current and the bitmap
// still locked; only then is the bitmap unlocked and the earlier port restored. Guards that were
// not set are skipped, so one sequence serves windows, bitmaps and the printer.
void CHDeviceContext::EndDrawing() {
  mColourGuard.reset();
  mClipGuard.reset();
  if (mLockedBitmap != nullptr) {
    mLockedBitmap->UnlockBitmap();
    mLockedBitmap = nullptr;
  }
  mOffscreenGuard.reset();
  mPortGuard.reset();
  mDrawing = false;
}

// Forgets the window when it dies, so that later calls do not follow a dangling pointer; CanDraw
// is false from then on.
void CHDeviceContext::DoMessage(unsigned long message, void* parameter) {
  if (message != kWindowDiesMessage || parameter != mWindow) return;
  mWindow = nullptr;
  mWindowGone = true;
}

// Created on first use and kept for the whole run, so session, settings, page format and
// resolution carry over between the printing calls.
CPrintDialog& CHDeviceContext::GetPrintDialog() {
  static CPrintDialog dialog;
  return dialog;
}

// Starts a print job: the session must exist before the document, and each page is then begun and
// ended before EndPrintingDocument. When no session can be made, its error is returned and no
// document is begun.
OSStatus CHDeviceContext::BeginPrintingDocument() {
  CPrintDialog& dialog = GetPrintDialog();
  const OSStatus made = dialog.CreateSession();
  if (made != 0) return made;
  return PMSessionBeginCGDocument(dialog.GetPrintSession(), dialog.GetPrintSettings(), dialog.GetPageFormat());
}

OSStatus CHDeviceContext::EndPrintingDocument() { return PMSessionEndDocument(GetPrintDialog().GetPrintSession()); }

OSStatus CHDeviceContext::BeginPrintingPage() {
  CPrintDialog& dialog = GetPrintDialog();
  return PMSessionBeginPage(dialog.GetPrintSession(), dialog.GetPageFormat(), nullptr);
}

OSStatus CHDeviceContext::EndPrintingPage() { return PMSessionEndPage(GetPrintDialog().GetPrintSession()); }
