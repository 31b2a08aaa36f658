// The Direct3D device as far as its surfaces and textures need it: the
// counted object they keep, the GL context it draws with (which its
// back-buffer surface owns and reports when it goes away) and the two
// texture-upload switches of its configuration.
#pragma once

#include "COpenGLContext.h"
#include "D3D8Interfaces.h"

namespace Vexilon {

class VxnDirect3DDevice8 : public IDirect3DDevice8 {
 public:
  // Reads the configuration once per run.
  VxnDirect3DDevice8();

  IDirect3DDevice8* GetInterface() { return this; }

  COpenGLContext* GetContext() const { return mContext; }
  void SetContext(COpenGLContext* context) { mContext = context; }
  // Forgets the context when it is the device's; null is ignored.
  void ContextDisposeNotify(COpenGLContext* context);

  // Uploads convert plain textures to 8-bit RGBA ("ExpandTextures") or
  // move their rows together first ("RepackTextures").
  static bool GetExpandTextures();
  static bool GetRepackTextures();

 private:
  static void InitConfigFlags();

  COpenGLContext* mContext = nullptr;

  static inline bool mInitialisedConfigFlags = false;
  static inline bool mConfigExpandTextures = false;
  static inline bool mConfigRepackTextures = false;
};

}  // namespace Vexilon
