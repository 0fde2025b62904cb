// Says hello when it starts and reports how many frames it has seen.
int framesSeen;

void OnStart()
{
  Log("Greeter: started");
}

void OnUpdate()
{
  framesSeen = framesSeen + 1;
  if (framesSeen == 1 || framesSeen % 120 == 0)
    Log("Greeter: update " + framesSeen);
}

void OnEnd()
{
  Log("Greeter: ended after " + framesSeen + " frames");
}
