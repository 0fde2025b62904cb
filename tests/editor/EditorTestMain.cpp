// JUCE's GUI side for the whole editor test program, started on the test
// thread, and the editor's hooks as start-up installs them.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include "editor/EditorHooks.h"

namespace
{
class JuceEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    InstallEditorHooks();
  }
  void TearDown() override { mJuce.reset(); }

private:
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
};

::testing::Environment* const gJuce = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);
}  // namespace
