/*
 * Keeps ten slots of linked lists of callback tasks and runs one list a pass at a time. taskAdd
 * stores each task with the number of the latest pass, and taskListExecute skips tasks carrying
 * its own number, so what a callback adds waits. Callbacks may remove tasks or destroy the list in
 * mid-pass, so the loop compares the slot and searches for its node again before it touches
 * either. A list has to be made with taskListCreate first; without one, adding, removing and
 * executing do nothing.
 */
#include "task_lists.h"

#include "llist.h"

namespace {

// A stored task and the pass during which it was added: such a task waits
// for the next pass, so that a task adding tasks cannot make a pass endless.
struct StoredTask {
  _TASK task;
  std::uint32_t addedDuringPass;
};

LLISTHEAD* pTaskLists[kTaskListSlots];
// Shared by the lists. It starts at 0 and taskListExecute raises it before use, so the first pass
// is 1 and a task added before it, stamped 0, runs in it.
std::uint32_t gLatestPass = 0;

LLISTHEAD* ListOf(int list) { return list >= 0 && list < kTaskListSlots ? pTaskLists[list] : nullptr; }

StoredTask* StoredOf(LLISTNODE* node) { return static_cast<StoredTask*>(node->data); }

// Compares addresses only and never reads through wanted, so it can be asked about a node that a
// callback has already removed.
bool Holds(const LLISTHEAD* list, const LLISTNODE* wanted) {
  for (const LLISTNODE* node = list->head; node != nullptr; node = node->next) {
    if (node == wanted) return true;
  }
  return false;
}

LLISTNODE* FirstMatching(LLISTHEAD* list, const _TASK& key, bool (*matches)(const _TASK*, const _TASK*)) {
  for (LLISTNODE* node = list->head; node != nullptr; node = node->next) {
    if (matches(&StoredOf(node)->task, &key)) return node;
  }
  return nullptr;
}

// Removes the first task with the key's id and class and then calls its
// terminate callback, which may change the list itself.
void RemoveAndTerminate(LLISTHEAD* list, const _TASK& key) {
  LLISTNODE* node = FirstMatching(list, key, &taskCompare);
  if (node == nullptr) return;
  // Copied first, since the callback and its context are needed after the node has left the list.
  const _TASK removed = StoredOf(node)->task;
  llistRemoveNode(list, node);
  if (removed.terminate != nullptr) removed.terminate(removed.context);
}

// Where a pass goes on after a removal: the task after the head.
LLISTNODE* AfterHead(const LLISTHEAD* list) { return list->head != nullptr ? list->head->next : nullptr; }

}  // namespace

int taskListCreate(int list, std::uint32_t headerSize) {
  if (list < 0 || list >= kTaskListSlots || pTaskLists[list] != nullptr) return 0;
  pTaskLists[list] = llistCreate(headerSize);
  return pTaskLists[list] != nullptr ? 1 : 0;
}

int taskListDestroy(int list) {
  LLISTHEAD* tasks = ListOf(list);
  if (tasks == nullptr) return 0;
  llistDestroy(tasks);
  pTaskLists[list] = nullptr;
  return 1;
}

_TASK* taskAdd(int list, const _TASK* task) {
  LLISTHEAD* tasks = ListOf(list);
  if (tasks == nullptr || task == nullptr) return nullptr;
  const StoredTask stored{*task, gLatestPass};
  auto* copy = static_cast<StoredTask*>(llistAdd(tasks, &stored, sizeof stored, LLIST_AT_TAIL));
  return copy != nullptr ? &copy->task : nullptr;
}

void taskRemove(int list, const _TASK* key) {
  LLISTHEAD* tasks = ListOf(list);
  if (tasks == nullptr || key == nullptr) return;
  RemoveAndTerminate(tasks, *key);
}

_TASK* taskExists(const _TASK* key, int list, std::int32_t id, std::int32_t taskClass, int mode) {
  const _TASK given{id, taskClass, 0, nullptr, nullptr, nullptr};
  const _TASK& wanted = key != nullptr ? *key : given;
  bool (*matches)(const _TASK*, const _TASK*) = nullptr;
  switch (mode) {
    case kTaskFirst: break;
    case kTaskById: matches = &taskCompareId; break;
    case kTaskByClass: matches = &taskCompareClass; break;
    case kTaskByIdAndClass: matches = &taskCompare; break;
    // An unknown mode hands the key back before the list is looked at, even when the slot is
    // empty.
    default: return const_cast<_TASK*>(key);
  }
  LLISTHEAD* tasks = ListOf(list);
  if (tasks == nullptr || tasks->head == nullptr) return nullptr;
  LLISTNODE* node = matches == nullptr ? tasks->head : FirstMatching(tasks, wanted, matches);
  return node != nullptr ? &StoredOf(node)->task : nullptr;
}

int taskListExecute(int list) {
  LLISTHEAD* tasks = ListOf(list);
  if (tasks == nullptr) return 0;
  const std::uint32_t pass = ++gLatestPass;
  int executed = 0;
  int notFirst = 0;
  LLISTNODE* node = tasks->head;
  while (node != nullptr) {
    StoredTask* stored = StoredOf(node);
    if (stored->addedDuringPass == pass) {
      node = node->next;
      continue;
    }
    ++executed;
    ++stored->task.runCount;
    // The copy outlives the node: execute may remove its own task, and the id and class are needed
    // afterwards to remove a finished one.
    const _TASK running = stored->task;
    // A task without an execute callback counts as done and is removed at its first turn.
    const int done = running.execute != nullptr ? running.execute(running.context, notFirst) : 1;
    notFirst = 1;
    // The callback may have destroyed the list, or removed its own task or
    // others.
    if (ListOf(list) != tasks) break;
    if (!Holds(tasks, node)) {
      node = AfterHead(tasks);
      continue;
    }
    if (done == 0) {
      node = node->next;
      continue;
    }
    RemoveAndTerminate(tasks, running);
    if (ListOf(list) != tasks) break;
    node = AfterHead(tasks);
  }
  return executed;
}

bool taskCompare(const _TASK* a, const _TASK* b) { return taskCompareId(a, b) && taskCompareClass(a, b); }

bool taskCompareId(const _TASK* a, const _TASK* b) { return a != nullptr && b != nullptr && a->id == b->id; }

bool taskCompareClass(const _TASK* a, const _TASK* b) {
  return a != nullptr && b != nullptr && a->taskClass == b->taskClass;
}
