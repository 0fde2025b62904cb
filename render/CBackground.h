#pragma once

#include "objects/Component.h"

// Keeps its object centred on the active camera and scaled to fill that camera's
// view, so a mesh renderer on the same object is a full-screen backdrop.
class CBackground : public Component
{
public:
  static const char* ClassName() { return "CBackground"; }

  CBackground();

  void SetDefaults() override;
  void Update() override;
  void Free() override;
  Component* Clone() override;
};

// Registers the class and its editable members with the component registry.
void RegisterCBackground();
