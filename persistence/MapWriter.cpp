#include "persistence/MapWriter.h"

#include <stdexcept>

#include "persistence/ArchiveIdCheck.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/BoundedXmlText.h"
#include "persistence/FileReplace.h"
#include "persistence/ObjectArchives.h"
#include "persistence/StateArchives.h"

namespace
{
// The archive text of `value` under `tag`; a member the archive could not
// write would be missing from the file, so it is refused.
template <class T>
std::string ArchiveText(const char* tag, const T& value, const std::string& source, const std::string& refusal)
{
  PrepareArchives();
  BoundedXmlText text(source);
  unsigned long errorsBefore = gArchiveMemberErrors;
  text.Write(tag, value);
  if (gArchiveMemberErrors != errorsBefore)
    throw std::runtime_error(refusal);
  CheckWrittenNumbers(text.Text());
  return text.Text();
}

std::string MapText(const BaseState& state, const std::string& source)
{
  return ArchiveText("b", state, source, "archive errors while writing the map");
}
}  // namespace

std::string WriteMapText(const BaseState& state) { return MapText(state, "the map"); }

std::string WritePrefabText(const GameObject& object, const std::string& path)
{
  return ArchiveText("g", object, path, "archive errors while writing " + path + ", prefab file not written");
}

void WriteMapFile(const BaseState& state, const std::string& path)
{
  // Everything is refused before the file is touched.
  const std::string text = MapText(state, path);
  // A failed write (a full disk, a size limit) leaves the old map whole.
  std::string problem;
  if (!ReplaceFileContents(path, text, problem))
    throw std::runtime_error("could not write map file " + path + " (" + problem + ")");
}
