/*
 * Every object adds itself to a process-wide list when built and removes itself when destroyed.
 * Save hands the object to the writer set by SetArchiveWriter, and SaveAll saves the whole list
 * once.
 */
#include "core/ISerializeable.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/Log.h"

ISerializeable::ISerializeable(void* owner, std::string objectName) : name(std::move(objectName))
{
  GetList().push_back(this);
  std::error_code error;
  // If the existence check itself fails, this counts as no file, so Load is skipped.
  if (std::filesystem::exists(FileName(), error))
    Load();
  mOwner = owner;
}

ISerializeable::~ISerializeable()
{
  auto& list = GetList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

namespace
{
ISerializeable::ArchiveWriter gArchiveWriter = nullptr;
}

void ISerializeable::SetArchiveWriter(ArchiveWriter writer) { gArchiveWriter = writer; }

void ISerializeable::Save()
{
  if (!gArchiveWriter)
  {
    Log(0, "Error saving " + name);
    return;
  }
  gArchiveWriter(*this);
}

void ISerializeable::Load() {}

void ISerializeable::SaveAll()
{
  // The list is emptied whatever happens to the objects on it.
  std::vector<ISerializeable*> objects;
  // Objects built during the loop go onto the new, empty list and are not saved by this call.
  objects.swap(GetList());
  for (ISerializeable* object : objects)
  {
    try
    {
      object->Save();
    }
    catch (const std::exception& e)
    {
      Log(0, "Error saving " + object->name + ": " + e.what());
    }
  }
}

std::vector<ISerializeable*>& ISerializeable::GetList()
{
  static auto* list = new std::vector<ISerializeable*>;
  return *list;
}
