// The registration frame: no refusals, the type-name list, the declaration
// look-up table, value types and component properties seen from scripts.
#include <cmath>

#include "ScriptTestSupport.h"
#include "editor/IntellisenseRegistry.h"
#include "objects/ValueTypes.h"
#include "script/ScriptRegistration.h"

namespace
{
// This appends each message as "section[row] text" to the vector passed through param, so that a
// failing test can print exactly what was reported.
void CollectMessage(const asSMessageInfo* msg, void* param)
{
  static_cast<std::vector<std::string>*>(param)->push_back(std::string(msg->section) + "[" + std::to_string(msg->row) +
                                                           "] " + msg->message);
}

// Builds one function in a module of the manager's engine and runs it.
int RunSnippet(const std::string& name, const std::string& code)
{
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  // asGM_ALWAYS_CREATE replaces any module of the same name, which is why each caller passes a
  // name of its own.
  asIScriptModule* module = engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
  module->AddScriptSection(name.c_str(), code.c_str());
  // The failure codes -1000 (build) and -2000 (execution did not finish) differ from every
  // expected result below, so a failure shows up as a mismatch that says which stage failed.
  if (module->Build() < 0)
    return -1000;
  asIScriptContext* context = engine->CreateContext();
  // The snippet must define a function named run. Its 32-bit return is read back as an int.
  context->Prepare(module->GetFunctionByName("run"));
  int result = context->Execute() == asEXECUTION_FINISHED ? static_cast<int>(context->GetReturnDWord()) : -2000;
  context->Release();
  return result;
}

// This native helper is registered with the engine below. It scales all four channels by k.
Color ScaleColor(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a * k); }
XMFLOAT3 SwapXZ(XMFLOAT3 v) { return XMFLOAT3(v.z, v.y, v.x); }
// Grow moves the corner back by `by` on each side and widens each size by twice `by`.
Rect Grow(const Rect& r, float by) { return Rect(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by); }
}  // namespace

TEST(ScriptRegistration, WholeInterfaceRegistersWithoutAnyMessage)
{
  // A fresh engine of its own, so every message of the registration is seen;
  // the lists it appends to are put back afterwards.
  const auto typeNames = ScriptTypeNameList;
  const auto lookUp = IntellisenseRegistry;
  std::vector<std::string> messages;
  asIScriptEngine* engine = asCreateScriptEngine();
  engine->SetMessageCallback(asFUNCTION(CollectMessage), &messages, asCALL_CDECL);
  RegisterScriptAPI(engine);
  asIScriptModule* module = engine->GetModule("probe", asGM_ALWAYS_CREATE);
  // This probe build uses a registered value type and an array initialiser list. Any complaint
  // during the build lands in messages as well.
  module->AddScriptSection("probe", "void f() { Color c; c.r = 1; array<int> a = {1}; }");
  EXPECT_GE(module->Build(), 0);
  engine->ShutDownAndRelease();
  ScriptTypeNameList = typeNames;
  IntellisenseRegistry = lookUp;
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

TEST(ScriptRegistration, TypeNameListStartsWithTheComponentTypes)
{
  // Called only for its effect: the lists read below are filled once the manager exists.
  ScriptManager::GetInstance();
  const std::vector<std::string> expected = {"IRegisterable",
                                             "CMeshRenderer",
                                             "CCamera",
                                             "CScript",
                                             "CSound",
                                             "CBackground",
                                             "CParticleEmitter",
                                             "CFontRenderer",
                                             "CStateMachineController",
                                             "CPhysics",
                                             "CTextureAnimation",
                                             "CLight",
                                             "CParticleRenderer",
                                             "CTransform"};
  ASSERT_GE(ScriptTypeNameList.size(), expected.size());
  // Only the first 14 names are compared, and further names may follow them.
  std::vector<std::string> first(ScriptTypeNameList.begin(), std::next(ScriptTypeNameList.begin(), expected.size()));
  EXPECT_EQ(first, expected);
}

TEST(ScriptRegistration, LookUpTableHoldsDeclarationsInRegistrationOrder)
{
  ScriptManager::GetInstance();
  // This lambda collects one type's declarations of one kind, keeping their stored order. Kind 0
  // holds the fields and kind 1 the methods. at() throws if the type has no key.
  auto declarations = [](const std::string& type, int kind) {
    std::vector<std::string> out;
    for (const IntellisenseEntry& e : IntellisenseRegistry.at(type))
      if (e.mKind == kind)
        out.push_back(e.mDeclaration);
    return out;
  };
  EXPECT_EQ(declarations("Color", 0), (std::vector<std::string>{"float r", "float g", "float b", "float a"}));
  EXPECT_TRUE(declarations("Color", 1).empty());
  EXPECT_EQ(declarations("QuarnString", 1),
            (std::vector<std::string>{"string Str(void)", "uint Length(void)", "void FromStr(string)"}));
  EXPECT_EQ(declarations("CTransform", 0),
            (std::vector<std::string>{"XMFLOAT3 position", "XMFLOAT3 scale", "XMFLOAT3 rotation"}));
  EXPECT_EQ(declarations("CCamera", 0).size(), 8u);
  EXPECT_EQ(declarations("CParticleEmitter", 0).size(), 19u);
  EXPECT_EQ(declarations("CParticleEmitter", 0).back(), "XMFLOAT3 mAcceleration");
  EXPECT_EQ(declarations("CParticleRenderer", 0),
            (std::vector<std::string>{"AssetHandleMesh mMesh", "int blendState"}));
  EXPECT_EQ(declarations("CTextureAnimation", 0), (std::vector<std::string>{"float mAnimationTimeScale"}));
  EXPECT_EQ(declarations("CLight", 0).size(), 6u);
  ASSERT_GE(declarations("CPhysics", 0).size(), 21u);
  // Index 20 is the 21st field, which is why the assertion above requires at least 21.
  EXPECT_EQ(declarations("CPhysics", 0)[20], "bool mIsGravityOn");
  EXPECT_EQ(declarations("CFontRenderer", 0).back(), "QuarnString text");
  // Announced types have a key even without members; unregistered ones none.
  EXPECT_TRUE(IntellisenseRegistry.count("IRegisterable"));
  EXPECT_TRUE(IntellisenseRegistry.count("CScript"));
  EXPECT_FALSE(IntellisenseRegistry.count("XMVECTOR"));
  // The lookup uses exact names, so lowercase "color" finds no key even though "Color" has one.
  EXPECT_FALSE(IntellisenseRegistry.count("color"));
}

TEST(ScriptRegistration, ValueTypesWorkAsLocalsAndThroughNativeCalls)
{
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  // The static makes these registrations run once per process, even if the test is run again on
  // the same engine.
  static const bool registered = [engine] {
    engine->RegisterGlobalFunction("Color ScaleColor(Color, float)", asFUNCTION(ScaleColor), asCALL_CDECL);
    engine->RegisterGlobalFunction("XMFLOAT3 SwapXZ(XMFLOAT3)", asFUNCTION(SwapXZ), asCALL_CDECL);
    engine->RegisterGlobalFunction("Rect Grow(const Rect &in, float)", asFUNCTION(Grow), asCALL_CDECL);
    return true;
  }();
  (void)registered;
  struct Case
  {
    const char* body;
    int expected;
  };
  // ScaleColor turns (1,2,3,4) into (2,4,6,8), giving 2+40+600+8000 = 8642. SwapXZ turns (1,2,3)
  // into (3,2,1), giving 321. Grow by 1 gives x 4, width 3 and height 4, so 4+30+400 = 434. The
  // fourth case gives 7+2+3+4 = 16. In the string case, a keeps "hello" (500), b becomes "x" (10),
  // and c still equals "hello" (1), so the total is 511.
  const Case cases[] = {
      {"Color c; c.r = 1; return int(c.r);", 1},
      {"Color c; c.r = 1; c.g = 2; c.b = 3; c.a = 4; Color d = ScaleColor(c, 2);"
       "return int(d.r + d.g * 10 + d.b * 100 + d.a * 1000);",
       8642},
      {"XMFLOAT3 v; v.x = 1; v.y = 2; v.z = 3; XMFLOAT3 w = SwapXZ(v); return int(w.x * 100 + w.y * 10 + w.z);", 321},
      {"Rect r; r.x = 5; r.y = 5; r.width = 1; r.height = 2; Rect g = Grow(r, 1);"
       "return int(g.x + g.width * 10 + g.height * 100);",
       434},
      {"Point3 p; p.z = 7; Vector v; v.y = 2; XMFLOAT2 f; f.y = 3; XMFLOAT4 q; q.w = 4; Vector4 e;"
       "return int(p.z + v.y + f.y + q.w);",
       16},
      // Copies and assignments of engine strings own their buffers.
      {"QuarnString a; a.FromStr('hello'); QuarnString b = a; QuarnString c; c = b; b.FromStr('x');"
       "return int(a.Length() * 100 + b.Length() * 10) + (c.Str() == 'hello' ? 1 : 0);",
       511},
  };
  // n gives each snippet a module name of its own.
  int n = 0;
  for (const Case& c : cases)
    EXPECT_EQ(RunSnippet("values" + std::to_string(n++), std::string("int run() { ") + c.body + " }"), c.expected)
        << c.body;
}

TEST_F(ScriptTest, ComponentPropertyWritesReachTheComponentAtOnce)
{
  WriteScript("MovesTransform.as",
              "void OnStart() { transform.position.x = 5; transform.scale.y = transform.scale.y * 3; }\n"
              "void OnUpdate() { }\nvoid OnEnd() { }\n");
  CScript* component = MakeScripted();
  // Scale y starts at 2, so after tripling it the script should leave 6.
  component->gameObject->transform->scale = XMFLOAT3(1, 2, 1);
  component->AddScript("MovesTransform");
  component->Update();
  // These values are read right after the Update that ran OnStart, so the script's writes landed
  // directly in the transform component.
  EXPECT_EQ(component->gameObject->transform->position.x, 5.0f);
  EXPECT_EQ(component->gameObject->transform->scale.y, 6.0f);
}
