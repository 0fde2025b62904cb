#include "objects/IdentitySerial.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace
{
// Components may be built on a loading thread. Never destroyed, so a
// component ended late at exit still finds the table.
struct ComponentTable
{
  std::mutex mutex;
  std::unordered_map<const Component*, std::uint32_t> serials;
};

ComponentTable& Table()
{
  static auto* table = new ComponentTable();
  return *table;
}
}  // namespace

std::uint32_t IdentitySerial::Next()
{
  static std::atomic<std::uint32_t> counter{0};
  std::uint32_t value = ++counter;
  while (value == 0)  // 0 stands for "none": an empty reference never matches
    value = ++counter;
  return value;
}

void IdentitySerial::EnterComponent(const Component* component)
{
  const std::uint32_t serial = Next();
  ComponentTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  table.serials[component] = serial;
}

void IdentitySerial::LeaveComponent(const Component* component)
{
  ComponentTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  table.serials.erase(component);
}

std::uint32_t IdentitySerial::OfComponent(const Component* component)
{
  ComponentTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = table.serials.find(component);
  return found == table.serials.end() ? 0 : found->second;
}
