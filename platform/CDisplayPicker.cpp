/*
 * Draws the accepted displays as a small map of the desktop and lets the user pick one by click or
 * Tab. The constructor builds the display list and then the rectangles from it, in the same order,
 * so that mSelectedIndex serves for both. A click copies the selection into mCurrentDisplay and
 * applies it at once, whereas Tab only moves the selection until CopyFromControls is called. The
 * settings methods work on mCurrentDisplay and compare it with the display found at loading.
 */
#include "CDisplayPicker.h"

#include <algorithm>

#include "CDisplayManager.h"
#include "CFile.h"
#include "CFileUtilities.h"
#include "CGDirectDisplay.h"
#include "CMathUtilities.h"
#include "CSimpleControls.h"
#include "Controls.h"
#include "QDShapes.h"
#include "StSaveQD.h"

namespace {

constexpr short kLabelHeight = 40;
constexpr short kCorner = 4;
const RGBColor kSelectableFill{0x5200, 0x8A00, 0xCC00}, kUnselectableFill{0x5555, 0x5555, 0x5555},
    kWhite{0xFFFF, 0xFFFF, 0xFFFF}, kMenuBarLine{0x4444, 0x4444, 0x4444}, kBlack{0, 0, 0}, kRed{0xFFFF, 0, 0},
    kSelectionFrame{0, 0, 0x4444};

// The right and bottom edges are outside, so a point on the edge shared by two neighbouring
// displays belongs to only one of them.
bool Contains(const Rect& rect, Point point) {
  return point.h >= rect.left && point.h < rect.right && point.v >= rect.top && point.v < rect.bottom;
}

Rect Inset(const Rect& rect, short by) {
  return Rect{static_cast<short>(rect.top + by), static_cast<short>(rect.left + by), static_cast<short>(rect.bottom - by),
              static_cast<short>(rect.right - by)};
}

Rect Union(const Rect& a, const Rect& b) {
  return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}

}  // namespace

CDisplayPicker::CDisplayPicker(OpaqueWindowPtr* window, const CRect& bounds, const CString& title,
                               const CString& label, Validator validator, void* userData)
    : COptionsPanel(window, bounds, title), mValidator(validator), mValidatorData(userData) {
  FSSpec application{};
  // The icon is asked for only when the file specification was filled in. If either call fails the
  // icon stays null, and drawing falls back to a red frame.
  if (CFileUtilities::GetApplicationFile().GetFSSpec(application) != noErr ||
      GetIconRefFromFile(&application, &mApplicationIcon, nullptr) != noErr) {
    mApplicationIcon = nullptr;
  }
  mLabelRect = bounds;
  mLabelRect.bottom = static_cast<short>(bounds.top + kLabelHeight);
  mLabel = new CStaticText(window, mLabelRect, label, nullptr);
  AddSubControl(mLabel);
  mLabel->SetLayoutOptions(11, 11, 20, 20, 20, 20);
  // The order matters: the rectangles need both the display list and the label's height.
  BuildDisplayList();
  BuildRectList();
}

CDisplayPicker::~CDisplayPicker() {
  if (mApplicationIcon != nullptr) ReleaseIconRef(mApplicationIcon);
}

void CDisplayPicker::BuildDisplayList() {
  for (GDHandle device = DMGetFirstScreenDevice(true); device != nullptr; device = DMGetNextScreenDevice(device, true)) {
    DisplayIDType id = 0;
    if (DMGetDisplayIDByGDevice(device, &id, false) != noErr) continue;
    const CDisplayRef display(device);
    // Without a validator no display is accepted, and the list stays empty.
    const bool accepted = mValidator != nullptr && mValidator(display, id, mValidatorData);
    if (accepted) mDisplayList.push_back(DisplayInfo{1, display});
  }
}

void CDisplayPicker::BuildRectList() {
  // Clearing first means that the early returns below leave no outdated rectangles to draw or hit.
  mRectList.clear();
  CRect area = GetControlBounds();
  area.top = static_cast<short>(area.top + (mLabelRect.bottom - mLabelRect.top) + 24);
  area.Inset(30, 30);
  const float width = static_cast<float>(area.right - area.left), height = static_cast<float>(area.bottom - area.top);
  if (mDisplayList.empty()) return;
  // Starting from a real display, not from an empty rectangle, keeps the point 0,0 from being
  // drawn into the union when no display lies there.
  Rect united = mDisplayList.front().display.GetBounds();
  for (const DisplayInfo& info : mDisplayList) {
    united = Union(united, info.display.GetBounds());
  }
  const float unitedWidth = static_cast<float>(united.right - united.left);
  const float unitedHeight = static_cast<float>(united.bottom - united.top);
  if (unitedWidth <= 0 || unitedHeight <= 0) return;
  // The height the map would have at full width decides which side limits it. In an area 340 wide
  // and 176 high, a 1000 by 1000 desktop would need 340, so the map becomes 176 by 176 and the 164
  // left over moves it 82 to the right. A 2000 by 1000 desktop needs only 170, so it keeps the
  // full width and moves down by 3.
  const float fittedHeight = width * (unitedHeight / unitedWidth);
  short targetWidth = 0, targetHeight = 0, slackH = 0, slackV = 0;
  if (height < fittedHeight) {
    targetHeight = static_cast<short>(height);
    targetWidth = static_cast<short>(height * (width / fittedHeight));
    slackH = static_cast<short>(width - static_cast<float>(targetWidth));
  } else {
    targetWidth = static_cast<short>(width);
    targetHeight = static_cast<short>(fittedHeight);
    slackV = static_cast<short>(height - fittedHeight);
  }
  CRect target(0, 0, targetWidth, targetHeight);
  target.OffsetBy(static_cast<short>(area.left + slackH / 2), static_cast<short>(area.top + slackV / 2));
  for (const DisplayInfo& info : mDisplayList) {
    Rect rect = info.display.GetBounds();
    // All displays are mapped from the same union to the same target, which keeps their relative
    // sizes and positions.
    MapRect(&rect, &united, &target);
    mRectList.push_back(RectInfo{rect, info.selectable});
    if (info.display.IsMainDisplay()) mMainRect = rect;
  }
}

void CDisplayPicker::SetControlBounds(const CRect& bounds) {
  // The base goes first because BuildRectList reads the new bounds back. Only the height of
  // mLabelRect is used there, so its old position does no harm.
  COptionsPanel::SetControlBounds(bounds);
  BuildRectList();
}

Rect CDisplayPicker::IconSquare(const Rect& innerFrame) {
  const int side = std::min(innerFrame.right - innerFrame.left, innerFrame.bottom - innerFrame.top);
  // The difference is held at 0 before it becomes unsigned, since a side under 20 would otherwise
  // wrap to a huge number. The edge is capped at 128; with a centre at 200 that gives a square
  // from 136 to 264.
  const UInt32 edge = std::min<UInt32>(CMathUtilities::NextPowerOf2(static_cast<UInt32>(std::max(side - 20, 0))) / 2, 128);
  const int centreH = innerFrame.left + (innerFrame.right - innerFrame.left) / 2;
  const int centreV = innerFrame.top + (innerFrame.bottom - innerFrame.top) / 2;
  const int half = static_cast<int>(edge / 2);
  return Rect{static_cast<short>(centreV - half), static_cast<short>(centreH - half),
              static_cast<short>(centreV - half + static_cast<int>(edge)), static_cast<short>(centreH - half + static_cast<int>(edge))};
}

void CDisplayPicker::DrawDisplay(const RectInfo& info) const {
  const Rect& rect = info.rect;
  RGBForeColor(info.selectable != 0 ? &kSelectableFill : &kUnselectableFill);
  PaintRoundRect(&rect, kCorner, kCorner);
  // The main display is recognised by its rectangle, which BuildRectList stored, and gets a menu
  // bar strip.
  if (rect == mMainRect) {
    ClipRect(&rect);  // the round rectangle's outline, as near as a rectangle clip goes
    const Rect menuBar{rect.top, rect.left, static_cast<short>(rect.top + 7), rect.right};
    RGBForeColor(&kWhite);
    PaintRect(&menuBar);
    RGBForeColor(&kMenuBarLine);
    MoveTo(rect.left, static_cast<short>(rect.top + 7));
    LineTo(rect.right, static_cast<short>(rect.top + 7));
    Rect portBounds{};
    GetPortBounds(GetWindowPort(GetWindowRef()), &portBounds);
    // Opens the clip to the whole port again, or the displays drawn next would be cut off at this
    // one.
    ClipRect(&portBounds);
  }
  // The outline comes after the fill and the menu bar so that neither covers it.
  RGBForeColor(&kBlack);
  FrameRoundRect(&rect, kCorner, kCorner);
  if (info.selectable == 0) {
    const short centreH = static_cast<short>(rect.left + (rect.right - rect.left) / 2);
    const short centreV = static_cast<short>(rect.top + (rect.bottom - rect.top) / 2);
    RGBForeColor(&kRed);
    PenSize(5, 5);
    MoveTo(static_cast<short>(centreH - 20), static_cast<short>(centreV - 20));
    LineTo(static_cast<short>(centreH + 20), static_cast<short>(centreV + 20));
    MoveTo(static_cast<short>(centreH + 20), static_cast<short>(centreV - 20));
    LineTo(static_cast<short>(centreH - 20), static_cast<short>(centreV + 20));
    // Without this the outlines drawn afterwards would be five pixels thick.
    PenNormal();
  }
}

void CDisplayPicker::HandleControlUserPaneDraw(SInt16) {
  StSaveQDColours saveColours(nullptr, nullptr);
  StSaveQDPort savePort(GetWindowRef());
  for (const RectInfo& info : mRectList) DrawDisplay(info);
  // A negative index means no selection, and it must be caught before the cast to an unsigned
  // index.
  if (mRectList.empty() || mSelectedIndex < 0 || mSelectedIndex >= static_cast<SInt16>(mRectList.size())) return;
  Rect frame = mRectList[static_cast<size_t>(mSelectedIndex)].rect;
  RGBForeColor(&kSelectionFrame);
  // Three nested one-pixel frames make a border three pixels thick just inside the outline. The
  // icon is then centred in what the last frame encloses.
  for (int i = 0; i < 3; ++i) {
    frame = Inset(frame, 1);
    FrameRect(&frame);
  }
  const Rect square = IconSquare(frame);
  if (mApplicationIcon != nullptr) {
    PlotIconRef(&square, kAlignNone, kTransformNone, kIconServicesNormalUsageFlag, mApplicationIcon);
  } else {
    RGBForeColor(&kRed);
    FrameRect(&square);
  }
}

void CDisplayPicker::RedrawControls() { UpdateControls(GetWindowRef(), nullptr); }

ControlPartCode CDisplayPicker::HandleControlUserPaneHitTest(Point where) {
  StSaveQDPort savePort(GetWindowRef());
  ControlPartCode part = 0;
  for (size_t i = 0; i < mRectList.size(); ++i) {
    const RectInfo& info = mRectList[i];
    // A click on the display already selected changes nothing and returns 0.
    if (!Contains(info.rect, where) || static_cast<SInt16>(i) == mSelectedIndex || info.selectable == 0) continue;
    mSelectedIndex = static_cast<SInt16>(i);
    RedrawControls();
    // This must come before SetScreenDevice, because it is what moves the new selection into
    // mCurrentDisplay.
    CopyFromControls(nullptr, 0);
    CDisplayManager::SetScreenDevice(mCurrentDisplay);
    CGDisplayRestoreColorSyncSettings();
    // Part codes start at 1, as 0 means that nothing was hit: the second display gives 2.
    part = static_cast<ControlPartCode>(i + 1);
  }
  return part;
}

ControlPartCode CDisplayPicker::HandleControlUserPaneKeyDown(SInt16, SInt16 charCode, SInt16 modifiers) {
  StSaveQDPort savePort(GetWindowRef());
  constexpr SInt16 kTab = 9, kShift = 0x200;
  if (charCode != kTab) return 0;
  const auto count = static_cast<SInt16>(mDisplayList.size());
  const bool anySelectable =
      std::any_of(mDisplayList.begin(), mDisplayList.end(), [](const DisplayInfo& info) { return info.selectable != 0; });
  // The loop below ends only on a selectable display, so it must not start without one; this also
  // keeps it from indexing an empty list.
  if (anySelectable) {
    do {
      // With three displays, Tab goes from 2 to 0 and Shift-Tab from 0 to 2. From -1, Tab gives 0
      // and Shift-Tab gives 2.
      if ((modifiers & kShift) == 0) {
        mSelectedIndex = static_cast<SInt16>(mSelectedIndex + 1 >= count ? 0 : mSelectedIndex + 1);
      } else {
        mSelectedIndex = static_cast<SInt16>(mSelectedIndex <= 0 ? count - 1 : mSelectedIndex - 1);
      }
    } while (mDisplayList[static_cast<size_t>(mSelectedIndex)].selectable == 0);
  }
  RedrawControls();
  return 1;
}

// Both start out equal, so HaveChanged is false until mCurrentDisplay moves to another display.
void CDisplayPicker::LoadSettings() { mCurrentDisplay = mSavedDisplay = CDisplayManager::GetScreenDevice(); }

bool CDisplayPicker::SaveSettings() {
  CDisplayManager::SetScreenDevice(mCurrentDisplay);
  return false;
}

// Changes only the setting; the selection on screen follows through CopyToControls and a redraw.
void CDisplayPicker::DefaultSettings() { mCurrentDisplay = CDisplayRef(GetMainDevice()); }

bool CDisplayPicker::HaveChanged() { return mSavedDisplay != mCurrentDisplay; }

bool CDisplayPicker::AreDefault() { return mCurrentDisplay.IsMainDisplay(); }

// When the current display is not in the list, the selection stays as it was.
void CDisplayPicker::CopyToControls() {
  for (size_t i = 0; i < mDisplayList.size(); ++i) {
    if (mDisplayList[i].display == mCurrentDisplay) {
      mSelectedIndex = static_cast<SInt16>(i);
      return;
    }
  }
}

// Neither argument is used, which is why the hit test can pass null and 0. With no valid
// selection, mCurrentDisplay keeps its value.
void CDisplayPicker::CopyFromControls(CControl*, UInt32) {
  if (mSelectedIndex >= 0 && mSelectedIndex < static_cast<SInt16>(mDisplayList.size())) {
    mCurrentDisplay = mDisplayList[static_cast<size_t>(mSelectedIndex)].display;
  }
}
