#include "VxnDirect3DDevice8.h"

#include "VxnDirect3DConfig.h"
#include "WinRegistry.h"

namespace Vexilon {

VxnDirect3DDevice8::VxnDirect3DDevice8() { InitConfigFlags(); }

void VxnDirect3DDevice8::InitConfigFlags() {
  if (mInitialisedConfigFlags) return;
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirect3DConfigKey, "ExpandTextures", mConfigExpandTextures);
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirect3DConfigKey, "RepackTextures", mConfigRepackTextures);
  mInitialisedConfigFlags = true;
}

void VxnDirect3DDevice8::ContextDisposeNotify(COpenGLContext* context) {
  if (context != nullptr && context == mContext) mContext = nullptr;
}

bool VxnDirect3DDevice8::GetExpandTextures() {
  InitConfigFlags();
  return mConfigExpandTextures;
}

bool VxnDirect3DDevice8::GetRepackTextures() {
  InitConfigFlags();
  return mConfigRepackTextures;
}

}  // namespace Vexilon
