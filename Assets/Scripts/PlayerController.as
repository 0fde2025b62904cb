// The player: walks with the arrow keys (player 0) or the first pad's d-pad and
// left stick (player 1), jumps with Space or A (playing its CSound), and shows
// every jump to the other scripts of the level (OnPlayerJumped).
// Members are set by the map (0 when it has no value for them).
float speed;
int jumps;
bool reportedMove;

void OnStart()
{
  if (speed <= 0)
    speed = 4.0f;
  Log("PlayerController: " + gameObject.GetName() + " ready");
}

void OnUpdate()
{
  float x = Axis("Right", "Left", "MoveX");
  float y = Axis("Up", "Down", "MoveY");
  float step = speed * GetDeltaTime();
  transform.position.x += x * step;
  transform.position.y += y * step;
  if (!reportedMove && (x != 0 || y != 0))
  {
    reportedMove = true;
    Log("PlayerController: moving to " + ConvertFloatToString(transform.position.x) + ", " +
        ConvertFloatToString(transform.position.y) + (IsPlayerUsingKeyboard(1) ? " (keyboard)" : " (pad)"));
  }
  if (GetTriggered(0, "Jump") > 0 || GetTriggered(1, "Jump") > 0)
    Jump();
}

void OnEnd()
{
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
  if (gameObject.HasComponentByName("CSound"))
  {
    CSound@ sound = gameObject.GetComponentByName("CSound");
    sound.Play();
  }
  BroadcastMessageToAll("OnPlayerJumped");
  Log("PlayerController: jump " + ConvertIntToString(jumps));
}
