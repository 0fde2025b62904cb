#include "editor/EditorCommands.h"

#include <list>
#include <memory>
#include <string>

#include "core/Engine.h"
#include "core/Log.h"
#include "editor/AddScriptRequest.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorPanels.h"
#include "editor/HierarchyPanel.h"
#include "editor/IModule.h"
#include "editor/InspectorPanel.h"
#include "editor/LiveObjects.h"
#include "editor/ModuleTabHost.h"
#include "editor/RenameRequest.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "persistence/Prefab.h"
#include "platform/win32/Win32.h"
#include "script/CScript.h"

namespace
{
std::list<GameObject*> SelectedGameObjects()
{
  std::list<GameObject*> objects;
  if (HierarchyPanel* hierarchy = EditorPanels::Hierarchy())
    hierarchy->GetSelectedGameObjects(objects);
  return objects;
}

// A new object on screen: it is adopted by the next frame's update, so the
// hierarchy looks for it behind a barrier.
void AnnounceNewObject(GameObject* object)
{
  EditorCommandQueue::PostBarrier();
  EditorCommandQueue::PostListRefresh();
  EditorCommandQueue::PostSelectNotice(object);
}

void PlaceGameWindow(HWND insertAfter, UINT showOrHide)
{
  constexpr UINT kKeepRect = SWP_NOSIZE | SWP_NOMOVE | SWP_ASYNCWINDOWPOS;
  if (!SetWindowPos(Engine::GetInstance()->mHwnd, insertAfter, 0, 0, 0, 0, kKeepRect | showOrHide))
    Log(3, "Failed to set window z order");
}
}  // namespace

void Command_DoNothing(void*) {}

void Command_DestroyGameObject(void* object)
{
  auto* target = static_cast<GameObject*>(object);
  if (!IsLiveInActiveState(target))
  {
    Log(3, "Game object to destroy not found");
    return;
  }
  Destroy(target);
}

void Command_RenameSelectedGameObject(void* argument)
{
  const std::unique_ptr<RenameRequest> request(static_cast<RenameRequest*>(argument));
  if (request == nullptr || !IsLiveInActiveState(request->mTarget))
    Log(0, "GameObject to rename not found");
  else
    request->mTarget->SetName(request->mNewName);
}

void Command_RefreshGameObjectList(void* argument)
{
  auto* panel = argument ? static_cast<HierarchyPanel*>(argument) : EditorPanels::Hierarchy();
  if (panel)
    panel->RefreshGameObjectList();
}

void Command_MakeNewGameObject(void* argument)
{
  auto* source = static_cast<GameObject*>(argument);
  if (!IsLiveInActiveState(source))
  {
    Command_ShowMessageBox(new std::string("No GameObject Specified"));
    return;
  }
  // The copy is the source's components through a file-less prefab; the
  // instantiation gives it the prefab's name, which is the source's.
  TransientPrefab prefab(source);
  GameObject* copy = ObjectFactory::GetInstance()->CreateGameObject(prefab.GetName() + "Object");
  prefab.Instantiate(copy);
  AnnounceNewObject(copy);
}

void Command_CreateBlankObject(void*) { AnnounceNewObject(ObjectFactory::GetInstance()->CreateGameObject("Object")); }

void Command_RefreshGameObjectComponents(void* argument)
{
  auto* object = static_cast<GameObject*>(argument);
  InspectorPanel* inspector = EditorPanels::Inspector();
  if (inspector == nullptr)
    return;
  if (IsLiveInActiveState(object))
    inspector->Rebuild(object);
  else
    inspector->ClearComponentNodes();
}

void Command_RemoveComponentNode(void* node)
{
  if (InspectorPanel* inspector = EditorPanels::Inspector())
    inspector->RemoveComponentNode(static_cast<ComponentNode*>(node));
}

void Command_DestroyComponent(void* argument)
{
  auto* component = static_cast<Component*>(argument);
  BaseState* top = GSM::GetInstance()->GetTopState();
  BaseState* ownerState = nullptr;
  GameObject* owner = top ? FindComponentOwner(component, &ownerState) : nullptr;
  if (owner == nullptr)
    return;
  owner->RemoveComponent(component);
  // The top state deletes it at its next update; a lower state never flushes
  // while it is not on top, so its table must not keep the pointer meanwhile.
  top->QueueComponentRemoval(component);
  if (ownerState != top)
    ownerState->EraseFromPropertyTable(component);
}

void Command_OpenModule(void* argument)
{
  auto* module = static_cast<IModule*>(argument);
  if (module == nullptr)
    return;
  if (ModuleTabHost* host = EditorPanels::TabHost())
  {
    host->OpenModule(module);
  }
  else
  {
    Log(3, "Module created prior to GUI subsystem initialization");
    delete module->mContent;
    // The host went away after the window was sent back: bring it back.
    HWND window = Engine::GetInstance()->mHwnd;
    if (IsWindow(window) && !IsWindowVisible(window))
      Command_SetWindowToTop(nullptr);
  }
  delete module;
}

void Command_SetWindowToTop(void*)
{
  // Topmost first, which shows and raises it; then back among the others.
  PlaceGameWindow(HWND_TOPMOST, SWP_SHOWWINDOW);
  PlaceGameWindow(HWND_NOTOPMOST, SWP_SHOWWINDOW);
}

void SetGameWindowToBack()
{
  if (EditorPanels::TabHost() == nullptr)
    return;
  PlaceGameWindow(HWND_BOTTOM, SWP_HIDEWINDOW);
}

void Command_RebuildStateLists(void*)
{
  BaseState* state = GSM::GetInstance()->GetTopState();
  if (state == nullptr)
    return;
  state->mObjectsRemoved = true;
  state->mObjectsAdded = true;
  state->RebuildPropertyTable();
}

void Command_AddScripts(void* argument)
{
  const std::unique_ptr<AddScriptRequest> request(static_cast<AddScriptRequest*>(argument));
  if (request == nullptr || FindComponentOwner(request->mComponent) == nullptr)
    Log(3, "ERROR: Script Component not found");
  else
    request->mComponent->AddScript(request->mScriptName);
}

void Command_ShowMessageBox(void* argument)
{
  auto* message = static_cast<std::string*>(argument);
  if (message == nullptr)
    return;
  EditorDialogs::Get().Warn("Warning", juce::String::fromUTF8(message->c_str()));
  delete message;
}

void Command_DestroySelectedGameObjects(void*)
{
  const std::list<GameObject*> selected = SelectedGameObjects();
  for (GameObject* object : selected)
    EditorCommandQueue::PostForObject(&Command_DestroyGameObject, object);
  EditorCommandQueue::PostBarrier();
  EditorCommandQueue::PostListRefresh();
  // The inspector may show one of them: let go of it now, as "Delete Object" does.
  if (!selected.empty())
    if (InspectorPanel* inspector = EditorPanels::Inspector())
      inspector->ClearComponentNodes();
}

void Command_DuplicateSelectedGameObjects(void*)
{
  for (GameObject* object : SelectedGameObjects())
    EditorCommandQueue::PostForObject(&Command_MakeNewGameObject, object);
  EditorCommandQueue::PostListRefresh();
}
