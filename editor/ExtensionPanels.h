#pragma once
// Which component classes get an extension panel below their value editors
// in the inspector, and the panel each gets.

#include <memory>
#include <string>

#include "editor/DataNode_Extension.h"

// The panel for a component of class `className` (the key under which its
// object holds it), sized by itself; null for a class without one.
std::unique_ptr<DataNode_Extension> MakeExtensionPanel(::Component* component, const std::string& className);
