// A program that links the DirectX layer and so runs its system object
// before main, as the application does; it reports what the system object
// left behind, one "name value ..." line each, and writes the registry.
#include <cstdio>

#include "DirectPlay4.h"
#include "DirectPlayIdentifiers.h"
#include "DirectSound.h"
#include "VxnSystem.h"
#include "WinRegistry.h"

namespace {

constexpr CLSID kAnyClass{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// The result, whether an object came back, and its count.
void Create(const char* name, const IID& interfaceId) {
  void* object = reinterpret_cast<void*>(1);
  const HRESULT result = CoCreateInstance(kAnyClass, nullptr, 0, interfaceId, &object);
  unsigned long count = 0;
  if (object != nullptr) {
    auto* unknown = static_cast<Wyndle::IUnknown*>(object);
    count = unknown->AddRef() - 1;
    unknown->Release();
    unknown->Release();
  }
  std::printf("%s %08X %s %lu\n", name, static_cast<unsigned>(result), object != nullptr ? "object" : "null", count);
}

}  // namespace

int main() {
  std::printf("clear %d\n", Vexilon::VxnSystem::ClearSurfacesOnCreation() ? 1 : 0);
  Create("IDirectSound", IID_IDirectSound);
  Create("IDirectSoundBuffer", IID_IDirectSoundBuffer);
  Create("IDirectPlay4A", IID_IDirectPlay4A);
  Create("IDirectPlayLobby3", IID_IDirectPlayLobby3);
  Create("IDirectPlay8Client", IID_IDirectPlay8Client);
  Create("IDirectPlay8Address", IID_IDirectPlay8Address);
  Create("IDirectPlay8Server", IID_IDirectPlay8Server);
  Create("IDirectPlay", IID_IDirectPlay);
  IDirectPlay4* directPlay = nullptr;
  const HRESULT created = DirectPlayCreate(nullptr, &directPlay, nullptr);
  std::printf("DirectPlayCreate %08X %s\n", static_cast<unsigned>(created), directPlay != nullptr ? "object" : "null");
  if (directPlay != nullptr) directPlay->Release();
  Vexilon::VxnLobbyInfo lobby;
  lobby.host = 1;
  lobby.maxPlayers = 4;
  lobby.gameName = CString("Friday Blitz");
  lobby.serverAddress = CString("192.0.2.7");
  lobby.serverPort = 47624;
  Vexilon::VxnSystem::SetLobbyInfo(lobby);
  const Vexilon::VxnLobbyInfo& kept = Vexilon::VxnSystem::GetLobbyInfo();
  std::printf("lobby %u %u %s|%s|%s %u\n", kept.host, kept.maxPlayers, kept.gameName.GetUTF8(), kept.playerName.GetUTF8(),
              kept.serverAddress.GetUTF8(), kept.serverPort);
  std::printf("flush %ld\n", static_cast<long>(RegFlushKey(HKEY_CURRENT_USER)));
  return 0;
}
