// Three tabs of the options dialog: the start-up panel (whether the
// application may look for a newer version on its own, how long ago it last
// looked, the product's web page), the support panel (the support web page,
// the support report, a mail to support) and the testing panel (the
// Direct3D layer's performance statistics and their corner, and a button
// that shows every error dialog).
#pragma once

#include <memory>

#include "COptionsPanel.h"
#include "CRegistryOptionsPanel.h"

class CChasingArrows;
class CCheckBox;
class CPopupButton;
class CPushButton;
class CReportGenerator;
class CStaticText;
class CUserPane;

class CStartupOptionsPanel : public COptionsPanel {
 public:
  CStartupOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds);

  // This system has no update framework: the automatic-check setting is
  // the stored flag, which the start-up update check reads.
  void LoadSettings() override;
  bool SaveSettings() override;
  void CopyToControls() override;
  void CopyFromControls(CControl* control, UInt32 value) override;

  // The text about the last update check, `now` and `lastChecked` in
  // seconds since 1904 (0: never).
  static CString LastCheckedText(UInt32 now, UInt32 lastChecked);
  void UpdateLastUpdatedText();

  CCheckBox* GetAutoCheckBox() const { return mAutoCheckBox; }
  CPushButton* GetWebButton() const { return mWebButton; }
  CStaticText* GetLastCheckedText() const { return mLastCheckedText; }

 private:
  CStaticText* mExplanationText1 = nullptr;  // sub-controls of the panel
  CStaticText* mExplanationText2 = nullptr;
  CStaticText* mExplanationText3 = nullptr;
  CStaticText* mLastCheckedText = nullptr;
  CCheckBox* mAutoCheckBox = nullptr;
  CUserPane* mButtonPane = nullptr;
  CPushButton* mWebButton = nullptr;
  bool mAutoCheck = false;
};

class CSupportOptionsPanel : public COptionsPanel {
 public:
  CSupportOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds);

  void CopyFromControls(CControl* control, UInt32 value) override;

  // The support mailbox, from the product key.
  static CString SupportAddress();

  CPushButton* GetWebSupportButton() const { return mWebSupportButton; }
  CPushButton* GetReportButton() const { return mReportButton; }
  CPushButton* GetMailButton() const { return mMailButton; }
  CStaticText* GetStatusText() const { return mStatusText; }
  CChasingArrows* GetBusyArrows() const { return mBusyArrows; }
  CStaticText* GetAddressText() const { return mAddressText; }

 protected:
  virtual std::unique_ptr<CReportGenerator> MakeReportGenerator();

 private:
  void MakeReport();

  CStaticText* mIntroText = nullptr;  // sub-controls of the panel
  CPushButton* mWebSupportButton = nullptr;
  CStaticText* mReportText = nullptr;
  CStaticText* mMailText = nullptr;
  CStaticText* mAddressText = nullptr;
  CUserPane* mButtonPane = nullptr;
  CPushButton* mReportButton = nullptr;
  CPushButton* mMailButton = nullptr;
  CStaticText* mStatusText = nullptr;
  CChasingArrows* mBusyArrows = nullptr;
};

class CTestingOptionsPanel : public CRegistryOptionsPanel {
 public:
  CTestingOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds);

  void LoadSettings() override;
  bool SaveSettings() override;
  void CopyToControls() override;
  void CopyFromControls(CControl* control, UInt32 value) override;

  CCheckBox* GetShowStatsCheckBox() const { return mShowStatsCheckBox; }
  CPopupButton* GetCornerPopup() const { return mCornerPopup; }
  CPushButton* GetTestDialogsButton() const { return mTestDialogsButton; }

 private:
  CPopupButton* mCornerPopup = nullptr;  // sub-controls of the panel
  CCheckBox* mShowStatsCheckBox = nullptr;
  CPushButton* mTestDialogsButton = nullptr;
  bool mShowStats = false;
  UInt32 mStatsCorner = 0;
};
