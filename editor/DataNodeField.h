#pragma once
// What a value editor edits: a typed value in engine memory, by address and
// byte count, and the converter that turns it into text and back.

#include <string>

#include "objects/GUIViewModel.h"

class Component;

struct DataNodeField
{
  std::string mTypeName;               // converter type name (FindViewModel)
  std::string mVariableName;           // shown beside the value and used in messages
  void* mData = nullptr;               // the bound value; may be null
  int mSize = 0;                       // bytes a write may cover at mData
  GUIViewModel* mViewModel = nullptr;  // found by InitDataNode
  // The component the value lives in (or that owns the material or script
  // it lives in): a write waits for it to be live in the active state. Null
  // binds memory that no component owns.
  ::Component* mOwner = nullptr;
};
