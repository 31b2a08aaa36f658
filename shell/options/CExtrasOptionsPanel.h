// The options dialog's extras tab: whether the game pauses iTunes while it
// runs, and whether it sets an iChat away status with a chosen message.
#pragma once

#include "COptionsPanel.h"
#include "CString.h"

class CCheckBox;
class CPopupButton;

class CExtrasOptionsPanel : public COptionsPanel {
 public:
  CExtrasOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds);

  void LoadSettings() override;
  bool SaveSettings() override;
  void CopyToControls() override;
  void CopyFromControls(CControl* control, UInt32 value) override;
  OSStatus DoEventControlHit(CCarbonEvent& event) override;

  bool GetPauseiTunes() const { return mPauseiTunes; }
  bool GetSetiChatAway() const { return mSetiChatAway; }
  const CString& GetAwayMessage() const { return mAwayMessage; }
  CCheckBox* GetiTunesCheckBox() const { return miTunesCheckBox; }
  CCheckBox* GetiChatCheckBox() const { return miChatCheckBox; }
  CPopupButton* GetMessagePopup() const { return mMessagePopup; }

 private:
  void AddExplanation(OpaqueWindowPtr* window, short item, short top);

  CCheckBox* miTunesCheckBox = nullptr;  // sub-controls of the panel
  CCheckBox* miChatCheckBox = nullptr;
  CPopupButton* mMessagePopup = nullptr;
  bool mPauseiTunes = true;
  bool mSetiChatAway = false;
  CString mAwayMessage;
  CStringList mCustomMessages;  // iChat's, in its order
};
