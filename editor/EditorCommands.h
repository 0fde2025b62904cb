#pragma once
// The editor's command handlers. Each takes one untyped argument (its type
// is given per handler) and runs from the deferred-call pump on the main
// thread, between frames; none takes an engine lock. Object and component
// pointers are looked up among the live objects before they are used (see
// LiveObjects.h): a pointer that went stale does nothing but what is said
// below. The editor posts its records with the identity of the object or
// component (EditorCommandQueue::PostForObject and the like), so that a
// record whose object went while it waited gets null, even when another
// object was built in the same storage meanwhile.

// Entry 1 "INTERNAL Destroy GameObject": GameObject*. Destroy() on a live
// object of the active state; anything else logs "Game object to destroy not
// found" (level 3).
void Command_DestroyGameObject(void* object);
// Entries 4 and 5, the select notice and the barrier's handler: nothing.
void Command_DoNothing(void* ignored);

// RenameRequest* (deleted here). Null or a target that is not live: "GameObject
// to rename not found" (level 0).
void Command_RenameSelectedGameObject(void* request);
// HierarchyPanel*, or null for the editor's hierarchy panel.
void Command_RefreshGameObjectList(void* panel);
// The source GameObject*: a copy of it in the active state, named like it,
// then a barrier, a list refresh and the select notice. Null or not live: a
// "Warning" box "No GameObject Specified".
void Command_MakeNewGameObject(void* source);
// Ignored: an object named "Object" in the active state, then a barrier, a
// list refresh and the select notice.
void Command_CreateBlankObject(void* ignored);
// GameObject*: the inspector rebuilt for it; null or not live: the inspector's
// nodes deleted, its size kept.
void Command_RefreshGameObjectComponents(void* object);
// ComponentNode*: removed from the inspector and deleted; one that is not
// there (removed already) is left alone.
void Command_RemoveComponentNode(void* node);
// Component*: taken off its object and queued for deletion on the top state
// (and out of its own state's property table when that is a lower one). A
// component that is no longer on a live object's list is left alone, so a
// second record for the same component does nothing.
void Command_DestroyComponent(void* component);
// IModule* (deleted here): its content opened as a tab. Without a tab host,
// "Module created prior to GUI subsystem initialization" (level 3), the
// module and its content are deleted and a hidden game window is shown again.
void Command_OpenModule(void* module);
// Ignored: shows the game window and raises it above the other windows,
// without leaving it topmost. Each failed window call logs "Failed to set
// window z order" (level 3).
void Command_SetWindowToTop(void* ignored);
// Ignored: marks the active state's objects as added and removed and rebuilds
// its property table.
void Command_RebuildStateLists(void* ignored);
// AddScriptRequest* (deleted here): the script attached to its component.
// Null or a component not on a live object: "ERROR: Script Component not
// found" (level 3).
void Command_AddScripts(void* request);
// std::string* (UTF-8, deleted here): a "Warning" box with the text.
void Command_ShowMessageBox(void* message);
// Ignored: a destroy record per object selected in the hierarchy, a barrier
// and a list refresh; the inspector is emptied when anything was selected.
void Command_DestroySelectedGameObjects(void* ignored);
// Ignored: a copy record per object selected in the hierarchy, then a list
// refresh.
void Command_DuplicateSelectedGameObjects(void* ignored);

// Sends the game window to the back of the window order and hides it, while
// a script module opens in the editor's tab host. With no tab host there is
// nowhere for the module to go, so the window is left as it is.
void SetGameWindowToBack();
