/*
 * Keeps a process-wide list of settings objects and writes each one's archive through a
 * temporary-file replacement. Construction registers the object and calls the load hook when its
 * file exists; destruction unregisters it; SaveAll takes over the whole list before saving.
 */
#include "persistence/ISerializeable.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <boost/archive/xml_oarchive.hpp>

#include "core/Log.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/FileReplace.h"
#include "persistence/SettingsArchives.h"

ISerializeable::ISerializeable(void* owner, std::string objectName) : name(std::move(objectName))
{
  GetList().push_back(this);
  std::error_code error;
  if (std::filesystem::exists(FileName(), error))
    Load();
  mOwner = owner;
}

ISerializeable::~ISerializeable()
{
  auto& list = GetList();
  // Removes every occurrence; an object SaveAll already took off is simply not found.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void ISerializeable::Save()
{
  PrepareArchives();
  // The archive is made whole in memory first: an error that leaves it
  // touches no file.
  std::ostringstream text;
  {
    boost::archive::xml_oarchive ar(text, 0);
    ISerializeable* const self = this;
    // Written through a base pointer, so the archive names the most derived class.
    ar << boost::serialization::make_nvp("ser", self);
  }
  std::string problem;
  if (!text || !ReplaceFileContents(FileName(), text.str(), problem))
  {
    Log(0, "Error saving " + name);
    return;
  }
  Log(0, "Wrote ISerializeable to file");
}

void ISerializeable::Load() {}

void ISerializeable::SaveAll()
{
  // The list is emptied whatever happens to the objects on it.
  std::vector<ISerializeable*> objects;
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
  // Allocated once and never freed, so it stays usable during static destruction.
  static auto* list = new std::vector<ISerializeable*>;
  return *list;
}
