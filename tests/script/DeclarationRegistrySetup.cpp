// The script tests see the declaration registry filled as start-up fills it:
// the registration's declaration sink points at the editor's registry before
// any test makes the script manager.
#include "editor/EditorHooks.h"

namespace
{
const bool gConnected = [] {
  ConnectIntellisenseRegistry();
  return true;
}();
}  // namespace
