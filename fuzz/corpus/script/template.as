// A new script. Everything in this file becomes a member of a class named
// after the file: declare variables and methods as you would inside a class.
// gameObject and transform refer to the object this script is attached to.

// Called once, on the first update, after the saved member values are set.
void OnStart()
{
}

// Called every frame.
void OnUpdate()
{
}

// Called when the script is removed or its object is destroyed.
void OnEnd()
{
}
