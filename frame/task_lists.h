// Cooperative task lists: each task is a pair of callbacks that the main
// loop calls once per idle turn until the task says it is done. The game
// makes lists 0 and 1 at start-up (voiced instructions: preparing in list
// 0, playing in list 1); the lists are touched by the main thread only.
#pragma once

#include <cstdint>

inline constexpr int kTaskListSlots = 10;

// One task. The list keeps its own copy of the record given to taskAdd.
struct _TASK {
  std::int32_t id;
  std::int32_t taskClass;
  std::int32_t runCount;  // how often the task has been executed
  // Non-zero when the task is done; notFirst is 0 for the first call of a
  // pass, 1 for the others.
  int (*execute)(void* context, int notFirst);
  void (*terminate)(void* context);  // may be null
  void* context;
};

// How taskExists searches, from the head of the list.
enum TaskSearchMode : int {
  kTaskFirst = 0,
  kTaskById = 1,
  kTaskByClass = 2,
  kTaskByIdAndClass = 3,
};

// Makes list `list` (0-9) in an empty slot: 1, or 0 when the slot is taken
// or the list cannot be made.
int taskListCreate(int list, std::uint32_t headerSize);
// Frees the list and its tasks without calling their terminate callbacks
// and empties the slot; 0 when there was no list, else 1.
int taskListDestroy(int list);
// Appends a copy of the task; the stored copy, or null without a list or
// memory. A task added while its list runs a pass waits for the next pass.
_TASK* taskAdd(int list, const _TASK* task);
// Calls the terminate callback of the first task with the key's id and
// class and removes it; nothing when there is none.
void taskRemove(int list, const _TASK* key);
// The stored task found by the mode (see TaskSearchMode) with the key's id
// and class (the id and class given for a null key); null when none is
// found. Any other mode returns the key.
_TASK* taskExists(const _TASK* key, int list, std::int32_t id, std::int32_t taskClass, int mode);
// One pass: every task executed once in list order; a task done is
// terminated and removed, and the pass goes on after the new head of the
// list. The number of tasks executed.
int taskListExecute(int list);
// Equality of id and class, of id, of class; false for a null task.
bool taskCompare(const _TASK* a, const _TASK* b);
bool taskCompareId(const _TASK* a, const _TASK* b);
bool taskCompareClass(const _TASK* a, const _TASK* b);
