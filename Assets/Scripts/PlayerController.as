// The player: walks left and right with the arrow keys (player 0) or the first
// pad's d-pad and left stick (player 1) and jumps with Space or A while it
// stands on something, playing its CSound; every jump is told to the other
// scripts of the level (OnPlayerJumped). Its CPhysics body falls and lands;
// without one the up and down keys walk it up and down instead. With a
// CTextureAnimation (Slime.png and Slime.anim) it hops in the air and squashes
// when it lands. It never walks out of the view.
// Members are set by the map (0 when it has no value for them).
float speed;
float jumpSpeed;
int jumps;
bool reportedMove;
// Frames left in which the player counts as standing: a contact from below
// sets it, so a frame without a physics step does not lose the ground.
int groundFrames;
// Frames after a jump in which contacts are not taken for ground: the body
// still touches what it jumped from.
int leavingFrames;
bool inAir;

void OnStart()
{
  if (speed <= 0)
    speed = 4.0f;
  if (jumpSpeed <= 0)
    jumpSpeed = 11.0f;
  Log("PlayerController: " + gameObject.GetName() + " ready");
}

void OnUpdate()
{
  bool hasBody = gameObject.HasComponentByName("CPhysics");
  float x = Axis("Right", "Left", "MoveX");
  float y = hasBody ? 0.0f : Axis("Up", "Down", "MoveY");
  float step = speed * GetDeltaTime();
  transform.position.x = Clamp(transform.position.x + x * step, -7.5f, 7.5f);
  transform.position.y += y * step;
  if (!reportedMove && (x != 0 || y != 0))
  {
    reportedMove = true;
    Log("PlayerController: moving to " + ConvertFloatToString(transform.position.x) + ", " +
        ConvertFloatToString(transform.position.y) + (IsPlayerUsingKeyboard(1) ? " (keyboard)" : " (pad)"));
  }

  bool standing = groundFrames > 0 || !hasBody;
  if (groundFrames > 0)
    --groundFrames;
  if (leavingFrames > 0)
    --leavingFrames;
  if (standing && inAir)
  {
    inAir = false;
    Animate("Squash");
  }
  if (standing && (GetTriggered(0, "Jump") > 0 || GetTriggered(1, "Jump") > 0))
    Jump();
}

void OnEnd()
{
}

// Called for every physics step in which a box touches this one.
void OnCollisionEnter(CollisionData@+ contact)
{
  GameObject@ other = contact.collidedObj;
  if (other is null || leavingFrames > 0)
    return;
  // Below this player's middle: it stands on it.
  if (other.transform.position.y < transform.position.y - 0.25f)
    groundFrames = 3;
}

// One direction from a pair of keys or buttons of either player, or the stick.
float Axis(string positive, string negative, string stick)
{
  float v = GetValue(0, positive) - GetValue(0, negative) + GetValue(1, positive) - GetValue(1, negative) + GetValue(1, stick);
  return Clamp(v, -1.0f, 1.0f);
}

void Jump()
{
  ++jumps;
  if (gameObject.HasComponentByName("CPhysics"))
  {
    CPhysics@ body = gameObject.GetComponentByName("CPhysics");
    body.SetVelocity(0, jumpSpeed, 0);
    inAir = true;
    groundFrames = 0;
    leavingFrames = 6;
    Animate("Hop");
  }
  if (gameObject.HasComponentByName("CSound"))
  {
    CSound@ sound = gameObject.GetComponentByName("CSound");
    // A CSound remembers that it played until it is stopped, even after the
    // sound ended: stop it first so every jump is heard.
    sound.Stop();
    sound.Play();
  }
  BroadcastMessageToAll("OnPlayerJumped");
  Log("PlayerController: jump " + ConvertIntToString(jumps));
}

void Animate(string name)
{
  if (!gameObject.HasComponentByName("CTextureAnimation"))
    return;
  CTextureAnimation@ animation = gameObject.GetComponentByName("CTextureAnimation");
  animation.PlayAnimation(name);
}
