// On the camera: the whole game's script. Escape (player 0's "Quit") or the
// pad's Back button (player 1's "Quit") closes the game.
void OnStart()
{
  Log("Game: started");
}

void OnUpdate()
{
  if (GetTriggered(0, "Quit") > 0 || GetTriggered(1, "Quit") > 0)
    Exit();
}

void OnEnd()
{
}
