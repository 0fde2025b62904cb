#pragma once
// Editor tests on real scripts: each test runs in a folder of its own whose
// Assets/Scripts/ holds the sample game's prologue and the files the test
// writes, with the working directory there (script paths are relative to it).
// Script classes stay cached for the whole process, so each test names its
// scripts after itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "TestScratch.h"
#include "editor/DataNode_CScript.h"
#include "editor/ModuleTabHost.h"
#include "editor/StateReadGuard.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptManager.h"

class ScriptEditorTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    ScriptManager::GetInstance();  // the script interface, registered once
    previous = std::filesystem::current_path();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(TestScratchDir()) / (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Assets" / "Scripts");
    std::filesystem::copy_file(std::filesystem::path(BRIVEL_SOURCE_DIR) / "Assets/Scripts/_ASRegistrations_.as",
                               folder / "Assets/Scripts/_ASRegistrations_.as");
    std::filesystem::current_path(folder);
    prefix = std::string(test->name()).substr(0, 24);
    ResetLogForTests();  // the script manager's start is not the test's
  }
  void TearDown() override
  {
    EditorPanels::SetTabHost(nullptr);
    tabHost.reset();
    EditorTest::TearDown();  // frees the objects and their scripts
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // A script name of this test's own: <test name><suffix>.
  std::string Name(const std::string& suffix) const { return prefix + suffix; }

  static void WriteFile(const std::filesystem::path& path, const std::string& text)
  {
    if (path.has_parent_path())
      std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::filesystem::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A script as a user writes one: members and methods, then the three
  // callbacks every script class must have, with these bodies.
  static std::string ScriptText(const std::string& members, const std::string& onStart = "",
                                const std::string& onEnd = "")
  {
    return members + "void OnStart()\n{\n" + onStart + "\n}\nvoid OnUpdate()\n{\n}\nvoid OnEnd()\n{\n" + onEnd +
           "\n}\n";
  }
  // Writes Assets/Scripts/<file>.
  static void WriteScript(const std::string& file, const std::string& text)
  {
    WriteFile(std::filesystem::path("Assets/Scripts") / file, text);
  }
  // Everything under Assets/Scripts/, as relative paths.
  static std::set<std::string> ScriptFiles()
  {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("Assets/Scripts"))
      files.insert(entry.path().lexically_relative("Assets/Scripts").string());
    return files;
  }

  // A live object of the active state holding a script component with these
  // scripts attached (each built and instantiated), selected in the hierarchy.
  CScript* Scripted(const std::string& objectName, const std::vector<std::string>& scripts)
  {
    GameObject* object = Make(objectName);
    auto* component = object->AddComponent<CScript>();
    RunStateFrame();  // adopted
    for (const std::string& script : scripts)
      component->AddScript(script);
    hierarchy->RefreshGameObjectList();
    Select(object);
    return component;
  }

  // The script panel of the inspector's CScript node.
  DataNode_CScript* ScriptPanel() const
  {
    for (ComponentNode* node : inspector->mComponentNodes)
      if (auto* panel = dynamic_cast<DataNode_CScript*>(node->mExtension.get()))
        return panel;
    return nullptr;
  }
  // The inspector rebuilt for the selected object, and its script panel.
  DataNode_CScript* Inspect()
  {
    inspector->Rebuild(hierarchy->GetSelectedGameObject(StateReadGuard()));
    return ScriptPanel();
  }

  // A click as JUCE delivers one: after the message loop has run.
  static void Click(juce::Button& button)
  {
    button.triggerClick();
    RunMessageLoop();
  }
  // Log lines at `level` holding `text`.
  static int LoggedAt(int level, const std::string& text)
  {
    int count = 0;
    for (const LogRecord& record : GetLogHistory())
      count += record.level == level && record.line.find(text) != std::string::npos;
    return count;
  }

  // A tab host published as the editor's, 900 x 600, never on the desktop.
  ModuleTabHost& HostTabs()
  {
    tabHost = std::make_unique<ModuleTabHost>();
    tabHost->setBounds(0, 0, 900, 600);
    EditorPanels::SetTabHost(tabHost.get());
    return *tabHost;
  }

  std::filesystem::path previous;
  std::filesystem::path folder;
  std::string prefix;
  std::unique_ptr<ModuleTabHost> tabHost;
};
