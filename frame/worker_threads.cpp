#include "worker_threads.h"

#include <algorithm>
#include <list>
#include <memory>
#include <string>

#include "CProcessUtilities.h"
#include "CThread.h"

namespace {

constexpr unsigned long kWorkerStackSize = 512 * 1024;

struct Worker {
  CThread thread{kThreadTypeCooperative};
  std::string name;
  void (*procedure)(void*);
  void* data;
  bool ended = false;
};

// Every worker started; an ended one is freed by the next start or run.
std::list<std::unique_ptr<Worker>>& workers() {
  static std::list<std::unique_ptr<Worker>> list;
  return list;
}

void* runWorker(void* data) {
  auto* worker = static_cast<Worker*>(data);
  worker->procedure(worker->data);
  return nullptr;
}

void onThreadEvent(CThread* thread, ThreadEventType event) {
  if (event != kThreadEventTerminated) return;
  static_cast<Worker*>(thread->GetThreadParam())->ended = true;
}

void freeEnded() { workers().remove_if([](const std::unique_ptr<Worker>& worker) { return worker->ended; }); }

}  // namespace

int threadAPI(const char* name, void* data, void (*procedure)(void*), int, int) {
  if (name == nullptr || procedure == nullptr) return 0;
  freeEnded();
  auto worker = std::make_unique<Worker>();
  worker->name = name;
  worker->procedure = procedure;
  worker->data = data;
  worker->thread.SetEventCallback(onThreadEvent);
  if (worker->thread.Create(runWorker, worker.get(), 0, kWorkerStackSize) != 0) return 0;
  workers().push_back(std::move(worker));
  return 1;
}

int workerThreadsRunning() {
  return static_cast<int>(std::count_if(workers().begin(), workers().end(),
                                        [](const std::unique_ptr<Worker>& worker) { return !worker->ended; }));
}

void workerThreadsRunAll() {
  while (workerThreadsRunning() > 0) CProcessUtilities::Yield(CProcessUtilities::kYieldThreads);
  freeEnded();
}
