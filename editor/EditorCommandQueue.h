#pragma once
// How the editor posts its commands on the deferred-call queue. Records run at
// the next pump, between frames, after the frame has left its engine locks; a
// barrier ends the pump, so whatever is posted behind it runs one frame later,
// after the active state's update has adopted new objects and deleted those
// queued for deletion.

class GameObject;
class HierarchyPanel;

class EditorCommandQueue
{
public:
  // A call record: handler(argument) at the next pump.
  static void Post(void (*handler)(void*), void* argument);
  // A barrier: the records behind it wait for the next frame's pump.
  static void PostBarrier();
  // The select notice: "INTERNAL Select GameObject" with the object (no effect).
  static void PostSelectNotice(GameObject* object);
  // A list refresh of `panel`, or of the editor's hierarchy panel as it is
  // when the record runs (null).
  static void PostListRefresh(HierarchyPanel* panel = nullptr);
};
