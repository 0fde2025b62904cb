#pragma once
// A named template of one game object. The prefab keeps a private copy of the
// object (the dormant object, in no state) and fills other objects with
// clones of its components. A prefab made from a live object is also written
// to "Assets/Prefabs/<name>.prefab"; a transient prefab is the same template
// without a file, used to copy objects.

#include <memory>
#include <string>

class GameObject;

class Prefab
{
public:
  // An empty prefab, named and read by the registry's loading task.
  Prefab() = default;
  // Copies the source object and writes the prefab file. A file that could
  // not be written, or that the reader would refuse (nested deeper than it
  // takes), is logged with its reason and the old file is left as it was.
  explicit Prefab(GameObject* source);
  // Shares the source's dormant object.
  Prefab(const Prefab& other) = default;
  Prefab& operator=(const Prefab&) = delete;
  virtual ~Prefab() = default;

  void CreateFromObject(GameObject* source);
  // Reads mPath into a new dormant object. Throws std::runtime_error
  // ("Could not open prefab file: " + path) or the archive library's
  // exception for a file that is not an archive.
  void LoadFromFile();
  // Gives the target copies of the dormant object's components, the prefab's
  // name, and starts every component it received.
  void Instantiate(GameObject* target);
  // Moves the file to the new name's path; the file's text is not rewritten.
  void Rename(std::string newName);

  const std::string& GetName() const { return mName; }
  const std::string& GetPath() const { return mPath; }
  GameObject* GetDormantObject() const { return dormantObject; }

  // "Assets/Prefabs/<name>.prefab". Throws std::invalid_argument for a name
  // that FileStemProblem refuses (core/FileStem.h).
  static std::string PathFor(const std::string& name);

  std::string mName;
  std::string mPath;
  bool mTransient = false;
  std::string mArchiveText;
  GameObject* dormantObject = nullptr;

protected:
  explicit Prefab(bool transient) : mTransient(transient) {}

private:
  void MakeDormantObject();
  void WriteFile(const GameObject& source);

  // Copies of a prefab share the dormant object; the last one frees it.
  std::shared_ptr<GameObject> mDormantOwner;
};

class TransientPrefab : public Prefab
{
public:
  explicit TransientPrefab(GameObject* source);
};
