#include "persistence/ISerializeable.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

ISerializeable::ISerializeable(void* owner, std::string objectName) : name(std::move(objectName))
{
  GetList().push_back(this);
  std::error_code error;
  if (std::filesystem::exists(name + "_ISerializable.xml", error))
    Load();
  mOwner = owner;
}

ISerializeable::~ISerializeable()
{
  auto& list = GetList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void ISerializeable::Save() {}

void ISerializeable::Load() {}

void ISerializeable::SaveAll()
{
  for (ISerializeable* object : GetList())
    object->Save();
  GetList().clear();
}

std::vector<ISerializeable*>& ISerializeable::GetList()
{
  static auto* list = new std::vector<ISerializeable*>;
  return *list;
}
