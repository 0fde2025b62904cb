#pragma once
// Replacing a file in one step: the new text goes to a temporary file beside
// the target (same folder, so the same file system), which then takes the
// target's place by a rename. A failed or interrupted write leaves the old
// file as it was, and a reader never sees half a file. The new file keeps
// the permission bits of the one it replaces.

#include <filesystem>
#include <string>
#include <vector>

#include "persistence/UnfinishedReplacements.h"

// False, with the reason in `problem`, when the target is marked read-only
// or is a folder, or the text could not be written in full, or not put in
// place; no temporary file is left behind either way.
bool ReplaceFileContents(const std::filesystem::path& target, const std::string& text, std::string& problem);

// The temporary files replacements of `target` left behind when their
// process was killed outright (SIGKILL, a power cut) before it could remove
// them: the regular files beside the target (never followed through a link)
// named exactly as Stage names them, whose process no longer runs. A file of
// a process still running, such as another writer of the same folder, is not
// one. In name order, in the target's own form (its folder as given).
std::vector<std::filesystem::path> LeftoverTemporaries(const std::filesystem::path& target);

// Several files replaced together, as nearly all or none as a file system
// allows. Stage writes each new text in full to its temporary file (the step
// a full disk, a read-only file or a missing folder fails); Commit, once
// every text is on disk, renames each into its target's place, in the order
// staged. A failed Stage leaves every target as it was. A rename failing in
// Commit (the folder changed meanwhile) stops there: Committed() names the
// files already replaced, the rest keep their old text. Temporary files that
// were not put in place are removed, also when the set is dropped uncommitted.
// Signals wait during Commit: an interrupt finds the set wholly staged or
// wholly in place.
class FileSetReplacement
{
public:
  FileSetReplacement() = default;
  ~FileSetReplacement();
  FileSetReplacement(const FileSetReplacement&) = delete;
  FileSetReplacement& operator=(const FileSetReplacement&) = delete;

  // False with the reason, as ReplaceFileContents says it. A target staged
  // again takes the later text, in its first place.
  bool Stage(const std::filesystem::path& target, const std::string& text, std::string& problem);
  // False with the reason the first rename failed; that target is the first
  // of NotCommitted().
  bool Commit(std::string& problem);

  // The targets in the order staged.
  std::vector<std::filesystem::path> Targets() const;
  std::vector<std::filesystem::path> Committed() const;
  std::vector<std::filesystem::path> NotCommitted() const;

private:
  struct Staged
  {
    std::filesystem::path target;
    std::string temporary;
    UnfinishedReplacements::Entry* listed = nullptr;
  };
  void Discard();

  std::vector<Staged> mStaged;
  size_t mCommitted = 0;
};
