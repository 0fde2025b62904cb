#include "services/Task_AvailableAsset_Refresh.h"

#include <filesystem>
#include <system_error>

#include "core/Log.h"
#include "services/AvailableAsset.h"

namespace
{
namespace fs = std::filesystem;

// Catalogues the files of one folder and, depth first, of its sub-folders (a
// linked folder is not followed). A folder that cannot be listed is logged and
// the scan goes on with the rest.
void ScanFolder(const fs::path& folder)
{
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error)
  {
    Log(3, "Asset scan: " + folder.string() + " could not be listed: " + error.message());
    return;
  }
  for (const fs::directory_iterator end; it != end;)
  {
    std::error_code statusError;
    if (it->is_regular_file(statusError))
      AvailableAsset::Get(it->path().string(), true);
    else if (it->is_directory(statusError) && !it->is_symlink(statusError))
      ScanFolder(it->path());
    it.increment(error);
    if (error)
    {
      Log(3, "Asset scan: " + folder.string() + " could not be read to its end: " + error.message());
      return;
    }
  }
}
}  // namespace

void Task_AvailableAsset_Refresh::Run() { ScanFolder(GetAssetsRoot()); }
