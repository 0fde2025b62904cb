#include "persistence/StateSerializer.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/EngineLock.h"
#include "core/GameFile.h"
#include "core/Log.h"
#include "objects/BlankState.h"
#include "objects/GSM.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/LoadSession.h"
#include "persistence/StateArchives.h"
#include "persistence/XmlArchive.h"

namespace fs = std::filesystem;

namespace
{
void PushBlankState()
{
  auto* blank = new BlankState();
  GSM::GetInstance()->PushState(blank);
  blank->Load();
  blank->Initialize();
}

// Hands every object the read produced to the session as kept, then settles:
// what the state does not own is freed and what it owns is consistent.
void SettleRead(LoadSession& session, BaseState* state)
{
  for (GameObject* g : state->mManagedObjects.Live())
    session.Keep(g);
  for (GameObject* g : state->mUnmanagedObjects)
    session.Keep(g);
  session.Settle();
}

// A state that will not be used: its objects and components are freed with it.
void DiscardState(BaseState* state)
{
  // Entered by pointer, not by the (possibly unread) look-up tables, so the
  // shutdown finds every component it frees.
  for (GameObject* g : state->mManagedObjects.Live())
  {
    g->mState = state;
    for (Component* c : g->mComponents)
      state->AddToPropertyTable(c->myType, c);
  }
  state->Shutdown();
}

std::vector<GameObject*> LiveObjects(BaseState* state)
{
  return {state->mManagedObjects.Live().begin(), state->mManagedObjects.Live().end()};
}
}  // namespace

bool StateSerializer::LoadState(bool unloadCurrent, std::string fileName)
{
  ScopedEngineLock lock(2);
  Log(1, "Loading new state from " + fileName + " ...");
  bool loaded = false;
  try
  {
    loaded = Load(unloadCurrent, fileName);
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("ERROR occurred during loading: ") + e.what());
  }
  // The frame always needs a state on top.
  GSM* gsm = GSM::GetInstance();
  if (gsm->mStates.empty() || !gsm->GetTopState())
  {
    Log(3, "No state left after loading " + fileName + ": blank state pushed");
    PushBlankState();
  }
  return loaded;
}

bool StateSerializer::Load(bool unloadCurrent, const std::string& fileName)
{
  GSM* gsm = GSM::GetInstance();
  // An empty name is the working directory, which exists and does not open.
  fs::path path = fileName.empty() ? fs::path(".") : fs::path(fileName);
  if (!fs::exists(path))
  {
    Log(0, fileName + " not found, did not load");
    return false;
  }
  if (unloadCurrent && !gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());

  // Only a regular file is a map: a directory, a pipe or a device is not.
  std::string text, why;
  if (!GameFile::Read(path.string(), text, why, GameFile::kArchiveSizeLimit))
  {
    Log(3, fileName + ": " + why);
    Log(3, "ERROR: Problem loading " + fileName + "\nBlank state pushed");
    PushBlankState();
    return false;
  }

  PrepareArchives();
  std::istringstream in(std::move(text));
  XmlInput input(in, fileName);
  auto* state = new BlankState();
  {
    LoadSession session;
    try
    {
      input.Archive() >> boost::serialization::make_nvp("*b", static_cast<BaseState&>(*state));
    }
    catch (const boost::archive::archive_exception& e)
    {
      Log(3, "Un-handled serialization exception occurred, map may not be valid");
      Log(3, std::string("Exception: ") + e.what());
    }
    catch (...)
    {
      SettleRead(session, state);
      DiscardState(state);
      throw;
    }
    SettleRead(session, state);
  }

  gsm->PushState(state);
  state->Load();
  state->active = true;
  state->name = fileName;
  state->RebuildPropertyTable();
  for (GameObject* obj : LiveObjects(state))
  {
    obj->mState = state;
    obj->InitializeComponents();
  }
  state->RebuildPropertyTable();
  Log(1, "\t...New state added");
  return true;
}
