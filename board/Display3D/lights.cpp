// Lights: the ambient colour and point lights in the device's light slots,
// with the list of active lights that lets the layer switch them all off.
#include <algorithm>
#include <list>

#include "D3D8DeviceTypes.h"
#include "Display3DInternal.h"

namespace Display3D {
namespace {

using namespace Vexilon;

constexpr int kLightSlots = 32;

// The active lights, newest first, each once.
std::list<Light_IMP*> gActiveLights;
std::uint32_t gLightsUsed = 0;

D3DCOLORVALUE ColourValue(const Color& colour) { return D3DCOLORVALUE{colour.red, colour.green, colour.blue, colour.alpha}; }

}  // namespace

Light_IMP::~Light_IMP() { gActiveLights.remove(this); }

void Light_IMP::Activate() {
  if (!IsActive(this)) gActiveLights.push_front(this);
}

void Light_IMP::Deactivate() { gActiveLights.remove(this); }

void Light_IMP::DeactivateAll() {
  while (!gActiveLights.empty()) {
    Light_IMP* first = gActiveLights.front();
    first->Deactivate();
    // A light whose Deactivate leaves it listed would keep this loop going.
    gActiveLights.remove(first);
  }
}

bool Light_IMP::IsActive(const Light_IMP* light) {
  return std::find(gActiveLights.begin(), gActiveLights.end(), light) != gActiveLights.end();
}

int Light_IMP::ActiveCount() { return static_cast<int>(gActiveLights.size()); }

Ambient_Light_IMP::Ambient_Light_IMP(const Color& colour) : colour_(ToD3DColor(colour)) {}

Ambient_Light_IMP::~Ambient_Light_IMP() { Ambient_Light_IMP::Deactivate(); }

void Ambient_Light_IMP::Activate() {
  if (colour_ == 0) return;
  if (IDirect3DDevice8* device = CurrentDevice()) device->SetRenderState(D3DRS_AMBIENT, colour_);
  Light_IMP::Activate();
}

// Only an active light gives the ambient colour back: an inactive one
// leaves the colour another ambient light set.
void Ambient_Light_IMP::Deactivate() {
  if (colour_ == 0 || !IsActive(this)) return;
  if (IDirect3DDevice8* device = CurrentDevice()) device->SetRenderState(D3DRS_AMBIENT, 0);
  Light_IMP::Deactivate();
}

Point_Light_IMP::Point_Light_IMP(const Color& diffuse, const Color& specular, const Vector3& position, float range)
    : modelPosition_(position) {
  light_.Type = D3DLIGHT_POINT;
  light_.Diffuse = ColourValue(diffuse);
  light_.Specular = ColourValue(specular);
  light_.Position = D3DVECTOR{position.x, position.y, position.z};
  light_.Range = range;
  light_.Attenuation0 = 1.0f;
}

Point_Light_IMP::~Point_Light_IMP() { Point_Light_IMP::Deactivate(); }

void Point_Light_IMP::Activate() {
  // A light keeps its slot while it is off, unless another light took it.
  if (slot_ != -1 && !IsActive(this) && (gLightsUsed & 1u << slot_) != 0) slot_ = -1;
  if (slot_ == -1) {
    for (int slot = 0; slot < kLightSlots && slot_ == -1; ++slot)
      if ((gLightsUsed & 1u << slot) == 0) slot_ = slot;
    if (slot_ == -1) return;
  }
  gLightsUsed |= 1u << slot_;
  if (IDirect3DDevice8* device = CurrentDevice()) {
    device->LightEnable(static_cast<DWORD>(slot_), FALSE);
    device->SetLight(static_cast<DWORD>(slot_), &light_);
    device->LightEnable(static_cast<DWORD>(slot_), TRUE);
  }
  Light_IMP::Activate();
}

// Only an active light frees its slot: the slot of an inactive one may
// belong to another light by now.
void Point_Light_IMP::Deactivate() {
  if (slot_ == -1 || !IsActive(this)) return;
  if (IDirect3DDevice8* device = CurrentDevice()) device->LightEnable(static_cast<DWORD>(slot_), FALSE);
  gLightsUsed &= ~(1u << slot_);
  Light_IMP::Deactivate();
}

void Point_Light_IMP::Transform(const Matrix& matrix) {
  Vector3 world = modelPosition_;
  world.TransformCoord(matrix);
  light_.Position = D3DVECTOR{world.x, world.y, world.z};
}

Vector3 Point_Light_IMP::GetPosition() const { return Vector3{light_.Position.x, light_.Position.y, light_.Position.z}; }

std::uint32_t Point_Light_IMP::SlotsUsed() { return gLightsUsed; }

Light* CreateAmbientLight(Color colour) {
  if (GetCaps()[kCapsReady] == 0) return nullptr;
  return new (std::nothrow) Ambient_Light_IMP(colour);
}

Light* CreatePointLight(Color diffuse, Color specular, Vector3 position, float range) {
  if (GetCaps()[kCapsReady] == 0) return nullptr;
  return new (std::nothrow) Point_Light_IMP(diffuse, specular, position, range);
}

}  // namespace Display3D
