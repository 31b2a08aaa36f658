// Conversions between the two volume scales of the sound layers: the
// mixer's linear volume (0 to 1) and DirectSound's attenuation in
// hundredths of a decibel (0 down to -10000).
#pragma once

class CSoundUtilities {
 public:
  CSoundUtilities() = delete;

  // -10000 below 0.0001, else 3500 × log10(v) truncated toward zero.
  static long ConvertVolumeSMToDS(float v);
  // The volume of the first hundredth step whose attenuation is at least ds
  // (a step function over the table of ConvertVolumeSMToDS at 0.00 … 1.00);
  // 1.0 above 0.
  static float ConvertVolumeDSToSM(long ds);
};
