#pragma once
// The engine's worker pool: one worker thread per processor serving one
// first-in, first-out queue of tasks.

#include <deque>
#include <vector>

#include "platform/win32/Win32.h"

class Task;
class TaskManager;

struct TaskWorker
{
  HANDLE thread = nullptr;
  TaskManager* manager = nullptr;
};

class TaskManager
{
public:
  // The engine's manager: one worker per processor, created on first use and
  // never destroyed.
  static TaskManager* GetInstance();

  // A manager with its own workers; tests own one and shut it down.
  explicit TaskManager(int workerCount);
  ~TaskManager();
  TaskManager(const TaskManager&) = delete;
  TaskManager& operator=(const TaskManager&) = delete;

  // Appends the task and wakes the workers. The manager takes ownership only
  // of tasks whose mAutoDelete is set.
  void AddTask(Task* task);
  // No task waiting and none running; both counts read under the queue lock.
  bool IsIdle();
  // Sleeps in 1 ms steps until IsIdle.
  void WaitUntilIdle();
  // Stops and joins every worker; waiting tasks are not run. Test-owned
  // managers only: the engine's workers live until the process exits.
  void Shutdown();

  int GetProcessorCount() const { return mProcessorCount; }
  int GetActiveCount();
  int GetQueueLength();

  std::vector<TaskWorker*> mWorkers;
  std::deque<Task*> mQueue;
  int mProcessorCount = 0;
  int mActiveCount = 0;

private:
  static DWORD WorkerMain(LPVOID param);
  void WorkerLoop();
  // Takes the front task under the lock (null when none) and counts it.
  Task* TakeTask();
  void FinishTask(Task* task);

  CRITICAL_SECTION mQueueLock;
  HANDLE mTaskEvent = nullptr;
  bool mStopping = false;
};
