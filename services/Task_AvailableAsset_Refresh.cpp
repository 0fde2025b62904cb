#include "services/Task_AvailableAsset_Refresh.h"

#include <filesystem>
#include <system_error>

#include "core/Log.h"
#include "services/AvailableAsset.h"

void Task_AvailableAsset_Refresh::Run()
{
    namespace fs = std::filesystem;
    const fs::path root = GetAssetsRoot();
    std::error_code error;
    fs::recursive_directory_iterator it(root, error);
    const fs::recursive_directory_iterator end;
    // A broken walk keeps the records made so far; start-up goes on without the rest.
    if (error)
    {
        Log(3, "Asset scan: " + root.string() + " could not be listed: " + error.message());
        return;
    }
    while (it != end)
    {
        std::error_code statusError;
        if (it->is_regular_file(statusError))
            AvailableAsset::Get(it->path().string(), true);
        it.increment(error);
        if (error)
        {
            Log(3, "Asset scan stopped: " + error.message());
            return;
        }
    }
}
