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
#include "editor/StateReadGuard.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "persistence/Prefab.h"
#include "platform/win32/Win32.h"
#include "script/CScript.h"

namespace
{
// The selected objects, to be read only while `guard` lives.
std::list<GameObject*> SelectedGameObjects(const StateReadGuard& guard)
{
  std::list<GameObject*> objects;
  if (HierarchyPanel* hierarchy = EditorPanels::Hierarchy())
    hierarchy->GetSelectedGameObjects(guard, objects);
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

// A copy of the live `source` in the active state.
void CopyGameObject(GameObject* source)
{
  // The copy is the source's components through a file-less prefab; the
  // instantiation gives it the prefab's name, which is the source's.
  TransientPrefab prefab(source);
  GameObject* copy = ObjectFactory::GetInstance()->CreateGameObject(prefab.GetName() + "Object");
  prefab.Instantiate(copy);
  AnnounceNewObject(copy);
}

void PlaceGameWindow(HWND insertAfter, UINT showOrHide)
{
  constexpr UINT kKeepRect = SWP_NOSIZE | SWP_NOMOVE | SWP_ASYNCWINDOWPOS;
  if (!SetWindowPos(Engine::GetInstance()->mHwnd, insertAfter, 0, 0, 0, 0, kKeepRect | showOrHide))
    Log(3, "Failed to set window z order");
}
}  // namespace

void Command_DoNothing(void*) {}

// Each handler that reads the state stack holds one guard from its check of
// the object to the end of its use (a posted record's guard is held already;
// they nest): a map load on another thread cannot start between the two.
void Command_DestroyGameObject(void* object)
{
  auto* target = static_cast<GameObject*>(object);
  const StateReadGuard guard;
  if (!guard.Held() || !IsLiveInActiveState(target))
  {
    Log(3, "Game object to destroy not found");
    return;
  }
  Destroy(target);
}

void Command_RenameSelectedGameObject(void* argument)
{
  const std::unique_ptr<RenameRequest> request(static_cast<RenameRequest*>(argument));
  const StateReadGuard guard;
  if (request == nullptr || !guard.Held() || !IsLiveInActiveState(request->mTarget))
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
  {
    const StateReadGuard guard;
    if (guard.Held() && IsLiveInActiveState(source))
    {
      CopyGameObject(source);
      return;
    }
  }
  // The box is shown with no guard held: a load elsewhere need not wait for it.
  Command_ShowMessageBox(new std::string("No GameObject Specified"));
}

void Command_CreateBlankObject(void*) { AnnounceNewObject(ObjectFactory::GetInstance()->CreateGameObject("Object")); }

void Command_RefreshGameObjectComponents(void* argument)
{
  auto* object = static_cast<GameObject*>(argument);
  InspectorPanel* inspector = EditorPanels::Inspector();
  if (inspector == nullptr)
    return;
  const StateReadGuard guard;
  if (guard.Held() && IsLiveInActiveState(object))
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
  const StateReadGuard guard;
  BaseState* top = guard.Held() ? GSM::GetInstance()->GetTopState() : nullptr;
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
  const StateReadGuard guard;
  if (request == nullptr || !guard.Held() || FindComponentOwner(request->mComponent) == nullptr)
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
  bool any = false;
  {
    const StateReadGuard guard;
    for (GameObject* object : SelectedGameObjects(guard))
    {
      EditorCommandQueue::PostForObject(&Command_DestroyGameObject, object);
      any = true;
    }
  }
  EditorCommandQueue::PostBarrier();
  EditorCommandQueue::PostListRefresh();
  // The inspector may show one of them: let go of it now, as "Delete Object" does.
  if (any)
    if (InspectorPanel* inspector = EditorPanels::Inspector())
      inspector->ClearComponentNodes();
}

void Command_DuplicateSelectedGameObjects(void*)
{
  {
    const StateReadGuard guard;
    for (GameObject* object : SelectedGameObjects(guard))
      EditorCommandQueue::PostForObject(&Command_MakeNewGameObject, object);
  }
  EditorCommandQueue::PostListRefresh();
}
