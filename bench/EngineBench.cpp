// Hot paths of a frame: slot reuse when objects come and go, the inverse of an
// ordinary game transform, and the text mesh a font renderer rebuilds each draw.
// BM_ComponentNewDelete builds and deletes a component; its peer
// BM_PlainComponentNewDelete does the same with a class of the same bases,
// fields and class delete that carries no identity serial, so the ratio of
// the two is what identity costs a component.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/IRegisterable.h"
#include "core/MathHelpers.h"
#include "objects/Component.h"
#include "objects/ScriptHandles.h"
#include "objects/SlotTable.h"
#include "render/CFontRenderer.h"
#include "render/Mesh.h"

namespace
{

struct Item : pvx::ISlottable
{
  Item(const std::string&, BaseState*, bool) {}
  Item(const Item&, BaseState*) {}
};

void BM_SlotTableChurn(benchmark::State& state)
{
  pvx::SlotTable<Item> table;
  std::vector<Item*> live(static_cast<size_t>(state.range(0)));
  for (auto& p : live)
    p = table.Create(nullptr, true, "item");
  for (auto _ : state)
  {
    for (auto& p : live)
      table.Release(p);
    for (auto& p : live)
      p = table.Create(nullptr, true, "item");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SlotTableChurn)->Arg(64)->Arg(4096);

// The smallest component: the base and nothing more.
struct BenchComponent final : Component
{
  void SetDefaults() override {}
  void Update() override {}
  void Free() override {}
  Component* Clone() override { return new BenchComponent(); }
};

// The same without identity: Component's bases, fields and class delete.
struct PlainComponent : IRegisterable
{
  static void operator delete(void* storage) { ScriptHandles::FreeOrKeep<PlainComponent>(storage); }
  static void ClearKeptHandles(void*) {}
  virtual void SetDefaults() {}
  virtual void Update() {}
  virtual void Free() {}
  virtual PlainComponent* Clone() { return new PlainComponent(); }

  GameObject* gameObject = nullptr;
  std::string myType;
  bool enabled = true;
};

template <class T>
void BM_NewDelete(benchmark::State& state)
{
  for (auto _ : state)
  {
    T* component = new T();
    benchmark::DoNotOptimize(component);
    delete component;
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_ComponentNewDelete(benchmark::State& state) { BM_NewDelete<BenchComponent>(state); }
void BM_PlainComponentNewDelete(benchmark::State& state) { BM_NewDelete<PlainComponent>(state); }
BENCHMARK(BM_ComponentNewDelete);
BENCHMARK(BM_PlainComponentNewDelete);

void BM_Matrix4Inverse(benchmark::State& state)
{
  XMFLOAT4X4 m;
  XMStoreFloat4x4(
      &m, XMMatrixScaling(2.0f, 3.0f, 1.0f) * XMMatrixRotationZ(0.7f) * XMMatrixTranslation(350.0f, -220.0f, 5.0f));
  XMFLOAT4X4 inv;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(Matrix4Inverse(m, inv));
  }
}
BENCHMARK(BM_Matrix4Inverse);

void BM_TextMeshFill(benchmark::State& state)
{
  CFontRenderer font;
  font.text.FromStr(std::string(static_cast<size_t>(state.range(0)), 'A'));
  Mesh mesh("TextMeshBench", true);
  for (auto _ : state)
  {
    font.FillTextMesh(mesh, 4096.0f, 128.0f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextMeshFill)->Arg(64)->Arg(4096);

}  // namespace
