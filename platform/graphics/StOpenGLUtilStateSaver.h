// A scope guard over OpenGL state of the library's current context: the
// constructor saves the states the flags choose and, with reset, puts them
// into a neutral condition for plain 2D drawing (no texturing, blending,
// fog, lighting, depth or alpha test, culling; modulate; identity
// matrices; no client arrays); the destructor restores them, provided the
// same context is still current. Main thread only.
#pragma once

#include <cstdint>

#include "CMemBuffer.h"
#include "COpenGLContext.h"

// What the saver saves (and resets).
enum : std::uint32_t {
  kGLSaveColour = 0x1,
  kGLSaveTexture2D = 0x2,  // bound 2D texture and 2D texturing
  kGLSaveBlend = 0x4,
  kGLSaveFog = 0x8,
  kGLSaveLighting = 0x10,
  kGLSaveDepthTest = 0x20,
  kGLSaveAlphaTest = 0x40,
  kGLSaveViewport = 0x80,
  kGLSaveUnitTexturing = 0x100,  // each unit's 2D and rectangle texturing (with multitexture)
  kGLSaveColourSum = 0x200,      // with the secondary-colour extension
  kGLSaveTextureEnvMode = 0x400,
  kGLSaveCulling = 0x800,  // culling, cull face mode, front face
  kGLSaveUnpackRowLength = 0x1000,
  kGLSaveProjection = 0x2000,      // pushed
  kGLSaveModelView = 0x4000,       // pushed
  kGLSaveTextureMatrices = 0x8000,  // each unit's, pushed; only with kGLSaveUnitTexturing
  kGLSaveClientArrays = 0x10000,   // and each unit's texture coordinate array with kGLSaveUnitTexturing
  kGLSaveEverything = 0xFFFFFFFF,
};

class StOpenGLUtilStateSaver {
 public:
  StOpenGLUtilStateSaver(unsigned char reset, unsigned long flags);
  virtual ~StOpenGLUtilStateSaver();
  StOpenGLUtilStateSaver(const StOpenGLUtilStateSaver&) = delete;
  StOpenGLUtilStateSaver& operator=(const StOpenGLUtilStateSaver&) = delete;

 private:
  bool Has(std::uint32_t flag) const { return (mFlags & flag) != 0; }
  void SaveSingleStates();
  void SizeUnitBuffers();
  void SaveUnits(bool reset);
  void SaveMatrices(bool reset);
  void SaveClientArrays(bool reset);
  void Reset();
  void RestoreUnits();
  void RestoreSingleStates();
  void RestoreMatrices();
  void RestoreClientArrays();

  COpenGLContext* mContext = nullptr;
  bool mTexture2D = false;
  bool mBlend = false;
  bool mFog = false;
  bool mLighting = false;
  bool mDepthTest = false;
  bool mAlphaTest = false;
  GLint mBoundTexture = 0;
  GLfloat mColour[4] = {};
  GLint mViewport[4] = {};
  GLfloat mTextureEnvMode = 0;
  bool mHasMultitexture = false;
  GLint mUnitCount = 0;
  CMemBuffer mUnitTexture2D;
  bool mHasRectangleTextures = false;
  CMemBuffer mUnitRectangleTexture;
  bool mHasSecondaryColour = false;
  bool mColourSum = false;
  bool mCulling = false;
  GLint mCullFaceMode = 0;
  GLint mFrontFace = 0;
  GLint mUnpackRowLength = 0;
  GLint mMatrixMode = 0;
  bool mColourArray = false;
  bool mEdgeFlagArray = false;
  bool mIndexArray = false;
  bool mNormalArray = false;
  CMemBuffer mUnitCoordinateArray;
  bool mVertexArray = false;
  std::uint32_t mFlags = 0;
};
