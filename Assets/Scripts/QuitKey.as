// Escape (player 0's "Quit") or the first pad's Back button (player 1's
// "Quit") closes the game, as the window's close button does.
void OnStart()
{
}

void OnUpdate()
{
  if (GetTriggered(0, "Quit") > 0 || GetTriggered(1, "Quit") > 0)
  {
    Log("QuitKey: closing the game");
    Exit();
  }
}

void OnEnd()
{
}
