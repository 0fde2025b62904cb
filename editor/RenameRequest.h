#pragma once
// What "INTERNAL Rename Selected GameObject" renames. Posted with
// EditorCommandQueue, whose waiting record owns it; the handler deletes it
// when the record runs, and a record discarded unrun deletes it with the
// record's call.

#include <string>

class GameObject;

struct RenameRequest
{
  std::string mNewName;
  GameObject* mTarget = nullptr;  // checked to be live before it is renamed
};
