// The options dialog's advanced tab: the game's stored command line with
// the switch that says whether to use it, the interface language when more
// than one is installed, and the game controller DirectInput offers the
// game when the application enables that choice. One-shot "-setreg_"
// arguments of the command line are written to the registry when the panel
// saves and leave the stored command line.
#pragma once

#include <map>
#include <vector>

#include "CRegistryOptionsPanel.h"
#include "DirectInput.h"

class CCheckBox;
class CEditText;
class CPopupButton;
class CStaticText;

class CAdvancedOptionsPanel : public CRegistryOptionsPanel {
 public:
  CAdvancedOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds, int headerHeight, bool hideSeparators,
                        bool singleColumn);

  void LoadSettings() override;
  bool SaveSettings() override;
  void CopyToControls() override;
  void CopyFromControls(CControl* control, UInt32 value) override;

  // Whether the change of the command line adds or removes an argument
  // that acts only at start-up.
  bool CommandLineChangesNeedRelaunch() const;
  // With the use flag set: writes every one-shot argument of the edited
  // command line, in order, and keeps the others.
  void ApplyAndRemoveOneShotCommandLineOptions();
  static void ApplyOneShotCommandLineArg(const CString& argument);
  static BOOL EnumDevicesCallback(const Vexilon::DIDEVICEINSTANCEA* instance, void* panel);

  CCheckBox* GetUseCommandLineCheckBox() const { return mUseCommandLineCheckBox; }
  CEditText* GetCommandLineField() const { return mCommandLineField; }
  CPopupButton* GetLanguagePopup() const { return mLanguagePopup; }
  CPopupButton* GetControllerPopup() const { return mControllerPopup; }
  bool IsLanguageRowShown() const { return mLanguageRowShown; }
  bool IsControllerRowShown() const { return mControllerRowShown; }
  const CString& GetCommandLine() const { return mCommandLine; }

 private:
  void LoadLanguageRow();
  void LoadControllerRow();
  bool FindControllers();
  void SaveController();
  // A label of list 1004 ending 6 pixels left of the edit field's edge.
  CStaticText* MakeRowLabel(short item, short top);
  void PlaceRow(CStaticText* label, CPopupButton* popup, short labelTop, short popupTop);

  CCheckBox* mUseCommandLineCheckBox = nullptr;  // sub-controls of the panel
  CEditText* mCommandLineField = nullptr;
  CString mCommandLine;
  bool mUseCommandLine = false;
  CString mLoadedCommandLine;
  bool mLoadedUseCommandLine = false;
  CStaticText* mLanguageLabel = nullptr;
  CPopupButton* mLanguagePopup = nullptr;
  bool mLanguageRowShown = false;
  std::vector<int> mLanguageCodes;  // behind the pop-up's items, in order
  SInt32 mLanguageItem = 1;
  SInt32 mLoadedLanguageItem = 1;
  CStaticText* mControllerLabel = nullptr;
  CPopupButton* mControllerPopup = nullptr;
  bool mControllerRowShown = false;
  std::map<CString, GUID> mControllers;  // product name to instance
  short mFieldLeft = 0;
};
