#include "editor/EditorCommandQueue.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/DeferredCallQueue.h"
#include "editor/AddScriptRequest.h"
#include "editor/ComponentNode.h"
#include "editor/ComponentRef.h"
#include "editor/EditorCommands.h"
#include "editor/EditorPanels.h"
#include "editor/InspectorPanel.h"
#include "editor/ObjectRef.h"
#include "editor/RenameRequest.h"
#include "editor/StateReadGuard.h"
#include "script/CScript.h"

namespace
{
struct CheckedCall
{
  EditorCommandQueue::Handler handler;
  EditorCommandQueue::Resolve resolve;
  // The request the call carries, freed with the call unless the handler
  // has taken it.
  EditorCommandQueue::Owned owned;
};

// The checked calls waiting on the queue. They are owned here, not by their
// records: a map load discards the waiting records without running them, and
// the calls (their requests with them) are then dropped at the next post, or
// at the process end. Found by address in one step, so a large selection's
// records post and run in time linear in their number.
struct PendingCalls
{
  std::unordered_map<const void*, std::unique_ptr<CheckedCall>> calls;
  // The call posted last, while it is pending.
  CheckedCall* newest = nullptr;
};

// Destroyed at the process end, so the requests of records still waiting
// then are freed too; no record runs after main returns.
PendingCalls& Pending()
{
  static PendingCalls pending;
  return pending;
}

void RunChecked(void* argument);

bool IsRecordOf(const DeferredCallRecord* record, const CheckedCall* call)
{
  return record != nullptr && record->function == &RunChecked && record->argument == call;
}

// Drops the calls whose records no longer wait. Records leave the queue from
// its front as they run, or all together when a map load discards them, so
// while the newest call still waits every older pending one does too; that
// is looked for from the back, past only what was posted after it. Otherwise
// each call is checked against the waiting records.
void Prune()
{
  PendingCalls& pending = Pending();
  if (pending.calls.empty())
    return;
  const auto& queue = DeferredCallQueue::GetQueue();
  if (pending.newest != nullptr &&
      std::any_of(queue.rbegin(), queue.rend(),
                  [newest = pending.newest](const DeferredCallRecord* record) { return IsRecordOf(record, newest); }))
    return;
  std::unordered_set<const void*> waiting;
  for (const DeferredCallRecord* record : queue)
    if (record != nullptr && record->function == &RunChecked)
      waiting.insert(record->argument);
  for (auto it = pending.calls.begin(); it != pending.calls.end();)
    it = waiting.count(it->first) != 0 ? std::next(it) : pending.calls.erase(it);
  if (pending.calls.count(pending.newest) == 0)
    pending.newest = nullptr;
}

void RunChecked(void* argument)
{
  PendingCalls& pending = Pending();
  auto found = pending.calls.find(argument);
  if (found == pending.calls.end())
    return;
  // Taken out first: the handler may post (and so prune) checked calls.
  const std::unique_ptr<CheckedCall> call = std::move(found->second);
  pending.calls.erase(found);
  if (pending.newest == call.get())
    pending.newest = nullptr;
  // The handler frees the request from here on.
  call->owned.release();
  {
    const StateReadGuard guard;
    if (void* resolved = call->resolve(guard))
    {
      call->handler(resolved);
      return;
    }
  }
  call->handler(nullptr);
}
}  // namespace

void EditorCommandQueue::Post(Handler handler, void* argument)
{
  DeferredCallQueue::Post(new DeferredCallRecord{DeferredCallQueue::KindCall, argument, handler});
}

void EditorCommandQueue::PostBarrier()
{
  DeferredCallQueue::Post(new DeferredCallRecord{DeferredCallQueue::KindEndPass, nullptr, &Command_DoNothing});
}

void EditorCommandQueue::PostSelectNotice(GameObject* object) { Post(&Command_DoNothing, object); }

void EditorCommandQueue::PostListRefresh(HierarchyPanel* panel) { Post(&Command_RefreshGameObjectList, panel); }

void EditorCommandQueue::PostChecked(Handler handler, Resolve resolve, Owned owned)
{
  Prune();
  PendingCalls& pending = Pending();
  auto call = std::make_unique<CheckedCall>(CheckedCall{handler, std::move(resolve), std::move(owned)});
  pending.newest = call.get();
  pending.calls.emplace(pending.newest, std::move(call));
  Post(&RunChecked, pending.newest);
}

void EditorCommandQueue::PostForObject(Handler handler, GameObject* object)
{
  if (object == nullptr)
    return Post(handler, nullptr);
  PostChecked(handler, [ref = ObjectRef::Of(object)](const StateReadGuard& guard) -> void* { return ref.Get(guard); });
}

void EditorCommandQueue::PostForComponent(Handler handler, Component* component)
{
  if (component == nullptr)
    return Post(handler, nullptr);
  PostChecked(handler, [ref = ComponentRef::Of(component)](const StateReadGuard& guard) -> void* {
    return ref.GetInAnyState(guard);
  });
}

void EditorCommandQueue::PostForNode(Handler handler, ComponentNode* node)
{
  if (node == nullptr)
    return Post(handler, nullptr);
  PostChecked(handler, [node, serial = node->mSerial](const StateReadGuard&) -> void* {
    InspectorPanel* inspector = EditorPanels::Inspector();
    return inspector && inspector->HoldsNode(node, serial) ? node : nullptr;
  });
}

void EditorCommandQueue::PostRename(std::string newName, const ObjectRef& target)
{
  auto* request = new RenameRequest{std::move(newName), nullptr};
  PostChecked(
      &Command_RenameSelectedGameObject,
      [request, target](const StateReadGuard& guard) -> void* {
        request->mTarget = target.Get(guard);
        return request;
      },
      Owned(request, [](void* owned) { delete static_cast<RenameRequest*>(owned); }));
}

void EditorCommandQueue::PostAddScript(std::string scriptName, const ComponentRef& target)
{
  auto* request = new AddScriptRequest{std::move(scriptName), nullptr};
  PostChecked(
      &Command_AddScripts,
      [request, target](const StateReadGuard& guard) -> void* {
        request->mComponent = static_cast<CScript*>(target.GetInAnyState(guard));
        return request;
      },
      Owned(request, [](void* owned) { delete static_cast<AddScriptRequest*>(owned); }));
}

EditorCommandQueue::Handler EditorCommandQueue::CommandOf(const DeferredCallRecord& record)
{
  if (record.function != &RunChecked)
    return record.function;
  const auto& calls = Pending().calls;
  const auto found = calls.find(record.argument);
  return found == calls.end() ? nullptr : found->second->handler;
}
