// The settings page that chooses the display the game runs on: a
// miniature of the display arrangement (each listed display a rounded
// rectangle, the main one with a menu bar, the chosen one framed and
// marked with the application's icon) under a label. A click on another
// selectable display chooses it and applies it at once; Tab and shift-Tab
// move the highlight, which the choice follows at the next
// CopyFromControls. A validator decides which displays are listed.
#pragma once

#include <vector>

#include "COptionsPanel.h"
#include "CDisplayRef.h"
#include "Icons.h"

class CStaticText;

class CDisplayPicker : public COptionsPanel {
 public:
  using Validator = bool (*)(CDisplayRef display, UInt32 displayID, void* userData);

  struct RectInfo {
    Rect rect;  // window coordinates
    UInt32 selectable;
  };
  struct DisplayInfo {
    UInt32 selectable;
    CDisplayRef display;
  };

  CDisplayPicker(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, const CString& label,
                 Validator validator, void* userData);
  ~CDisplayPicker() override;

  void HandleControlUserPaneDraw(SInt16 part) override;
  ControlPartCode HandleControlUserPaneHitTest(Point where) override;
  ControlPartCode HandleControlUserPaneTracking(Point, void (*)(OpaqueControlRef*, ControlPartCode)) override {
    return 0;
  }
  ControlPartCode HandleControlUserPaneKeyDown(SInt16 keyCode, SInt16 charCode, SInt16 modifiers) override;
  // Then the rectangles are built again.
  void SetControlBounds(const CRect& bounds) override;

  void LoadSettings() override;
  bool SaveSettings() override;
  void DefaultSettings() override;
  bool HaveChanged() override;
  bool AreDefault() override;
  void CopyToControls() override;
  void CopyFromControls(CControl* control, UInt32 value) override;

  virtual CDisplayRef GetCurrentDevice() const { return mCurrentDisplay; }

  SInt16 GetSelectedIndex() const { return mSelectedIndex; }
  const std::vector<RectInfo>& GetRectList() const { return mRectList; }
  const std::vector<DisplayInfo>& GetDisplayList() const { return mDisplayList; }
  // The square the application's icon (or a red frame) goes in.
  static Rect IconSquare(const Rect& innerFrame);

 private:
  void BuildDisplayList();
  void BuildRectList();
  void DrawDisplay(const RectInfo& info) const;
  void RedrawControls();

  SInt16 mSelectedIndex = 0;
  CDisplayRef mCurrentDisplay;
  CDisplayRef mSavedDisplay;
  std::vector<RectInfo> mRectList;
  std::vector<DisplayInfo> mDisplayList;
  Rect mMainRect{0, 0, 0, 0};
  IconRef mApplicationIcon = nullptr;
  CStaticText* mLabel = nullptr;  // owned by the view hierarchy
  CRect mLabelRect;
  Validator mValidator;
  void* mValidatorData;
};
