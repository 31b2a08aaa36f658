// CImageFilter: one operation from a rectangle of a source image buffer to
// a rectangle of a destination buffer, through 32-bit working colours:
// copy with format conversion, vertical flip, point-sampled scaling, the
// exact 2:1 box reduction, filtered rescaling with seven kernels,
// Floyd-Steinberg dithering down to 16-bit formats and a 5 x 5 Gaussian.
//
// Rectangles are truncated to whole pixels (negative values to 0). An
// operation whose rectangles do not lie inside their buffers, or whose
// buffers do not hold their rows, does nothing; copies between rectangles
// of different sizes move only the part they share. No operation reports
// an error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CGGeometry.h"
#include "CImageBuffer.h"
#include "CMemBuffer.h"

enum IFOperation : uint32_t {
  kIFCopy = 0,
  kIFScaleLinear = 1,    // point sampling
  kIFScaleNearest = 2,   // filtered, cubic kernel, support 1
  kIFScaleBox = 3,       // exact 2:1 box reduction, else filtered box kernel, support 0.5
  kIFScaleTriangle = 4,  // filtered, support 1
  kIFScaleBell = 5,      // filtered, support 1.5
  kIFScaleBSpline = 6,   // filtered, support 2
  kIFScaleLanczos3 = 8,  // filtered, support 3 (7 does nothing)
  kIFScaleMitchell = 9,  // filtered, support 2
  kIFDitherAlpha = 10,   // Floyd-Steinberg, alpha dithered too
  kIFDither = 11,        // Floyd-Steinberg, alpha kept at 8 bits
  kIFFlipY = 12,
  kIFGaussian = 13
};

// The contributors of one destination column or row to a filtered rescale:
// source indices (already inside the source) and their weights.
struct CLIST {
  struct Contributor {
    int32_t pixel = 0;
    float weight = 0;
  };
  int32_t n = 0;
  std::vector<Contributor> p;
};

class CImageFilter {
 public:
  using Kernel = float (*)(float);

  CImageFilter() = default;
  virtual ~CImageFilter() = default;

  void ApplyFilter(IFOperation operation, const CImageBuffer& source, const CGRect& sourceRect,
                   CImageBuffer& destination, const CGRect& destinationRect);

  void FilterCopy(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                  const CGRect& destinationRect);
  void FilterFlipY(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                   const CGRect& destinationRect);
  void FilterScaleLinear(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                         const CGRect& destinationRect);
  void FilterScaleBoxQuart(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                           const CGRect& destinationRect);
  void FilterDitherFloydSteinberg(bool ditherAlpha, const CImageBuffer& source, const CGRect& sourceRect,
                                  CImageBuffer& destination, const CGRect& destinationRect);
  // Convolves the source rectangle with an n x n kernel into a rectangle of
  // the same size at the destination's origin.
  void ApplyKernel(uint32_t size, const float* kernel, const CImageBuffer& source, const CGRect& sourceRect,
                   CImageBuffer& destination, const CGRect& destinationRect, bool keepAlpha);
  void FilterScalePerPixel(Kernel filter, float support, const CImageBuffer& source, const CGRect& sourceRect,
                           CImageBuffer& destination, const CGRect& destinationRect);

  // Fills the contributor list of destination index i for a scale of
  // destination size / source size; 0, or -1 when memory runs out.
  static int calc_x_contrib(CLIST* list, float scale, float support, int sourceWidth, Kernel filter, int i);

  static float GetScaleNearest(float x);
  static float GetScaleBox(float x);
  static float GetScaleTriangle(float x);
  static float GetScaleBell(float x);
  static float GetScaleBSpline(float x);
  static float GetScaleLanczos3(float x);
  static float GetScaleMitchell(float x);

  // Entries 0-255 quantise a channel to N bits, entries 256 + q expand q
  // back to 8 bits.
  using QuantizeTable = std::array<uint8_t, 512>;
  static const QuantizeTable mTableQuantize8;
  static const QuantizeTable mTableQuantize6;
  static const QuantizeTable mTableQuantize5;
  static const QuantizeTable mTableQuantize4;
  static const QuantizeTable mTableQuantize1;
  static const QuantizeTable mTableQuantize0;
  // The Floyd-Steinberg shares of an error: floor(e * K / 16).
  static const std::array<uint8_t, 256> mTable8To7Over16;
  static const std::array<uint8_t, 256> mTable8To5Over16;
  static const std::array<uint8_t, 256> mTable8To3Over16;
  static const std::array<uint8_t, 256> mTable8To1Over16;
  static const std::array<float, 256> mTable8ToFloat;
  static const std::array<float, 25> kGaussianKernel;

  // A rectangle in whole pixels.
  struct PixelRect {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
  };

 private:
  void Copy(const CImageBuffer& source, PixelRect from, CImageBuffer& destination, PixelRect to, bool flip);
  void ScaleLinear(const CImageBuffer& source, PixelRect from, CImageBuffer& destination, PixelRect to);
  void ScaleBoxQuart(const CImageBuffer& source, PixelRect from, CImageBuffer& destination, PixelRect to);
  void Dither(bool ditherAlpha, const CImageBuffer& source, PixelRect from, CImageBuffer& destination, PixelRect to);
  void Convolve(uint32_t size, const float* kernel, const CImageBuffer& source, PixelRect from,
                CImageBuffer& destination, PixelRect to, bool keepAlpha);
  void ScalePerPixel(Kernel filter, float support, const CImageBuffer& source, PixelRect from,
                     CImageBuffer& destination, PixelRect to);
  // The work buffer as room for count working values; null when it cannot
  // grow. It only grows, and lives as long as the filter.
  uint32_t* WorkValues(size_t count);

  CMemBuffer mWork;
};
