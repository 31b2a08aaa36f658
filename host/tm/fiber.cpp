// Cooperative threads switch stacks with a few instructions of our own:
// swapcontext(3) would also save and restore the signal mask with a system
// call at every switch, and a switch happens at every Win32 message call.
// The switch keeps what the x86-64 calling convention asks a called
// function to keep: the callee-saved registers, the stack pointer and the
// floating-point control words.
#include "fiber.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TMHOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TMHOST_ASAN 1
#endif
#endif

#if TMHOST_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

#if !defined(__x86_64__)
#error "the cooperative-thread switch is written for x86-64"
#endif

extern "C" {
// Saves the running fiber's registers on its stack and its stack pointer
// through `save`, then continues the fiber whose stack pointer is `load`.
void tmhost_switch_stacks(void** save, void* load);
// Where a new fiber's first switch lands: calls r13(r12).
void tmhost_fiber_trampoline();
}

asm(R"(
    .text
    .globl tmhost_switch_stacks
    .type tmhost_switch_stacks, @function
    .p2align 4
tmhost_switch_stacks:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size tmhost_switch_stacks, .-tmhost_switch_stacks

    .globl tmhost_fiber_trampoline
    .type tmhost_fiber_trampoline, @function
    .p2align 4
tmhost_fiber_trampoline:
    .cfi_startproc
    .cfi_undefined rip
    movq %r12, %rdi
    callq *%r13
    ud2
    .cfi_endproc
    .size tmhost_fiber_trampoline, .-tmhost_fiber_trampoline
)");

namespace tmhost {
namespace {

// The frame that tmhost_switch_stacks pops, lowest address first.
struct InitialFrame {
  std::uint32_t mxcsr;
  std::uint16_t x87ControlWord;
  std::uint16_t unused;
  std::uint64_t r15, r14, r13, r12, rbx, rbp;
  std::uint64_t returnAddress;
};
static_assert(sizeof(InitialFrame) == 64);

constexpr std::uint32_t kDefaultMxcsr = 0x1F80;       // all exceptions masked, round to nearest
constexpr std::uint16_t kDefaultX87ControlWord = 0x037F;  // likewise, extended precision

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

void FiberStart(Fiber* fiber) {
#if TMHOST_ASAN
  __sanitizer_finish_switch_fiber(nullptr, nullptr, nullptr);
#endif
  fiber->entry_(fiber->argument_);
  std::abort();  // the entry of a fiber switches away for good instead of returning
}

std::unique_ptr<Fiber> Fiber::ForCurrentStack() {
  std::unique_ptr<Fiber> fiber(new Fiber);
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
      fiber->stackLow_ = low;
      fiber->stackSize_ = size;
    }
    pthread_attr_destroy(&attributes);
  }
  return fiber;
}

std::unique_ptr<Fiber> Fiber::Create(size_t stackSize, void (*entry)(void*), void* argument) {
  const size_t page = PageSize();
  const size_t usable = (stackSize + page - 1) / page * page;
  const size_t mappingSize = usable + page;
  void* mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  if (mprotect(mapping, page, PROT_NONE) != 0) {
    munmap(mapping, mappingSize);
    return nullptr;
  }
  std::unique_ptr<Fiber> fiber(new Fiber);
  fiber->mapping_ = mapping;
  fiber->mappingSize_ = mappingSize;
  auto* low = static_cast<unsigned char*>(mapping) + page;
  fiber->stackLow_ = low;
  fiber->stackSize_ = usable;
  fiber->entry_ = entry;
  fiber->argument_ = argument;
#if TMHOST_ASAN
  // A stack freed earlier at this address may have left its frames poisoned.
  ASAN_UNPOISON_MEMORY_REGION(low, usable);
#endif
  // The stack top is 16-aligned, so the trampoline's call finds the
  // alignment the calling convention asks for.
  auto* frame = reinterpret_cast<InitialFrame*>(low + usable) - 1;
  std::memset(frame, 0, sizeof *frame);
  frame->mxcsr = kDefaultMxcsr;
  frame->x87ControlWord = kDefaultX87ControlWord;
  frame->r12 = reinterpret_cast<std::uint64_t>(fiber.get());
  frame->r13 = reinterpret_cast<std::uint64_t>(&FiberStart);
  frame->returnAddress = reinterpret_cast<std::uint64_t>(&tmhost_fiber_trampoline);
  fiber->savedStackPointer_ = frame;
  return fiber;
}

Fiber::~Fiber() {
  if (mapping_ == nullptr) return;
#if TMHOST_ASAN
  // The frames that ran here left their red zones marked; memory mapped at
  // this address later (a file, say) must not inherit those marks.
  ASAN_UNPOISON_MEMORY_REGION(stackLow_, stackSize_);
#endif
  munmap(mapping_, mappingSize_);
}

void Fiber::SwitchTo(Fiber& to, bool finishing) {
#if TMHOST_ASAN
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(finishing ? nullptr : &fakeStack, to.stackLow_, to.stackSize_);
  tmhost_switch_stacks(&savedStackPointer_, to.savedStackPointer_);
  __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#else
  (void)finishing;
  tmhost_switch_stacks(&savedStackPointer_, to.savedStackPointer_);
#endif
}

}  // namespace tmhost
