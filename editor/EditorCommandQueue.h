#pragma once
// How the editor posts its commands on the deferred-call queue. Records run at
// the next pump, between frames, after the frame has left its engine locks; a
// barrier ends the pump, so whatever is posted behind it runs one frame later,
// after the active state's update has adopted new objects and deleted those
// queued for deletion.
//
// A record about an object or a component keeps its identity (ObjectRef,
// ComponentRef), not only its address: by the time the record runs the
// object may be gone and another built in its storage. Such a record hands
// its handler the object while it is still the same one, else null (or, for
// a request, the request with its target emptied), which every handler
// treats as "gone". One StateReadGuard is held from that check to the end of
// the handler, so no map load on another thread starts between them; a
// handler given null runs after it (it may open a message box).

#include <functional>
#include <memory>

#include <string>

class Component;
class ComponentNode;
class ComponentRef;
class GameObject;
class HierarchyPanel;
class ObjectRef;
class StateReadGuard;
struct DeferredCallRecord;

class EditorCommandQueue
{
public:
  using Handler = void (*)(void*);
  // What a waiting call owns (a request) and how it is freed.
  using Owned = std::unique_ptr<void, void (*)(void*)>;
  // What a record hands its handler, looked up under the guard it is given.
  using Resolve = std::function<void*(const StateReadGuard&)>;

  // A call record: handler(argument) at the next pump.
  static void Post(Handler handler, void* argument);
  // A barrier: the records behind it wait for the next frame's pump.
  static void PostBarrier();
  // The select notice: "INTERNAL Select GameObject" with the object (no effect).
  static void PostSelectNotice(GameObject* object);
  // A list refresh of `panel`, or of the editor's hierarchy panel as it is
  // when the record runs (null).
  static void PostListRefresh(HierarchyPanel* panel = nullptr);

  // handler(object) while `object` is still the same live object of the
  // active state, else handler(null).
  static void PostForObject(Handler handler, GameObject* object);
  // handler(component) while `component` is still the same component on the
  // same live object (of any state on the stack), else handler(null).
  static void PostForComponent(Handler handler, Component* component);
  // handler(node) while the editor's inspector still shows that node, else
  // handler(null).
  static void PostForNode(Handler handler, ComponentNode* node);
  // The requests, made for a target known by its identity (taken before any
  // prompt opened) and filled with it when the record runs, or left empty
  // once it is gone. The waiting record owns its request: the handler takes
  // it when the record runs, and a record discarded unrun (a map load clears
  // the queue) frees it.
  static void PostRename(std::string newName, const ObjectRef& target);
  static void PostAddScript(std::string scriptName, const ComponentRef& target);

  // The command a record runs, seen through the identity check above.
  static Handler CommandOf(const DeferredCallRecord& record);

private:
  // handler(resolve(guard)) when the record runs; `owned` (a request, may be
  // empty) is the call's until then.
  static void PostChecked(Handler handler, Resolve resolve, Owned owned = Owned(nullptr, nullptr));
};
