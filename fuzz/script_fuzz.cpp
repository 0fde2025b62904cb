// Script text through the class build: the prologue (when the working
// directory holds the sample game's Assets/Scripts) and the input as the
// script file, compiled and looked up as any script class is. The same
// input then comes in as an included file (written to the working folder),
// a section of its own with no wrapper around it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FuzzSupport.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptObjectsPool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietLog();  // compiler messages would flood the output
  const std::string text(reinterpret_cast<const char*>(data), size);
  ScriptObjectsPool* pool = ScriptObjectsPool::GetInstance();
  delete pool->BuildScriptClassFromText("FuzzScript", text);
  // Includes are read from the game folder only: the copy goes into the
  // working folder, named relative to it.
  static const std::string included = "brivel_fuzz_" + std::to_string(getpid()) + ".inc";
  std::ofstream(included, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  delete pool->BuildScriptClassFromText("FuzzIncluder", "#include \"" + included + "\"\n");
  std::remove(included.c_str());  // nothing left in the folder the run started in
  return 0;
}
