#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/Contact.h"
#include "physics/SolverSpace.h"

// The contacts of one step, filled at index count. The first 200 live in the
// fixed store; a step that makes more puts the rest in an overflow store of
// 200-record blocks, which is kept from step to step, so a scene that holds
// its number of contacts allocates nothing once it has been reached. Records
// never move while a step appends: a contact handed out stays where it is.
struct ContactList
{
  static constexpr int32_t kCapacity = 200;
  // Beyond this many contacts in one step (far past any scene the engine can
  // step in a frame) further contacts are dropped.
  static constexpr int32_t kMaxContacts = kCapacity * 1000;

  ContactList() = default;
  ContactList(const ContactList&) = delete;
  ContactList& operator=(const ContactList&) = delete;

  // The record at index count, reset to a fresh Contact, or null when even
  // the overflow store is full (the contact is dropped; the engine logs it).
  Contact* Append();
  // Counts the record Append handed out.
  void Commit() { ++count; }

  // Whether record i exists (it was handed out by Append in this step or an
  // earlier one).
  bool HasRecord(int32_t i) const { return i >= 0 && i < kCapacity + OverflowCapacity(); }
  // Record i (HasRecord(i)).
  Contact& At(int32_t i) { return i < kCapacity ? contacts[i] : OverflowAt(i); }
  const Contact& At(int32_t i) const { return i < kCapacity ? contacts[i] : OverflowAt(i); }

  // Calls f on the first count records, in order.
  template <class F>
  void ForEach(F&& f)
  {
    const int32_t fixed = count < kCapacity ? count : kCapacity;
    for (int32_t i = 0; i < fixed; ++i)
      f(contacts[i]);
    int32_t left = count - fixed;
    for (size_t b = 0; left > 0; ++b)
    {
      Contact* block = mOverflow[b].get();
      const int32_t n = left < kCapacity ? left : kCapacity;
      for (int32_t i = 0; i < n; ++i)
        f(block[i]);
      left -= n;
    }
  }

  // Records the overflow store holds (its blocks' total), for tests.
  int32_t OverflowCapacity() const { return static_cast<int32_t>(mOverflow.size()) * kCapacity; }

  int32_t count = 0;
  Contact contacts[kCapacity];
  // Contacts dropped this step because even the overflow store was full.
  int32_t dropped = 0;
  // The solver takes point 2 of each two-point contact before point 1; the
  // engine flips it every step.
  bool secondPointFirst = false;
  // The solver's working space, kept so that it is reused from step to step.
  SolverSpace solver;

private:
  Contact& OverflowAt(int32_t i) const
  {
    const int32_t o = i - kCapacity;
    return mOverflow[static_cast<size_t>(o / kCapacity)][o % kCapacity];
  }

  std::vector<std::unique_ptr<Contact[]>> mOverflow;
};
