#include "editor/EditorCommandQueue.h"

#include <algorithm>
#include <list>
#include <memory>

#include "core/DeferredCallQueue.h"
#include "editor/AddScriptRequest.h"
#include "editor/ComponentNode.h"
#include "editor/ComponentRef.h"
#include "editor/EditorCommands.h"
#include "editor/EditorPanels.h"
#include "editor/InspectorPanel.h"
#include "editor/ObjectRef.h"
#include "editor/RenameRequest.h"
#include "script/CScript.h"

namespace
{
struct CheckedCall
{
  EditorCommandQueue::Handler handler;
  std::function<void*()> resolve;
};

// The checked calls waiting on the queue. They are owned here, not by their
// records: a map load discards the waiting records without running them, and
// what they pointed to is then dropped at the next post.
std::list<std::unique_ptr<CheckedCall>>& Pending()
{
  static auto* pending = new std::list<std::unique_ptr<CheckedCall>>();
  return *pending;
}

bool IsWaiting(const CheckedCall* call)
{
  const auto& queue = DeferredCallQueue::GetQueue();
  return std::any_of(queue.begin(), queue.end(),
                     [call](const DeferredCallRecord* record) { return record->argument == call; });
}

void RunChecked(void* argument)
{
  auto& pending = Pending();
  auto found = std::find_if(pending.begin(), pending.end(),
                            [argument](const std::unique_ptr<CheckedCall>& call) { return call.get() == argument; });
  if (found == pending.end())
    return;
  // Taken out first: the handler may post (and so prune) checked calls.
  const std::unique_ptr<CheckedCall> call = std::move(*found);
  pending.erase(found);
  call->handler(call->resolve());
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

void EditorCommandQueue::PostChecked(Handler handler, std::function<void*()> resolve)
{
  auto& pending = Pending();
  pending.remove_if([](const std::unique_ptr<CheckedCall>& call) { return !IsWaiting(call.get()); });
  pending.push_back(std::make_unique<CheckedCall>(CheckedCall{handler, std::move(resolve)}));
  Post(&RunChecked, pending.back().get());
}

void EditorCommandQueue::PostForObject(Handler handler, GameObject* object)
{
  if (object == nullptr)
    return Post(handler, nullptr);
  PostChecked(handler, [ref = ObjectRef::Of(object)]() -> void* { return ref.Get(); });
}

void EditorCommandQueue::PostForComponent(Handler handler, Component* component)
{
  if (component == nullptr)
    return Post(handler, nullptr);
  PostChecked(handler, [ref = ComponentRef::Of(component)]() -> void* { return ref.GetInAnyState(); });
}

void EditorCommandQueue::PostForNode(Handler handler, ComponentNode* node)
{
  if (node == nullptr)
    return Post(handler, nullptr);
  PostChecked(handler, [node, serial = node->mSerial]() -> void* {
    InspectorPanel* inspector = EditorPanels::Inspector();
    return inspector && inspector->HoldsNode(node, serial) ? node : nullptr;
  });
}

void EditorCommandQueue::PostRename(RenameRequest* request)
{
  if (request == nullptr)
    return Post(&Command_RenameSelectedGameObject, nullptr);
  PostChecked(&Command_RenameSelectedGameObject, [request, ref = ObjectRef::Of(request->mTarget)]() -> void* {
    request->mTarget = ref.Get();
    return request;
  });
}

void EditorCommandQueue::PostAddScript(AddScriptRequest* request)
{
  if (request == nullptr)
    return Post(&Command_AddScripts, nullptr);
  PostChecked(&Command_AddScripts, [request, ref = ComponentRef::Of(request->mComponent)]() -> void* {
    request->mComponent = static_cast<CScript*>(ref.GetInAnyState());
    return request;
  });
}

EditorCommandQueue::Handler EditorCommandQueue::CommandOf(const DeferredCallRecord& record)
{
  if (record.function != &RunChecked)
    return record.function;
  for (const auto& call : Pending())
    if (call.get() == record.argument)
      return call->handler;
  return nullptr;
}
