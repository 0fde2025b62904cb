#include "persistence/MapWriter.h"

#include <stdexcept>

#include "persistence/ArchiveIdCheck.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/BoundedXmlText.h"
#include "persistence/FileReplace.h"
#include "persistence/StateArchives.h"

namespace
{
std::string MapText(const BaseState& state, const std::string& source)
{
  PrepareArchives();
  BoundedXmlText text(source);
  unsigned long errorsBefore = gArchiveMemberErrors;
  text.Write("b", state);
  if (gArchiveMemberErrors != errorsBefore)
    throw std::runtime_error("archive errors while writing the map");
  CheckWrittenNumbers(text.Text());
  return text.Text();
}
}  // namespace

std::string WriteMapText(const BaseState& state) { return MapText(state, "the map"); }

void WriteMapFile(const BaseState& state, const std::string& path)
{
  // Everything is refused before the file is touched.
  const std::string text = MapText(state, path);
  // A failed write (a full disk, a size limit) leaves the old map whole.
  std::string problem;
  if (!ReplaceFileContents(path, text, problem))
    throw std::runtime_error("could not write map file " + path + " (" + problem + ")");
}
