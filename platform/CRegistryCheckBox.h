// A check box that shows and stores one integer value of a registry key
// (non-zero: on). It remembers the state it loaded, so that saving can
// report whether the user changed it.
#pragma once

#include "CSimpleControls.h"

class CRegistryKey;

class CRegistryCheckBox : public CCheckBox {
 public:
  // The box starts in the default state. The key is not owned and may be
  // null; with report set, SaveSettings reports a change.
  CRegistryCheckBox(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, CRegistryKey* key,
                    const CString& valueName, bool defaultState, bool report);

  // Takes the user's click into the current state; the hit goes on to the
  // enclosing panel.
  OSStatus DoEventControlHit(CCarbonEvent& event) override;

  // Reads the value (the default when the key or the value is missing) and
  // shows it.
  void LoadSettings();
  // Writes 0 or 1 (nothing without a key); true when reporting and the
  // state differs from the one loaded.
  bool SaveSettings();
  CString ValueName() const { return mValueName; }
  bool GetState() const { return mState; }

 private:
  CRegistryKey* mKey;
  CString mValueName;
  bool mState;
  bool mDefaultState;
  bool mLoadedState;
  bool mReport;
};
