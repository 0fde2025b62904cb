#pragma once
// One row of the script IDE's tree of script files: a folder (kind 0) or a
// ".as" file (kind 1). Only file rows can be selected; a double click on one
// opens the file in a script IDE tab. Rows own the rows below them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "objects/FileID.h"

class ScriptListItem : public juce::TreeViewItem
{
public:
  static constexpr int kFolder = 0;
  static constexpr int kFile = 1;

  // A folder row or the root (the fill sets the kind and the name).
  ScriptListItem();
  // A file row: takes the file's identity (FileIDException when the file
  // cannot be found).
  ScriptListItem(const std::string& path, const std::string& name);
  ~ScriptListItem() override;

  bool mightContainSubItems() override;
  juce::String getUniqueName() const override;
  bool canBeSelected() const override;
  void paintItem(juce::Graphics& g, int width, int height) override;
  void itemDoubleClicked(const juce::MouseEvent& e) override;
  juce::String getTooltip() override;

  int mKind = kFolder;
  FileID mFileID;  // "UNASSIGNED" for folders and the root
  std::string mName;
};
