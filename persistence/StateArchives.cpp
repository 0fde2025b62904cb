#include "persistence/StateArchives.h"

#include <unordered_set>

#include "core/Log.h"

bool InsertReadObjects(pvx::SlotTable<GameObject>& table, const std::vector<GameObject*>& objects)
{
  bool allNew = true;
  for (GameObject* g : objects)
  {
    // A null item (a list cut short, or null in the file) or an address the
    // read did not create is never taken in.
    if (!g || !LoadSession::Created(g))
      continue;
    if (table.Insert(g) != 0)
      allNew = false;
  }
  return allNew;
}

void ReportMissingPrefabs(const std::list<std::string>& names)
{
  std::list<std::string> known;
  GetPrefabRegistry()->GetPrefabNames(known);
  std::unordered_set<std::string> registered(known.begin(), known.end());
  std::vector<std::string> missing;
  for (const std::string& name : names)
    if (!registered.count(name))
      missing.push_back(name);
  if (missing.empty())
    return;
  Log(0, "\nMissing Prefabs: \n");
  for (const std::string& name : missing)
    Log(0, name);
  Log(0, "\n\n");
}
