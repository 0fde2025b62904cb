#pragma once
// A small exported component for the archive tests: one member from class
// version 1 on, defaults that are visible, and a hook for Initialize.

#include <boost/serialization/export.hpp>

#include "objects/Component.h"
#include "persistence/ObjectArchives.h"

class ArchiveProbe : public Component
{
public:
  static const char* ClassName() { return "ArchiveProbe"; }
  void SetDefaults() override
  {
    value = 7;
    ++defaultsRun;
    myType = ClassName();
  }
  void Initialize() override
  {
    ++initialised;
    if (onInitialize)
      onInitialize(this);
  }
  void Update() override {}
  void Free() override {}
  Component* Clone() override
  {
    auto* c = new ArchiveProbe();
    c->CopyBase(this);
    c->value = value;
    return c;
  }

  int value = 0;
  int defaultsRun = 0;
  int initialised = 0;
  void (*onInitialize)(ArchiveProbe*) = nullptr;
};

// A second exported class, so objects can hold two probes.
class ArchiveProbeB : public ArchiveProbe
{
public:
  static const char* ClassName() { return "ArchiveProbeB"; }
  void SetDefaults() override
  {
    ArchiveProbe::SetDefaults();
    myType = ClassName();
  }
  Component* Clone() override
  {
    auto* c = new ArchiveProbeB();
    c->CopyBase(this);
    c->value = value;
    return c;
  }
};

BOOST_CLASS_VERSION(ArchiveProbe, 1)
BOOST_CLASS_VERSION(ArchiveProbeB, 1)
BOOST_CLASS_EXPORT_KEY(ArchiveProbe)
BOOST_CLASS_EXPORT_KEY(ArchiveProbeB)

namespace boost
{
namespace serialization
{
template <class Archive>
void serialize(Archive& ar, ArchiveProbe& p, const unsigned int version)
{
  ar& make_nvp("Component", base_object<Component>(p));
  if (GateFrom(version, 1))
    ArchiveMember(ar, "value", p.value);
}
template <class Archive>
void serialize(Archive& ar, ArchiveProbeB& p, const unsigned int)
{
  ar& make_nvp("ArchiveProbe", base_object<ArchiveProbe>(p));
}
}  // namespace serialization
}  // namespace boost
