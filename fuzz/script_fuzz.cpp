// Script text through the class build: the prologue (when the working
// directory holds the sample game's Assets/Scripts) and the input as the
// script file, compiled and looked up as any script class is.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Config.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptObjectsPool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  gConsoleEnabled = false;  // compiler messages would flood the output
  const std::string text(reinterpret_cast<const char*>(data), size);
  delete ScriptObjectsPool::GetInstance()->BuildScriptClassFromText("FuzzScript", text);
  return 0;
}
