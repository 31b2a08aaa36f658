// Whether virtual keys follow the keyboard's locale: the emulation's
// setting, read by each user the first time it translates a key and kept
// for the life of the process.
#pragma once

#include "CKeyboardTranslation.h"
#include "WinRegistry.h"

class KeyRemapFlag {
 public:
  KeyTranslationMode Mode() {
    if (!mRead) {
      mRemap = Wyndle::GetConfigFlag(Wyndle::kConfigRemapVirtualKeys);
      mRead = true;
    }
    return mRemap ? kKeyTranslationLayoutLetters : kKeyTranslationPlain;
  }

 private:
  bool mRead = false;
  bool mRemap = false;
};
