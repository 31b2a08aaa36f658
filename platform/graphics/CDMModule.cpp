/*
 * Answers display questions for the main device, keeping each FSAA mode's answer, even a false one
 * given for want of a query function, until the cache is cleared.
 */
#include "CDMModule.h"

CDMModule::CDMModule() : mScreenDevice(GetMainDevice()) {}

bool CDMModule::CanDoFSAA(FSAAMode mode) {
  if (mode > kFSAAModeATI) return false;
  if (!mFSAAAsked[mode]) {
    mFSAAAnswer[mode] = smFSAAQuery != nullptr && smFSAAQuery(GetScreenDevice(), mode);
    mFSAAAsked[mode] = true;
  }
  return mFSAAAnswer[mode];
}

bool CDMModule::GetResolution(unsigned long index, ResInfo& resolution) const {
  if (index >= mResolutions.size()) return false;
  resolution = mResolutions[index];
  return true;
}

void CDMModule::ClearFSAACache() {
  // Old answers may stay: CanDoFSAA overwrites them before returning.
  for (bool& asked : mFSAAAsked) asked = false;
}
