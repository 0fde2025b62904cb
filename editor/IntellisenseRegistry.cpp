#include "editor/IntellisenseRegistry.h"

IntellisenseMap IntellisenseRegistry;

void RegisterIntellisenseType(std::string typeName) { IntellisenseRegistry[typeName]; }

void AddIntellisenseEntry(int kind, std::string typeName, std::string declaration)
{
  IntellisenseRegistry[typeName].push_back(IntellisenseEntry{kind, std::move(declaration)});
}
