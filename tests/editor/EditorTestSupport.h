#pragma once
// The editor under test: JUCE's GUI side started once per test program on the
// test thread (which thus is the message thread, as the engine's main thread
// is), a hierarchy panel and an inspector published as the editor's panels,
// never put on the desktop, an active state on the shared stack, and frames
// run as the engine runs them: state update, late updates, then the pump.

#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "LogCapture.h"
#include "core/DeferredCallQueue.h"
#include "core/EngineLock.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorPanels.h"
#include "editor/HierarchyPanel.h"
#include "editor/InspectorPanel.h"
#include "objects/BaseState.h"
#include "objects/BlankState.h"
#include "objects/ComponentRegistry.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/EngineComponents.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"

inline void ClearStateStack()
{
  GSM* gsm = GSM::GetInstance();
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
}

// One frame as the engine's loop runs it, without drawing.
inline void RunStateFrame()
{
  GSM* gsm = GSM::GetInstance();
  if (BaseState* top = gsm->GetTopState())
  {
    top->active = true;
    top->Update();
  }
  for (size_t i = 0; i < gsm->mStates.size(); ++i)
    gsm->mStates[i]->LateUpdate();
  DeferredCallQueue::Pump();
}

// A pump without a frame before it.
inline void PumpOnly() { DeferredCallQueue::Pump(); }

// A click on `component` with these buttons held, as JUCE's mouse source
// reports one (a tree's rows get the tree as their event component).
inline juce::MouseEvent ClickOn(juce::Component* component, juce::ModifierKeys buttons,
                                juce::Point<float> at = {5.0f, 5.0f})
{
  const juce::Time now = juce::Time::getCurrentTime();
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, buttons,
                          juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, component, component, now,
                          at, now, 1, false);
}
inline const juce::ModifierKeys kLeftButton(juce::ModifierKeys::leftButtonModifier);
inline const juce::ModifierKeys kRightButton(juce::ModifierKeys::rightButtonModifier);

// Lets JUCE deliver what waits for the message loop (asynchronous layout,
// change messages, call-out boxes going away).
inline void RunMessageLoop(int milliseconds = 20)
{
  juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// `component` drawn as it would be on screen (it need not be on the desktop),
// after the message loop has let asynchronous layout happen; the image is
// also kept as build/editor-snapshots/<name>.png.
inline juce::Image Snapshot(juce::Component& component, const std::string& name)
{
  RunMessageLoop();
  juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
  const std::filesystem::path dir = std::filesystem::path(BRIVEL_BINARY_DIR) / "editor-snapshots";
  std::filesystem::create_directories(dir);
  juce::File file(juce::String((dir / (name + ".png")).string()));
  file.deleteFile();
  juce::FileOutputStream out(file);
  juce::PNGImageFormat().writeImageToStream(image, out);
  return image;
}
inline juce::uint32 Argb(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y).getARGB(); }
// How many pixels of `area` are within `tolerance` of `colour` in each of red,
// green and blue (smoothed text is near its colour rather than on it).
inline int PixelsNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
  int count = 0;
  for (int y = area.getY(); y < area.getBottom(); ++y)
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
      const juce::Colour pixel = image.getPixelAt(x, y);
      count += std::abs(pixel.getRed() - colour.getRed()) <= tolerance &&
               std::abs(pixel.getGreen() - colour.getGreen()) <= tolerance &&
               std::abs(pixel.getBlue() - colour.getBlue()) <= tolerance;
    }
  return count;
}

// How many records wait on the deferred-call queue, and how many of them
// call `handler` (a record that checks its object first counts as a call of
// the command it runs).
inline size_t WaitingRecords() { return DeferredCallQueue::GetQueue().size(); }
inline int WaitingCallsTo(void (*handler)(void*))
{
  int count = 0;
  for (const DeferredCallRecord* record : DeferredCallQueue::GetQueue())
    count += record->kind == DeferredCallQueue::KindCall && EditorCommandQueue::CommandOf(*record) == handler;
  return count;
}

// Another thread that holds engine lock 2, as a map load does, until it ends.
class MapLoadOnAnotherThread
{
public:
  MapLoadOnAnotherThread()
  {
    mThread = std::thread([this] {
      EngineLock::Enter(2);
      std::unique_lock<std::mutex> lock(mMutex);
      mHeld = true;
      mChanged.notify_all();
      mChanged.wait(lock, [this] { return mRelease; });
      EngineLock::Leave(2);
    });
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mHeld; });
  }
  ~MapLoadOnAnotherThread()
  {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mRelease = true;
    }
    mChanged.notify_all();
    mThread.join();
  }

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mHeld = false, mRelease = false;
  std::thread mThread;
};

// True when another thread could take engine lock `id` now.
inline bool FreeForOtherThreads(signed char id)
{
  bool free = false;
  std::thread([&] {
    free = EngineLock::TryEnter(id);
    if (free)
      EngineLock::Leave(id);
  }).join();
  return free;
}

class EditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    DeferredCallQueue::Clear();
    ClearStateStack();
    ComponentRegistry::ResetForTests();
    RegisterEngineComponents();
    state = PushState("editor test");

    hierarchy = std::make_unique<HierarchyPanel>();
    root = std::make_unique<HierarchyTreeItem>(0, "root");
    hierarchy->setRootItem(root.get());
    hierarchy->setRootItemVisible(false);
    hierarchy->setMultiSelectEnabled(true);
    hierarchy->setBounds(0, 0, 200, 300);
    inspector = std::make_unique<InspectorPanel>();
    inspector->setBounds(0, 0, 260, 500);
    EditorPanels::SetHierarchy(hierarchy.get());
    EditorPanels::SetInspector(inspector.get());
    log = std::make_unique<LogCapture>();  // what the set-up logged is not the test's
  }
  void TearDown() override
  {
    EditorPanels::Clear();
    inspector.reset();
    hierarchy->setRootItem(nullptr);
    root.reset();
    hierarchy.reset();
    DeferredCallQueue::Clear();
    ClearStateStack();
    ComponentRegistry::ResetForTests();
    log.reset();
  }

  static BlankState* PushState(const std::string& name)
  {
    auto* s = new BlankState();
    s->name = name;
    GSM::GetInstance()->PushState(s);
    s->active = true;
    return s;
  }
  static GameObject* Make(const std::string& name) { return ObjectFactory::GetInstance()->CreateGameObject(name); }

  // The rows' names in display order.
  std::vector<std::string> RowNames() const
  {
    std::vector<std::string> names;
    for (int i = 0; i < root->getNumSubItems(); ++i)
      names.push_back(static_cast<HierarchyTreeItem*>(root->getSubItem(i))->mName.toStdString());
    return names;
  }
  // The row of `object`, null when it has none.
  HierarchyTreeItem* RowOf(const GameObject* object)
  {
    for (HierarchyTreeItem* row : hierarchy->mRows)
      if (row->mGameObject == object)
        return row;
    return nullptr;
  }
  // Selects the row of `object` (adding to the selection).
  void Select(const GameObject* object)
  {
    for (HierarchyTreeItem* row : hierarchy->mRows)
      if (row->mGameObject == object)
        row->setSelected(true, false);
  }

  std::unique_ptr<LogCapture> log;
  BlankState* state = nullptr;
  std::unique_ptr<HierarchyPanel> hierarchy;
  std::unique_ptr<HierarchyTreeItem> root;
  std::unique_ptr<InspectorPanel> inspector;
};
