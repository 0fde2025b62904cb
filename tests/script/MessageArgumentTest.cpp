// A message's argument belongs to the message from the moment it is posted:
// a post that queues nothing (no target, a target without script component)
// frees it, and with it the handle it holds. The sanitizer build's leak
// check sees a pack left behind.
#include <stdexcept>

#include "ScriptTestSupport.h"
#include "objects/ScriptHandles.h"
#include "script/BroadcastArgPack.h"
#include "script/ScriptHeader.h"
#include "script/ScriptMessages.h"

namespace
{
class MessageArgumentTest : public ScriptLevelTest
{};

TEST_F(MessageArgumentTest, APostThatQueuesNothingFreesItsArgument)
{
  GameObject* carried = state->mManagedObjects.Create(state, true, "Carried");
  GameObject* plain = state->mManagedObjects.Create(state, true, "Plain");
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  const std::uint32_t before = ScriptHandles::Count(ScriptHeader(carried));

  const struct
  {
    GameObject* target;
    bool throws;
  } cases[] = {{nullptr, false}, {plain, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.target ? "without script component" : "no target");
    // A counted handle, as a script's `any` hands it over.
    BroadcastArgPack* argument = BroadcastArgPack::BorrowedHandle(carried, engine->GetTypeIdByDecl("GameObject@"));
    ScriptHandles::AddRef(ScriptHeader(carried));
    argument->owner = engine;
    ScriptMessageQueue queue;
    if (c.throws)
      EXPECT_THROW(PostScriptMessage(queue, c.target, "Ping", argument), std::runtime_error);
    else
      PostScriptMessage(queue, c.target, "Ping", argument);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(ScriptHandles::Count(ScriptHeader(carried)), before);
  }
}
}  // namespace
