#include "persistence/MapWriter.h"

#include <sstream>
#include <stdexcept>

#include <boost/archive/xml_oarchive.hpp>

#include "persistence/ArchiveIdCheck.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/FileReplace.h"
#include "persistence/StateArchives.h"

std::string WriteMapText(const BaseState& state)
{
  PrepareArchives();
  std::ostringstream text;
  unsigned long errorsBefore = gArchiveMemberErrors;
  {
    boost::archive::xml_oarchive ar(text, 0);
    ar << boost::serialization::make_nvp("b", state);
  }
  if (gArchiveMemberErrors != errorsBefore)
    throw std::runtime_error("archive errors while writing the map");
  CheckWrittenNumbers(text.str());
  return text.str();
}

void WriteMapFile(const BaseState& state, const std::string& path)
{
  const std::string text = WriteMapText(state);
  // A failed write (a full disk, a size limit) leaves the old map whole.
  std::string problem;
  if (!ReplaceFileContents(path, text, problem))
    throw std::runtime_error("could not write map file " + path + " (" + problem + ")");
}
