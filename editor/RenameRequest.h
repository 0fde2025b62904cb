#pragma once
// What "INTERNAL Rename Selected GameObject" renames: allocated with new by
// the poster, deleted by the handler.

#include <string>

class GameObject;

struct RenameRequest
{
  std::string mNewName;
  GameObject* mTarget = nullptr;  // checked to be live before it is renamed
};
