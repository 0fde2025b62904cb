#include "core/DeferredCallQueue.h"

#include <exception>
#include <juce_events/juce_events.h>

#include "core/Log.h"

std::deque<DeferredCallRecord*>& DeferredCallQueue::GetQueue()
{
  static auto* queue = new std::deque<DeferredCallRecord*>;
  return *queue;
}

namespace
{
std::uint64_t gPosted = 0;
}  // namespace

void DeferredCallQueue::Post(DeferredCallRecord* record)
{
  if (record == nullptr)
    return;
  GetQueue().push_back(record);
  ++gPosted;
}

std::uint64_t DeferredCallQueue::Posted() { return gPosted; }

bool DeferredCallQueue::IsWaiting(std::uint64_t ticket)
{
  return ticket < gPosted && ticket >= gPosted - GetQueue().size();
}

void DeferredCallQueue::Clear()
{
  auto& queue = GetQueue();
  while (!queue.empty())
  {
    DeferredCallRecord* record = queue.front();
    queue.pop_front();
    delete record;
  }
}

namespace
{
void RunRecord(const DeferredCallRecord& record)
{
  if (record.function == nullptr)
    return;
  try
  {
    record.function(record.argument);
  }
  catch (const std::exception& e)
  {
    Log(4, std::string("Exception in deferred call: ") + e.what());
  }
  catch (...)
  {
    Log(4, "Unknown exception in deferred call");
  }
}
}  // namespace

void DeferredCallQueue::Drain(std::deque<DeferredCallRecord*>& queue)
{
  while (!queue.empty())
  {
    // Taken out before it runs, so the call may post or clear.
    DeferredCallRecord* record = queue.front();
    queue.pop_front();
    const int kind = record->kind;
    if (kind == KindCall)
      RunRecord(*record);
    delete record;
    if (kind == KindEndPass)
      return;
  }
}

namespace
{
void* DrainOnMessageThread(void* queue)
{
  DeferredCallQueue::Drain(*static_cast<std::deque<DeferredCallRecord*>*>(queue));
  return nullptr;
}
}  // namespace

void DeferredCallQueue::Pump()
{
  auto& queue = GetQueue();
  if (queue.empty())
    return;
  // Created on this (the main) thread the first time there is work, which
  // makes it JUCE's message thread: the call below then runs at once.
  juce::MessageManager* manager = juce::MessageManager::getInstance();
  manager->callFunctionOnMessageThread(&DrainOnMessageThread, &queue);
}
