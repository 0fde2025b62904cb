// Effect files: the parser and everything derived from its result.
#include "FuzzSupport.h"
#include "platform/d3d11/EffectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fx::EffectSource source = fx::ParseEffect(std::string(reinterpret_cast<const char*>(data), size), "fuzz.fx");
  for (const fx::Stage& stage : source.stages)
    source.AssembleStage(stage);
  for (const fx::TechniqueInfo& technique : source.techniques)
    for (const fx::PassInfo& pass : technique.passes)
    {
      source.FindStage(pass.vertex);
      source.FindStage(pass.fragment);
    }
  source.MessagesText();
  source.TextureSlots();
  source.DeclaredUniforms();
  fuzz::QuietLog();
  return 0;
}
