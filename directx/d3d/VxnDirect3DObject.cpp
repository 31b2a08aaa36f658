#include "VxnDirect3DObject.h"

#include "COpenGLUtilities.h"
#include "VxnDirect3DConfig.h"
#include "WinRegistry.h"

namespace Vexilon {

bool VxnDirect3DObject::HaveTextureCompression() {
  if (!mCheckedExtensions) CheckExtensions();
  return mGLTextureCompression;
}

void VxnDirect3DObject::CheckExtensions() {
  const char* const kExtension = "GL_EXT_texture_compression_s3tc";
  mGLTextureCompression = COpenGLUtilities::HaveExtension(CString(kExtension));
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kDirect3DConfigKey, kExtension, mGLTextureCompression);
  mCheckedExtensions = true;
}

}  // namespace Vexilon
