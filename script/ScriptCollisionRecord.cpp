/*
 * Wraps a copied collision in a script-owned record that holds a handle reference on the collided
 * object and on both physics components from construction to destruction, so what it names stays
 * readable while a script keeps it.
 */
#include "script/ScriptCollisionRecord.h"

#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "script/ScriptHeader.h"

namespace
{
template <class T>
void Hold(T* object)
{
  if (object)
    ScriptHandles::AddRef(ScriptHeader(object));
}
template <class T>
void LetGo(T* object)
{
  if (object)
    ScriptHandles::Release(ScriptHeader(object));
}
}  // namespace

ScriptCollisionRecord* ScriptCollisionRecord::Make(const CollisionData& data)
{
  auto* record = new ScriptCollisionRecord(data);
  ScriptHandles::AdoptForScripts(record);
  return record;
}

ScriptCollisionRecord::ScriptCollisionRecord(const CollisionData& data) : CollisionData(data)
{
  // The record's pointers count as handles: what it names stays readable
  // for as long as a script keeps the record.
  Hold(collidedObj);
  Hold(selfCPhy);
  Hold(collidedObjCPhy);
}

bool ScriptCollisionRecord::NamesAnEndedObject() const
{
  // Null pointers are skipped. Any one of the three having ended makes the whole record count as
  // naming an ended object.
  return (collidedObj && IsGoneForScripts(collidedObj)) || (selfCPhy && IsGoneForScripts(selfCPhy)) ||
         (collidedObjCPhy && IsGoneForScripts(collidedObjCPhy));
}

ScriptCollisionRecord::~ScriptCollisionRecord()
{
  LetGo(collidedObj);
  LetGo(selfCPhy);
  LetGo(collidedObjCPhy);
}
