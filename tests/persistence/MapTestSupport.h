#pragma once
// Maps written by the engine's own writer into this process's scratch
// folder, and a state stack that each test starts empty and leaves empty.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ArchiveProbe.h"
#include "ArchiveTestSupport.h"
#include "TestScratch.h"
#include "core/DeferredCallQueue.h"
#include "objects/BlankState.h"
#include "objects/GSM.h"
#include "persistence/MapWriter.h"
#include "persistence/PrefabRegistry.h"
#include "persistence/StateSerializer.h"

// A state to write maps from; its objects hold a transform and a probe.
struct MapSource
{
  BlankState* state = new BlankState();
  GameObject* Add(const std::string& name, int value)
  {
    GameObject* g = state->mManagedObjects.Create(state, true, name);
    g->transform->position = {static_cast<float>(value), 2.0f, 0.0f};
    auto* probe = new ArchiveProbe();
    probe->value = value;
    g->AddComponent(probe, false, "ArchiveProbe");
    return g;
  }
  std::string Text() const { return WriteMapText(*state); }
  ~MapSource()
  {
    state->RebuildPropertyTable();
    state->Shutdown();
  }
};

inline std::string ScratchFile(const std::string& name, const std::string& text)
{
  std::string path = TestScratchDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The whole content of a file (empty when it cannot be read).
inline std::string ReadWholeFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void ClearStateStack()
{
  GSM* gsm = GSM::GetInstance();
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
}

class MapTest : public ArchiveTest
{
protected:
  void SetUp() override
  {
    ArchiveTest::SetUp();
    ClearStateStack();
    DeferredCallQueue::Clear();
    ResetPrefabRegistryForTests();
    gLoadPrefabsAtStart = false;
  }
  void TearDown() override
  {
    ClearStateStack();
    DeferredCallQueue::Clear();
    ResetPrefabRegistryForTests();
  }
  static BaseState* Top() { return GSM::GetInstance()->GetTopState(); }
  static size_t Depth() { return GSM::GetInstance()->mStates.size(); }
  static BaseState* PushNamed(const std::string& name)
  {
    auto* s = new BlankState();
    s->name = name;
    GSM::GetInstance()->PushState(s);
    return s;
  }
  static std::vector<GameObject*> Objects(BaseState* s)
  {
    return {s->mManagedObjects.Objects().begin(), s->mManagedObjects.Objects().end()};
  }
};

// A map test with a game folder of its own in the scratch folder, named after
// the test, holding an empty Assets/Prefabs.
class MapTestWithFolder : public MapTest
{
protected:
  void SetUp() override
  {
    MapTest::SetUp();
    folder = std::filesystem::path(TestScratchDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Assets" / "Prefabs");
  }
  std::filesystem::path folder;
};

// A component of class T with its defaults, added to `g` under its class name.
template <class T>
T* AddWithDefaults(GameObject* g)
{
  T* c = new T();
  g->AddComponent(c, false, T::ClassName());
  c->SetDefaults();
  return c;
}
