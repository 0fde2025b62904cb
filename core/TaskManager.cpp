/*
 * Runs queued tasks on Win32 worker threads that share one critical section guarding the queue,
 * the active count and the stop flag. AddTask appends and sets a manual-reset event; each worker
 * waits on it, checks the stop flag, takes the front task through TakeTask, runs it while catching
 * exceptions, then FinishTask deletes it or marks it done and lowers the active count. IsIdle
 * needs an empty queue and no active task, so a taken but unfinished task still counts as busy.
 * Shutdown sets the stop flag, joins every worker, then deletes the waiting auto-delete tasks.
 */
#include "core/TaskManager.h"

#include <cstdio>
#include <exception>

#include "core/Log.h"
#include "core/Task.h"

namespace
{
int ProcessorCount()
{
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return static_cast<int>(info.dwNumberOfProcessors);
}
}  // namespace

TaskManager* TaskManager::GetInstance()
{
  // A function-local static is built once even when first calls race, and it is never deleted, so
  // its destructor and Shutdown never run.
  static TaskManager* instance = new TaskManager(ProcessorCount());
  return instance;
}

TaskManager::TaskManager(int workerCount)
{
  mProcessorCount = workerCount;
  std::printf("Initializing TaskManager...\n");
  std::printf("Number of cores found: %d\n\n", mProcessorCount);
  std::fflush(stdout);
  InitializeCriticalSection(&mQueueLock);
  // Both the event and the lock exist before the loop because each worker thread uses them from
  // its start.
  mTaskEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  mActiveCount = 0;
  for (int i = 0; i < mProcessorCount; ++i)
  {
    auto* worker = new TaskWorker;
    worker->manager = this;
    worker->thread = CreateThread(nullptr, 0, &TaskManager::WorkerMain, worker, 0, nullptr);
    mWorkers.push_back(worker);
  }
}

TaskManager::~TaskManager()
{
  Shutdown();
  CloseHandle(mTaskEvent);
  DeleteCriticalSection(&mQueueLock);
}

void TaskManager::AddTask(Task* task)
{
  if (task == nullptr)
    return;
  win32::CriticalSectionLock lock(mQueueLock);
  mQueue.push_back(task);
  SetEvent(mTaskEvent);
}

bool TaskManager::IsIdle()
{
  win32::CriticalSectionLock lock(mQueueLock);
  return mActiveCount == 0 && mQueue.empty();
}

void TaskManager::WaitUntilIdle()
{
  while (!IsIdle())
    Sleep(1);
}

int TaskManager::GetActiveCount()
{
  win32::CriticalSectionLock lock(mQueueLock);
  return mActiveCount;
}

int TaskManager::GetQueueLength()
{
  win32::CriticalSectionLock lock(mQueueLock);
  return static_cast<int>(mQueue.size());
}

void TaskManager::Shutdown()
{
  {
    win32::CriticalSectionLock lock(mQueueLock);
    // A second call, such as the destructor's after an explicit Shutdown, returns here.
    if (mStopping)
      return;
    mStopping = true;
    // Left set so every waiting worker wakes, sees mStopping and returns; TakeTask no longer
    // resets it once stopping.
    SetEvent(mTaskEvent);
  }
  for (TaskWorker* worker : mWorkers)
  {
    WaitForSingleObject(worker->thread, INFINITE);
    CloseHandle(worker->thread);
    delete worker;
  }
  mWorkers.clear();
  win32::CriticalSectionLock lock(mQueueLock);
  // Tasks without mAutoDelete remain the caller's and are only dropped from the queue.
  for (Task* task : mQueue)
    if (task->mAutoDelete)
      delete task;
  mQueue.clear();
}

DWORD TaskManager::WorkerMain(LPVOID param)
{
  static_cast<TaskWorker*>(param)->manager->WorkerLoop();
  return 0;
}

Task* TaskManager::TakeTask()
{
  win32::CriticalSectionLock lock(mQueueLock);
  Task* task = nullptr;
  if (!mQueue.empty())
  {
    task = mQueue.front();
    mQueue.pop_front();
    ++mActiveCount;
  }
  // Manual reset: the event stays set while work waits, so every woken
  // worker finds either a task or an empty queue.
  if (mQueue.empty() && !mStopping)
    ResetEvent(mTaskEvent);
  return task;
}

void TaskManager::FinishTask(Task* task)
{
  // Finished before it stops counting: whoever sees the pool idle also sees
  // the done flag.
  if (task->mAutoDelete)
    delete task;
  else
    task->mDone = true;
  win32::CriticalSectionLock lock(mQueueLock);
  --mActiveCount;
}

void TaskManager::WorkerLoop()
{
  for (;;)
  {
    WaitForSingleObject(mTaskEvent, INFINITE);
    {
      win32::CriticalSectionLock lock(mQueueLock);
      if (mStopping)
        return;
    }
    Task* task = TakeTask();
    // Another worker may have emptied the queue between this worker's wake and its take.
    if (task == nullptr)
      continue;
    // An escaping exception would end the process from a worker thread.
    try
    {
      task->Run();
    }
    catch (const std::exception& e)
    {
      Log(4, std::string("Exception in task: ") + e.what());
    }
    catch (...)
    {
      Log(4, "Unknown exception in task");
    }
    FinishTask(task);
  }
}
