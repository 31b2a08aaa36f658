/*
 * Records chosen OpenGL state on construction and puts it back on destruction, so that code in
 * between can set up its own. The flags decide what is saved, and the same flags and extension
 * checks guard the restore, which keeps matrix pushes and pops balanced. Plain values go into
 * fields, per-unit switches into byte buffers, and matrices onto OpenGL's own stacks. With reset,
 * the constructor also brings the state to a plain starting point. The saved context must be
 * current again when the object dies.
 */
#include "StOpenGLUtilStateSaver.h"

#include "COpenGLUtilities.h"

namespace {

// glIsEnabled answers for client arrays too, so this one query serves both kinds; switching them
// takes different calls.
bool IsOn(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

void SetCapability(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

void SetClientArray(GLenum array, bool on) {
  if (on) {
    glEnableClientState(array);
  } else {
    glDisableClientState(array);
  }
}

// Never turns anything off. It relies on the capability being off already, as Reset leaves it, so
// code that turns one on in between should turn it off again.
void EnableWhenOn(GLenum capability, bool on) {
  if (on) glEnable(capability);
}

// Texturing and texture matrices follow the active unit, but the coordinate array follows the
// client unit, so both are switched together.
void SelectUnit(GLint unit) {
  glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
  glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
}

// One byte per unit, returned by reference so that saving and restoring share it. The unit must be
// below mUnitCount, the size of the buffers.
bool& UnitByte(CMemBuffer& buffer, GLint unit) {
  return *static_cast<bool*>(buffer.GetBufferData(static_cast<unsigned long>(unit)));
}

}  // namespace

// The order matters: single states are read before any step changes them, the buffers are sized
// before SaveUnits writes to them, and Reset comes last so that it cannot spoil what is being
// saved. Without a context nothing is saved, and the destructor does nothing either.
StOpenGLUtilStateSaver::StOpenGLUtilStateSaver(unsigned char reset, unsigned long flags)
    : mContext(COpenGLUtilities::GetCurrentContext()), mFlags(static_cast<std::uint32_t>(flags)) {
  if (mContext == nullptr) return;
  SaveSingleStates();
  mHasMultitexture = COpenGLUtilities::HaveExtension(CString("GL_ARB_multitexture"));
  if (mHasMultitexture) SizeUnitBuffers();
  mHasRectangleTextures = COpenGLUtilities::HaveExtension(CString("GL_EXT_texture_rectangle"));
  if (mHasMultitexture && Has(kGLSaveUnitTexturing)) SaveUnits(reset != 0);
  mHasSecondaryColour = COpenGLUtilities::HaveExtension(CString("GL_EXT_secondary_color"));
  if (mHasSecondaryColour && Has(kGLSaveColourSum)) mColourSum = IsOn(GL_COLOR_SUM_EXT);
  SaveMatrices(reset != 0);
  if (Has(kGLSaveClientArrays)) SaveClientArrays(reset != 0);
  if (reset != 0) Reset();
}

void StOpenGLUtilStateSaver::SaveSingleStates() {
  if (Has(kGLSaveColour)) glGetFloatv(GL_CURRENT_COLOR, mColour);
  if (Has(kGLSaveTexture2D)) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &mBoundTexture);
    mTexture2D = IsOn(GL_TEXTURE_2D);
  }
  if (Has(kGLSaveBlend)) mBlend = IsOn(GL_BLEND);
  if (Has(kGLSaveFog)) mFog = IsOn(GL_FOG);
  if (Has(kGLSaveLighting)) mLighting = IsOn(GL_LIGHTING);
  if (Has(kGLSaveDepthTest)) mDepthTest = IsOn(GL_DEPTH_TEST);
  if (Has(kGLSaveAlphaTest)) mAlphaTest = IsOn(GL_ALPHA_TEST);
  if (Has(kGLSaveTextureEnvMode)) glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mTextureEnvMode);
  if (Has(kGLSaveCulling)) {
    mCulling = IsOn(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &mCullFaceMode);
    glGetIntegerv(GL_FRONT_FACE, &mFrontFace);
  }
  if (Has(kGLSaveUnpackRowLength)) glGetIntegerv(GL_UNPACK_ROW_LENGTH, &mUnpackRowLength);
  if (Has(kGLSaveViewport)) glGetIntegerv(GL_VIEWPORT, mViewport);
  // Read before SaveUnits and SaveMatrices select modes of their own.
  if (Has(kGLSaveProjection | kGLSaveModelView | kGLSaveTextureMatrices)) glGetIntegerv(GL_MATRIX_MODE, &mMatrixMode);
}

void StOpenGLUtilStateSaver::SizeUnitBuffers() {
  glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &mUnitCount);
  // Keeps the conversion to an unsigned size from turning a negative count into a huge one. With 0
  // units the loops over units do nothing.
  if (mUnitCount < 0) mUnitCount = 0;
  const auto size = static_cast<unsigned long>(mUnitCount);
  for (CMemBuffer* buffer : {&mUnitTexture2D, &mUnitRectangleTexture, &mUnitCoordinateArray}) {
    // One failed buffer switches off unit saving and restoring altogether, so UnitByte is not used
    // on a buffer that is too small.
    if (!buffer->SetBufferSize(size, true)) mHasMultitexture = false;
  }
}

void StOpenGLUtilStateSaver::SaveUnits(bool reset) {
  for (GLint unit = 0; unit < mUnitCount; ++unit) {
    SelectUnit(unit);
    UnitByte(mUnitTexture2D, unit) = IsOn(GL_TEXTURE_2D);
    if (Has(kGLSaveTextureMatrices)) {
      glMatrixMode(GL_TEXTURE);
      glPushMatrix();
      if (reset) glLoadIdentity();
      glDisable(GL_TEXTURE_2D);
    }
    if (mHasRectangleTextures) {
      // Asked only when the extension exists, because OpenGL reports an error for a capability it
      // does not know.
      UnitByte(mUnitRectangleTexture, unit) = IsOn(GL_TEXTURE_RECTANGLE_EXT);
      if (reset) glDisable(GL_TEXTURE_RECTANGLE_EXT);
    }
    if (Has(kGLSaveClientArrays)) {
      UnitByte(mUnitCoordinateArray, unit) = IsOn(GL_TEXTURE_COORD_ARRAY);
      if (reset) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  // The steps that follow, Reset among them, act on unit 0.
  SelectUnit(0);
}

// A push duplicates the top matrix, so the caller's stays underneath, and without reset the
// drawing goes on with the same values.
void StOpenGLUtilStateSaver::SaveMatrices(bool reset) {
  for (const auto& [flag, mode] : {std::pair{kGLSaveProjection, GL_PROJECTION}, {kGLSaveModelView, GL_MODELVIEW}}) {
    if (!Has(flag)) continue;
    glMatrixMode(mode);
    glPushMatrix();
    if (reset) glLoadIdentity();
  }
}

// The texture coordinate array is not here because it exists once per unit; SaveUnits handles it.
void StOpenGLUtilStateSaver::SaveClientArrays(bool reset) {
  mColourArray = IsOn(GL_COLOR_ARRAY);
  mEdgeFlagArray = IsOn(GL_EDGE_FLAG_ARRAY);
  mIndexArray = IsOn(GL_INDEX_ARRAY);
  mNormalArray = IsOn(GL_NORMAL_ARRAY);
  mVertexArray = IsOn(GL_VERTEX_ARRAY);
  if (!reset) return;
  for (GLenum array : {GL_COLOR_ARRAY, GL_EDGE_FLAG_ARRAY, GL_INDEX_ARRAY, GL_NORMAL_ARRAY, GL_VERTEX_ARRAY}) {
    glDisableClientState(array);
  }
}

// Ignores the flags: these states are reset even when they were not saved, so a caller that needs
// one back has to ask for it.
void StOpenGLUtilStateSaver::Reset() {
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  for (GLenum capability : {GL_TEXTURE_2D, GL_BLEND, GL_FOG, GL_LIGHTING, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_CULL_FACE}) {
    glDisable(capability);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (mHasSecondaryColour) glDisable(GL_COLOR_SUM_EXT);
}

StOpenGLUtilStateSaver::~StOpenGLUtilStateSaver() {
  // With another context current, the restore would write into the wrong state and pop matrices
  // that were never pushed there.
  if (mContext == nullptr || !COpenGLUtilities::IsOpenGLAvailable(1, 0) ||
      COpenGLUtilities::GetCurrentContext() != mContext) {
    return;
  }
  if (Has(kGLSaveColour)) glColor4fv(mColour);
  if (mHasSecondaryColour && Has(kGLSaveColourSum)) SetCapability(GL_COLOR_SUM_EXT, mColourSum);
  // Runs before the single states because it ends on unit 0, where their texture settings are then
  // applied.
  if (mHasMultitexture && Has(kGLSaveUnitTexturing)) RestoreUnits();
  RestoreSingleStates();
  RestoreMatrices();
  if (Has(kGLSaveClientArrays)) RestoreClientArrays();
}

void StOpenGLUtilStateSaver::RestoreUnits() {
  for (GLint unit = 0; unit < mUnitCount; ++unit) {
    SelectUnit(unit);
    EnableWhenOn(GL_TEXTURE_2D, UnitByte(mUnitTexture2D, unit));
    if (mHasRectangleTextures) EnableWhenOn(GL_TEXTURE_RECTANGLE_EXT, UnitByte(mUnitRectangleTexture, unit));
    if (Has(kGLSaveTextureMatrices)) {
      glMatrixMode(GL_TEXTURE);
      glPopMatrix();
    }
    if (Has(kGLSaveClientArrays)) SetClientArray(GL_TEXTURE_COORD_ARRAY, UnitByte(mUnitCoordinateArray, unit));
  }
  SelectUnit(0);
}

void StOpenGLUtilStateSaver::RestoreSingleStates() {
  // When texture 0 was bound at saving, texturing is left off.
  if (Has(kGLSaveTexture2D)) EnableWhenOn(GL_TEXTURE_2D, mTexture2D && mBoundTexture != 0);
  if (Has(kGLSaveBlend)) EnableWhenOn(GL_BLEND, mBlend);
  if (Has(kGLSaveFog)) EnableWhenOn(GL_FOG, mFog);
  if (Has(kGLSaveLighting)) EnableWhenOn(GL_LIGHTING, mLighting);
  if (Has(kGLSaveDepthTest)) EnableWhenOn(GL_DEPTH_TEST, mDepthTest);
  if (Has(kGLSaveAlphaTest)) EnableWhenOn(GL_ALPHA_TEST, mAlphaTest);
  if (Has(kGLSaveTextureEnvMode)) glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mTextureEnvMode);
  if (Has(kGLSaveCulling) && mCulling) {
    glEnable(GL_CULL_FACE);
    glCullFace(static_cast<GLenum>(mCullFaceMode));
    glFrontFace(static_cast<GLenum>(mFrontFace));
  }
  if (Has(kGLSaveUnpackRowLength)) glPixelStorei(GL_UNPACK_ROW_LENGTH, mUnpackRowLength);
  if (Has(kGLSaveViewport)) glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
}

void StOpenGLUtilStateSaver::RestoreMatrices() {
  for (const auto& [flag, mode] : {std::pair{kGLSaveModelView, GL_MODELVIEW}, {kGLSaveProjection, GL_PROJECTION}}) {
    if (!Has(flag)) continue;
    glMatrixMode(mode);
    glPopMatrix();
  }
  // Comes last because the pops here and in RestoreUnits change the mode. The mask is the one used
  // when the mode was saved.
  if (Has(kGLSaveProjection | kGLSaveModelView | kGLSaveTextureMatrices)) {
    glMatrixMode(static_cast<GLenum>(mMatrixMode));
  }
}

// Sets each array on or off as saved, so one that was enabled in between is also turned off.
void StOpenGLUtilStateSaver::RestoreClientArrays() {
  SetClientArray(GL_COLOR_ARRAY, mColourArray);
  SetClientArray(GL_EDGE_FLAG_ARRAY, mEdgeFlagArray);
  SetClientArray(GL_INDEX_ARRAY, mIndexArray);
  SetClientArray(GL_NORMAL_ARRAY, mNormalArray);
  SetClientArray(GL_VERTEX_ARRAY, mVertexArray);
}
