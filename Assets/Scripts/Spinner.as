// Turns its object about z at a steady rate.
float turnPerFrame;

void OnStart()
{
  if (turnPerFrame == 0)
    turnPerFrame = 0.02f;
  Log("Spinner: turning by " + turnPerFrame + " per frame");
}

void OnUpdate()
{
  transform.rotation.z = transform.rotation.z + turnPerFrame;
  if (transform.rotation.z > 6.2831853f)
  {
    transform.rotation.z = transform.rotation.z - 6.2831853f;
    Log("Spinner: full turn");
  }
}

void OnEnd()
{
}
