#pragma once
// Every name a level writes into its map or a prefab must answer to something
// in the game folder the file is written for (the working folder, where
// Assets/ is): otherwise the game meets a missing script, a stand-in texture,
// a silent sound, an object drawn without its mesh or a prefab it cannot
// find. Names are held to the engine's own rules: a script is read only by a
// name that stays inside Assets/Scripts, and only from a regular file of a
// size the engine reads. Asset names are held to the same rule, so a level
// never depends on a file outside its game folder. Each problem names the
// object, the name and the folder looked in, with the file meant when one
// differs only in letter case.

#include <string>
#include <vector>

class BaseState;
class GameObject;

class LevelNameCheck
{
public:
  // What the level's objects name (scripts, textures, sounds, meshes) and the
  // prefabs the map lists: one line per problem, none when all is there.
  std::vector<std::string> Problems(BaseState& state) const;

  // One name each, for the object called `object`: the problem, or empty.
  std::string ScriptProblem(const std::string& object, const std::string& scriptName) const;
  std::string TextureProblem(const std::string& object, const std::string& texture) const;
  std::string SoundProblem(const std::string& object, const std::string& sound) const;
  std::string MeshProblem(const std::string& object, const std::string& mesh) const;
  std::string PrefabProblem(const std::string& prefab) const;
  // What the object's components name: one line per problem.
  void ObjectProblems(GameObject& g, std::vector<std::string>& problems) const;

private:
  std::string FileProblem(const std::string& object, const std::string& kind, const std::string& name,
                          const std::string& folder) const;
};
