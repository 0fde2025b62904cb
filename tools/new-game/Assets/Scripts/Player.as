// The player: walks with the arrow keys (or the pad) within the first view
// (widen the Clamp below once a camera follows it) and jumps with Space (or
// A) while it stands on something. The level stores speed; the members a map
// has no value for start at 0.
float speed;
// Frames left in which the player counts as standing: a contact from below
// sets it.
int groundFrames;

void OnStart()
{
  Log("Player: ready, speed " + speed);
}

void OnUpdate()
{
  float x = GetValue(0, "Right") - GetValue(0, "Left") + GetValue(1, "Right") - GetValue(1, "Left") + GetValue(1, "MoveX");
  transform.position.x = Clamp(transform.position.x + Clamp(x, -1.0f, 1.0f) * speed * GetDeltaTime(), -7.5f, 7.5f);
  if (groundFrames > 0)
  {
    --groundFrames;
    if (GetTriggered(0, "Jump") > 0 || GetTriggered(1, "Jump") > 0)
    {
      CPhysics@ body = gameObject.GetComponentByName("CPhysics");
      body.SetVelocity(0, 9, 0);
      groundFrames = 0;
    }
  }
}

void OnEnd()
{
}

// Called for every physics step in which a body touches this one.
void OnCollisionEnter(CollisionData@+ contact)
{
  // A trigger (a coin, a zone) is not ground, though its contact reaches us too.
  if (contact.collidedObjCPhy.mIsTriggered)
    return;
  GameObject@ other = contact.collidedObj;
  // A level that has just loaded steps its physics before OnStart.
  if (other is null || transform is null || other.transform is null)
    return;
  if (other.transform.position.y < transform.position.y - 0.25f)
    groundFrames = 3;
}
