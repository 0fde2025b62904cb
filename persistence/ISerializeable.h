#pragma once
// The settings part of an engine object: registered in the list of settings
// objects while it lives, and written to its settings archive (its name +
// "_ISerializable.xml" in the working directory) when the window closes. The
// archive names the object by the export key of its most derived class.
// Settings archives are written only; the load hook does nothing.

#include <string>
#include <vector>

class ISerializeable
{
public:
  ISerializeable(void* owner, std::string name);
  virtual ~ISerializeable();
  ISerializeable(const ISerializeable&) = delete;
  ISerializeable& operator=(const ISerializeable&) = delete;

  // Writes the settings archive whole, beside the old file, and puts it in
  // the old file's place only once it is complete; a file that cannot be
  // written, or one marked read-only, logs "Error saving " + name and keeps
  // the old file. An archive error outside the members (a class without an
  // export key) is thrown, and nothing is written.
  void Save();
  // The load hook: does nothing.
  void Load();
  // Saves every registered object, then empties the list. An object that
  // cannot be archived is logged with its name and the archive's text, and
  // the others are still saved.
  static void SaveAll();
  static std::vector<ISerializeable*>& GetList();
  // The settings archive's file name.
  std::string FileName() const { return name + "_ISerializable.xml"; }

  void* mOwner = nullptr;
  bool willBeAutoSerialized = true;
  std::string name;
};
