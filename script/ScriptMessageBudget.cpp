/*
 * Tracks messages and bytes waiting in script queues against kMaxMessages and kMaxBytes; Take
 * charges a post, GiveBack refunds it, and FirstRefusal reports one refusal until both totals drop
 * to half their bounds.
 */
#include "script/ScriptMessageBudget.h"

namespace
{
// Main thread only, as the queues are.
std::size_t gMessages = 0;
std::size_t gBytes = 0;
bool gRefusalTold = false;
}  // namespace

bool ScriptMessageBudget::Take(std::size_t bytes)
{
  // Subtracting from kMaxBytes avoids the overflow gBytes + bytes could reach.
  if (gMessages >= kMaxMessages || bytes > kMaxBytes - gBytes)
    return false;
  ++gMessages;
  gBytes += bytes;
  return true;
}

void ScriptMessageBudget::GiveBack(std::size_t bytes)
{
  if (bytes == 0)
    return;
  --gMessages;
  gBytes -= bytes;
  if (gMessages <= kMaxMessages / 2 && gBytes <= kMaxBytes / 2)
    gRefusalTold = false;
}

std::size_t ScriptMessageBudget::WaitingMessages() { return gMessages; }

std::size_t ScriptMessageBudget::WaitingBytes() { return gBytes; }

bool ScriptMessageBudget::FirstRefusal()
{
  if (gRefusalTold)
    return false;
  gRefusalTold = true;
  return true;
}
