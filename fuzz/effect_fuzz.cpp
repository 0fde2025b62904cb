// Effect files: as the engine loads one (read through the game-file check,
// compiled from the bytes read), then the parser and everything derived from
// its result.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "core/GameFile.h"
#include "platform/d3d11/D3DCommon.h"
#include "platform/d3d11/D3DX11.h"
#include "platform/d3d11/EffectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = fuzz::WriteScratch(data, size, ".fx");
  std::string text, why;
  if (GameFile::Read(path, text, why))
  {
    ID3D10Blob* code = nullptr;
    ID3D10Blob* messages = nullptr;
    D3DX11CompileFromMemory(text.data(), text.size(), path.c_str(), nullptr, nullptr, nullptr, "fx_5_0", 0, 0, nullptr,
                            &code, &messages, nullptr);
    if (code)
      code->Release();
    if (messages)
      messages->Release();
  }
  std::remove(path.c_str());
  fx::EffectSource source = fx::ParseEffect(text, "fuzz.fx");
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
