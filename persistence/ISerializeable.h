#pragma once
// The settings part of an engine object: registered in the list of settings
// objects while it lives, saved when the window closes. This build writes no
// settings archive yet; SaveAll only empties the list.

#include <string>
#include <vector>

class ISerializeable
{
public:
  ISerializeable(void* owner, std::string name);
  virtual ~ISerializeable();
  ISerializeable(const ISerializeable&) = delete;
  ISerializeable& operator=(const ISerializeable&) = delete;

  void Save();
  // The load hook: does nothing.
  void Load();
  // Saves every registered object, then empties the list.
  static void SaveAll();
  static std::vector<ISerializeable*>& GetList();

  void* mOwner = nullptr;
  bool willBeAutoSerialized = true;
  std::string name;
};
