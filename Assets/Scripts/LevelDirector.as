// Runs a level on a state machine: "Play" counts down the level's time in
// the object's text, then "Done" plays the object's sound and loads the next
// map. The text also counts the player's jumps (sent as OnPlayerJumped). The
// text ends at the object's position (right-aligned), whatever its length.
// Members are set by the map (0 when it has no value for them).
float levelTime;
int jumps;

// The map that follows this one.
string NextMap()
{
  return "Level2.xml";
}

void OnStart()
{
  if (levelTime <= 0)
    levelTime = 5.0f;
  CStateMachineController@ machine = gameObject.RequireComponentByName("CStateMachineController");
  QuarnState@ play = machine.AddState("Play", false);
  play.SetTimeUntilNextState(levelTime);
  play.SetNextState("Done");
  machine.AddState("Done", false);
  machine.SetCurrentState("Play");
  Log("LevelDirector: " + gameObject.GetName() + " playing for " + ConvertFloatToString(levelTime) + " s");
}

void OnUpdate()
{
}

void OnEnd()
{
}

void State_Play_Update()
{
  CStateMachineController@ machine = gameObject.GetComponentByName("CStateMachineController");
  int left = int(levelTime - machine.GetCurrentStateTime() + 0.999f);
  ShowText("Time " + ConvertIntToString(left) + "  Jumps " + ConvertIntToString(jumps));
}

void OnPlayerJumped()
{
  ++jumps;
}

void State_Done_Enter()
{
  ShowText("Level complete");
  Log("LevelDirector: level complete, loading " + NextMap());
  if (gameObject.HasComponentByName("CSound"))
  {
    CSound@ sound = gameObject.GetComponentByName("CSound");
    sound.Play();
    Log("LevelDirector: playing its sound");
  }
  LoadMap(NextMap());
}

void ShowText(string text)
{
  if (!gameObject.HasComponentByName("CFontRenderer"))
    return;
  CFontRenderer@ font = gameObject.GetComponentByName("CFontRenderer");
  if (font.text.Str() == text)
    return;
  font.text.FromStr(text);
  font.anchor_Point.x = -LineWidth(font, text.length());
  Log("LevelDirector: text now \"" + text + "\"");
}

// How far a line of that many characters reaches right of the anchor: each
// character advances by font_Size + character_Spacing, and the last one's
// quad is font_Size wide.
float LineWidth(CFontRenderer@ font, uint characters)
{
  if (characters == 0)
    return 0;
  return (font.font_Size + font.character_Spacing) * float(characters - 1) + font.font_Size;
}
