#pragma once
// The collision record a script's OnCollisionEnter receives: a copy the
// scripts own. A script may keep its handle after the call; the record then
// lives until the last handle is let go, and the objects it names stay
// readable as long (a call through one that has ended since is refused).

#include "objects/CollisionData.h"

class ScriptCollisionRecord : public CollisionData
{
public:
  // A copy of `data` for one delivery, held once by the engine: the
  // engine's Release (ScriptHandles) lets it go after the calls.
  static ScriptCollisionRecord* Make(const CollisionData& data);
  ~ScriptCollisionRecord() override;

  // Whether an object or body it names has ended since it was made (its
  // storage is kept while the record holds it, but it is gone for scripts).
  bool NamesAnEndedObject() const;

  ScriptCollisionRecord(const ScriptCollisionRecord&) = delete;
  ScriptCollisionRecord& operator=(const ScriptCollisionRecord&) = delete;

private:
  explicit ScriptCollisionRecord(const CollisionData& data);
};
