#pragma once

#include "objects/BaseState.h"

// The one concrete state: a loaded map, or the empty state of start-up.
class BlankState : public BaseState
{
public:
  void Load() override {}
  void Initialize() override {}
  void Free() override {}
  void Unload() override {}

private:
  friend class boost::serialization::access;
};
