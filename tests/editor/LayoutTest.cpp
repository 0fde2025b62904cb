// Layouts share their width or height among their children by fixed shares.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "editor/LayoutHorizontal.h"
#include "editor/LayoutVertical.h"

namespace
{
using Rect = juce::Rectangle<int>;

// A child that reports its own deletion, in order.
struct Probe : juce::Component
{
  Probe(std::vector<int>* deleted, int id) : mDeleted(deleted), mId(id) {}
  ~Probe() override
  {
    if (mDeleted)
      mDeleted->push_back(mId);
  }
  std::vector<int>* mDeleted;
  int mId;
};

struct Case
{
  const char* what;
  bool horizontal;
  bool fromStart;
  int width, height;
  std::vector<float> shares;   // a negative share adds a null child
  std::vector<Rect> expected;  // of the real children, in order
};

// Builds the layout a case describes, adds its children in order and reads back where they ended
// up; the bounds are copied out before returning because `layout` is destroyed at the end of this
// function, and the last tests show a layout deletes its children with it.
std::vector<Rect> Place(const Case& c)
{
  std::vector<Probe*> children;
  std::unique_ptr<juce::Component> layout;
  // AddChild belongs to the two concrete layouts, not to juce::Component, so the held pointer is
  // cast to whichever type the case built.
  auto add = [&](juce::Component* child, float share) {
    if (c.horizontal)
      static_cast<LayoutHorizontal*>(layout.get())->AddChild(child, share);
    else
      static_cast<LayoutVertical*>(layout.get())->AddChild(child, share);
  };
  // Only the horizontal layout takes `fromStart`; a vertical layout is always built the same way,
  // so the flag is ignored for vertical cases.
  if (c.horizontal)
    layout = std::make_unique<LayoutHorizontal>(c.fromStart);
  else
    layout = std::make_unique<LayoutVertical>();
  for (float share : c.shares)
  {
    // The 0.5 passed for a null child never shows in the results: with {-1, 0.3, -1, 0.3} on a
    // width of 100, the real children get 0..30 and 30..60, so the null entries take no room.
    if (share < 0)
    {
      add(nullptr, 0.5f);
      continue;
    }
    children.push_back(new Probe(nullptr, 0));
    add(children.back(), share);
  }
  // Setting the bounds is what places the children; adding them does not lay out, as the second
  // test checks.
  layout->setBounds(0, 0, c.width, c.height);
  std::vector<Rect> placed;
  for (Probe* child : children)
    placed.push_back(child->getBounds());
  return placed;
}

TEST(Layout, ChildrenGetTheirSharesCutAtTheFarEdge)
{
  // Traced for 999 wide from the right: 0.8 * 999 = 799.2 gives 799 and 0.2 * 999 = 199.8 gives
  // 199; placed from the right edge, the second child takes 800..999 and the first takes 1..800,
  // so column 0 stays empty.
  const Case cases[] = {
      {"from the right, 1000 wide", true, false, 1000, 40, {0.8f, 0.2f}, {{0, 0, 800, 40}, {800, 0, 200, 40}}},
      {"from the right, 999 wide: column 0 stays empty",
       true,
       false,
       999,
       40,
       {0.8f, 0.2f},
       {{1, 0, 799, 40}, {800, 0, 199, 40}}},
      {"from the left, odd width", true, true, 101, 40, {0.5f, 0.5f}, {{0, 0, 50, 40}, {50, 0, 50, 40}}},
      {"from the left, over-full: cut, then empty",
       true,
       true,
       100,
       40,
       {0.7f, 0.7f, 0.7f},
       {{0, 0, 70, 40}, {70, 0, 30, 40}, {0, 0, 0, 0}}},
      {"vertical, one child of share 1", false, true, 120, 600, {1.0f}, {{0, 0, 120, 600}}},
      {"vertical, tiny shares in float, then the rest cut",
       false,
       true,
       120,
       600,
       {0.01f, 0.01f, 0.01f, 1.0f},
       {{0, 0, 120, 6}, {0, 6, 120, 6}, {0, 12, 120, 6}, {0, 18, 120, 582}}},
      // A first child wider than the layout, from the right: cut at the left
      // edge instead of vanishing.
      {"from the right, child wider than the layout", true, false, 100, 40, {1.5f}, {{0, 0, 100, 40}}},
      {"from the right, the second child left with nothing",
       true,
       false,
       100,
       40,
       {0.5f, 1.0f},
       {{0, 0, 0, 0}, {0, 0, 100, 40}}},
      // Null children are kept in the list but take no place.
      {"null children are skipped", true, true, 100, 40, {-1, 0.3f, -1, 0.3f}, {{0, 0, 30, 40}, {30, 0, 30, 40}}},
      {"null children are skipped from the right",
       true,
       false,
       100,
       40,
       {0.3f, -1, 0.3f, -1},
       {{40, 0, 30, 40}, {70, 0, 30, 40}}},
      {"vertical null children are skipped", false, true, 10, 100, {-1, 0.5f}, {{0, 0, 10, 50}}},
  };
  // The case's text is streamed into the failure message so that a failing entry in the table can
  // be identified.
  for (const Case& c : cases)
    EXPECT_EQ(Place(c), c.expected) << c.what;
}

TEST(Layout, ChildrenAreShownOnTopAndDeletedWithTheLayoutInOrder)
{
  // The probes push their ids here as they are destroyed, so the vector records the order of
  // deletion.
  std::vector<int> deleted;
  {
    LayoutVertical layout;
    auto* first = new Probe(&deleted, 1);
    auto* second = new Probe(&deleted, 2);
    layout.AddChild(first, 0.5f);
    // The null child counts in mChildren, making its size 3, but it is not a JUCE child component,
    // so `second` sits at child index 1.
    layout.AddChild(nullptr, 0.1f);
    layout.AddChild(second, 0.5f);
    EXPECT_EQ(layout.mChildren.size(), 3);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->getParentComponent(), &layout);
    EXPECT_EQ(layout.getIndexOfChildComponent(second), 1);  // the last added is on top
    EXPECT_EQ(second->getBounds(), Rect());                 // adding does not lay out
    // On a height of 10 with shares 0.5, 0.1 (null) and 0.5: the first child gets 0..5, the null
    // child gets nothing, and the second gets 5..10.
    layout.setBounds(0, 0, 10, 10);
    EXPECT_EQ(second->getBounds(), Rect(0, 5, 10, 5));
  }
  // Both probes are deleted with the layout, in the order they were added; the null entry deletes
  // nothing.
  EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
}

TEST(Layout, WhatTheSharesLeaveShowsThePanelColour)
{
  LayoutHorizontal layout(true);
  layout.setBounds(0, 0, 40, 20);  // no children: nothing to place
  auto* child = new juce::Component();
  layout.AddChild(child, 0.5f);
  // The layout already has its 40 x 20 bounds from before the child was added, so resized() is
  // called directly to place the child.
  layout.resized();
  EXPECT_EQ(child->getBounds(), Rect(0, 0, 20, 20));
  const juce::Image image = layout.createComponentSnapshot(layout.getLocalBounds(), true, 1.0f);
  // x = 30 lies to the right of the child's 20 columns, so this pixel is painted by the layout
  // itself rather than by the child.
  EXPECT_EQ(image.getPixelAt(30, 10).getARGB(), 0xff353535u);
}
}  // namespace
