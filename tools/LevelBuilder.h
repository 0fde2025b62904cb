#pragma once
// What a level of tools/levels/ is made with. A level is a function that makes
// the level's objects on a LevelBuilder, gives them components and saves it:
//
//   #include "tools/LevelRegistry.h"
//
//   BRIVEL_LEVEL(level)
//   {
//     GameObject* camera = level.Object("Main Camera", 0, 0, -10);
//     level.Add<CCamera>(camera);
//     GameObject* box = level.Object("Box", 0, 0, 0, 2, 1);
//     level.Sprite(box, "Crate.png");
//     level.Body(box, 1.0f);
//     Script* spin = level.AttachScript(box, "Spinner.as");
//     level.StoreValue(spin, "speed", "2.5");
//     level.Save();
//   }
//
// The file tools/levels/<Name>.cpp writes <Name>.xml (see tools/make_start_map.cpp).
// Components are added as the engine adds them (defaults, then Initialize), so
// the map holds what the game would hold after adding them itself. Names are
// looked up in the working folder (its Assets/), the game folder the map is
// for: Save refuses a level that names a script, texture, sound, mesh or
// prefab that folder lacks.

#include <string>

#include "objects/Color.h"
#include "objects/GameObject.h"

class BaseState;
class BlankState;
class CFontRenderer;
class CMeshRenderer;
class CPhysics;
class CSound;
class CTextureAnimation;
class Script;

class LevelBuilder
{
public:
  // A level named `name` (its objects' state) that Save writes to `file`.
  LevelBuilder(std::string name, std::string file);
  ~LevelBuilder();
  LevelBuilder(const LevelBuilder&) = delete;
  LevelBuilder& operator=(const LevelBuilder&) = delete;

  // A new object at (x, y, z), scaled (sx, sy). The file lists the objects in
  // the order they were made here.
  GameObject* Object(const std::string& name, float x, float y, float z = 0.0f, float sx = 1.0f, float sy = 1.0f);

  // A component of class T on the object, with its defaults and initialised.
  template <class T>
  T* Add(GameObject* g)
  {
    CheckArchivable(T::ClassName());
    T* c = new T();
    if (!g->AddComponent(c, true, T::ClassName()))
    {
      delete c;
      Fail(std::string("the object ") + g->mName + " already has a " + T::ClassName());
    }
    return c;
  }

  // Tints multiply the texture's colours by twice their own in the default
  // material: 0.5 leaves a texture as it is.
  static Color Neutral() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
  // The tint that shows the colour (r, g, b) on a white texture such as White.png.
  static Color Paint(float r, float g, float b, float a = 1.0f) { return Color(r / 2, g / 2, b / 2, a); }

  // A mesh renderer drawing `texture` (a name under Assets/Textures/) with a tint.
  CMeshRenderer* Sprite(GameObject* g, const std::string& texture, Color tint = Neutral());
  // A sprite sheet played from the .anim file beside it (Slime.png with Slime.anim).
  CTextureAnimation* AnimatedSprite(GameObject* g, const std::string& sheet, Color tint = Neutral());
  // A line of text in the font atlas, `size` units high, its letters set at the
  // font's own width, showing `colour` (the colour is set so the text shows it).
  CFontRenderer* Text(GameObject* g, const std::string& text, float size, Color colour);
  // A rigid body of the object's size; mass 0 makes it static.
  CPhysics* Body(GameObject* g, float mass);
  // A sound the object's scripts play (a file under Assets/Sounds/).
  CSound* Sound(GameObject* g, const std::string& file);
  // The object's mesh renderer (made when it has none) draws the built-in
  // mesh of that name ("Quad.mesh", "Box.mesh"...).
  CMeshRenderer* Mesh(GameObject* g, const std::string& mesh);
  // Adds the script Assets/Scripts/<file> to the object's script component
  // (made when the object has none).
  Script* AttachScript(GameObject* g, const std::string& file);
  // Stores a value for the script's member `member`, as text in the form the
  // editor shows ("3", "2.5", "0.1, 0.2, 0.3, 1", "Hello"): the instance gets
  // it before its OnStart. The script is built to find the member; a member
  // it lacks, a type that keeps no stored value or a text that is not one of
  // that type fails the level.
  void StoreValue(Script* script, const std::string& member, const std::string& text);

  // Checks every name the level holds against the game folder, then writes
  // the level to its file through the engine's map writer.
  void Save();

  const std::string& Name() const { return mName; }
  const std::string& File() const { return mFile; }
  bool Saved() const { return mSaved; }
  BaseState& State();

private:
  void ReserveStorageInOrder();
  static void CheckArchivable(const char* className);
  [[noreturn]] static void Fail(const std::string& problem);

  std::string mName;
  std::string mFile;
  BlankState* mState = nullptr;
  bool mSaved = false;
};
