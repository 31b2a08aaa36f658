// The options dialog of the start: one tab per options panel above a band
// with the show-at-start-up check box, its hint, OK and Cancel. OK has
// every panel save; when a saved change needs a new process the
// application is relaunched and the dialog answers false, as Cancel does.
#pragma once

#include <vector>

#include "CDisplayPicker.h"
#include "CMacWindow.h"

class CCheckBox;
class COptionsPanel;
class CPushButton;
class CStaticText;
class CTabsControl;

class CGameOptionsDialog : public CMacWindow {
 public:
  static constexpr short kWindowWidth = 680;
  static constexpr short kWindowHeight = 480;

  CGameOptionsDialog();
  ~CGameOptionsDialog() override;

  // Builds the controls; the window's reposition result.
  OSStatus Initialise();
  // Adds a tab whose pane is the panel, then loads the panel's settings.
  void AddOptionsPanel(COptionsPanel* panel);
  virtual void AddAboutPanel();
  virtual void AddDisplayPickerPanel(CDisplayPicker::Validator validator, void* userData);
  virtual void AddVideoOptionsPanel(unsigned long parts, unsigned long requiredVRAM, bool doubleColour,
                                    bool (*validateResolution)(unsigned long, unsigned long),
                                    bool (*validateDepth)(unsigned long));
  virtual void AddDebugOptionsPanel();
  // Adds the extras tab only while the music or the chat application it
  // drives can be reached.
  virtual void AddExtrasOptionsPanel();
  // The start-up, support, advanced and testing tabs; the application
  // object makes the advanced panel and may add boxes to it and to the
  // testing panel.
  virtual void AddStartupOptionsPanel();
  virtual void AddSupportOptionsPanel();
  virtual void AddAdvancedOptionsPanel();
  virtual void AddTestingOptionsPanel();

  // Runs the dialog modally: true when confirmed and no relaunch is due.
  // The application's quit command ends it as Cancel does.
  bool DoDialog();
  // Ends the running dialog unconfirmed (Cancel).
  void Cancel();
  // The OK path: panels saved, the dialog's own settings stored.
  OSStatus DoDialogOKed();

  OSStatus DoEventControlHit(CCarbonEvent& event) override;
  OSStatus DoEventCommandProcess(CCarbonEvent& event) override;

  CTabsControl* GetTabs() const { return mTabs; }
  CCheckBox* GetStartupCheckBox() const { return mStartupCheckBox; }
  CStaticText* GetHintText() const { return mHintText; }
  CPushButton* GetOKButton() const { return mOKButton; }
  CPushButton* GetCancelButton() const { return mCancelButton; }
  const std::vector<COptionsPanel*>& GetPanels() const { return mPanels; }
  bool GetShowAtStartup() const { return mShowAtStartup; }

 private:
  // The tab control's bounds inset by 20: a new panel's bounds.
  CRect NewPanelBounds() const;
  void ShowHintFor(bool showAtStartup);

  CTabsControl* mTabs = nullptr;  // the views belong to the window
  CPushButton* mOKButton = nullptr;
  CPushButton* mCancelButton = nullptr;
  CCheckBox* mStartupCheckBox = nullptr;
  CStaticText* mHintText = nullptr;
  std::vector<COptionsPanel*> mPanels;  // the tabs' panes, in tab order
  bool mResult = false;
  bool mShowAtStartup = true;
};
