/*
 * Connects the COM registry to a table of interface identifiers and object makers. The VxnSystem
 * constructor registers InstantiateObject for each identifier, imports the tool's preferences,
 * then reads the surface-clearing setting. A creation request looks up its maker in the table at
 * that moment, so SetObjectMaker takes effect without registering again.
 */
#include "VxnSystem.h"

#include <array>

#include "DirectPlay4Interfaces.h"
#include "DirectPlay8Interfaces.h"
#include "DirectPlayAddress.h"
#include "DirectPlayIdentifiers.h"
#include "DirectSound.h"
#include "ToolPreferences.h"
#include "VxnDirectSound.h"
#include "WinRegistry.h"

// Named by the link options of the layer's library, so that every program
// linking the layer keeps this file and with it gSystem.
extern "C" {
// A const at namespace scope has internal linkage by default; this declaration gives the
// definition below a symbol the linker can find.
extern const int quorvin_directx_system;
const int quorvin_directx_system = 1;
}

namespace Vexilon {

namespace {

struct Registration {
  GUID interfaceId;
  VxnSystem::ObjectMaker maker;  // null until the object's folder installs it
};

Wyndle::IUnknown* MakeDirectSound(const GUID&) { return new ImpDirectSound; }

// The factory's identifiers, in the order they are registered.
std::array<Registration, 10>& Registrations() {
  static std::array<Registration, 10> registrations{{
      {IID_IDirectPlay, &MakeDirectPlay},
      {IID_IDirectPlay4A, &MakeDirectPlay},
      {IID_IDirectPlay4, &MakeDirectPlay},
      {IID_IDirectPlayLobby, &MakeDirectPlayLobby},
      {IID_IDirectPlayLobby3A, &MakeDirectPlayLobby},
      {IID_IDirectPlayLobby3, &MakeDirectPlayLobby},
      {IID_IDirectSound, &MakeDirectSound},
      {IID_IDirectPlay8Client, &MakeDirectPlay8Client},
      {IID_IDirectPlay8Address, &MakeDirectPlay8Address},
      {IID_IDirectPlay8Server, &MakeDirectPlay8Server},
  }};
  return registrations;
}

// The result points into the static table, so SetObjectMaker changes the entry itself.
Registration* FindRegistration(const GUID& interfaceId) {
  for (Registration& registration : Registrations()) {
    if (registration.interfaceId == interfaceId) return &registration;
  }
  return nullptr;
}

}  // namespace

VxnSystem gSystem;

VxnSystem::VxnSystem() {
  for (const Registration& registration : Registrations()) {
    Wyndle::CoRegister(&InstantiateObject, registration.interfaceId);
  }
  // The merge comes first because it may rewrite the file that ImportCalibrations reads.
  MergeOlderToolConfiguration();
  ImportCalibrations();
  ImportVirtualDevices();
  DWORD clear = 0;
  // Without a stored value the default, true, stays; a stored 0 turns clearing off.
  if (Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, kConfigClearSurfacesOnCreate, clear)) {
    ClearSurfaceOnCreate() = clear != 0;
  }
}

Wyndle::IUnknown* VxnSystem::InstantiateObject(const GUID& interfaceId) {
  const Registration* registration = FindRegistration(interfaceId);
  if (registration == nullptr || registration->maker == nullptr) return nullptr;
  Wyndle::IUnknown* object = registration->maker(interfaceId);
  // The caller's reference is added here, so a maker must not add one for the caller itself.
  if (object != nullptr) object->AddRef();
  return object;
}

bool VxnSystem::SetObjectMaker(const GUID& interfaceId, ObjectMaker maker) {
  Registration* registration = FindRegistration(interfaceId);
  if (registration == nullptr) return false;
  // A null maker is accepted and makes InstantiateObject answer null for this identifier.
  registration->maker = maker;
  return true;
}

void VxnSystem::SetLobbyInfo(const VxnLobbyInfo& info) { LobbyInfo() = info; }

bool& VxnSystem::ClearSurfaceOnCreate() {
  static bool clear = true;
  return clear;
}

VxnLobbyInfo& VxnSystem::LobbyInfo() {
  static VxnLobbyInfo info;
  return info;
}

}  // namespace Vexilon
