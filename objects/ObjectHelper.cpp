/*
 * Looks up a live managed object of the top state by exact name, in address order; a miss is
 * logged only when asked.
 */
#include "objects/ObjectHelper.h"

#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"

GameObject* ObjectHelper::GetGameObjectByName(std::string name_, bool errorIfNotFound)
{
  BaseState* top = GSM::GetInstance()->GetTopState();
  if (top)
  {
    for (GameObject* obj : top->mManagedObjects.Live())
      if (obj->mName == name_)
        return obj;
  }
  if (errorIfNotFound)
    Log(3, "Object not found: " + name_);
  return nullptr;
}
