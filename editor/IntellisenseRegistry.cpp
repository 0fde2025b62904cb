/*
 * Defines the process-wide declaration map and its two writers.
 */
#include "editor/IntellisenseRegistry.h"

IntellisenseMap IntellisenseRegistry;

// operator[] adds an empty list for a new key and leaves an existing list untouched.
void RegisterIntellisenseType(std::string typeName) { IntellisenseRegistry[std::move(typeName)]; }

void AddIntellisenseEntry(std::string typeName, std::string declaration, int kind)
{
  IntellisenseRegistry[std::move(typeName)].push_back(IntellisenseEntry{kind, std::move(declaration)});
}
