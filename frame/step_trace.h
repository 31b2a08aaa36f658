// The start-up and shut-down steps as they happen: when the environment
// variable QUORVIN_STEP_TRACE names a file, WinMain writes one line per
// step there, the step's name, a tab and the milliseconds since WinMain
// began. Without the variable nothing is written.
#pragma once

// Opens the trace named by the variable (afresh) and starts its clock.
void stepTraceBegin();
// One line for the step, when a trace is open.
void stepTrace(const char* step);
// Closes the trace.
void stepTraceEnd();

// The trace of one run: open while the object lives.
class StepTraceScope {
 public:
  StepTraceScope() { stepTraceBegin(); }
  ~StepTraceScope() { stepTraceEnd(); }
  StepTraceScope(const StepTraceScope&) = delete;
  StepTraceScope& operator=(const StepTraceScope&) = delete;
};

// Traces the step, then takes it; the step's result.
template <class Step>
auto traced(const char* name, Step step) {
  stepTrace(name);
  return step();
}
