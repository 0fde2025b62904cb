/*
 * Drives TaskManager's worker pool with small Task subclasses. RecordingTask writes its id into a
 * shared Journal and may wait behind a Gate, so the test decides when a run ends. CountingTask
 * counts runs in an atomic and can flag its own destruction; ThrowingTask throws from Run.
 * Managers come from MakeManager, which discards the pool's start-up lines. Each test queues tasks
 * with AddTask and calls WaitUntilIdle before it checks results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "core/Task.h"
#include "core/TaskManager.h"

namespace
{
// A gate a task can wait behind, so the test decides when it finishes.
struct Gate
{
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  bool entered = false;

  void Open()
  {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
  // The test thread blocks here until a worker has called Pass, so it knows the task is running.
  void WaitEntered()
  {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return entered; });
  }
  // The worker side marks itself entered and wakes WaitEntered. The wait then releases the mutex
  // while blocked, so Open can take it.
  void Pass()
  {
    std::unique_lock lock(mutex);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [this] { return open; });
  }
};

// Workers append from their own threads, so every Add holds the mutex.
struct Journal
{
  std::mutex mutex;
  std::vector<int> order;
  void Add(int id)
  {
    std::lock_guard lock(mutex);
    order.push_back(id);
  }
};

class RecordingTask : public Task
{
public:
  // With a null gate the task runs straight through.
  RecordingTask(Journal& journal, int id, Gate* gate = nullptr) : mJournal(journal), mId(id), mGate(gate) {}
  void Run() override
  {
    if (mGate != nullptr)
      mGate->Pass();
    mJournal.Add(mId);
  }

private:
  Journal& mJournal;
  int mId;
  Gate* mGate;
};

class CountingTask : public Task
{
public:
  // The optional flag is set by the destructor, so a test can see that the pool freed the task.
  explicit CountingTask(std::atomic<int>& runs, bool* deleted = nullptr) : mRuns(runs), mDeleted(deleted) {}
  ~CountingTask() override
  {
    if (mDeleted != nullptr)
      *mDeleted = true;
  }
  void Run() override { ++mRuns; }

private:
  std::atomic<int>& mRuns;
  bool* mDeleted;
};

class ThrowingTask : public Task
{
public:
  void Run() override { throw std::runtime_error("task failed"); }
};

// The captured start-up output is fetched only to end the capture; its text is dropped.
std::unique_ptr<TaskManager> MakeManager(int workers)
{
  ::testing::internal::CaptureStdout();
  auto manager = std::make_unique<TaskManager>(workers);
  ::testing::internal::GetCapturedStdout();
  return manager;
}

TEST(TaskManager, ConstructionWritesItsStartUpLines)
{
  ::testing::internal::CaptureStdout();
  TaskManager manager(4);
  // With 4 workers the pool prints these three lines, ending in a blank one.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Initializing TaskManager...\nNumber of cores found: 4\n\n");
  EXPECT_EQ(manager.mWorkers.size(), 4u);
  EXPECT_EQ(manager.GetProcessorCount(), 4);
  EXPECT_TRUE(manager.IsIdle());
}

TEST(TaskManager, OneWorkerRunsTasksInQueueOrder)
{
  auto manager = MakeManager(1);
  Journal journal;
  Gate gate;
  std::vector<std::unique_ptr<RecordingTask>> tasks;
  // Task 0 holds the only worker behind the gate, so tasks 1 to 5 all wait in the queue and must
  // run in the order they were added.
  tasks.push_back(std::make_unique<RecordingTask>(journal, 0, &gate));
  manager->AddTask(tasks.back().get());
  gate.WaitEntered();
  for (int id = 1; id <= 5; ++id)
  {
    tasks.push_back(std::make_unique<RecordingTask>(journal, id));
    manager->AddTask(tasks.back().get());
  }
  gate.Open();
  manager->WaitUntilIdle();
  EXPECT_EQ(journal.order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  for (const auto& task : tasks)
    EXPECT_TRUE(task->mDone);
}

TEST(TaskManager, ARunningTaskKeepsThePoolBusyWithAnEmptyQueue)
{
  auto manager = MakeManager(4);
  Journal journal;
  Gate gate;
  RecordingTask task(journal, 7, &gate);
  manager->AddTask(&task);
  // A task is running but nothing is queued: the queue length is 0 and the active count is 1, yet
  // the pool is not idle.
  gate.WaitEntered();
  EXPECT_EQ(manager->GetQueueLength(), 0);
  EXPECT_EQ(manager->GetActiveCount(), 1);
  EXPECT_FALSE(manager->IsIdle());
  EXPECT_FALSE(task.mDone);
  gate.Open();
  manager->WaitUntilIdle();
  EXPECT_TRUE(task.mDone);
  EXPECT_EQ(journal.order, (std::vector<int>{7}));
}

TEST(TaskManager, EveryQueuedTaskRunsExactlyOnce)
{
  // The counts are below, at and far above the pool's 4 workers.
  for (int count : {1, 2, 50})
  {
    SCOPED_TRACE(count);
    auto manager = MakeManager(4);
    std::atomic<int> runs{0};
    std::vector<std::unique_ptr<CountingTask>> tasks;
    for (int i = 0; i < count; ++i)
    {
      tasks.push_back(std::make_unique<CountingTask>(runs));
      manager->AddTask(tasks.back().get());
    }
    manager->WaitUntilIdle();
    EXPECT_EQ(runs.load(), count);
  }
}

TEST(TaskManager, AutoDeleteTasksAreFreedAfterTheirRun)
{
  auto manager = MakeManager(2);
  std::atomic<int> runs{0};
  bool deleted = false;
  // This task is heap-allocated and left to the pool, which deletes it after Run because
  // mAutoDelete is set; the test must not delete it.
  auto* task = new CountingTask(runs, &deleted);
  task->mAutoDelete = true;
  manager->AddTask(task);
  manager->WaitUntilIdle();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_TRUE(deleted);
}

TEST(TaskManager, AThrowingTaskIsLoggedAndThePoolGoesOn)
{
  // The console is enabled so the caught exception's message reaches the log history. Both
  // settings are put back at the end of the test.
  gConsoleEnabled = true;
  ResetLogForTests();
  auto manager = MakeManager(1);
  ThrowingTask bad;
  std::atomic<int> runs{0};
  CountingTask good(runs);
  ::testing::internal::CaptureStdout();
  manager->AddTask(&bad);
  manager->AddTask(&good);
  manager->WaitUntilIdle();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(runs.load(), 1);
  auto history = GetLogHistory();
  // There must be exactly one log entry, at level 4, carrying the exception's text.
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].level, 4);
  EXPECT_NE(history[0].line.find("task failed"), std::string::npos);
  gConsoleEnabled = false;
  ResetLogForTests();
}

TEST(TaskManager, ShutdownJoinsEveryWorker)
{
  auto manager = MakeManager(3);
  std::atomic<int> runs{0};
  CountingTask task(runs);
  manager->AddTask(&task);
  manager->WaitUntilIdle();
  manager->Shutdown();
  EXPECT_TRUE(manager->mWorkers.empty());
  // Shutdown must tolerate a pool whose workers have already been joined.
  manager->Shutdown();  // a second call does nothing
  manager.reset();      // the destructor finds nothing left to stop
  EXPECT_EQ(runs.load(), 1);
}
}  // namespace
