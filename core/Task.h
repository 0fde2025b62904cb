#pragma once
// A unit of work for the TaskManager's workers.

class Task
{
public:
  Task() = default;
  virtual ~Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // Runs on a worker thread.
  virtual void Run() = 0;

  // Set by the creator: the worker deletes the task after its run.
  bool mAutoDelete = false;
  // Set by the worker after the run of a task that is not auto-deleted.
  bool mDone = false;
};
