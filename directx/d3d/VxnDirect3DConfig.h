// Where the Direct3D layer's settings live in the registry.
#pragma once

namespace Vexilon {

// Under HKEY_CURRENT_USER.
inline constexpr const char* kDirect3DConfigKey = "Software\\Vexilon\\Direct3D\\Config";
// The full-screen switches ("BlankAllScreens", "FadeOnFullScreen").
inline constexpr const char* kDirectDrawConfigKey = "Software\\Vexilon\\DirectDraw\\Config";

}  // namespace Vexilon
