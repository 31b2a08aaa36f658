// D3DX filter values to surface-copy operations.
#include <gtest/gtest.h>

#include "D3DXFilter.h"

namespace {

using namespace Vexilon;

// Checks a table of filter words against the surface-copy operation that D3DXFilterOperation
// returns for each. The dither bit is not masked off: linear with dither gives a plain copy, as
// zero does, while D3DX_DEFAULT scales like linear.
TEST(D3DXFilterTest, EachValueHasItsCopyOperation) {
  struct Case {
    const char* name;
    DWORD filter;
    IFOperation operation;
  };
  const Case cases[] = {
      {"triangle", D3DX_FILTER_TRIANGLE, kIFScaleTriangle},
      {"box", D3DX_FILTER_BOX, kIFScaleBox},
      {"linear", D3DX_FILTER_LINEAR, kIFScaleLinear},
      {"default", D3DX_DEFAULT, kIFScaleLinear},
      {"point", D3DX_FILTER_POINT, kIFScaleNearest},
      {"none", D3DX_FILTER_NONE, kIFCopy},
      {"linear with dither", D3DX_FILTER_LINEAR | D3DX_FILTER_DITHER, kIFCopy},
      {"zero", 0, kIFCopy},
  };
  for (const Case& c : cases) EXPECT_EQ(D3DXFilterOperation(c.filter), c.operation) << c.name;
}

}  // namespace
