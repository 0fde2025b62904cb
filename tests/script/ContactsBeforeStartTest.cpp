// Contacts and the mouse reach a script only once it has started: before its
// first update its gameObject and transform are still null, and contacts come
// again every physics step while the bodies touch, so the first one after its
// start reaches it. A collision method the engine cannot call is named as the
// collision callback, with the declaration it needs.
#include "ScriptTestSupport.h"
#include "objects/CollisionData.h"

namespace
{

class ContactsBeforeStartTest : public ScriptLevelTest
{
protected:
  // A script that logs "<tag> touch <object>" for a contact, or "<tag> null"
  // when it has no object yet.
  void WriteToucher(const std::string& tag)
  {
    WriteScript(tag + ".as",
                "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
                "void OnCollisionEnter(CollisionData@+ data) {\n"
                "  Log(gameObject is null ? '" +
                    tag + " null' : '" + tag + " touch ' + gameObject.GetName() + ' ' + transform.position.y);\n}\n");
  }
  int Touches(const std::string& tag) { return CountLogLines(tag + " touch Toucher"); }
};

// Each script of a component is judged by itself: one added after the
// component started, and one reloaded, wait for their own first update,
// while the started script beside them gets every contact.
TEST_F(ContactsBeforeStartTest, OnlyStartedScriptsGetContacts)
{
  WriteToucher("CbsFirst");
  WriteToucher("CbsSecond");
  GameObject* object = MakeWithScript(state, "Toucher", "CbsFirst");
  auto* component = static_cast<CScript*>(object->GetComponentByName("CScript"));
  object->transform->position.y = 2.5f;
  CollisionData contact;

  object->BroadcastCollision(contact);  // made this frame: not started
  EXPECT_EQ(Touches("CbsFirst"), 0);
  object->Update();
  object->BroadcastCollision(contact);
  EXPECT_EQ(CountLogLines("CbsFirst touch Toucher 2.5"), 1);

  component->AddScript("CbsSecond");
  object->BroadcastCollision(contact);
  EXPECT_EQ(Touches("CbsFirst"), 2);
  EXPECT_EQ(Touches("CbsSecond"), 0);
  object->Update();
  object->BroadcastCollision(contact);
  EXPECT_EQ(Touches("CbsFirst"), 3);
  EXPECT_EQ(Touches("CbsSecond"), 1);

  ASSERT_TRUE(component->scripts[0]->Reload());  // a new instance starts again
  object->BroadcastCollision(contact);
  EXPECT_EQ(Touches("CbsFirst"), 3);
  EXPECT_EQ(Touches("CbsSecond"), 2);
  object->Update();
  object->BroadcastCollision(contact);
  EXPECT_EQ(Touches("CbsFirst"), 4);
  EXPECT_EQ(Touches("CbsSecond"), 3);
  EXPECT_EQ(CountLogLines(" null"), 0);
  EXPECT_EQ(CountLogLines("Null pointer access"), 0);
}

// The mouse, like contacts, reaches a script once it has started: an object
// made this frame has not been drawn yet. A click that comes once its script
// has started reaches it with its object set.
TEST_F(ContactsBeforeStartTest, TheMouseReachesStartedScriptsOnly)
{
  WriteScript("CbsPointed.as",
              "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n"
              "void OnMouseClick() { Log(gameObject is null ? 'click null' : 'click on ' + "
              "gameObject.GetName()); }\n"
              "void OnMouseEnter() { Log(gameObject is null ? 'enter null' : 'enter on ' + "
              "gameObject.GetName()); }\n");
  GameObject* object = MakeWithScript(state, "Pointed", "CbsPointed");
  auto* component = static_cast<CScript*>(object->GetComponentByName("CScript"));
  component->OnMouseEnter(nullptr);
  component->OnMouseClick(nullptr);
  EXPECT_EQ(CountLogLines("enter"), 0);
  EXPECT_EQ(CountLogLines("click"), 0);
  object->Update();
  component->OnMouseEnter(nullptr);
  component->OnMouseClick(nullptr);
  EXPECT_EQ(CountLogLines("enter on Pointed"), 1);
  EXPECT_EQ(CountLogLines("click on Pointed"), 1);
  EXPECT_EQ(CountLogLines(" null"), 0);
}

// A script whose component is disabled never starts, so it gets no contacts
// either; Destroy(gameObject) from a contact removes the object.
TEST_F(ContactsBeforeStartTest, DisabledScriptsGetNoneAndASelfDestroyWorks)
{
  WriteToucher("CbsIdle");
  WriteScript("CbsSpent.as",
              "bool spent;\nvoid OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { Log('spent gone'); }\n"
              "void OnCollisionEnter(CollisionData@+ data) {\n"
              "  if (spent) return;\n  spent = true;\n  Destroy(gameObject);\n}\n");
  GameObject* idle = MakeWithScript(state, "Toucher", "CbsIdle");
  idle->GetComponentByName("CScript")->enabled = false;
  GameObject* spent = MakeWithScript(state, "Spent", "CbsSpent");
  CollisionData contact;
  for (int frame = 0; frame < 3; ++frame)
  {
    if (state->mManagedObjects.IsLive(spent))
      spent->BroadcastCollision(contact);
    idle->BroadcastCollision(contact);
    state->Update();
  }
  EXPECT_EQ(CountLogLines("CbsIdle"), 0);
  EXPECT_EQ(CountLogLines("spent gone"), 1);
  EXPECT_FALSE(state->mManagedObjects.IsLive(spent));
  EXPECT_EQ(CountLogLines("Game object to destroy not found"), 0);
}

// A collision method the engine cannot call gets one line that says it is
// the collision callback and which declaration it needs; a message to a
// method of two parameters keeps its own line.
TEST_F(ContactsBeforeStartTest, AWrongCollisionDeclarationIsToldAsTheCallback)
{
  const std::string needs = "it needs void OnCollisionEnter(CollisionData@+ data)";
  const struct
  {
    const char* file;
    const char* methods;
    std::string line;
  } cases[] = {
      {"CbsTwo", "void OnCollisionEnter(CollisionData@+ data, int extra) { Log('got'); }\n",
       "Collision callback not called: OnCollisionEnter (void OnCollisionEnter(CollisionData@, int) in CbsTwo.as "
       "takes 2 parameters, the call carries 1 argument): " +
           needs},
      {"CbsObject", "void OnCollisionEnter(GameObject@ other) { Log('got'); }\n",
       "Collision callback not called: OnCollisionEnter (void OnCollisionEnter(GameObject@) in CbsObject.as takes "
       "GameObject@, the call carries CollisionData@): " +
           needs},
      {"CbsNone", "void OnCollisionEnter() { Log('got'); }\n",
       "Collision callback not called: OnCollisionEnter (void OnCollisionEnter() in CbsNone.as takes no parameter, "
       "the call carries 1 argument): " +
           needs},
      {"CbsOverloads",
       "void OnCollisionEnter(int n) { Log('got'); }\nvoid OnCollisionEnter(GameObject@ g) { Log('got'); }\n",
       "Collision callback not called: OnCollisionEnter (declared 2 times in CbsOverloads.as, none of them as void "
       "OnCollisionEnter(CollisionData@+ data))"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    WriteScript(std::string(c.file) + ".as",
                std::string("void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n") + c.methods);
    GameObject* object = MakeWithScript(state, "Bumped", c.file);
    object->Update();
    ResetLogForTests();
    for (int step = 0; step < 3; ++step)
      object->BroadcastCollision(CollisionData{});
    EXPECT_EQ(CountLogLinesEndingWith(c.line), 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Messages().size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("broadcast message call"), 0);
  }

  WriteScript("CbsMessage.as",
              "void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\nvoid Take(int a, int b) { Log('got'); }\n");
  GameObject* object = MakeWithScript(state, "Messaged", "CbsMessage");
  object->Update();
  ResetLogForTests();
  Send(object, "Take");
  EXPECT_EQ(CountLogLines("Too many params for broadcast message call: Take (void Take(int, int) in CbsMessage.as "
                          "takes 2 parameters, the call carries 0 arguments)"),
            1)
      << ::testing::PrintToString(Messages());
  EXPECT_EQ(CountLogLines("got"), 0);
}

}  // namespace
