// Game objects, components and transforms through an archive: element names
// and versions, the transform written before the component list, references
// back to one object, older versions and the component defaults.

#include <gtest/gtest.h>

#include "ArchiveProbe.h"
#include "ArchiveTestSupport.h"
#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "persistence/LoadSession.h"
#include "persistence/ObjectArchives.h"

namespace
{
// Objects built outside a level own their components only by convention.
void FreeComponents(GameObject& g)
{
  for (Component* c : g.mComponents)
    delete c;
  g.mComponents.clear();
  g.mComponentLookupTable.clear();
  g.transform = nullptr;
}

struct Source
{
  GameObject object{"Hero", nullptr, true};
  ArchiveProbe* probe = new ArchiveProbe();
  Source()
  {
    object.transform->position = {1.5f, -2.0f, 3.0f};
    object.transform->scale = {2.0f, 4.0f, 1.0f};
    object.transform->rotation = {0.0f, 0.0f, 0.5f};
    object.transform->Update();
    object.as_ref_count = 5;
    probe->value = 42;
    probe->enabled = false;
    object.AddComponent(probe, false, "ArchiveProbe");
  }
  ~Source() { FreeComponents(object); }
};

// Reads a game object as the prefab reader does, settled as its only root.
void ReadObject(const std::string& text, GameObject& into)
{
  LoadSession session;
  session.Keep(&into);
  ReadXml(text, "anyName", into);
}
}  // namespace

using ObjectArchiveTest = ArchiveTest;

TEST_F(ObjectArchiveTest, ObjectWritesElementsInOrderWithClassVersions)
{
  Source src;
  std::string text = WriteXml("g", src.object);
  EXPECT_NE(text.find("<g class_id=\"0\" tracking_level=\"1\" version=\"3\" object_id=\"_0\">"), std::string::npos)
      << text;
  const char* order[] = {"<IRegisterable",
                         "<as_ref_count>5<",
                         "<mName>Hero<",
                         "<transform",
                         "<Component",
                         "<enabled>1<",
                         "<gameObject",
                         "<myType>CTransform<",
                         "<position",
                         "<scale",
                         "<rotation",
                         "<mDirection",
                         "<mScale",
                         "<mRotation",
                         "<mWorld",
                         "<mComponents",
                         "class_name=\"ArchiveProbe\"",
                         "<value>42<",
                         "<mComponentLookupTable",
                         "<mParent",
                         "<isManaged>1<"};
  size_t at = 0;
  for (const char* tag : order)
  {
    size_t next = text.find(tag, at);
    ASSERT_NE(next, std::string::npos) << tag << " missing or out of order";
    at = next;
  }
  // IRegisterable 1, CTransform 1, Component 3: each at its first element.
  EXPECT_NE(text.find("<IRegisterable class_id=\"1\" tracking_level=\"0\" version=\"1\">"), std::string::npos);
  EXPECT_NE(text.find("<transform class_id=\"2\" tracking_level=\"1\" version=\"1\" object_id=\"_1\">"),
            std::string::npos);
  EXPECT_NE(text.find("<Component class_id=\"3\" tracking_level=\"0\" version=\"3\">"), std::string::npos);
  // The component list holds the transform as a reference, the look-up table only references.
  EXPECT_NE(text.find("object_id_reference=\"_1\""), std::string::npos);
}

TEST_F(ObjectArchiveTest, ObjectRoundTripsWithOneTransformReferencedThrice)
{
  Source src;
  GameObject back;
  ReadObject(WriteXml("g", src.object), back);
  EXPECT_EQ(back.mName, "Hero");
  EXPECT_EQ(back.as_ref_count, 5);
  EXPECT_EQ(back.mID, 4294967295u);  // ids are never archived
  EXPECT_TRUE(back.isManaged);
  EXPECT_EQ(back.mParent, nullptr);
  ASSERT_EQ(back.mComponents.size(), 2u);
  ASSERT_NE(back.transform, nullptr);
  EXPECT_EQ(back.mComponents[0], back.transform);
  EXPECT_EQ(back.mComponentLookupTable.at("CTransform"), back.transform);
  EXPECT_EQ(back.transform->gameObject, &back);
  EXPECT_EQ(back.transform->myType, "CTransform");
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ((&back.transform->position.x)[i], (&src.object.transform->position.x)[i]);
    EXPECT_EQ((&back.transform->scale.x)[i], (&src.object.transform->scale.x)[i]);
    EXPECT_EQ((&back.transform->rotation.x)[i], (&src.object.transform->rotation.x)[i]);
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(back.transform->mWorld.m[r][c], src.object.transform->mWorld.m[r][c]);

  auto* probe = dynamic_cast<ArchiveProbe*>(back.mComponents[1]);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(back.mComponentLookupTable.at("ArchiveProbe"), probe);
  EXPECT_EQ(probe->value, 42);
  EXPECT_FALSE(probe->enabled);  // a disabled component stays disabled
  EXPECT_EQ(probe->defaultsRun, 1);
  EXPECT_EQ(probe->initialised, 0);  // starting is the reader's business
  FreeComponents(back);
}

// Members a gate leaves out keep the defaults the component part set.
TEST_F(ObjectArchiveTest, OlderVersionsReadWithDefaults)
{
  Source src;
  std::string text = WriteXml("g", src.object);

  // Game object version 1: no parent, no managed flag.
  std::string v1 = Edit(text, "version=\"3\" object_id=\"_0\"", "version=\"1\" object_id=\"_0\"");
  v1 = v1.substr(0, v1.find("<mParent")) + "</g>\n</boost_serialization>\n";
  src.object.isManaged = false;
  GameObject a;
  a.isManaged = true;
  ReadObject(v1, a);
  EXPECT_TRUE(a.isManaged);
  EXPECT_EQ(a.mParent, nullptr);
  EXPECT_EQ(a.mComponents.size(), 2u);
  EXPECT_EQ(GetLogHistory().size(), 0u);
  FreeComponents(a);

  // Component version 2 (no "myType") and a probe of version 0 (no "value").
  std::string v2 = Edit(text, "<Component class_id=\"3\" tracking_level=\"0\" version=\"3\">",
                        "<Component class_id=\"3\" tracking_level=\"0\" version=\"2\">");
  v2 = Edit(v2, "<myType>CTransform</myType>", "");
  v2 = Edit(v2, "<myType>ArchiveProbe</myType>", "");
  v2 = Edit(v2, "<value>42</value>", "");
  size_t probeClass = v2.find("class_name=\"ArchiveProbe\"");
  v2.replace(v2.find("version=\"1\"", probeClass), 11, "version=\"0\"");
  GameObject b;
  ReadObject(v2, b);
  ASSERT_EQ(b.mComponents.size(), 2u);
  EXPECT_EQ(b.transform->myType, "CTransform");
  auto* probe = static_cast<ArchiveProbe*>(b.mComponents[1]);
  EXPECT_EQ(probe->myType, "ArchiveProbe");
  EXPECT_EQ(probe->value, 7);
  EXPECT_EQ(GetLogHistory().size(), 0u);
  FreeComponents(b);
}

TEST_F(ObjectArchiveTest, ReadTypeNameAlwaysBecomesTheClassName)
{
  Source src;
  std::string text = Edit(WriteXml("g", src.object), "<myType>ArchiveProbe</myType>", "<myType>Other</myType>");
  GameObject back;
  ReadObject(text, back);
  EXPECT_EQ(back.mComponents.at(1)->myType, "ArchiveProbe");
  FreeComponents(back);
}

// A later class version is read with its own number: every "from" gate holds.
TEST_F(ObjectArchiveTest, LaterVersionIsReadWithItsNumber)
{
  Source src;
  std::string text =
      Edit(WriteXml("g", src.object), "version=\"3\" object_id=\"_0\"", "version=\"9\" object_id=\"_0\"");
  GameObject back;
  ReadObject(text, back);
  EXPECT_EQ(back.mName, "Hero");
  EXPECT_EQ(back.mComponents.size(), 2u);
  EXPECT_EQ(GetLogHistory().size(), 0u);
  FreeComponents(back);
}
