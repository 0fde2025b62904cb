// The end of frame that deletes what scripts destroyed: BM_DestroyObjects/L/M
// destroys 1,000 objects a frame in a level of 10,000, made of chains of L
// objects (1: no parents at all, 2: a sprite and its child, 10: deep chains),
// and times the Destroy calls and the level's flush. M says which objects are
// destroyed: 0 the last of 1,000 chains (objects without children), 1 every
// object of 1,000 / L chains, each destroyed by its own call, 2 only the first
// of those chains, whose children the level finds and deletes with it. Modes 1
// and 2 delete the same objects, so their ratio is what finding the children
// costs; mode 0 against the level of L 1 is what the parents of the objects
// that stay cost. The objects deleted are made again outside the timing, so
// every frame starts from the same level. The counter `destroyed` is the
// objects a frame deleted.
//
// BM_DestroyOne/N/L/M/B is the ordinary destroying frame: one object
// destroyed (a bullet, a pickup) in a level of N objects made of chains of L,
// with a map of B objects (chains of L as well) below it on the stack, as
// under an overlay. M = 0 destroys the last object of a chain (no children),
// 2 the first, whose L - 1 descendants go with it. The level's flush walks
// every object to find children, and every map below to let go of a parent
// that goes, so what such a frame costs grows with N and B, not with what is
// destroyed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "objects/BlankState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"

namespace
{

constexpr size_t kLevelObjects = 10000, kDestroyedAFrame = 1000;

using Chain = std::vector<GameObject*>;

GameObject* MakeObject(BaseState* level, GameObject* parent)
{
  GameObject* obj = level->mManagedObjects.Create(level, true, "Link");
  obj->mParent = parent;
  return obj;
}

// Makes the links of `chain` from `from` on, each the child of the one before.
void Grow(BaseState* level, Chain& chain, size_t from, size_t length)
{
  chain.resize(length);
  for (size_t i = from; i < length; ++i)
    chain[i] = MakeObject(level, i == 0 ? nullptr : chain[i - 1]);
}

void BM_DestroyObjects(benchmark::State& state)
{
  const auto length = static_cast<size_t>(state.range(0));
  const auto mode = state.range(1);
  auto* level = new BlankState();
  level->active = true;
  GSM::GetInstance()->PushState(level);
  std::vector<Chain> chains(kLevelObjects / length);
  for (Chain& chain : chains)
    Grow(level, chain, 0, length);
  // Mode 0 takes one object from each of 1,000 chains; the others whole chains.
  const size_t chainsAFrame = mode == 0 ? kDestroyedAFrame : kDestroyedAFrame / length;
  const size_t stride = chains.size() / chainsAFrame;
  size_t offset = 0, destroyed = 0;
  for (auto _ : state)
  {
    const uint32_t before = level->mManagedObjects.Count();
    for (size_t i = offset; i < chains.size(); i += stride)
    {
      Chain& chain = chains[i];
      if (mode == 0)
        Destroy(chain.back());
      else if (mode == 1)
        for (GameObject* obj : chain)
          Destroy(obj);
      else
        Destroy(chain.front());
    }
    level->FlushDeleteQueue();
    state.PauseTiming();
    destroyed += before - level->mManagedObjects.Count();
    for (size_t i = offset; i < chains.size(); i += stride)
      Grow(level, chains[i], mode == 0 ? length - 1 : 0, length);
    offset = (offset + 1) % stride;
    state.ResumeTiming();
  }
  GSM::GetInstance()->RemoveState(level);
  state.counters["destroyed"] = benchmark::Counter(static_cast<double>(destroyed) / state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(destroyed));
}
BENCHMARK(BM_DestroyObjects)->ArgsProduct({{1}, {0}})->ArgsProduct({{2, 10}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

void BM_DestroyOne(benchmark::State& state)
{
  const auto levelObjects = static_cast<size_t>(state.range(0));
  const auto length = static_cast<size_t>(state.range(1));
  const auto mode = state.range(2);
  const auto belowObjects = static_cast<size_t>(state.range(3));
  BlankState* below = nullptr;
  if (belowObjects > 0)
  {
    below = new BlankState();
    GSM::GetInstance()->PushState(below);
    Chain chain;
    for (size_t made = 0; made < belowObjects; made += length)
      Grow(below, chain, 0, length);
  }
  auto* level = new BlankState();
  level->active = true;
  GSM::GetInstance()->PushState(level);
  std::vector<Chain> chains(levelObjects / length);
  for (Chain& chain : chains)
    Grow(level, chain, 0, length);
  size_t next = 0, destroyed = 0;
  for (auto _ : state)
  {
    const uint32_t before = level->mManagedObjects.Count();
    Chain& chain = chains[next];
    Destroy(mode == 0 ? chain.back() : chain.front());
    level->FlushDeleteQueue();
    state.PauseTiming();
    destroyed += before - level->mManagedObjects.Count();
    Grow(level, chain, mode == 0 ? length - 1 : 0, length);
    next = (next + 1) % chains.size();
    state.ResumeTiming();
  }
  GSM::GetInstance()->RemoveState(level);
  if (below)
    GSM::GetInstance()->RemoveState(below);
  state.counters["destroyed"] = benchmark::Counter(static_cast<double>(destroyed) / state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(destroyed));
}
BENCHMARK(BM_DestroyOne)
    ->ArgsProduct({{100, 1000, 10000}, {1}, {0}, {0}})
    ->ArgsProduct({{100, 1000, 10000}, {10}, {0, 2}, {0}})
    ->Args({100, 1, 0, 10000})
    ->Args({100, 10, 0, 10000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
