#pragma once
// The script editor's declaration registry: for each script type name, the
// declarations of its properties and methods in registration order, exactly
// as handed to the script engine. Filled once while the script interface is
// registered (through the script declaration sink, see EditorHooks.h); keys
// are never removed, entries only appended, duplicates kept.

#include <list>
#include <string>
#include <unordered_map>

struct IntellisenseEntry
{
  int mKind = 0;             // 0 property, 1 method
  std::string mDeclaration;  // the script declaration exactly as registered
};

using IntellisenseMap = std::unordered_map<std::string, std::list<IntellisenseEntry>>;

// The process-wide registry (type names compared case-sensitively).
extern IntellisenseMap IntellisenseRegistry;

// Makes sure the registry has a key for the type (an empty list when new).
void RegisterIntellisenseType(std::string typeName);
// Appends {kind, declaration} to the type's list, creating the key if needed.
// Note the order: type, declaration, kind (0 property, 1 method).
void AddIntellisenseEntry(std::string typeName, std::string declaration, int kind);
