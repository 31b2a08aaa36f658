// Gamma transfer by formula, over the displays' transfer tables.
#include <array>
#include <cmath>
#include <vector>

#include "CGDirectDisplay.h"
#include "display_model.h"

namespace {

// Sample 128 of 256. The table has an even length, so this lies just past the true middle, at
// input 128 / 255.
constexpr CGTableCount kMiddleSample = kDisplayTransferSamples / 2;

std::vector<CGGammaValue> FormulaTable(CGGammaValue minimum, CGGammaValue maximum, CGGammaValue gamma) {
  std::vector<CGGammaValue> table(kDisplayTransferSamples);
  for (CGTableCount index = 0; index < kDisplayTransferSamples; ++index) {
    // Dividing by the last index makes the input run from 0 to exactly 1, so with a positive gamma
    // the table starts at minimum and ends at maximum.
    const double input = static_cast<double>(index) / (kDisplayTransferSamples - 1);
    table[index] = static_cast<CGGammaValue>(minimum + (maximum - minimum) * std::pow(input, double{gamma}));
  }
  return table;
}

// The two ends of a channel's table and the gamma through its middle
// sample (1 for a flat or falling table).
void DescribeChannel(const std::vector<CGGammaValue>& table, CGGammaValue* minimum, CGGammaValue* maximum,
                     CGGammaValue* gamma) {
  *minimum = table.front();
  *maximum = table.back();
  const double span = double{*maximum} - *minimum;
  // How far the middle sample has risen between the two ends. The test on span avoids dividing by
  // zero for a flat table. The table must be longer than kMiddleSample, as the index is not
  // checked.
  const double share = span > 0 ? (table[kMiddleSample] - *minimum) / span : 0;
  // Since share = input ^ gamma, gamma is log(share) / log(input). For ends 0.1 and 0.9 and a
  // middle sample of 0.3016, share is about 0.252 and input about 0.502, which gives 2. A share of
  // 0 or less has no usable logarithm, and a share of 1 or more would give a gamma of 0 or below,
  // so both fall back to 1.
  const double input = static_cast<double>(kMiddleSample) / (kDisplayTransferSamples - 1);
  *gamma = share > 0 && share < 1 ? static_cast<CGGammaValue>(std::log(share) / std::log(input)) : 1.0f;
}

}  // namespace

CGError CGSetDisplayTransferByFormula(CGDirectDisplayID display, CGGammaValue redMin, CGGammaValue redMax,
                                      CGGammaValue redGamma, CGGammaValue greenMin, CGGammaValue greenMax,
                                      CGGammaValue greenGamma, CGGammaValue blueMin, CGGammaValue blueMax,
                                      CGGammaValue blueGamma) {
  if (displayhost::ActiveRecordOfId(display) == nullptr) return kCGErrorIllegalArgument;
  const std::vector<CGGammaValue> red = FormulaTable(redMin, redMax, redGamma);
  const std::vector<CGGammaValue> green = FormulaTable(greenMin, greenMax, greenGamma);
  const std::vector<CGGammaValue> blue = FormulaTable(blueMin, blueMax, blueGamma);
  // The formula itself is not kept: it goes on as an ordinary table, so recording, refusal and the
  // returned error are those of the table call.
  return CGSetDisplayTransferByTable(display, kDisplayTransferSamples, red.data(), green.data(), blue.data());
}

CGError CGGetDisplayTransferByFormula(CGDirectDisplayID display, CGGammaValue* redMin, CGGammaValue* redMax,
                                      CGGammaValue* redGamma, CGGammaValue* greenMin, CGGammaValue* greenMax,
                                      CGGammaValue* greenGamma, CGGammaValue* blueMin, CGGammaValue* blueMax,
                                      CGGammaValue* blueGamma) {
  const displayhost::DisplayRecord* record = displayhost::ActiveRecordOfId(display);
  const std::array<CGGammaValue*, 9> outputs{redMin,   redMax,     redGamma, greenMin, greenMax,
                                              greenGamma, blueMin, blueMax,  blueGamma};
  if (record == nullptr) return kCGErrorIllegalArgument;
  // All nine pointers are checked before the first write, so a refused call leaves every output
  // untouched.
  for (CGGammaValue* output : outputs) {
    if (output == nullptr) return kCGErrorIllegalArgument;
  }
  // Only the first, middle and last samples count, so a table not made by a formula is described
  // by the nearest such curve through those three points.
  DescribeChannel(record->transfer.red, redMin, redMax, redGamma);
  DescribeChannel(record->transfer.green, greenMin, greenMax, greenGamma);
  DescribeChannel(record->transfer.blue, blueMin, blueMax, blueGamma);
  return kCGErrorSuccess;
}
