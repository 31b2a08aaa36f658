// The base of option panels whose settings are check boxes bound to
// registry values: the boxes stand in one column or two, 28 apart, with an
// optional header area and separators; loading and saving go to every box
// in the order the boxes were made.
#pragma once

#include <vector>

#include "COptionsPanel.h"

class CRegistryCheckBox;
class CRegistryKey;
class CSeparator;

class CRegistryOptionsPanel : public COptionsPanel {
 public:
  CRegistryOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, int headerHeight,
                        bool hideSeparators, bool singleColumn);
  ~CRegistryOptionsPanel() override = default;

  void LoadSettings() override;
  // True when some box bound to a restart value was changed; every box is
  // saved.
  bool SaveSettings() override;

  // Makes one bound box in the left or right column; the box is a
  // sub-control of the panel.
  virtual CRegistryCheckBox* AddCheckBox(const CString& title, CRegistryKey* key, const char* valueName,
                                         bool defaultState, bool leftColumn, bool needsRestart);
  // The first box bound to exactly that value name (letter case counts);
  // null when none is.
  virtual CRegistryCheckBox* GetCheckBoxForValueName(const CString& valueName) const;

  CSeparator* GetVerticalSeparator() const { return mVerticalSeparator; }
  CSeparator* GetHorizontalSeparator() const { return mHorizontalSeparator; }
  int GetColumnWidth() const { return mColumnWidth; }

 private:
  std::vector<CRegistryCheckBox*> mCheckBoxes;  // sub-controls; not owned
  CRect mCheckBoxTemplate;
  bool mSingleColumn;
  bool mHideSeparators;
  CSeparator* mHorizontalSeparator = nullptr;
  CSeparator* mVerticalSeparator = nullptr;
  int mLeftColumnTop;
  int mRightColumnTop;
  int mColumnWidth;
};
