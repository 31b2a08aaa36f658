// The DirectX layer's one global object, gSystem. Built before main, it
// registers the layer's factory with the Win32 emulation's COM registry
// (CoCreateInstance then makes DirectSound and DirectPlay objects by their
// interface identifiers alone), imports the preference files of the
// input-device calibration tool into the application's registry, and holds
// the layer's surface-clearing setting and the lobby information the shell
// hands over.
//
// The class state lives in function-local statics, so that it is made on
// first use whatever the order of the static initialisers.
#pragma once

#include <cstdint>

#include "CString.h"
#include "WinCOM.h"

namespace Vexilon {

// Lobby information from the matchmaking service.
struct VxnLobbyInfo {
  uint32_t host = 0;  // nonzero: this machine hosts
  uint32_t maxPlayers = 0;
  CString gameName;
  CString playerName;
  CString serverAddress;
  uint16_t serverPort = 0;
};

// The calibration tool's folders and registry files, below the Preferences
// folder.
inline constexpr const char* kOskerelPreferencesName = "Oskerel";
inline constexpr const char* kVirtualDevicePreferencesName = "Virtual Devices";
inline constexpr const char* kOskerelRegistryPath = "Oskerel:Preferences Data";
inline constexpr const char* kPelloryConfigRegistryPath = "PelloryConfig:Preferences Data";
inline constexpr const char* kPelloryConfigFolderName = "PelloryConfig";
// A tool file larger than this is not read.
inline constexpr std::uintmax_t kMostToolFileBytes = 1 << 20;

// Where the layer reads and writes the imported settings, below
// HKEY_CURRENT_USER.
inline constexpr const char* kCalibrationsKey = "Software\\Vexilon\\DirectInput\\Calibrations";
inline constexpr const char* kVirtualDevicesKey = "Software\\Vexilon\\DirectInput\\VirtualDevices";
inline constexpr const char* kDirect3DConfigKey = "Software\\Vexilon\\Direct3D\\Config";
inline constexpr const char* kConfigClearSurfacesOnCreate = "ClearSurfacesOnCreate";

class VxnSystem {
 public:
  // What the factory makes for one interface identifier.
  using ObjectMaker = Wyndle::IUnknown* (*)(const GUID& interfaceId);

  VxnSystem();
  virtual ~VxnSystem() = default;
  VxnSystem(const VxnSystem&) = delete;
  VxnSystem& operator=(const VxnSystem&) = delete;

  // The factory: a new object with one reference for an identifier of the
  // layer's table whose maker is installed, else null.
  static Wyndle::IUnknown* InstantiateObject(const GUID& interfaceId);
  // Installs the maker of a registered identifier (the DirectPlay objects
  // are made by their own folder); false for an identifier outside the
  // table.
  static bool SetObjectMaker(const GUID& interfaceId, ObjectMaker maker);

  static void SetLobbyInfo(const VxnLobbyInfo& info);
  static const VxnLobbyInfo& GetLobbyInfo() { return LobbyInfo(); }
  static bool ClearSurfacesOnCreation() { return ClearSurfaceOnCreate(); }

 private:
  static bool& ClearSurfaceOnCreate();
  static VxnLobbyInfo& LobbyInfo();
};

extern VxnSystem gSystem;

}  // namespace Vexilon
