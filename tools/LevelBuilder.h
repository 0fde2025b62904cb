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
//     GameObject* coin = level.Object("Coin", 0, 0);
//     level.Sprite(coin, "Coin.png");
//     level.MakePrefab(coin);  // Assets/Prefabs/Coin.prefab, for Instantiate("Coin")
//     level.Save();
//   }
//
// The file levels/<Name>.cpp writes <Name>.xml (see tools/LevelTool.h).
// Components are added as the engine adds them (defaults, then Initialize), so
// the map holds what the game would hold after adding them itself. Names are
// looked up in the working folder (its Assets/), the game folder the map is
// for: Save refuses a level that names a script, texture, sound, mesh or
// prefab that folder lacks, naming every one of them. A parent is set on the
// object itself (child->mParent = parent); Save refuses parents that close a
// ring, naming its objects. Every object or script a call is given must be
// one this level made and still holds: a null pointer or another level's
// object is refused, naming the call.

#include <string>
#include <vector>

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

// A file a level writes: where, and its whole text.
struct LevelFile
{
  std::string path;
  std::string text;
};

// Writes the files all or none (persistence/FileReplace.h): every text is on
// disk beside its file, each file's folder made, before any file is
// replaced; a file named twice gets the later text. The files written, in
// order. Throws std::runtime_error naming the file that failed and why, and,
// when a rename failed after others were done (the folder changed meanwhile),
// which files were written and which were left as they were.
std::vector<std::string> WriteLevelFiles(const std::vector<LevelFile>& files);

class LevelBuilder
{
public:
  // Where Save puts the level's files: into them (the default), or kept in
  // Files() for the caller to write with other levels' (the level tool:
  // every level of a run, or none).
  enum class Writing
  {
    OnSave,
    Kept,
  };
  // A level named `name` (its objects' state) that Save writes to `file`.
  LevelBuilder(std::string name, std::string file, Writing writing = Writing::OnSave);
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
    CheckObject(g, std::string("Add<") + T::ClassName() + ">");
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
  // it lacks, a type that keeps no stored value, a text the engine's
  // converter does not read whole as one value of that type, or a value the
  // map cannot keep as it is written (a map keeps six significant digits)
  // fails the level.
  void StoreValue(Script* script, const std::string& member, const std::string& text);

  // Makes the object, built like any of the level's objects, the prefab of
  // its name: Save writes it to Assets/Prefabs/<name>.prefab through the
  // engine's prefab writer, and it is not in the map. Scripts make copies of
  // it with Instantiate("<name>"). Its names are checked with the level's.
  void MakePrefab(GameObject* g);

  // Refuses parents the map would not keep as they are set (a ring, a parent
  // the level does not hold, a prefab's object given a parent or a child
  // after MakePrefab), naming every one; checks every name the level holds
  // against the game folder (its objects', its prefabs' and the scripts
  // StoreValue was given), all at once; then
  // writes the level's prefabs and the level to its file through the
  // engine's map and prefab writers, all or none (WriteLevelFiles), or keeps
  // them in Files().
  void Save();
  // What the level names that the game folder lacks, so far: one line each.
  std::vector<std::string> Lacks() const;

  const std::string& Name() const { return mName; }
  const std::string& File() const { return mFile; }
  bool Saved() const { return mSaved; }
  // The prefab files Save wrote (or made, when Kept), in the order the level
  // made them.
  const std::vector<std::string>& PrefabFiles() const { return mPrefabFiles; }
  // What Save made: the prefabs in the order the level made them, the map last.
  const std::vector<LevelFile>& Files() const { return mFiles; }
  BaseState& State();

private:
  void ReserveStorageInOrder();
  void RenderPrefabs();
  // Refuses a null object, or one this level does not hold, given to `call`.
  void CheckObject(const GameObject* g, const std::string& call) const;
  // The name of the object holding the script; refuses one no object of
  // this level holds.
  std::string CheckedScriptObject(const Script* script, const std::string& call) const;
  static void CheckArchivable(const char* className);
  // What Save refuses of the objects' parents, one line each: a ring, a
  // parent the level does not hold, a prefab linked to another object.
  std::vector<std::string> ParentProblems() const;
  // A missing file found before Save, told by Save with the rest.
  void Note(const std::string& problem);
  [[noreturn]] static void Fail(const std::string& problem);

  std::string mName;
  std::string mFile;
  BlankState* mState = nullptr;
  std::vector<GameObject*> mPrefabs;
  std::vector<std::string> mPrefabFiles;
  std::vector<std::string> mProblems;
  std::vector<LevelFile> mFiles;
  Writing mWriting = Writing::OnSave;
  bool mSaved = false;
};
