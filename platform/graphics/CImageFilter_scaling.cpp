// Filtered rescaling with contributor lists: each destination column (and
// row) is a weighted sum of source pixels around its centre, first across
// into a temporary image, then down into the destination. The lists are
// made once per call; the passes walk memory row by row.
//
// Destination index i samples source centre i / scale with no half-pixel
// offset; indices beyond the source mirror back into it; weights are not
// normalised, and each channel sum is rounded half away from zero and
// clamped to 0-255. Where every contributor has the same pixel, that pixel
// is kept unchanged.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "CImageFilter.h"

namespace {

using PixelRect = CImageFilter::PixelRect;

int Mirror(int j, int n) {
  if (j < 0) {
    j = -j;
  } else if (j >= n) {
    j = 2 * n - j - 1;
  }
  // Sources narrower than the kernel's reach would mirror out of range.
  return std::clamp(j, 0, n - 1);
}

// Half away from zero: truncate, then step once more when the dropped
// fraction is a half or more. Written without branches, since noisy
// pictures make the fraction unpredictable.
uint32_t RoundAndClamp(float sum) {
  auto whole = static_cast<int>(sum);
  float dropped = sum - static_cast<float>(whole);
  whole += static_cast<int>(dropped >= 0.5f) - static_cast<int>(dropped <= -0.5f);
  return static_cast<uint32_t>(std::clamp(whole, 0, 255));
}

// The weighted sum of pixels[contributor index * step] over one list.
uint32_t Resample(const CLIST& list, const uint32_t* pixels, size_t step) {
  if (list.n == 0) return pixels[0];
  const CLIST::Contributor* entries = list.p.data();
  uint32_t first = pixels[entries[0].pixel * step];
  bool flat = true;
  for (int32_t k = 1; k < list.n; ++k) flat &= pixels[entries[k].pixel * step] == first;
  if (flat) return first;
  const float* asFloat = CImageFilter::mTable8ToFloat.data();
  float alpha = 0, red = 0, green = 0, blue = 0;
  for (int32_t k = 0; k < list.n; ++k) {
    uint32_t pixel = pixels[entries[k].pixel * step];
    float weight = entries[k].weight;
    alpha += weight * asFloat[pixel >> 24];
    red += weight * asFloat[(pixel >> 16) & 0xFF];
    green += weight * asFloat[(pixel >> 8) & 0xFF];
    blue += weight * asFloat[pixel & 0xFF];
  }
  return RoundAndClamp(alpha) << 24 | RoundAndClamp(red) << 16 | RoundAndClamp(green) << 8 | RoundAndClamp(blue);
}

bool ContributorLists(std::vector<CLIST>& lists, uint32_t count, float scale, float support, int sourceSize,
                      CImageFilter::Kernel filter) {
  try {
    lists.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (CImageFilter::calc_x_contrib(&lists[i], scale, support, sourceSize, filter, static_cast<int>(i)) != 0) {
      return false;
    }
  }
  return true;
}

// A run of pixels with no palette. The 1-bit format addresses one byte a
// pixel when pixels are taken one by one, as this resampling does; every
// other format lies in one contiguous run.
void ReadRow(const CImageBuffer& source, uint32_t x, uint32_t y, uint32_t count, uint32_t* argb) {
  if (source.GetFormat() != kIBFormatMono1) {
    CImageBuffer::GetPixels(source.GetPixelPtr(x, y), source.GetFormat(), count, argb, 0, nullptr);
    return;
  }
  for (uint32_t c = 0; c < count; ++c) {
    CImageBuffer::GetPixels(source.GetPixelPtr(x + c, y), kIBFormatMono1, 1, &argb[c], 0, nullptr);
  }
}

void WriteRow(CImageBuffer& destination, uint32_t x, uint32_t y, uint32_t count, const uint32_t* argb) {
  if (destination.GetFormat() != kIBFormatMono1) {
    CImageBuffer::SetPixels(destination.GetPixelPtr(x, y), destination.GetFormat(), count, argb, 0, nullptr);
    return;
  }
  for (uint32_t c = 0; c < count; ++c) {
    CImageBuffer::SetPixels(destination.GetPixelPtr(x + c, y), kIBFormatMono1, 1, &argb[c], 0, nullptr);
  }
}

float Sinc(float u) {
  float angle = 3.1415927f * u;
  return angle == 0.0f ? 1.0f : std::sin(angle) / angle;
}

}  // namespace

int CImageFilter::calc_x_contrib(CLIST* list, float scale, float support, int sourceWidth, Kernel filter, int i) {
  bool enlarging = scale >= 1.0f;
  float reach = enlarging ? support : support / scale;
  float centre = enlarging ? static_cast<float>(i) / scale : static_cast<float>(i) * (1.0f / scale);
  list->n = 0;
  try {
    list->p.assign(static_cast<size_t>(static_cast<int>(2.0f * reach + 1.0f)), CLIST::Contributor{});
  } catch (const std::bad_alloc&) {
    return -1;
  }
  auto left = static_cast<int>(std::ceil(centre - reach));
  auto right = static_cast<int>(std::floor(centre + reach));
  for (int j = left; j <= right; ++j) {
    float distance = centre - static_cast<float>(j);
    float weight = enlarging ? filter(distance) : filter(distance * scale) * scale;
    if (static_cast<size_t>(list->n) == list->p.size()) list->p.emplace_back();
    list->p[list->n++] = CLIST::Contributor{Mirror(j, sourceWidth), weight};
  }
  return 0;
}

void CImageFilter::ScalePerPixel(Kernel filter, float support, const CImageBuffer& source, PixelRect from,
                                 CImageBuffer& destination, PixelRect to) {
  if (from.width == to.width && from.height == to.height) {
    Copy(source, from, destination, to, false);
    return;
  }
  std::vector<CLIST> across;
  std::vector<CLIST> down;
  std::vector<uint32_t> pixels;   // the source rectangle, row by row
  std::vector<uint32_t> rows;     // after the horizontal pass: source height x destination width
  std::vector<uint32_t> results;  // one destination row
  try {
    pixels.resize(size_t{from.width} * from.height);
    rows.resize(size_t{to.width} * from.height);
    results.resize(to.width);
  } catch (const std::bad_alloc&) {
    return;
  }
  float scaleDown = static_cast<float>(to.height) / static_cast<float>(from.height);
  float scaleAcross = static_cast<float>(to.width) / static_cast<float>(from.width);
  if (!ContributorLists(down, to.height, scaleDown, support, static_cast<int>(from.height), filter)) return;
  if (!ContributorLists(across, to.width, scaleAcross, support, static_cast<int>(from.width), filter)) return;

  for (uint32_t r = 0; r < from.height; ++r) {
    ReadRow(source, from.x, from.y + r, from.width, &pixels[size_t{r} * from.width]);
  }
  for (uint32_t r = 0; r < from.height; ++r) {
    const uint32_t* row = &pixels[size_t{r} * from.width];
    for (uint32_t k = 0; k < to.width; ++k) rows[size_t{r} * to.width + k] = Resample(across[k], row, 1);
  }
  for (uint32_t d = 0; d < to.height; ++d) {
    for (uint32_t k = 0; k < to.width; ++k) results[k] = Resample(down[d], &rows[k], to.width);
    WriteRow(destination, to.x, to.y + d, to.width, results.data());
  }
}

float CImageFilter::GetScaleNearest(float x) {
  float t = std::fabs(x);
  return t < 1.0f ? 2.0f * t * t * t - 3.0f * t * t + 1.0f : 0.0f;
}

float CImageFilter::GetScaleBox(float x) { return x > -0.5f && x <= 0.5f ? 1.0f : 0.0f; }

float CImageFilter::GetScaleTriangle(float x) {
  float t = std::fabs(x);
  return t < 1.0f ? 1.0f - t : 0.0f;
}

float CImageFilter::GetScaleBell(float x) {
  float t = std::fabs(x);
  if (t < 0.5f) return 0.75f - t * t;
  if (t < 1.5f) {
    float u = t - 1.5f;
    return 0.5f * u * u;
  }
  return 0.0f;
}

float CImageFilter::GetScaleBSpline(float x) {
  float t = std::fabs(x);
  if (t < 1.0f) return 0.5f * t * t * t - t * t + 2.0f / 3.0f;
  if (t < 2.0f) {
    float u = 2.0f - t;
    return u * u * u / 6.0f;
  }
  return 0.0f;
}

float CImageFilter::GetScaleLanczos3(float x) {
  float t = std::fabs(x);
  return t < 3.0f ? Sinc(t) * Sinc(t / 3.0f) : 0.0f;
}

float CImageFilter::GetScaleMitchell(float x) {
  float t = std::fabs(x);
  float t2 = t * t;
  float t3 = t2 * t;
  if (t < 1.0f) return (7.0f * t3 - 12.0f * t2 + 16.0f / 3.0f) / 6.0f;
  if (t < 2.0f) return (-(7.0f / 3.0f) * t3 + 12.0f * t2 - 20.0f * t + 32.0f / 3.0f) / 6.0f;
  return 0.0f;
}
