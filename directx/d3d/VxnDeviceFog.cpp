// The back end's texture-unit switching and its per-vertex fog: the fog
// coordinates taken from the vertices' specular alpha, drawn through GL's
// fog coordinates or, without them, through a fog texture on unit 1.
#include <cstring>

#include "COpenGLUtilities.h"
#include "VxnDirect3DDevice.h"
#include "VxnFixedFunction.h"

namespace Vexilon {

// Keeps GL's active texture unit in step with a cached number and feeds per-vertex fog to GL by
// one of two routes chosen from the extensions. With fog coordinates, the vertex array supplies
// them directly; otherwise a one-dimensional texture, looked up by the same values, blends the fog
// colour in on unit 1. The fog texture has to be built from a colour before the fallback route
// draws with it. Enabling rewrites the caller's vertices in place, and disabling undoes only GL
// state.
void VxnDirect3DDevice::SetActiveTextureUnit(unsigned unit) {
  if (unit == mActiveTextureUnit) return;
  glActiveTextureARB(GL_TEXTURE0_ARB + unit);
  glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
  mActiveTextureUnit = unit;
}

void VxnDirect3DDevice::UseNearestClampedTexels(GLenum target) {
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Skips the comparison with the cached unit, so GL and the cache agree afterwards even if the
// cached number was stale.
void VxnDirect3DDevice::ResetActiveTextureUnit() {
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  mActiveTextureUnit = 0;
}

void VxnDirect3DDevice::DeleteFogTexture() {
  // Both GL calls need a current context; without one the name is merely forgotten.
  if (mFogTexture != 0 && COpenGLUtilities::GetCurrentContext() != nullptr && glIsTexture(mFogTexture))
    glDeleteTextures(1, &mFogTexture);
  mFogTexture = 0;
}

void VxnDirect3DDevice::UpdateFogTexture(const float* colour) {
  const Extensions& extensions = GetExtensions();
  if (extensions.fogCoord || !extensions.multitexture || !extensions.textureEnvCombine) return;
  if (colour == nullptr) {
    DeleteFogTexture();
    return;
  }
  const auto byteOf = [](float component) { return static_cast<uint32_t>(component * 255.0f) & 0xFF; };
  // Texels hold red, green, blue and the fog amount, in memory order.
  const uint8_t rgb[3] = {uint8_t(byteOf(colour[0])), uint8_t(byteOf(colour[1])), uint8_t(byteOf(colour[2]))};
  // All texels share one colour, so the first stands for the table. The texture name is checked
  // too, because the texels outlive a deleted texture.
  if (mFogTexture != 0 && std::memcmp(&mFogTexels[0], rgb, 3) == 0) return;
  DeleteFogTexture();
  for (uint32_t amount = 0; amount < mFogTexels.size(); ++amount) {
    const uint8_t texel[4] = {rgb[0], rgb[1], rgb[2], uint8_t(amount)};
    std::memcpy(&mFogTexels[amount], texel, sizeof texel);
  }
  glGenTextures(1, &mFogTexture);
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, mFogTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Nearest filtering picks a single fog amount: coordinate 0.5 selects texel 128 of 256. Clamping
  // keeps coordinates outside 0 to 1 on the end texels.
  UseNearestClampedTexels(GL_TEXTURE_1D);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA8, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, mFogTexels.data());
  glDisable(GL_TEXTURE_1D);
}

void VxnDirect3DDevice::EnableFogVA(unsigned long count, const bool* convert, void* firstSpecular,
                                    unsigned long stride) {
  auto* vertex = static_cast<uint8_t*>(firstSpecular);
  for (unsigned long index = 0; index < count; ++index, vertex += stride) {
    // A null array converts every vertex. A vertex already converted must be marked false, since
    // its fourth byte now belongs to a float.
    if (convert != nullptr && !convert[index]) continue;
    // The colour is in R, G, B, A byte order: the fourth byte is alpha.
    const float coordinate = FogCoordinateOfAlpha(vertex[3]);
    // The float takes all four bytes of the colour, so the specular colour is lost.
    std::memcpy(vertex, &coordinate, sizeof coordinate);
  }
  const Extensions& extensions = GetExtensions();
  const auto glStride = static_cast<GLsizei>(stride);
  if (extensions.fogCoord) {
    glEnableClientState(GL_FOG_COORDINATE_ARRAY_EXT);
    glFogCoordPointerEXT(GL_FLOAT, glStride, firstSpecular);
    return;
  }
  if (!extensions.multitexture || !extensions.textureEnvCombine) return;
  SetActiveTextureUnit(1);
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, mFogTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  // Gives texture colour * a + previous colour * (1 - a), where a is the texel's alpha: an amount
  // of 51 mixes in 51/255, or 20%, fog.
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_ALPHA);
  // Passes the previous alpha through, so fog changes only the colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(1, GL_FLOAT, glStride, firstSpecular);
  SetActiveTextureUnit(0);
}

void VxnDirect3DDevice::DisableFogVA() {
  const Extensions& extensions = GetExtensions();
  if (extensions.fogCoord) {
    glDisableClientState(GL_FOG_COORDINATE_ARRAY_EXT);
    return;
  }
  // Must match the route taken when enabling.
  if (!extensions.multitexture || !extensions.textureEnvCombine) return;
  SetActiveTextureUnit(1);
  glDisable(GL_TEXTURE_1D);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  SetActiveTextureUnit(0);
}

}  // namespace Vexilon
