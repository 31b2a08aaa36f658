// The screen's gamma ramp as three rows of 256 16-bit values (red, green,
// blue), over the display manager's transfer table of the screen device.
// The device context is not looked at: there is one screen ramp.
#include <cmath>

#include "CDisplayManager.h"
#include "WinDeviceContexts.h"

namespace {

constexpr float kRampValueMax = 65535.0f;

}  // namespace

BOOL GetDeviceGammaRamp(HDC, void* ramp) {
  if (ramp == nullptr) return FALSE;
  GammaTable table{};
  if (CDisplayManager::GetGammaTable(CDisplayManager::GetScreenDevice(), table) != 0) return FALSE;
  auto* rows = static_cast<WORD(*)[kGammaTableSize]>(ramp);
  const float* channels[3] = {table.red, table.green, table.blue};
  for (int channel = 0; channel < 3; ++channel) {
    for (std::uint32_t index = 0; index < kGammaTableSize; ++index) {
      const float value = std::fmin(std::fmax(channels[channel][index], 0.0f), 1.0f);
      rows[channel][index] = static_cast<WORD>(value * kRampValueMax);
    }
  }
  return TRUE;
}

BOOL SetDeviceGammaRamp(HDC, const void* ramp) {
  if (ramp == nullptr) return FALSE;
  GammaTable table{};
  const auto* rows = static_cast<const WORD(*)[kGammaTableSize]>(ramp);
  float* channels[3] = {table.red, table.green, table.blue};
  for (int channel = 0; channel < 3; ++channel) {
    for (std::uint32_t index = 0; index < kGammaTableSize; ++index)
      channels[channel][index] = static_cast<float>(rows[channel][index]) / kRampValueMax;
  }
  table.entriesInUse = kGammaTableSize;
  return CDisplayManager::SetGammaTable(CDisplayManager::GetScreenDevice(), table) == 0 ? TRUE : FALSE;
}
