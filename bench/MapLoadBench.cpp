// Map loading against the archive library's own read of the same file.
//
// A map of N objects, each with a transform, a mesh renderer and a physics
// component, is written once by the engine's map writer. BM_MapLoad times
// StateSerializer::LoadState (read, settle, push, connect, start, property
// table); BM_MapLoadLibraryRead times the library reading the same file into
// a state and nothing else. Clearing the state afterwards is not timed.
#include <benchmark/benchmark.h>

#include <boost/serialization/extended_type_info.hpp>

#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "core/Config.h"
#include "objects/BlankState.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/EngineComponents.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/MapWriter.h"
#include "persistence/StateArchives.h"
#include "persistence/StateSerializer.h"
#include "persistence/XmlArchive.h"

namespace
{

const std::string& MapFile(int objects)
{
  static std::map<int, std::string> files;
  auto it = files.find(objects);
  if (it != files.end())
    return it->second;
  static const bool registered = [] {
    PrepareArchives();
    RegisterEngineComponents();
    return true;
  }();
  (void)registered;
  gConsoleEnabled = false;
  auto* state = new BlankState();
  for (int i = 0; i < objects; ++i)
  {
    GameObject* g = state->mManagedObjects.Create(state, true, "Object" + std::to_string(i));
    g->transform->position = {static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f};
    // A class without an export key cannot be archived; such a build leaves it out.
    for (const char* name : {"CMeshRenderer", "CPhysics"})
      if (boost::serialization::extended_type_info::find(name))
        if (Component* c = ObjectFactory::GetInstance()->CreateComponent(name))
          g->AddComponent(c, true, name);
  }
  std::string path = "/tmp/brivel_bench_map_" + std::to_string(::getpid()) + "_" + std::to_string(objects) + ".xml";
  WriteMapFile(*state, path);
  state->RebuildPropertyTable();
  state->Shutdown();
  return files[objects] = path;
}

void ClearStack()
{
  GSM* gsm = GSM::GetInstance();
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
}

void BM_MapLoad(benchmark::State& st)
{
  const std::string& path = MapFile(static_cast<int>(st.range(0)));
  for (auto _ : st)
  {
    bool loaded = StateSerializer().LoadState(true, path);
    st.PauseTiming();
    if (!loaded)
      st.SkipWithError("the map did not load");
    ClearStack();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_MapLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer: the library's read of the same file into a new state.
void BM_MapLoadLibraryRead(benchmark::State& st)
{
  const std::string& path = MapFile(static_cast<int>(st.range(0)));
  PrepareArchives();
  for (auto _ : st)
  {
    auto* state = new BlankState();
    {
      std::ifstream in(path, std::ios::binary);
      boost::archive::xml_iarchive ar(in, 0);
      ar >> boost::serialization::make_nvp("b", static_cast<BaseState&>(*state));
      in.setstate(std::ios::failbit);
    }
    st.PauseTiming();
    for (GameObject* g : state->mManagedObjects.Live())
      g->mState = state;
    state->RebuildPropertyTable();
    state->Shutdown();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_MapLoadLibraryRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
