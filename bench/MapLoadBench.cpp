// Map loading against the archive library's own read of the same file.
//
// A map of N objects, each with a transform, a mesh renderer and a physics
// component, is written once by the engine's map writer. BM_MapLoad times
// StateSerializer::LoadState (read, settle, push, connect, start, property
// table); BM_MapLoadLibraryRead times the library reading the same file into
// a state and nothing else. Clearing the state afterwards is not timed.
// The map is written by a fresh process (bench/MapWriterChild.h) into the
// program's temporary folder, which goes when the program ends.
#include <benchmark/benchmark.h>

#include <boost/serialization/extended_type_info.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchTemp.h"
#include "bench/MapWriterChild.h"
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

extern char** environ;

namespace
{

std::string MapPath(int objects)
{
  return (benchtemp::Folder() / ("map_" + std::to_string(objects) + ".xml")).string();
}

// The map of `objects` objects, written by a fresh process of this program
// the first time it is asked for; empty when that failed.
std::string MapFile(int objects)
{
  const std::string path = MapPath(objects);
  if (std::filesystem::exists(path))
    return path;
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0)
    return std::string();
  self.resize(static_cast<size_t>(length));
  std::string flag = benchmap::kWriteMapFlag + std::to_string(objects);
  char* argv[] = {self.data(), flag.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(path))
    return std::string();
  return path;
}

void ClearStack()
{
  GSM* gsm = GSM::GetInstance();
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
}

void BM_MapLoad(benchmark::State& st)
{
  const std::string path = MapFile(static_cast<int>(st.range(0)));
  if (path.empty())
  {
    st.SkipWithError("the map could not be written");
    return;
  }
  for (auto _ : st)
  {
    bool loaded = StateSerializer().LoadState(true, path);
    st.PauseTiming();
    ClearStack();
    if (!loaded)
    {
      // A skipped run must not resume its timer.
      st.SkipWithError("the map did not load");
      break;
    }
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_MapLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer: the library's read of the same file into a new state.
void BM_MapLoadLibraryRead(benchmark::State& st)
{
  const std::string path = MapFile(static_cast<int>(st.range(0)));
  if (path.empty())
  {
    st.SkipWithError("the map could not be written");
    return;
  }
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

int benchmap::RunWriterChild(const char* objectsText)
{
  const int objects = std::atoi(objectsText);
  // The same start wherever the parent stood: what the engine finds in its
  // working folder (a config) changes the heap, and the writer's order follows it.
  if (objects <= 0 || chdir("/") != 0)
    return 1;
  PrepareArchives();
  RegisterEngineComponents();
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
  WriteMapFile(*state, MapPath(objects));
  state->RebuildPropertyTable();
  state->Shutdown();
  return 0;
}
