/*
 * Builds prefabs from live objects or prefab files and applies them to other objects.
 * CreateFromObject copies the source's components into a dormant object under shared ownership
 * and, unless the prefab is transient, archives the source to its path. LoadFromFile rebuilds the
 * dormant object from that file, and Instantiate copies its components into a target. Creation,
 * instantiation and renaming log their errors instead of throwing.
 */
#include "persistence/Prefab.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "core/FileStem.h"
#include "core/GameFile.h"
#include "core/Log.h"
#include "objects/GameObject.h"
#include "persistence/ArchiveIdCheck.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/BoundedXmlText.h"
#include "persistence/FileReplace.h"
#include "persistence/LoadSession.h"
#include "persistence/ObjectArchives.h"
#include "persistence/XmlArchive.h"

namespace fs = std::filesystem;

namespace
{
// A dormant object lives in no state, so nothing else frees its components.
void DeleteDormant(GameObject* g)
{
  // This is the shared_ptr deleter: each component is freed and deleted, then the lists and
  // transform are cleared so the object being deleted points at none of them.
  for (Component* c : g->mComponents)
  {
    c->Free();
    delete c;
  }
  g->mComponents.clear();
  g->mComponentLookupTable.clear();
  g->transform = nullptr;
  delete g;
}
}  // namespace

Prefab::Prefab(GameObject* source) { CreateFromObject(source); }

TransientPrefab::TransientPrefab(GameObject* source) : Prefab(true) { CreateFromObject(source); }

std::string Prefab::PathFor(const std::string& name)
{
  if (const char* problem = FileStemProblem(name))
    throw std::invalid_argument("invalid prefab name \"" + name + "\": " + problem);
  return (fs::path("Assets") / "Prefabs" / (name + ".prefab")).generic_string();
}

void Prefab::MakeDormantObject()
{
  // Resetting drops this prefab's share of any earlier dormant object; copies of the prefab that
  // still share it keep it alive.
  mDormantOwner.reset(new GameObject(), DeleteDormant);
  dormantObject = mDormantOwner.get();
}

void Prefab::CreateFromObject(GameObject* source)
{
  if (!source)
    return;
  mName = source->GetName();
  try
  {
    // The dormant copy is made before PathFor runs, so a name PathFor refuses still leaves a
    // usable template, just without mPath or a file.
    MakeDormantObject();
    dormantObject->CopyComponentsFrom(source);
    dormantObject->SetName("Dormant Prefab Object");
    if (mTransient)
      return;
    mPath = PathFor(mName);
    WriteFile(*source);
    Log(1, "Wrote gameObject prefab to " + mPath);
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("ERROR occurred during prefab creation: ") + e.what());
  }
}

void Prefab::WriteFile(const GameObject& source)
{
  PrepareArchives();
  // A prefab nested deeper than the reader takes is refused unwritten.
  BoundedXmlText text(mPath);
  unsigned long errorsBefore = gArchiveMemberErrors;
  text.Write("g", source);
  // A member the archive could not write would be missing from the file.
  if (gArchiveMemberErrors != errorsBefore)
    throw std::runtime_error("archive errors while writing " + mPath + ", prefab file not written");
  CheckWrittenNumbers(text.Text());
  // A failed write never leaves half a prefab.
  std::string problem;
  if (!ReplaceFileContents(mPath, text.Text(), problem))
    throw std::runtime_error("Could not write prefab file: " + mPath + " (" + problem + ")");
  mArchiveText = text.Text();
}

void Prefab::LoadFromFile()
{
  std::string text, why;
  std::error_code error;
  // The reason is added only when the file exists; for a missing file the message is the path
  // alone.
  if (!GameFile::Read(mPath, text, why, GameFile::kArchiveSizeLimit))
    throw std::runtime_error("Could not open prefab file: " + mPath +
                             (fs::exists(mPath, error) ? " (" + why + ")" : std::string()));
  PrepareArchives();
  std::istringstream in(std::move(text));
  XmlInput input(in, mPath);
  MakeDormantObject();
  dormantObject->SetName("Dormant Prefab Object");
  LoadSession session;
  session.Keep(dormantObject);
  input.Archive() >> boost::serialization::make_nvp("*dormantObject", *dormantObject);
  session.Settle();
  // The dormant object belongs to no state, so mState is cleared after reading.
  dormantObject->mState = nullptr;
}

void Prefab::Instantiate(GameObject* target)
{
  if (!target || !dormantObject)
    return;
  try
  {
    target->CopyComponentsFrom(dormantObject);
    target->SetName(mName);
    target->InitializeComponents();
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("ERROR occurred during prefab instantiation: ") + e.what());
  }
}

void Prefab::Rename(std::string newName)
{
  try
  {
    std::string newPath = PathFor(newName);
    if (!mPath.empty() && fs::exists(mPath))
    {
      // Copying with copy_options::none throws when a file already has the new name; the old file,
      // name and path then stay as they were.
      fs::copy_file(mPath, newPath, fs::copy_options::none);
      fs::remove(mPath);
    }
    mName = newName;
    mPath = newPath;
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("Error renaming prefab: ") + e.what());
  }
}
