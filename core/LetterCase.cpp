/*
 * Finds a file whose name differs from a wanted path only in ASCII letter case. SameNameOtherCase
 * searches the path's folder, and LetterCaseHint turns a match into a note for an error message.
 */
#include "core/LetterCase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

bool EqualButForCase(const std::string& a, const std::string& b)
{
  // Bytes pass as unsigned char because tolower takes no negative value except EOF; the size test
  // comes first so std::equal stays within b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string SameNameOtherCase(const std::string& path)
{
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path wanted(path);
  if (fs::exists(wanted, error))
    return std::string();
  // A bare name is searched for in the working folder, and the result stays bare.
  const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
  const std::string name = wanted.filename().string();
  // A folder that cannot be listed simply offers nothing. Of several
  // matches the first by name, so the hint is the same every run.
  std::string best;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
  {
    const std::string candidate = it->path().filename().string();
    if (candidate != name && EqualButForCase(candidate, name) && (best.empty() || candidate < best))
      best = candidate;
  }
  if (best.empty() || !wanted.has_parent_path())
    return best;
  return (wanted.parent_path() / best).generic_string();
}

std::string LetterCaseHint(const std::string& path)
{
  const std::string found = SameNameOtherCase(path);
  return found.empty() ? std::string() : " (" + found + " differs only in letter case)";
}
