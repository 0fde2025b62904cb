#include "persistence/SettingsArchiveFile.h"

#include <sstream>

#include <boost/archive/xml_oarchive.hpp>

#include "core/Log.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/FileReplace.h"
#include "persistence/SettingsArchives.h"

void SaveSettingsArchive(ISerializeable& settings)
{
  PrepareArchives();
  // The archive is made whole in memory first: an error that leaves it
  // touches no file.
  std::ostringstream text;
  {
    boost::archive::xml_oarchive ar(text, 0);
    ISerializeable* const self = &settings;
    ar << boost::serialization::make_nvp("ser", self);
  }
  std::string problem = "the archive could not be made";
  if (!text || !ReplaceFileContents(settings.FileName(), text.str(), problem))
  {
    Log(0, "Error saving " + settings.name + ": " + problem);
    return;
  }
  Log(0, "Wrote ISerializeable to file");
}
