#pragma once
// The script editor's declaration look-up table: for each script type name,
// the declarations of its properties and methods in registration order, as
// handed to the script engine. Filled once while the script interface is
// registered; keys are never removed, entries only appended.

#include <list>
#include <string>
#include <unordered_map>

struct IntellisenseEntry
{
  int mKind = 0;             // 0 property, 1 method
  std::string mDeclaration;  // the script declaration exactly as registered
};

using IntellisenseMap = std::unordered_map<std::string, std::list<IntellisenseEntry>>;

// The process-wide table (type names compared case-sensitively).
extern IntellisenseMap IntellisenseRegistry;

// Makes sure the table has a key for the type (an empty list when new).
void RegisterIntellisenseType(std::string typeName);
// Appends {kind, declaration} to the type's list, creating the key if needed.
void AddIntellisenseEntry(int kind, std::string typeName, std::string declaration);
