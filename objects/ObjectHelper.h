#pragma once

#include <string>

class GameObject;

// Look-ups over the active level for scripts and the editor.
class ObjectHelper
{
public:
  // The first managed object of the top state with exactly this name, or null.
  static GameObject* GetGameObjectByName(std::string name_, bool errorIfNotFound);
};
