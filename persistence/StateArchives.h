#pragma once
// Archive bodies of a game state and of its slot table: the form of a map
// file. Maps are only read by the engine; the save direction exists for the
// tools and tests that write them.
//
// State versions: 0 holds the managed objects as a vector plus the unmanaged
// ones; 1 the vector only; 2 adds the prefab names; 3 the collision table;
// 4 the slot table in place of the vector.

#include <algorithm>
#include <cstdint>
#include <list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// list.hpp and set.hpp use this type without including it.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/vector.hpp>

#include "objects/BaseState.h"
#include "objects/SlotTable.h"
#include "persistence/ObjectArchives.h"
#include "persistence/PrefabRegistry.h"

BOOST_SERIALIZATION_ASSUME_ABSTRACT(BaseState)
BOOST_CLASS_VERSION(BaseState, 4)
BOOST_CLASS_VERSION(pvx::SlotTable<GameObject>, 1)

// Inserts what a read produced: nothing null, nothing twice, nothing the read
// did not create. False when an object was already in the table.
bool InsertReadObjects(pvx::SlotTable<GameObject>& table, const std::vector<GameObject*>& objects);
// The missing-prefab report of a state read.
void ReportMissingPrefabs(const std::list<std::string>& names);

namespace boost
{
namespace serialization
{

template <class Archive>
void save(Archive& ar, const pvx::SlotTable<GameObject>& table, const unsigned int)
{
  try
  {
    std::list<GameObject*> validObjects(table.m_allocated.begin(), table.m_allocated.end());
    uint32_t count = table.m_numOfObjects;
    ar << make_nvp("validObjects", validObjects);
    ar << make_nvp("m_numOfObjects", count);
  }
  catch (const boost::archive::archive_exception& e)
  {
    throw std::runtime_error(std::string("SlotTable serialization data corrupted: ") + e.what());
  }
}

template <class Archive>
void load(Archive& ar, pvx::SlotTable<GameObject>& table, const unsigned int version)
{
  // Whatever the read produced so far joins the table before an error leaves
  // the body, so the objects are owned (and freed) with their state.
  std::vector<GameObject*> read;
  try
  {
    if (version != 0)
    {
      std::list<GameObject*> validObjects;
      try
      {
        ar >> make_nvp("validObjects", validObjects);
      }
      catch (...)
      {
        InsertReadObjects(table, {validObjects.begin(), validObjects.end()});
        throw;
      }
      if (!InsertReadObjects(table, {validObjects.begin(), validObjects.end()}))
        throw std::runtime_error("SlotTable failed to serialize an object");
      uint32_t count = table.m_numOfObjects;
      ar >> make_nvp("m_numOfObjects", count);
      table.m_numOfObjects = count;
    }
    else
    {
      // The oldest form stores the table's own containers. They are read as
      // stored and the table is rebuilt from them: the live objects in slot
      // order, then any live object the slot list lacks. Released storage of
      // the process that wrote the file means nothing here.
      std::set<GameObject*> allocated;
      std::list<GameObject*> freeList;
      std::vector<GameObject*> objectList;
      uint32_t count = 0;
      try
      {
        ar >> make_nvp("m_allocated", allocated);
        ar >> make_nvp("m_freeList", freeList);
        ar >> make_nvp("m_objectList", objectList);
        ar >> make_nvp("m_numOfObjects", count);
      }
      catch (...)
      {
        for (GameObject* g : objectList)
          if (allocated.count(g))
            read.push_back(g);
        read.insert(read.end(), allocated.begin(), allocated.end());
        InsertReadObjects(table, read);
        throw;
      }
      for (GameObject* g : objectList)
        if (allocated.count(g))
          read.push_back(g);
      read.insert(read.end(), allocated.begin(), allocated.end());
      InsertReadObjects(table, read);
      table.m_numOfObjects = count;
    }
  }
  catch (const boost::archive::archive_exception& e)
  {
    throw std::runtime_error(std::string("SlotTable serialization data corrupted: ") + e.what());
  }
}

template <class Archive>
void serialize(Archive& ar, pvx::SlotTable<GameObject>& table, const unsigned int version)
{
  split_free(ar, table, version);
}

template <class Archive>
void save(Archive& ar, const BaseState& state, const unsigned int)
{
  std::list<std::string> loadedPrefabs;
  GetPrefabRegistry()->GetPrefabNames(loadedPrefabs);
  bool table[10][10];
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      table[i][j] = state.collisionTable[i][j];
  ArchiveMember(ar, "collisionTable", table);
  ArchiveMember(ar, "loadedPrefabs", loadedPrefabs);
  ArchiveMember(ar, "mManagedObjects", const_cast<BaseState&>(state).mManagedObjects);
}

template <class Archive>
void load(Archive& ar, BaseState& state, const unsigned int version)
{
  if (GateFrom(version, 3))
  {
    // Cells a failed read does not reach keep the state's own values.
    bool table[10][10];
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j)
        table[i][j] = state.collisionTable[i][j];
    ArchiveMember(ar, "collisionTable", table);
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j)
        state.collisionTable[i][j] = table[i][j];
  }
  std::list<std::string> loadedPrefabs;
  if (GateFrom(version, 2))
    ArchiveMember(ar, "loadedPrefabs", loadedPrefabs);
  ReportMissingPrefabs(loadedPrefabs);
  if (GateFrom(version, 4))
  {
    ArchiveMember(ar, "mManagedObjects", state.mManagedObjects);
  }
  else
  {
    std::vector<GameObject*> objects;
    ArchiveMember(ar, "mManagedObjects", objects);
    InsertReadObjects(state.mManagedObjects, objects);
  }
  if (GateOnly(version, 0))
  {
    std::vector<GameObject*> unmanaged;
    ArchiveMember(ar, "mUnmanagedObjects", unmanaged);
    for (GameObject* g : unmanaged)
      if (g && LoadSession::Created(g) && !state.mManagedObjects.IsLive(g) &&
          std::find(state.mUnmanagedObjects.begin(), state.mUnmanagedObjects.end(), g) == state.mUnmanagedObjects.end())
        state.mUnmanagedObjects.push_back(g);
  }
}

template <class Archive>
void serialize(Archive& ar, BaseState& state, const unsigned int version)
{
  split_free(ar, state, version);
}

}  // namespace serialization
}  // namespace boost
