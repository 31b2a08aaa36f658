/*
 * Ties a check box to one registry value: LoadSettings fetches it, clicks update mState and
 * SaveSettings writes it back.
 */
#include "CRegistryCheckBox.h"

#include "CRegistryKey.h"

CRegistryCheckBox::CRegistryCheckBox(OpaqueWindowPtr* window, const CRect& bounds, const CString& title,
                                     CRegistryKey* key, const CString& valueName, bool defaultState, bool report)
    : CCheckBox(window, bounds, title, defaultState, true),
      mKey(key),
      mValueName(valueName),
      mState(defaultState),
      mDefaultState(defaultState),
      mLoadedState(defaultState),
      mReport(report) {
  SetCurrentValue(defaultState ? 1 : 0);
}

OSStatus CRegistryCheckBox::DoEventControlHit(CCarbonEvent&) {
  mState = GetCurrentValue() != 0;
  return eventNotHandledErr;
}

void CRegistryCheckBox::LoadSettings() {
  mState = mDefaultState;
  // HasValue accepts a value of whatever type, but GetInteger gives the default for one that is
  // not an integer.
  if (mKey != nullptr && mKey->HasValue(mValueName)) mState = mKey->GetInteger(mValueName, mDefaultState) != 0;
  // SaveSettings leaves this alone, so it reports the same change until the next load.
  mLoadedState = mState;
  SetCurrentValue(mState ? 1 : 0);
}

bool CRegistryCheckBox::SaveSettings() {
  if (mKey != nullptr) mKey->SetInteger(mValueName, mState ? 1 : 0);
  return mReport && mState != mLoadedState;
}
