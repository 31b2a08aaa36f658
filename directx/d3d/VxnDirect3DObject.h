// What surfaces and textures ask of the Direct3D root object: whether the
// renderer takes DXT blocks as compressed textures.
#pragma once

namespace Vexilon {

class VxnDirect3DObject {
 public:
  VxnDirect3DObject() = delete;

  // Decided on the first call and kept for the run: the GL extension
  // "GL_EXT_texture_compression_s3tc", replaced by the setting of that
  // name under the Direct3D configuration key when it exists.
  static bool HaveTextureCompression();

 private:
  static void CheckExtensions();

  static inline bool mCheckedExtensions = false;
  static inline bool mGLTextureCompression = false;
};

}  // namespace Vexilon
