// The descriptor source: the owner's descriptors, and a timer descriptor
// that turns readable when the owner's deadline falls due, so that the loop
// wakes for both through poll(2) alone.
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "CFRunLoopDescriptorSource.h"
#include "run_loop_internal.h"

namespace {

class DescriptorSource final : public CFRunLoopSource {
 public:
  DescriptorSource(const CFRunLoopDescriptorSourceContext& context, int clockFd)
      : context_(context), clockFd_(clockFd) {}
  ~DescriptorSource() override { close(clockFd_); }

  bool IsValid() const override { return true; }

  void AppendPollFds(std::vector<pollfd>& fds) override {
    CFTimeInterval lookWithin = -1;
    context_.watch(context_.info, fds, lookWithin);
    if (SetClock(lookWithin)) fds.push_back(pollfd{clockFd_, POLLIN, 0});
  }

  void Dispatch(std::span<const pollfd>) override { context_.perform(context_.info); }

 private:
  // Arms the clock to fire after `seconds` (at once for 0), or disarms it
  // when negative; arming anew also clears an earlier expiry. True when
  // armed.
  bool SetClock(CFTimeInterval seconds) {
    itimerspec when{};
    const bool armed = seconds >= 0;
    if (armed) {
      const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
          cfhost::DurationFromSeconds(seconds));
      const long long total = std::max<long long>(1, nanoseconds.count());
      when.it_value.tv_sec = static_cast<time_t>(total / 1'000'000'000);
      when.it_value.tv_nsec = static_cast<long>(total % 1'000'000'000);
    }
    if (armed || clockArmed_) timerfd_settime(clockFd_, 0, &when, nullptr);
    clockArmed_ = armed;
    return armed;
  }

  const CFRunLoopDescriptorSourceContext context_;
  const int clockFd_;
  bool clockArmed_ = false;
};

}  // namespace

CFRunLoopSourceRef CFRunLoopDescriptorSourceCreate(const CFRunLoopDescriptorSourceContext& context) {
  if (context.watch == nullptr || context.perform == nullptr) return nullptr;
  const int clockFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (clockFd < 0) return nullptr;
  return new DescriptorSource(context, clockFd);
}
