// Filtered rescaling with contributor lists: each destination column (and
// row) is a weighted sum of source pixels around its centre, first across
// into a temporary image, then down into the destination.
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

#include "image_filter.h"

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

uint32_t RoundAndClamp(float sum) {
  auto whole = static_cast<int>(sum);
  float dropped = sum - static_cast<float>(whole);
  if (dropped >= 0.5f) {
    ++whole;
  } else if (dropped <= -0.5f) {
    --whole;
  }
  return static_cast<uint32_t>(std::clamp(whole, 0, 255));
}

// The weighted sum of pixels[contributor index] over one list.
uint32_t Resample(const CLIST& list, const uint32_t* pixels, size_t step) {
  if (list.n == 0) return pixels[0];
  uint32_t first = pixels[list.p[0].pixel * step];
  bool flat = true;
  for (int32_t k = 1; k < list.n && flat; ++k) flat = pixels[list.p[k].pixel * step] == first;
  if (flat) return first;
  const auto& asFloat = CImageFilter::mTable8ToFloat;
  float sums[4] = {0, 0, 0, 0};
  for (int32_t k = 0; k < list.n; ++k) {
    uint32_t pixel = pixels[list.p[k].pixel * step];
    float weight = list.p[k].weight;
    for (int c = 0; c < 4; ++c) sums[c] += weight * asFloat[(pixel >> (8 * c)) & 0xFF];
  }
  uint32_t result = 0;
  for (int c = 0; c < 4; ++c) result |= RoundAndClamp(sums[c]) << (8 * c);
  return result;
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
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> columns;  // the horizontal pass, one destination column after another
  try {
    pixels.resize(size_t{from.width} * from.height);
    columns.resize(size_t{to.width} * from.height);
  } catch (const std::bad_alloc&) {
    return;
  }
  float scaleDown = static_cast<float>(to.height) / static_cast<float>(from.height);
  float scaleAcross = static_cast<float>(to.width) / static_cast<float>(from.width);
  if (!ContributorLists(down, to.height, scaleDown, support, static_cast<int>(from.height), filter)) return;
  if (!ContributorLists(across, to.width, scaleAcross, support, static_cast<int>(from.width), filter)) return;

  // Each pixel is read on its own, as the one-pixel addressing of the
  // buffer has it, with no palette.
  IBPixelFormat sourceFormat = source.GetFormat();
  for (uint32_t r = 0; r < from.height; ++r) {
    for (uint32_t c = 0; c < from.width; ++c) {
      CImageBuffer::GetPixels(source.GetPixelPtr(from.x + c, from.y + r), sourceFormat, 1,
                              &pixels[size_t{r} * from.width + c], 0, nullptr);
    }
  }
  for (uint32_t k = 0; k < to.width; ++k) {
    for (uint32_t r = 0; r < from.height; ++r) {
      columns[size_t{k} * from.height + r] = Resample(across[k], &pixels[size_t{r} * from.width], 1);
    }
  }
  IBPixelFormat destinationFormat = destination.GetFormat();
  for (uint32_t k = 0; k < to.width; ++k) {
    const uint32_t* column = &columns[size_t{k} * from.height];
    for (uint32_t d = 0; d < to.height; ++d) {
      uint32_t value = Resample(down[d], column, 1);
      CImageBuffer::SetPixels(destination.GetPixelPtr(to.x + k, to.y + d), destinationFormat, 1, &value, 0, nullptr);
    }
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
