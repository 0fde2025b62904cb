/*
 * Builds the XML archive text of an animation set from a table of rows and writes that text to
 * disk byte for byte. AnimFileText emits the name-to-animation map first, then the index order as
 * a list of names.
 */
#pragma once
// Sprite animation files for tests, in the form the archive library writes:
// a row table becomes the text of an ".anim" file.
#include <fstream>
#include <string>
#include <vector>

struct AnimRow
{
  std::string name;
  unsigned frameCount;
  float frameWidth;
  int loopType;
  float animationSpeed;
  unsigned nextAnimationIndex = 0;
};

// `rows` are listed in "mAnimations" in the order given (write them in name
// order, as the map would) and `order` is "mAnimationsByIndex".
inline std::string AnimFileText(const std::vector<AnimRow>& rows, const std::vector<std::string>& order)
{
  std::string t =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
      "<!DOCTYPE boost_serialization>\n"
      "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
      "<mAnimations class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
      "\t<count>" +
      std::to_string(rows.size()) +
      "</count>\n"
      "\t<item_version>0</item_version>\n";
  for (size_t i = 0; i < rows.size(); ++i)
  {
    const AnimRow& r = rows[i];
    // Only the first item and its value carry class_id and tracking_level. Later items refer back
    // by object_id, numbered _0, _1 and so on in row order.
    t += i == 0 ? "\t<item class_id=\"1\" tracking_level=\"0\" version=\"0\">\n" : "\t<item>\n";
    t += "\t\t<first>" + r.name + "</first>\n";
    t += i == 0 ? "\t\t<second class_id=\"2\" tracking_level=\"1\" version=\"1\" object_id=\"_0\">\n"
                : "\t\t<second object_id=\"_" + std::to_string(i) + "\">\n";
    t += "\t\t\t<name>" + r.name + "</name>\n";
    t += "\t\t\t<frameCount>" + std::to_string(r.frameCount) + "</frameCount>\n";
    // std::to_string writes floats with six decimals, so 0.5 becomes 0.500000.
    t += "\t\t\t<frameWidth>" + std::to_string(r.frameWidth) + "</frameWidth>\n";
    t += "\t\t\t<loopType>" + std::to_string(r.loopType) + "</loopType>\n";
    t += "\t\t\t<animationSpeed>" + std::to_string(r.animationSpeed) + "</animationSpeed>\n";
    t += "\t\t\t<nextAnimationIndex>" + std::to_string(r.nextAnimationIndex) + "</nextAnimationIndex>\n";
    t += "\t\t</second>\n\t</item>\n";
  }
  t += "</mAnimations>\n"
       "<mAnimationsByIndex class_id=\"3\" tracking_level=\"0\" version=\"0\">\n"
       "\t<count>" +
       std::to_string(order.size()) +
       "</count>\n"
       "\t<item_version>0</item_version>\n";
  // Each name in order is written as given, and nothing checks that it names a row.
  for (const std::string& name : order)
    t += "\t<item>" + name + "</item>\n";
  t += "</mAnimationsByIndex>\n</boost_serialization>\n";
  return t;
}

inline bool WriteTextFile(const std::string& path, const std::string& text)
{
  // Binary mode writes the text with no newline translation, and trunc replaces any earlier file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Returns true when opening and writing both succeeded.
  return static_cast<bool>(out);
}
