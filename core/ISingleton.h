#pragma once

#include "core/IRegisterable.h"

// Marker base of the engine singletons: each is created by its static
// GetInstance on first use and lives until the process exits.
class ISingleton : public IRegisterable
{};
