#pragma once

// Base of every script-visible engine class. Scripts never own engine objects,
// so the count only starts at 1 and the script bindings keep it there.
class IRegisterable
{
public:
  IRegisterable() = default;
  IRegisterable(const IRegisterable&) = default;
  IRegisterable& operator=(const IRegisterable&) = default;
  virtual ~IRegisterable() = default;

  int as_ref_count = 1;
};
