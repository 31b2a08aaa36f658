/*
 * Times a fixed load of recursive integer and floating-point work and turns the time into a score.
 * CPUBenchmark stores the counter's frequency and start in file-level variables, which
 * SecondsSinceStart reads, so both must be set before any time is taken. Each iteration runs
 * WinAckerman and then WinWhetstone, whose passes work on the shared array e1 and the indices j, k
 * and l. The counter is reached through gCounter, so it can be replaced.
 */
#include "cpu_benchmark.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "WinKernel.h"

// The Whetstone working variables stay globals so that the compiler keeps
// every module's work: nothing reads them afterwards.
namespace whetstone {
std::array<double, 4> e1{};
double t = 0.499975, t1 = 0.50025, t2 = 2.0;
int j = 0, k = 0, l = 0;
// Where the results nobody reads go, so that no work is optimised away.
volatile double sink = 0.0;
volatile int ackermanSink = 0;
}  // namespace whetstone

namespace {

constexpr std::size_t kReportSize = 64;

std::uint32_t freq = 0;
std::uint32_t start = 0;

std::uint32_t PerformanceFrequency() {
  LARGE_INTEGER value{};
  QueryPerformanceFrequency(&value);
  return value.u.LowPart;
}

std::uint32_t PerformanceCounter() {
  LARGE_INTEGER value{};
  QueryPerformanceCounter(&value);
  return value.u.LowPart;
}

BenchmarkCounter gCounter{&PerformanceFrequency, &PerformanceCounter};

double SecondsSinceStart() {
  // Unsigned subtraction stays right across one wrap of the 32-bit counter: from 0xFFFFFFF0 to
  // 0x10 is 32 ticks.
  const std::uint32_t ticks = gCounter.now() - start;
  return freq == 0 ? 0.0 : static_cast<double>(ticks) / static_cast<double>(freq);
}

using whetstone::e1;

// The four-element update of modules 2 and 3; module 3 divides the last by t2.
void MixElements(double lastDivisor, bool divideLast) {
  using whetstone::t;
  // Each line uses the elements already updated above it, so the order of the four is part of the
  // work.
  e1[0] = (e1[0] + e1[1] + e1[2] - e1[3]) * t;
  e1[1] = (e1[0] + e1[1] - e1[2] + e1[3]) * t;
  e1[2] = (e1[0] - e1[1] + e1[2] + e1[3]) * t;
  const double last = -e1[0] + e1[1] + e1[2] + e1[3];
  e1[3] = divideLast ? last / lastDivisor : last * t;
}

void ArrayAsParameter() {
  for (int pass = 0; pass < 6; ++pass) MixElements(whetstone::t2, true);
}

void ProcedureCall(double x, double y, double& z) {
  using whetstone::t;
  x = t * (x + y);
  y = t * (x + y);
  z = (x + y) / whetstone::t2;
}

// The elements are numbered from 1, as the benchmark numbers them.
double& Element(int number) { return e1[static_cast<std::size_t>(number - 1)]; }

void ArrayReferences() {
  using whetstone::j;
  using whetstone::k;
  using whetstone::l;
  // From elements 1, 2, 3 with j, k, l at 1, 2, 3, one call gives 2, 3, 2, as the last line reads
  // the element just overwritten.
  Element(j) = Element(k);
  Element(k) = Element(l);
  Element(l) = Element(j);
}

void ConditionalJumps() {
  int& j = whetstone::j;
  j = 1;
  for (int i = 0; i < 345; ++i) {
    // One pass swaps j between 1 and 0: 1 goes through 2 and 1 to 0, and 0 goes through 3 and 0 to
    // 1.
    j = j == 1 ? 2 : 3;
    j = j > 2 ? 0 : 1;
    j = j < 1 ? 1 : 0;
  }
}

void IntegerArithmetic() {
  int& j = whetstone::j;
  int& k = whetstone::k;
  int& l = whetstone::l;
  j = 1;
  k = 2;
  l = 3;
  for (int i = 0; i < 210; ++i) {
    // The values 1, 2, 3 reproduce themselves: j = 1 * 1 * 1, k = 6 - 4, l = 1 * 3. The indices l
    // - 1 and k - 1 thus stay at 2 and 1, inside the array.
    j = j * (k - j) * (l - k);
    k = l * k - (l - j) * k;
    l = (l - k) * (k + j);
    Element(l - 1) = j + k + l;
    Element(k - 1) = j * k * l;
  }
}

void Trigonometry() {
  using whetstone::t;
  using whetstone::t2;
  double x = 0.5, y = 0.5;
  for (int i = 0; i < 32; ++i) {
    x = t * std::atan(t2 * std::sin(x) * std::cos(x) / (std::cos(x + y) + std::cos(x - y) - 1.0));
    y = t * std::atan(t2 * std::sin(y) * std::cos(y) / (std::cos(x + y) + std::cos(x - y) - 1.0));
  }
  whetstone::sink = x + y;
}

// The loop counts set how much work a pass is, so changing one makes new scores incomparable with
// old ones.
void OnePass() {
  e1 = {1.0, -1.0, -1.0, -1.0};
  for (int i = 0; i < 12; ++i) MixElements(1.0, false);
  for (int i = 0; i < 14; ++i) ArrayAsParameter();
  ConditionalJumps();
  IntegerArithmetic();
  Trigonometry();
  double z = 1.0;
  for (int i = 0; i < 899; ++i) ProcedureCall(1.0, 1.0, z);
  whetstone::j = 1;
  whetstone::k = 2;
  whetstone::l = 3;
  e1[0] = 1.0;
  e1[1] = 2.0;
  e1[2] = 3.0;
  whetstone::sink = z;
  for (int i = 0; i < 616; ++i) ArrayReferences();
  double x = 0.75;
  // Each step raises x to the power 1 / (2 * t1), about 0.9995, so x creeps from 0.75 towards 1
  // and its logarithm stays finite.
  for (int i = 0; i < 93; ++i) x = std::sqrt(std::exp(std::log(x) / whetstone::t1));
  whetstone::sink = x;
}

}  // namespace

int WinAckerman(int m, int n) {
  if (m == 0) return n + 1;
  if (n == 0) return WinAckerman(m - 1, 1);
  return WinAckerman(m - 1, WinAckerman(m, n - 1));
}

int WinWhetstone() {
  for (int pass = 0; pass < 10; ++pass) OnePass();
  return 0;
}

int doubleToString(double value, char* buffer, int digits) {
  if (digits == 0 || buffer == nullptr) return 0;
  constexpr int kMostDigits = 31;
  int left = digits < kMostDigits ? digits : kMostDigits;
  const double whole = std::trunc(value);
  int written = std::snprintf(buffer, 24, "%lld.", static_cast<long long>(whole));
  double fraction = value - whole;
  // With 0.0625 and 3 digits, the first step writes a leading 0, the next two reach 62.5, and the
  // result is 0.062. A double from 2^53 on is whole, so the loop ends before the fraction outgrows
  // long long.
  while (fraction != std::trunc(fraction) && left > 0) {
    fraction *= 10.0;
    --left;
    if (fraction < 1.0 && left > 0) written += std::snprintf(buffer + written, 2, "0");
  }
  std::snprintf(buffer + written, 24, "%lld", static_cast<long long>(std::trunc(fraction)));
  return 1;
}

BenchmarkCounter benchmarkSetCounter(BenchmarkCounter counter) {
  const BenchmarkCounter previous = gCounter;
  gCounter = counter;
  return previous;
}

std::uint32_t CPUBenchmark(int iterations, char* text) {
  freq = gCounter.frequency();
  start = gCounter.now();
  // The cost of reading the counter, taken off the measured time below.
  const double overhead = SecondsSinceStart();
  for (int i = 0; i < iterations; ++i) {
    whetstone::ackermanSink = WinAckerman(3, 3);
    WinWhetstone();
  }
  const double elapsed = SecondsSinceStart() - overhead;
  std::uint32_t score = static_cast<std::uint32_t>(iterations);
  // For example, 50 iterations in 2.5 seconds score 200.
  if (elapsed != 0.0) score = static_cast<std::uint32_t>(static_cast<std::int64_t>(iterations / elapsed * 10.0));
  if (text != nullptr) {
    char seconds[48];
    char scoreText[48];
    doubleToString(elapsed, seconds, 1);
    doubleToString(static_cast<double>(score), scoreText, 1);
    const std::string report = std::string("seconds ") + seconds + "\nscore " + scoreText + "\n";
    std::snprintf(text, kReportSize, "%s", report.c_str());
  }
  return score;
}
