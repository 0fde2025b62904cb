// Posting and delivering script messages without argument: the whole post
// (the target's script component looked up, its share of the game's budget
// chosen, the queue and that share checked, the message's size counted)
// against the queue alone (a push and a delivery to a listener that does
// nothing), in one program so the ratio comes from one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "objects/BlankState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "script/CScript.h"
#include "script/ScriptMessages.h"

namespace
{
class IdleListener : public pvx::iMsgQueueListener
{
public:
  void OnMessage(const ScriptFuncCallDataPack&) override {}
};

double FastestPost(const std::vector<double>& values)
{
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Arg 0: the queue alone; 1: PostScriptMessage. 1,000 messages a pass.
void BM_MessagePost(benchmark::State& state)
{
  constexpr int kMessages = 1000;
  GameObject object("Receiver", nullptr, false);
  auto* component = new CScript();
  component->SetDefaults();
  object.AddComponent(component, false, "CScript");
  // In the top level, as a receiver whose messages are delivered is.
  auto* level = new BlankState();
  GSM::GetInstance()->PushState(level);
  object.mState = level;
  IdleListener idle;
  ScriptMessageQueue bare;
  const std::string name = "OnPing";
  const bool post = state.range(0) == 1;
  for (auto _ : state)
  {
    for (int i = 0; i < kMessages; ++i)
      if (post)
        PostScriptMessage(component->mMessageQueue, &object, name, nullptr);
      else
        bare.Push({&idle, {name, nullptr}});
    (post ? component->mMessageQueue : bare).ProcessAll();
  }
  state.counters["per_message"] = benchmark::Counter(static_cast<double>(state.iterations() * kMessages),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  object.mState = nullptr;
  GSM::GetInstance()->RemoveState(level);
  // Components of an object outside any level are their owner's to delete.
  for (Component* c : object.mComponents)
    delete c;
  object.mComponents.clear();
  object.mComponentLookupTable.clear();
  object.transform = nullptr;
}
BENCHMARK(BM_MessagePost)->Arg(0)->Arg(1)->ComputeStatistics("min", FastestPost);
}  // namespace
