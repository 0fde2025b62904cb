// Handle members the engine keeps in its own objects (a component's owner, an
// object's transform, the objects a collision record names) are read by
// scripts but never reassigned: the script engine would release a count the
// engine never took and add one it never gives back. A script that writes
// one does not build; reading them works as before.
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "objects/CollisionData.h"
#include "objects/ScriptHandles.h"
#include "physics/CPhysics.h"
#include "script/ScriptHeader.h"
#include "script/ScriptRegistration.h"

namespace
{
struct HandleMember
{
  const char* type;    // the holder's script type
  const char* member;  // the handle member
  const char* of;      // the member's script type
};

const HandleMember kMembers[] = {
    {"Component", "gameObject", "GameObject"},        {"GameObject", "transform", "CTransform"},
    {"CollisionData", "collidedObj", "GameObject"},   {"CollisionData", "selfCPhy", "CPhysics"},
    {"CollisionData", "collidedObjCPhy", "CPhysics"},
};

// Every way a script writes a handle, a statement on holder `h`, with the
// script compiler's own refusal.
const struct
{
  const char* statement;
  const char* refusal;
} kWrites[] = {
    {"@h.MEMBER = null;", "Reference is read-only"},
    {"@h.MEMBER = h.MEMBER;", "Reference is read-only"},
    {"Out(h.MEMBER);", "Output argument expression is not assignable"},
};

std::string Replace(std::string text, const std::string& what, const std::string& with)
{
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

class HandlePropertiesTest : public ScriptLevelTest
{};

TEST_F(HandlePropertiesTest, AScriptWritingAnEngineHandleMemberDoesNotBuild)
{
  int n = 0;
  for (const HandleMember& m : kMembers)
    for (const auto& write : kWrites)
    {
      SCOPED_TRACE(std::string(m.type) + "." + m.member + ": " + write.statement);
      ResetLogForTests();
      const std::string name = "HandleWriter" + std::to_string(n++);
      WriteScript(name + ".as", std::string("void OnStart() { }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n") +
                                    "void Out(" + m.of + "@ &out x) { @x = null; }\n" + "void Write(" + m.type +
                                    "@ h) {\n  " + Replace(write.statement, "MEMBER", m.member) + "\n}\n");
      GameObject* object = MakeWithScript(state, "Writer", name);
      EXPECT_EQ(CountLogLines("ERR0 " + name + ".as[6,"), 1) << ::testing::PrintToString(Messages());
      EXPECT_EQ(CountLogLines(write.refusal), 1) << ::testing::PrintToString(Messages());
      EXPECT_EQ(CountLogLines("Errors found in script " + name + ".as while building"), 1);
      Destroy(object);
      state->Update();
    }
}

TEST_F(HandlePropertiesTest, EngineHandleMembersReadAsBefore)
{
  WriteScript("HandleReader.as", R"(
void OnStart() { }
void OnUpdate() { }
void OnEnd() { }
void Read() {
  GameObject@ t = GetGameObjectByName('Target', true);
  Component@ c = t.GetComponentByName('CMeshRenderer');
  GameObject@ owner = c.gameObject;
  CTransform@ tr = t.transform;
  Log('read gameObject ' + (owner is t) + ' ' + c.gameObject.GetName());
  Log('read transform ' + (tr is t.transform) + ' ' + t.transform.GetForwardVector().z);
  any carried(@c.gameObject);
  GameObject@ back;
  Log('read into any ' + (carried.retrieve(@back) && back is t));
}
void OnCollisionEnter(CollisionData@+ d) {
  GameObject@ other = d.collidedObj;
  Log('read collidedObj ' + other.GetName() + ' ' + d.collidedObj.GetID());
  Log('read collidedObjCPhy ' + (d.collidedObjCPhy is other.GetComponentByName('CPhysics')));
  Log('read selfCPhy ' + (d.selfCPhy is null));
}
)");
  GameObject* reader = MakeWithScript(state, "Reader", "HandleReader");
  GameObject* target = state->mManagedObjects.Create(state, true, "Target");
  target->AddComponentByName("CMeshRenderer");
  auto* body = static_cast<CPhysics*>(target->AddComponentByName("CPhysics"));
  state->Update();
  const std::size_t keptBefore = ScriptHandles::KeptCount();
  const std::uint32_t countBefore = ScriptHandles::Count(ScriptHeader(target));

  Send(reader, "Read");
  CollisionData data;
  data.collidedObj = target;
  data.collidedObjCPhy = body;
  reader->BroadcastCollision(data);

  EXPECT_EQ(CountLogLines("read gameObject true Target"), 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(CountLogLines("read transform true"), 1);
  EXPECT_EQ(CountLogLines("read into any true"), 1);
  EXPECT_EQ(CountLogLines("read collidedObj Target " + std::to_string(target->GetID())), 1);
  EXPECT_EQ(CountLogLines("read collidedObjCPhy true"), 1);
  EXPECT_EQ(CountLogLines("read selfCPhy true"), 1);
  EXPECT_EQ(CountLogLines("ERR0"), 0);
  // Reading takes and gives back as many counts as it took.
  EXPECT_EQ(ScriptHandles::Count(ScriptHeader(target)), countBefore);
  EXPECT_EQ(ScriptHandles::KeptCount(), keptBefore);
}

void CollectErrors(const asSMessageInfo* message, void* errors)
{
  if (message->type == asMSGTYPE_ERROR)
    static_cast<std::vector<std::string>*>(errors)->push_back(message->message);
}

// The rewrite that makes a handle member read-only takes const as a word of
// its own, never as the start of a member's name.
TEST(ScriptSideDeclarationTest, AHandleMemberIsReadOnlyWhateverItsName)
{
  const struct
  {
    const char* registered;
    const char* scripts;
  } cases[] = {
      {"GameObject@ gameObject", "GameObject@ const gameObject"},
      {"Holder@ constraint", "Holder@ const constraint"},
      {"Holder@ const_ref", "Holder@ const const_ref"},
      {"Holder@ constant", "Holder@ const constant"},
      {"Holder@ const constraint", "Holder@ const constraint"},
      {"Holder@const held", "Holder@const held"},
      {"Holder@\tconst held", "Holder@\tconst held"},
      {"const Holder@ constraint", "const Holder@ const constraint"},
      {"array<Holder@>@ constraints", "array<Holder@>@ const constraints"},
      {"int constraint", "int constraint"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScriptSideDeclaration(c.registered), c.scripts) << c.registered;

  // The script engine agrees: a member named constraint cannot be reassigned.
  asIScriptEngine* engine = asCreateScriptEngine();
  std::vector<std::string> errors;
  engine->SetMessageCallback(asFUNCTION(CollectErrors), &errors, asCALL_CDECL);
  ASSERT_GE(engine->RegisterObjectType("Holder", 0, asOBJ_REF | asOBJ_NOCOUNT), 0);
  ASSERT_GE(engine->RegisterObjectProperty("Holder", ScriptSideDeclaration("Holder@ constraint").c_str(), 0), 0);
  asIScriptModule* module = engine->GetModule("constraint", asGM_ALWAYS_CREATE);
  const std::string text =
      "void Write(Holder@ h) { @h.constraint = null; }\n"
      "Holder@ Read(Holder@ h) { return h.constraint; }\n";
  module->AddScriptSection("Constraint.as", text.data(), text.size());
  EXPECT_LT(module->Build(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Reference is read-only");
  engine->ShutDownAndRelease();
}
}  // namespace
