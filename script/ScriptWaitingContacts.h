#pragma once
// Contacts that reached a script before it started. Its first update sets
// its gameObject and transform, so a contact cannot reach it before then; but
// an object made inside another and leaving it at once touches it in one
// step only, its first, which comes before that update. The contacts of that
// step wait here and are delivered right after its OnStart.
//
// Only the latest physics step's contacts wait: a contact that goes on comes
// again in every step, and one from an earlier step has ended, or the script
// missed an update since (its component disabled before it started). A
// script keeps at most kMostPerStep of them; past that they are dropped, with
// one line a step.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/ScriptCallPlans.h"

class GameObject;
class ScriptCollisionRecord;

class ScriptWaitingContacts
{
public:
  // Far above what a busy game makes: each pellet of a burst of 120 made
  // together at a gun's centre gets 120 contacts in its first step.
  static constexpr std::size_t kMostPerStep = 1024;

  // One contact: which callback it is for and a handle to its record, which
  // keeps the objects it names readable until it is delivered.
  struct Waiting
  {
    ScriptCallPlans::Callback callback;
    ScriptCollisionRecord* record;
  };

  ScriptWaitingContacts() = default;
  ScriptWaitingContacts(const ScriptWaitingContacts&) = delete;
  ScriptWaitingContacts& operator=(const ScriptWaitingContacts&) = delete;
  // Lets go of the records still waiting.
  ~ScriptWaitingContacts();

  // Keeps a handle to `record`, after dropping what came in an earlier step.
  // The line logged when the step's contacts pass the bound names the
  // script and its object (null: none).
  void Keep(ScriptCallPlans::Callback callback, ScriptCollisionRecord* record, const std::string& scriptName,
            const GameObject* object);
  // Hands over the contacts of the latest step, in the order they came (the
  // caller lets go of each record); the others are dropped.
  std::vector<Waiting> TakeLatest();
  std::size_t Count() const { return mWaiting.size(); }

private:
  void DropAll();

  std::vector<Waiting> mWaiting;
  std::uint64_t mStep = 0;  // the step they came in
  bool mReportedFull = false;
};
