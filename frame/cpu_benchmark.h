// The machine's speed, measured once at start-up: a fixed mix of integer
// recursion (Ackermann's function) and floating-point work (ten passes of
// the Whetstone benchmark) timed with the performance counter. The score
// only compares machines; the game model scales personality ratings by it.
#pragma once

#include <cstdint>

// Ten times the iterations completed per second, as an unsigned 32-bit
// number; the iteration count itself when the counter saw no time pass.
// With a text buffer, writes a two-line report (seconds and score, one
// decimal each) into it; the buffer must hold 64 characters.
std::uint32_t CPUBenchmark(int iterations, char* text);

// A(0, n) = n + 1; A(m, 0) = A(m - 1, 1); A(m, n) = A(m - 1, A(m, n - 1)).
int WinAckerman(int m, int n);

// Ten passes of the Whetstone benchmark with loop factor 1; 0.
int WinWhetstone();

// Writes a non-negative number as "<whole>.<fraction>" with at most
// `digits` fraction digits (31 at most), truncated: 1; 0 (nothing written)
// when digits is 0. A whole number gets ".0". The buffer must hold 64
// characters.
int doubleToString(double value, char* buffer, int digits);

// The counter the benchmark reads (the performance counter by default);
// tests give one that sees no time. Both answer the low 32 bits.
struct BenchmarkCounter {
  std::uint32_t (*frequency)();
  std::uint32_t (*now)();
};
BenchmarkCounter benchmarkSetCounter(BenchmarkCounter counter);
