#include "editor/EditorCommandQueue.h"

#include "core/DeferredCallQueue.h"
#include "editor/EditorCommands.h"

void EditorCommandQueue::Post(void (*handler)(void*), void* argument)
{
  DeferredCallQueue::Post(new DeferredCallRecord{DeferredCallQueue::KindCall, argument, handler});
}

void EditorCommandQueue::PostBarrier()
{
  DeferredCallQueue::Post(new DeferredCallRecord{DeferredCallQueue::KindEndPass, nullptr, &Command_DoNothing});
}

void EditorCommandQueue::PostSelectNotice(GameObject* object) { Post(&Command_DoNothing, object); }

void EditorCommandQueue::PostListRefresh(HierarchyPanel* panel) { Post(&Command_RefreshGameObjectList, panel); }
