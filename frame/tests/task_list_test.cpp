// Cooperative task lists: slots, adding, finding and removing tasks, and the
// pass that runs each task once, ends the tasks that are done and goes on
// after the head of the list; tasks added or removed during a pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "task_lists.h"

namespace {

// What the tasks did, one word a call: "A" executed (with "+" when not the
// first of its pass), "~A" terminated.
std::vector<std::string> gLog;
// How many calls until each task is done (0: done at once; absent: never).
std::map<std::string, int> gCallsUntilDone;
// Run by a task's execute before it answers.
std::map<std::string, std::function<void()>> gDuring;

std::string& NameOf(void* context) { return *static_cast<std::string*>(context); }

int Execute(void* context, int notFirst) {
  const std::string name = NameOf(context);
  gLog.push_back(name + (notFirst != 0 ? "+" : ""));
  if (const auto during = gDuring.find(name); during != gDuring.end()) during->second();
  const auto left = gCallsUntilDone.find(name);
  if (left == gCallsUntilDone.end()) return 0;
  return left->second-- <= 0 ? 1 : 0;
}

void Terminate(void* context) { gLog.push_back("~" + NameOf(context)); }

class TaskListTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(taskListCreate(0, 0), 1); }
  void TearDown() override {
    taskListDestroy(0);
    taskListDestroy(1);
    gLog.clear();
    gCallsUntilDone.clear();
    gDuring.clear();
  }
  _TASK* Add(const char* name, std::int32_t id, std::int32_t taskClass = 1, int list = 0) {
    names_.push_back(std::make_unique<std::string>(name));
    const _TASK task{id, taskClass, 0, &Execute, &Terminate, names_.back().get()};
    return taskAdd(list, &task);
  }
  std::vector<std::unique_ptr<std::string>> names_;
};

TEST_F(TaskListTest, SlotsAreMadeOnceAndDestroyedWithoutTerminatingTheirTasks) {
  EXPECT_EQ(taskListCreate(0, 0), 0) << "the slot is taken";
  for (const int slot : {-1, 10}) EXPECT_EQ(taskListCreate(slot, 0), 0) << slot;
  EXPECT_EQ(taskListCreate(9, 16), 1);
  EXPECT_EQ(taskListDestroy(9), 1);
  EXPECT_EQ(taskListDestroy(9), 0) << "no list any more";
  Add("A", 1);
  EXPECT_EQ(taskListDestroy(0), 1);
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(taskListExecute(0), 0) << "no list";
  EXPECT_EQ(Add("B", 2), nullptr);
  ASSERT_EQ(taskListCreate(0, 0), 1);
  EXPECT_EQ(taskListExecute(0), 0) << "an empty list";
}

TEST_F(TaskListTest, TheListKeepsItsOwnCopyOfEachTask) {
  names_.push_back(std::make_unique<std::string>("A"));
  _TASK task{4, 9, 0, &Execute, &Terminate, names_.back().get()};
  _TASK* stored = taskAdd(0, &task);
  ASSERT_NE(stored, nullptr);
  EXPECT_NE(stored, &task);
  task.id = 77;
  EXPECT_EQ(stored->id, 4);
  taskListExecute(0);
  taskListExecute(0);
  EXPECT_EQ(stored->runCount, 2);
  EXPECT_EQ(task.runCount, 0);
}

TEST_F(TaskListTest, FindingByIdByClassOrTheFirst) {
  _TASK* a = Add("A", 1, 10);
  _TASK* b = Add("B", 2, 20);
  _TASK* c = Add("C", 2, 30);
  const _TASK key{2, 30, 0, nullptr, nullptr, nullptr};
  const struct {
    const _TASK* key;
    std::int32_t id, taskClass;
    int mode;
    const _TASK* found;
  } cases[] = {{nullptr, 0, 0, kTaskFirst, a},      {nullptr, 2, 0, kTaskById, b},
               {nullptr, 0, 30, kTaskByClass, c},   {nullptr, 2, 30, kTaskByIdAndClass, c},
               {&key, 0, 0, kTaskByIdAndClass, c},  {&key, 0, 0, kTaskById, b},
               {nullptr, 3, 0, kTaskById, nullptr}, {nullptr, 1, 20, kTaskByIdAndClass, nullptr},
               {&key, 0, 0, 7, &key},               {nullptr, 0, 0, 7, nullptr}};
  for (const auto& c : cases) {
    EXPECT_EQ(taskExists(c.key, 0, c.id, c.taskClass, c.mode), c.found) << "mode " << c.mode << " id " << c.id;
  }
  EXPECT_EQ(taskExists(nullptr, 1, 0, 0, kTaskFirst), nullptr) << "no list";
}

TEST_F(TaskListTest, ComparisonsOfIdAndClass) {
  const _TASK a{1, 2, 0, nullptr, nullptr, nullptr}, sameId{1, 3, 0, nullptr, nullptr, nullptr},
      sameBoth{1, 2, 5, nullptr, nullptr, nullptr};
  EXPECT_TRUE(taskCompare(&a, &sameBoth));
  EXPECT_FALSE(taskCompare(&a, &sameId));
  EXPECT_TRUE(taskCompareId(&a, &sameId));
  EXPECT_FALSE(taskCompareClass(&a, &sameId));
  EXPECT_FALSE(taskCompare(&a, nullptr));
  EXPECT_FALSE(taskCompareId(nullptr, &a));
  EXPECT_FALSE(taskCompareClass(nullptr, nullptr));
}

TEST_F(TaskListTest, RemovingTerminatesTheFirstTaskWithTheKeysIdAndClass) {
  Add("A", 1, 1);
  Add("B", 2, 1);
  Add("C", 2, 1);
  const _TASK key{2, 1, 0, nullptr, nullptr, nullptr};
  taskRemove(0, &key);
  EXPECT_EQ(gLog, (std::vector<std::string>{"~B"}));
  const _TASK missing{5, 5, 0, nullptr, nullptr, nullptr};
  taskRemove(0, &missing);
  taskRemove(1, &key);
  EXPECT_EQ(gLog.size(), 1u) << "no such task, no such list: nothing";
  EXPECT_EQ(taskListExecute(0), 2);
  EXPECT_EQ(gLog, (std::vector<std::string>{"~B", "A", "C+"}));
}

// Passes over A, B, C, each row the tasks that answer done: the calls of
// one pass and then of the next.
TEST_F(TaskListTest, APassGoesOnAfterTheHeadWhenATaskIsDone) {
  const struct {
    const char* name;
    std::map<std::string, int> done;
    std::vector<std::string> firstPass;
    std::vector<std::string> secondPass;
  } cases[] = {
      {"none done", {}, {"A", "B+", "C+"}, {"A", "B+", "C+"}},
      {"A done at once: C runs, B waits", {{"A", 0}}, {"A", "~A", "C+"}, {"B", "C+"}},
      {"B done: the pass goes on after A", {{"B", 0}}, {"A", "B+", "~B", "C+"}, {"A", "C+"}},
      {"C done: the pass runs B again", {{"C", 0}}, {"A", "B+", "C+", "~C", "B+"}, {"A", "B+"}},
      {"A done on its second call", {{"A", 1}}, {"A", "B+", "C+"}, {"A", "~A", "C+"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    taskListDestroy(0);
    taskListCreate(0, 0);
    gLog.clear();
    gCallsUntilDone = c.done;
    Add("A", 1);
    Add("B", 2);
    Add("C", 3);
    EXPECT_EQ(taskListExecute(0), static_cast<int>(std::count_if(c.firstPass.begin(), c.firstPass.end(),
                                                                 [](const std::string& w) { return w[0] != '~'; })));
    EXPECT_EQ(gLog, c.firstPass);
    gLog.clear();
    taskListExecute(0);
    EXPECT_EQ(gLog, c.secondPass);
  }
}

TEST_F(TaskListTest, ATaskDoneAtOnceRunsOnceAndIsTerminatedOnce) {
  gCallsUntilDone["A"] = 0;
  _TASK* a = Add("A", 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(taskListExecute(0), 1);
  EXPECT_EQ(taskListExecute(0), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"A", "~A"}));
  EXPECT_EQ(taskExists(nullptr, 0, 1, 1, kTaskById), nullptr);
}

TEST_F(TaskListTest, TasksAddedDuringAPassWaitForTheNextAndRemovalsDuringItAreSafe) {
  // A adds a task on each call: one more task a pass, never an endless pass.
  gDuring["A"] = [this] { Add("N", 9); };
  Add("A", 1);
  EXPECT_EQ(taskListExecute(0), 1);
  EXPECT_EQ(taskListExecute(0), 2);
  EXPECT_EQ(gLog, (std::vector<std::string>{"A", "A", "N+"}));
  // B removes itself and C while it runs; the pass goes on safely.
  taskListDestroy(0);
  taskListCreate(0, 0);
  gLog.clear();
  gDuring.clear();
  gDuring["B"] = [] {
    const _TASK self{2, 1, 0, nullptr, nullptr, nullptr}, other{3, 1, 0, nullptr, nullptr, nullptr};
    taskRemove(0, &self);
    taskRemove(0, &other);
  };
  Add("A", 1);
  Add("B", 2);
  Add("C", 3);
  Add("D", 4);
  EXPECT_EQ(taskListExecute(0), 3);
  EXPECT_EQ(gLog, (std::vector<std::string>{"A", "B+", "~B", "~C", "D+"}));
  // A task that destroys its own list ends the pass.
  gDuring["A"] = [] { taskListDestroy(0); };
  EXPECT_EQ(taskListExecute(0), 1);
  EXPECT_EQ(taskListExecute(0), 0);
}

TEST_F(TaskListTest, ListsAreApart) {
  ASSERT_EQ(taskListCreate(1, 0), 1);
  Add("A", 1, 1, 0);
  Add("B", 1, 1, 1);
  EXPECT_EQ(taskListExecute(1), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"B"}));
}

}  // namespace
