// Global functions of the engine interface for scripts: services, singletons
// bound as globals, and the helper groups.
#include <string>

#include "core/FrameController.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "objects/ObjectHelper.h"
#include "persistence/StateSerializer_Bindor.h"
#include "render/CCamera.h"
#include "render/Renderer.h"
#include "script/EngineExt.h"
#include "script/RendererExt.h"
#include "script/ScriptAPIGroups.h"
#include "script/ScriptAPIRegistrar.h"
#include "script/ScriptExtensions.h"
#include "script/ScriptLiveCall.h"
#include "services/AudioExt.h"
#include "services/Input.h"
#include "physics/PhysicEngine.h"

using namespace AngelScript;

// Each group here builds a function-local static table of rows and hands it to r.Globals. A row
// gives the declaration scripts see, the native declaration recorded for it, the function pointer
// and the calling convention. The tables are static so that each row keeps one address across
// calls. RecordBinding keys its records by that address, so registering a group again finds the
// existing record and lists each native declaration in ScriptBindingDeclList only once.
void RegisterAudioExtAPI(ScriptAPIRegistrar& r)
{
  // All eight rows are static functions bound with asCALL_CDECL, so Global passes them no object
  // even if one were given.
  static const ScriptAPIRow rows[] = {
      {"void SetMusicVolume(float)", "static void SetMusicVolume(float volume)", asFUNCTION(AudioExt::SetMusicVolume),
       asCALL_CDECL},
      {"void SetSoundVolume(float)", "static void SetSoundVolume(float volume)", asFUNCTION(AudioExt::SetSoundVolume),
       asCALL_CDECL},
      {"float GetMusicVolume(void)", "static float GetMusicVolume()", asFUNCTION(AudioExt::GetMusicVolume),
       asCALL_CDECL},
      {"float GetSoundVolume(void)", "static float GetSoundVolume()", asFUNCTION(AudioExt::GetSoundVolume),
       asCALL_CDECL},
      {"void MuteMusic(void)", "static void MuteMusic()", asFUNCTION(AudioExt::MuteMusic), asCALL_CDECL},
      {"void MuteSound(void)", "static void MuteSound()", asFUNCTION(AudioExt::MuteSound), asCALL_CDECL},
      {"void UnmuteMusic(void)", "static void UnmuteMusic()", asFUNCTION(AudioExt::UnmuteMusic), asCALL_CDECL},
      {"void UnmuteSound(void)", "static void UnmuteSound()", asFUNCTION(AudioExt::UnmuteSound), asCALL_CDECL},
  };
  // No object argument: Globals defaults it to null, and Global would forward an object only for
  // an asCALL_THISCALL_ASGLOBAL row anyway.
  r.Globals(rows);
}

void RegisterObjectHelperAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"GameObject@ GetGameObjectByName(string, bool)",
       "static GameObject* GetGameObjectByName(std::string name_, bool errorIfNotFound)",
       SCRIPT_GLOBAL(ObjectHelper::GetGameObjectByName)},
  };
  r.Globals(rows);
}

void RegisterEngineExtAPI(ScriptAPIRegistrar& r)
{
  // Every row is a static function, so no object is needed; the script type uint stands for the
  // native unsigned of the recorded declarations.
  static const ScriptAPIRow rows[] = {
      {"bool IsFullScreen(void)", "static bool IsFullScreen()", asFUNCTION(EngineExt::IsFullScreen), asCALL_CDECL},
      {"void ToggleFullScreen(void)", "static void ToggleFullScreen()", asFUNCTION(EngineExt::ToggleFullScreen),
       asCALL_CDECL},
      {"void ChangeResolution(uint, uint)", "static void ChangeResolution(unsigned width, unsigned height)",
       asFUNCTION(EngineExt::ChangeResolution), asCALL_CDECL},
      {"void UseDefaultResolution(void)", "static void UseDefaultResolution()",
       asFUNCTION(EngineExt::UseDefaultResolution), asCALL_CDECL},
      {"void SetResolutionState(uint)", "static void SetResolutionState(unsigned state)",
       asFUNCTION(EngineExt::SetResolutionState), asCALL_CDECL},
      {"uint GetResolutionState(void)", "static unsigned GetResolutionState()",
       asFUNCTION(EngineExt::GetResolutionState), asCALL_CDECL},
  };
  r.Globals(rows);
}

void RegisterFrameControllerAPI(ScriptAPIRegistrar& r)
{
  // GetDeltaTime is a member function bound with asCALL_THISCALL_ASGLOBAL, so the engine calls it
  // on the object handed to Globals below.
  static const ScriptAPIRow rows[] = {
      {"float GetDeltaTime()", "float GetDeltaTime()", asMETHOD(FrameController, GetDeltaTime),
       asCALL_THISCALL_ASGLOBAL},
  };
  // FrameController::GetInstance() is read once, here at registration. Every later script call of
  // GetDeltaTime runs on that pointer, so the instance has to exist by the time this group is
  // registered.
  r.Globals(rows, FrameController::GetInstance());
}

void RegisterNoneAPI(ScriptAPIRegistrar& r)
{
  // The explicit parameter list and return type pick which Destroy is bound: the one taking a
  // GameObject pointer, to which the script passes a GameObject handle.
  static const ScriptAPIRow rows[] = {
      {"void Destroy(GameObject @ c)", "void Destroy(GameObject * c)", SCRIPT_GLOBALPR(Destroy, (GameObject*), void)},
  };
  r.Globals(rows);
}

void RegisterInputAPI(ScriptAPIRegistrar& r)
{
  // Input queries by player index and input name, plus mouse queries that take no player. The
  // script's uint8 stands for the char of the native declarations; both are one byte.
  static const ScriptAPIRow rows[] = {
      {"float GetTriggered(uint8, string)", "static float GetTriggered(char playerIndex, std::string inputName)",
       asFUNCTION(Input::GetTriggered), asCALL_CDECL},
      {"float GetHeld(uint8, string)", "static float GetHeld(char playerIndex, std::string inputName)",
       asFUNCTION(Input::GetHeld), asCALL_CDECL},
      {"float GetValue(uint8, string)", "static float GetValue(char playerIndex, std::string inputName)",
       asFUNCTION(Input::GetValue), asCALL_CDECL},
      {"int GetMouseX(void)", "static int GetMouseX()", asFUNCTION(Input::GetMouseX), asCALL_CDECL},
      {"int GetMouseY(void)", "static int GetMouseY()", asFUNCTION(Input::GetMouseY), asCALL_CDECL},
      {"int GetMouseDeltaX(void)", "static int GetMouseDeltaX()", asFUNCTION(Input::GetMouseDeltaX), asCALL_CDECL},
      {"int GetMouseDeltaY(void)", "static int GetMouseDeltaY()", asFUNCTION(Input::GetMouseDeltaY), asCALL_CDECL},
      {"int GetMouseWheelDeltaY(void)", "static int GetMouseWheelDeltaY()", asFUNCTION(Input::GetMouseWheelDeltaY),
       asCALL_CDECL},
      {"bool IsPlayerUsingKeyboard(uint8)", "static bool IsPlayerUsingKeyboard(char playerIndex)",
       asFUNCTION(Input::IsPlayerUsingKeyboard), asCALL_CDECL},
  };
  r.Globals(rows);
}

void RegisterObjectFactoryAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"GameObject@ Instantiate(string prefabName)", "GameObject* Instantiate(std::string prefabName)",
       SCRIPT_SINGLETON(ObjectFactory::GetInstance, ObjectFactory, Instantiate)},
  };
  // The instance is passed here, but Global forwards it only when the row's calling convention is
  // asCALL_THISCALL_ASGLOBAL.
  r.Globals(rows, ObjectFactory::GetInstance());
}

void RegisterPhysicEngineAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"GameObject@ RayCast(Point3 start, Vector vec, Color color)",
       "GameObject* RayCast(Point3 start, Vector vec, Color color)",
       SCRIPT_SINGLETON(PhysicEngine::GetInstance, PhysicEngine, RayCast)},
      {"void SetDt(float dt)", "void SetDt(float dt)", asMETHOD(PhysicEngine, SetDt), asCALL_THISCALL_ASGLOBAL},
  };
  // Both rows share one instance. SetDt is asCALL_THISCALL_ASGLOBAL and receives this PhysicEngine
  // pointer from Global; the RayCast row gets it only if its macro yields that same convention.
  r.Globals(rows, PhysicEngine::GetInstance());
}

void RegisterRendererAPI(ScriptAPIRegistrar& r)
{
  static const ScriptAPIRow rows[] = {
      {"CCamera@ GetActiveCamera()", "CCamera* GetActiveCamera()",
       SCRIPT_SINGLETON(Renderer::getInstance, Renderer, GetActiveCamera)},
  };
  // Renderer's accessor is getInstance, in lower case, unlike the other singletons here; its
  // result is fetched once, at registration.
  r.Globals(rows, Renderer::getInstance());
}

void RegisterRendererExtAPI(ScriptAPIRegistrar& r)
{
  // Brightness setters for two cameras, each a static function taking one float.
  static const ScriptAPIRow rows[] = {
      {"void SetBlueCamBrightness(float)", "static void SetBlueCamBrightness(float value)",
       asFUNCTION(RendererExt::SetBlueCamBrightness), asCALL_CDECL},
      {"void SetRedCamBrightness(float)", "static void SetRedCamBrightness(float value)",
       asFUNCTION(RendererExt::SetRedCamBrightness), asCALL_CDECL},
  };
  r.Globals(rows);
}

void RegisterScriptExtensionsAPI(ScriptAPIRegistrar& r)
{
  using S = ScriptExtensions;
  // Maths, string conversion and broadcast helpers. The broadcasts name the script function to
  // call as a string. BroadcastMessage alone is given through a macro; the other rows use
  // asFUNCTION with asCALL_CDECL.
  static const ScriptAPIRow rows[] = {
      {"float GetRandom(void)", "static float GetRandom()", asFUNCTION(S::GetRandom), asCALL_CDECL},
      {"int GetRandomInt(int, int)", "static int GetRandomInt(int min, int max)", asFUNCTION(S::GetRandomInt),
       asCALL_CDECL},
      {"float GetRandomFloat(float, float)", "static float GetRandomFloat(float min, float max)",
       asFUNCTION(S::GetRandomFloat), asCALL_CDECL},
      {"float Lerp(float, float, float)", "static float Lerp(float start, float end, float percent)",
       asFUNCTION(S::Lerp), asCALL_CDECL},
      {"float Cerp(float, float, float)", "static float Cerp(float start, float end, float percent)",
       asFUNCTION(S::Cerp), asCALL_CDECL},
      {"float Clamp(float, float, float)", "static float Clamp(float num, float min, float max)", asFUNCTION(S::Clamp),
       asCALL_CDECL},
      {"string ConvertFloatToString(float)", "static std::string ConvertFloatToString(float num)",
       asFUNCTION(S::ConvertFloatToString), asCALL_CDECL},
      {"string ConvertIntToString(int)", "static std::string ConvertIntToString(int num)",
       asFUNCTION(S::ConvertIntToString), asCALL_CDECL},
      {"void BroadcastMessage(GameObject@, string)",
       "static void BroadcastMessage(GameObject* gameObj, std::string funcNameToCall)",
       SCRIPT_GLOBAL(S::BroadcastMessage)},
      {"void BroadcastMessageToAll(string)", "static void BroadcastMessageToAll(std::string funcNameToCall)",
       asFUNCTION(S::BroadcastMessageToAll), asCALL_CDECL},
      {"void Exit(void)", "static void Exit(void)", asFUNCTION(S::Exit), asCALL_CDECL},
  };
  r.Globals(rows);
}

void RegisterStateSerializerAPI(ScriptAPIRegistrar& r)
{
  using B = StateSerializer_Bindor;
  // Map loading for scripts. File names go by value as strings, and each function is static, so
  // these calls need no object.
  static const ScriptAPIRow rows[] = {
      {"void LoadMap(string)", "static void LoadMap(std::string filename)", asFUNCTION(B::LoadMap), asCALL_CDECL},
      {"void LoadMapDontUnload(string)", "static void LoadMapDontUnload(std::string filename)",
       asFUNCTION(B::LoadMapDontUnload), asCALL_CDECL},
      {"void UnloadMap(void)", "static void UnloadMap(void)", asFUNCTION(B::UnloadMap), asCALL_CDECL},
      {"void LoadOnlyMap(string)", "static void LoadOnlyMap(std::string filename)", asFUNCTION(B::LoadOnlyMap),
       asCALL_CDECL},
      {"void ReloadMap(void)", "static void ReloadMap()", asFUNCTION(B::ReloadMap), asCALL_CDECL},
      {"void ReloadPreviousMap(void)", "static void ReloadPreviousMap()", asFUNCTION(B::ReloadPreviousMap),
       asCALL_CDECL},
  };
  r.Globals(rows);
}
