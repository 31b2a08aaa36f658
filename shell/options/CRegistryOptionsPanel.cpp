/*
 * Places registry-bound check boxes in rows and hands loading and saving on to them. The
 * constructor settles the column width and the top of the first row; each call that adds a box
 * then takes the next free row of its column and moves that column's top down, so the order of
 * calls is the order on screen. The separators are made hidden and appear once a box that needs
 * them is added, unless the panel was told to hide them.
 */
#include "CRegistryOptionsPanel.h"

#include <algorithm>

#include "CRegistryCheckBox.h"
#include "CSimpleControls.h"
#include "ViewLayout.h"

namespace {

constexpr int kMargin = 20;
constexpr int kCheckBoxHeight = 20;
constexpr int kRowStep = 28;
constexpr int kSeparatorThickness = 4;
constexpr int kRightColumnGap = 60;

short Width(const CRect& rect) { return static_cast<short>(rect.right - rect.left); }
short Height(const CRect& rect) { return static_cast<short>(rect.bottom - rect.top); }

}  // namespace

CRegistryOptionsPanel::CRegistryOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds, const CString& title,
                                             int headerHeight, bool hideSeparators, bool singleColumn)
    : COptionsPanel(window, bounds, title), mSingleColumn(singleColumn), mHideSeparators(hideSeparators) {
  const int width = Width(bounds);
  const int height = Height(bounds);
  // A header of 108 puts the first row at 148, which leaves room for the horizontal separator at
  // 128; without a header the rows start at the plain margin of 20.
  mLeftColumnTop = mRightColumnTop = headerHeight != 0 ? headerHeight + 40 : kMargin;
  mColumnWidth = singleColumn ? width - 40 : (width - 40) / 2;
  mCheckBoxTemplate = CRect(0, 0, static_cast<short>(mColumnWidth), kCheckBoxHeight);

  // Made even for a single column, so AddCheckBox can show it without a null check.
  mVerticalSeparator = new CSeparator(window, CRect(0, 0, kSeparatorThickness,
                                                    static_cast<short>(height - headerHeight - 40)));
  AddSubControl(mVerticalSeparator);
  mVerticalSeparator->SetLayoutOptions(shell::kBindLeft | shell::kStretchVertically,
                                       shell::kBindLeft | shell::kStretchVertically, width / 2,
                                       headerHeight + kMargin, 0, kMargin);
  mVerticalSeparator->SetVisible(false);
  if (headerHeight != 0) {
    mHorizontalSeparator = new CSeparator(window, CRect(0, 0, static_cast<short>(width - 40), kSeparatorThickness));
    AddSubControl(mHorizontalSeparator);
    mHorizontalSeparator->SetLayoutOptions(shell::kStretchHorizontally | shell::kBindTop,
                                           shell::kStretchHorizontally | shell::kBindTop, kMargin,
                                           headerHeight + kMargin, kMargin, 0);
    mHorizontalSeparator->SetVisible(false);
  }
}

CRegistryCheckBox* CRegistryOptionsPanel::AddCheckBox(const CString& title, CRegistryKey* key, const char* valueName,
                                                      bool defaultState, bool leftColumn, bool needsRestart) {
  auto* box = new CRegistryCheckBox(GetWindowRef(), mCheckBoxTemplate, title, key, CString(valueName), defaultState,
                                    needsRestart);
  AddSubControl(box);
  shell::FitToBestSize(box, title, shell::kCheckBoxExtra);
  CRect placed = box->GetControlBounds();
  // The best size may be wider than the column, so it is cut back. In a two-column panel 500 wide
  // the column is 230: a left box ends at 250 at the latest and the right column starts at 290.
  placed.ResizeTo(static_cast<short>(std::min<int>(Width(placed), mColumnWidth)), Height(placed));
  box->SetControlBounds(placed);
  // A single-column panel ignores a request for the right column, and the box takes the next row
  // on the left.
  if (!leftColumn && !mSingleColumn) {
    box->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop,
                          mColumnWidth + kRightColumnGap, mRightColumnTop, 0, 0);
    mRightColumnTop += kRowStep;
    if (!mHideSeparators) mVerticalSeparator->SetVisible(true);
  } else {
    box->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop, kMargin,
                          mLeftColumnTop, 0, 0);
    mLeftColumnTop += kRowStep;
  }
  mCheckBoxes.push_back(box);
  if (mHorizontalSeparator != nullptr && !mHideSeparators) mHorizontalSeparator->SetVisible(true);
  return box;
}

CRegistryCheckBox* CRegistryOptionsPanel::GetCheckBoxForValueName(const CString& valueName) const {
  for (CRegistryCheckBox* box : mCheckBoxes) {
    if (box->ValueName() == valueName) return box;
  }
  return nullptr;
}

void CRegistryOptionsPanel::LoadSettings() {
  for (CRegistryCheckBox* box : mCheckBoxes) box->LoadSettings();
}

bool CRegistryOptionsPanel::SaveSettings() {
  bool restart = false;
  // The call stands left of the ||, so a box is still saved after an earlier one has asked for a
  // restart.
  for (CRegistryCheckBox* box : mCheckBoxes) restart = box->SaveSettings() || restart;
  return restart;
}
