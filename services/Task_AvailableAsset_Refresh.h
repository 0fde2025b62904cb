#pragma once

#include "core/Task.h"

// Walks "Assets/" recursively on a worker and catalogues every regular file.
class Task_AvailableAsset_Refresh : public Task
{
public:
  void Run() override;
};
