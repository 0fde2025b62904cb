// A contact that reaches a script before it has started waits for its first
// update and is delivered once, right after its OnStart, with its gameObject
// and transform set; the mouse reaches a script only once it has started. A
// collision method the engine cannot call is named as the collision
// callback, with the declaration it needs.
#include "ScriptTestSupport.h"
#include "objects/CollisionData.h"
#include "objects/ScriptHandles.h"
#include "physics/CPhysics.h"
#include "physics/PhysicEngine.h"

namespace
{

class ContactsBeforeStartTest : public ScriptLevelTest
{
protected:
  // A script that logs "<tag> start", "<tag> update" (its first only) and
  // "<tag> touch <object> <y>" for a contact, or "<tag> null" when it has no
  // object yet.
  void WriteToucher(const std::string& tag)
  {
    WriteScript(tag + ".as", "bool updated;\nvoid OnStart() { Log('" + tag +
                                 " start'); }\n"
                                 "void OnUpdate() { if (!updated) Log('" +
                                 tag +
                                 " update'); updated = true; }\nvoid OnEnd() { }\n"
                                 "void OnCollisionEnter(CollisionData@+ data) {\n"
                                 "  Log(gameObject is null ? '" +
                                 tag + " null' : '" + tag +
                                 " touch ' + gameObject.GetName() + ' ' + transform.position.y);\n}\n");
  }
  int Touches(const std::string& tag) { return CountLogLines(tag + " touch Toucher"); }
  // Whether the script's start, its waited contact and its first update were
  // logged in that order.
  static bool StartTouchUpdate(const std::string& tag)
  {
    const int start = IndexOf(tag + " start"), touch = IndexOf(tag + " touch"), update = IndexOf(tag + " update");
    return start >= 0 && start < touch && touch < update;
  }
  static CScript* ScriptsOf(GameObject* object) { return static_cast<CScript*>(object->GetComponentByName("CScript")); }
};

// Each script of a component is judged by itself: one added after the
// component started, and one reloaded, keep their contacts for their own
// start, while the started script beside them gets every contact at once.
TEST_F(ContactsBeforeStartTest, ContactsBeforeTheStartWaitForIt)
{
  WriteToucher("CbsFirst");
  WriteToucher("CbsSecond");
  GameObject* object = MakeWithScript(state, "Toucher", "CbsFirst");
  CScript* component = ScriptsOf(object);
  object->transform->position.y = 2.5f;
  CollisionData contact;

  object->BroadcastCollision(contact);  // made this frame: not started
  EXPECT_EQ(Touches("CbsFirst"), 0);
  EXPECT_EQ(component->scripts[0]->WaitingContacts(), 1u);
  object->Update();
  EXPECT_EQ(CountLogLines("CbsFirst touch Toucher 2.5"), 1);
  EXPECT_TRUE(StartTouchUpdate("CbsFirst")) << ::testing::PrintToString(Messages());
  EXPECT_EQ(component->scripts[0]->WaitingContacts(), 0u);
  object->Update();
  EXPECT_EQ(Touches("CbsFirst"), 1);  // once
  object->BroadcastCollision(contact);
  EXPECT_EQ(Touches("CbsFirst"), 2);

  component->AddScript("CbsSecond");
  object->BroadcastCollision(contact);
  EXPECT_EQ(Touches("CbsFirst"), 3);
  EXPECT_EQ(Touches("CbsSecond"), 0);
  object->Update();
  EXPECT_EQ(Touches("CbsFirst"), 3);
  EXPECT_EQ(Touches("CbsSecond"), 1);
  EXPECT_TRUE(StartTouchUpdate("CbsSecond")) << ::testing::PrintToString(Messages());

  ASSERT_TRUE(component->scripts[0]->Reload());  // a new instance starts again
  object->BroadcastCollision(contact);
  EXPECT_EQ(Touches("CbsFirst"), 3);
  EXPECT_EQ(Touches("CbsSecond"), 2);
  object->Update();
  EXPECT_EQ(Touches("CbsFirst"), 4);
  EXPECT_EQ(Touches("CbsSecond"), 2);
  EXPECT_EQ(CountLogLines("CbsFirst start"), 2);
  EXPECT_EQ(CountLogLines(" null"), 0);
  EXPECT_EQ(CountLogLines("Null pointer access"), 0);
}

// The engine's steps raise only enters; an exit that comes before the start
// (from a component of the engine's own) waits with the enter before it, and
// the two are delivered in the order they came.
TEST_F(ContactsBeforeStartTest, AnEnterAndItsExitBeforeTheStartComeInTheirOrder)
{
  WriteScript("CbsPair.as", Callbacks("CbsPair") +
                                "void OnCollisionEnter(CollisionData@+ data) { Log('CbsPair enter ' + "
                                "gameObject.GetName()); }\n"
                                "void OnCollisionExit(CollisionData@+ data) { Log('CbsPair exit ' + "
                                "gameObject.GetName()); }\n");
  GameObject* object = MakeWithScript(state, "Paired", "CbsPair");
  object->BroadcastCollision(CollisionData{});
  ScriptsOf(object)->OnCollisionExit(CollisionData{});
  EXPECT_EQ(CountLogLines("CbsPair e"), 0);
  object->Update();
  const std::vector<std::string> order = {"CbsPair start", "CbsPair enter Paired", "CbsPair exit Paired",
                                          "CbsPair update"};
  int last = -1;
  for (const std::string& line : order)
  {
    EXPECT_EQ(CountLogLines(line), 1) << line;
    EXPECT_GT(IndexOf(line), last) << line << "\n" << ::testing::PrintToString(Messages());
    last = IndexOf(line);
  }
}

// The other object of a waiting contact may be destroyed before the script
// starts. One marked for destruction is still there until its level's flush,
// so the contact reaches the script as it reached the other; once it has
// ended (flushed, or its level unloaded) the contact is dropped, and the
// record's handles kept its storage, so nothing reads freed memory.
TEST_F(ContactsBeforeStartTest, AWaitingContactWithAnObjectThatEndedIsDropped)
{
  WriteScript("CbsBolt.as", Callbacks("CbsBolt") +
                                "void OnCollisionEnter(CollisionData@+ data) {\n"
                                "  Log('CbsBolt hit ' + data.collidedObj.GetName() + ' of mass ' + "
                                "data.collidedObjCPhy.GetMass());\n}\n");
  enum class Fate
  {
    Marked,
    Flushed,
    LevelUnloaded,
  };
  const struct
  {
    const char* name;
    Fate fate;
    int hits;
  } cases[] = {
      {"marked for destruction", Fate::Marked, 1},
      {"flushed", Fate::Flushed, 0},
      {"level unloaded", Fate::LevelUnloaded, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    BaseState* otherLevel = c.fate == Fate::LevelUnloaded ? PushState() : state;
    GameObject* target = otherLevel->mManagedObjects.Create(otherLevel, true, "Target");
    auto* body = target->AddComponent<CPhysics>();
    body->SetMass(2.0f);
    GameObject* bolt = MakeWithScript(state, "Bolt", "CbsBolt");
    CollisionData contact;
    contact.collidedObj = target;
    contact.collidedObjCPhy = body;
    bolt->BroadcastCollision(contact);
    Destroy(target);
    if (c.fate == Fate::Flushed)
      state->FlushDeleteQueue();
    if (c.fate == Fate::LevelUnloaded)
      GSM::GetInstance()->RemoveState(otherLevel);
    bolt->Update();
    EXPECT_EQ(CountLogLines("CbsBolt hit Target of mass 2"), c.hits) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("CbsBolt hit"), c.hits);
    EXPECT_EQ(CountLogLines("CbsBolt update"), 1);
    EXPECT_EQ(CountLogLines("ERROR"), 0) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("exception"), 0) << ::testing::PrintToString(Messages());
    Destroy(bolt);
    state->FlushDeleteQueue();
  }
}

// An object destroyed before its first update never starts: its scripts end
// with the contacts they kept, and let go of the records, so the storage of
// the objects those name is not kept for them.
TEST_F(ContactsBeforeStartTest, ContactsKeptByAnObjectThatNeverStartsAreLetGo)
{
  WriteScript("CbsShort.as", Callbacks("CbsShort") + "void OnCollisionEnter(CollisionData@+ data) { Log('hit'); }\n");
  const std::size_t keptBefore = ScriptHandles::KeptCount();
  GameObject* target = state->mManagedObjects.Create(state, true, "Target");
  auto* body = target->AddComponent<CPhysics>();
  GameObject* bolt = MakeWithScript(state, "Bolt", "CbsShort");
  CollisionData contact;
  contact.collidedObj = target;
  contact.collidedObjCPhy = body;
  bolt->BroadcastCollision(contact);
  ASSERT_EQ(ScriptsOf(bolt)->scripts[0]->WaitingContacts(), 1u);
  Destroy(target);
  state->FlushDeleteQueue();  // kept while the bolt's script holds the record
  EXPECT_EQ(ScriptHandles::KeptCount(), keptBefore + 2);
  Destroy(bolt);
  state->FlushDeleteQueue();
  EXPECT_EQ(ScriptHandles::KeptCount(), keptBefore);
  EXPECT_EQ(CountLogLines("CbsShort start"), 0);
  EXPECT_EQ(CountLogLines("CbsShort end"), 1);
  EXPECT_EQ(CountLogLines("hit"), 0);
}

// What waits is bounded: a script keeps up to that many contacts of one
// step for its start, says once that it had more, and gets those it kept.
// Contacts of an earlier step than the last are not kept for it at all: the
// script missed an update since, and a contact that goes on comes again.
TEST_F(ContactsBeforeStartTest, WhatWaitsIsBoundedAndOnlyTheLatestStepWaits)
{
  WriteScript("CbsCrowd.as",
              "int felt;\nbool told;\nvoid OnStart() { }\nvoid OnEnd() { }\n"
              "void OnUpdate() { if (!told) Log('crowd felt ' + felt); told = true; }\n"
              "void OnCollisionEnter(CollisionData@+ data) { felt++; }\n");
  const int bound = static_cast<int>(ScriptWaitingContacts::kMostPerStep);
  GameObject* crowd = MakeWithScript(state, "Crowd", "CbsCrowd");
  for (int i = 0; i < bound + 100; ++i)
    crowd->BroadcastCollision(CollisionData{});
  EXPECT_EQ(ScriptsOf(crowd)->scripts[0]->WaitingContacts(), ScriptWaitingContacts::kMostPerStep);
  EXPECT_EQ(CountLogLines("Crowd (CbsCrowd.as): more than " + std::to_string(bound) +
                          " contacts in one physics step before the script started; the later ones are not "
                          "delivered"),
            1)
      << ::testing::PrintToString(Messages());
  crowd->Update();
  EXPECT_EQ(CountLogLines("crowd felt " + std::to_string(bound)), 1) << ::testing::PrintToString(Messages());

  // A step of the level's physics between the contact and the start.
  WriteToucher("CbsLate");
  GameObject* late = MakeWithScript(state, "Toucher", "CbsLate");
  late->AddComponent<CPhysics>();
  late->BroadcastCollision(CollisionData{});
  PhysicEngine physics;
  const auto steps = PhysicEngine::StepsTaken();
  ASSERT_TRUE(physics.Update(PhysicEngine::kStep));
  ASSERT_EQ(PhysicEngine::StepsTaken(), steps + 1);
  late->Update();
  EXPECT_EQ(Touches("CbsLate"), 0);
  EXPECT_EQ(CountLogLines("CbsLate update"), 1);
  EXPECT_EQ(ScriptsOf(late)->scripts[0]->WaitingContacts(), 0u);
}

// Once started, a script whose component is disabled still gets its
// contacts, at once. A script whose component is disabled before it starts
// keeps none: it may not start for long, and a contact that goes on comes
// again once it has.
TEST_F(ContactsBeforeStartTest, DisabledComponentsAndTheirContacts)
{
  WriteToucher("CbsAsleep");
  WriteToucher("CbsStray");
  GameObject* asleep = MakeWithScript(state, "Toucher", "CbsAsleep");
  asleep->Update();
  ScriptsOf(asleep)->enabled = false;
  asleep->BroadcastCollision(CollisionData{});
  EXPECT_EQ(Touches("CbsAsleep"), 1);

  GameObject* stray = MakeWithScript(state, "Toucher", "CbsStray");
  ScriptsOf(stray)->enabled = false;
  stray->BroadcastCollision(CollisionData{});
  EXPECT_EQ(ScriptsOf(stray)->scripts[0]->WaitingContacts(), 0u);
  ScriptsOf(stray)->enabled = true;
  stray->Update();
  EXPECT_EQ(CountLogLines("CbsStray start"), 1);
  EXPECT_EQ(Touches("CbsStray"), 0);
}

// The mouse reaches a script once it has started: an object made this frame
// has not been drawn yet. A click that comes once its script has started
// reaches it with its object set.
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
