/*
 * Checks that a CPhysics component and its collision shapes survive a round trip through the XML
 * archive. Body builds a GameObject whose transform and physics members are set away from their
 * defaults. Each test writes it with WriteArchive, reads it into a fresh GameObject through
 * ReadBody under a LoadSession, compares members, and then deletes the components by hand with
 * FreeComponents. The cases cover member order, reading files recorded at older or newer class
 * versions through AsVersion, the Box, Circle, GenericShape and OBB shapes, one shape referenced
 * from two bodies, and the state machine controller's archive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SchemaTestSupport.h"
#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "persistence/LoadSession.h"
#include "persistence/ObjectArchives.h"
#include "persistence/schema/CPhysicsArchive.h"
#include "persistence/schema/CStateMachineControllerArchive.h"
#include "physics/GenericShape.h"

namespace
{

using Names = std::vector<std::string>;

// The element names expected directly under the physics item, in written order: the "Component"
// base part, then 37 members, 38 names in all.
const Names kPhysics = {
    "Component",       "mInertia",           "mMass",          "mFriction",      "mDampingX",      "mDampingY",
    "mRotation",       "mRestitution",       "mAngVelocity",   "mPosition",      "mPrevPosition",  "mVelocity",
    "mAcceleration",   "mAccumulatedForce",  "mAngAccel",      "mAngPos",        "mMotion",        "mI_Mass",
    "mInveInertia",    "mPreRotation",       "mIsCollision",   "mIsForceActive", "mIsActive",      "mIsStatic",
    "mIsControl",      "mIsSleep",           "mCollisionData", "mDampingRot",    "mIsTriggered",   "mWidthScale",
    "mHeightScale",    "mCollisionShapeInt", "mIsJoint",       "mOffsetCenterX", "mOffsetCenterY", "mIsGravityOn",
    "mIsMovingStatic", "mCollisionID"};

// Deletes every component the object holds and then empties both containers and the transform
// pointer, so that no member of the object still points at a component freed here.
void FreeComponents(GameObject& g)
{
  for (Component* c : g.mComponents)
    delete c;
  g.mComponents.clear();
  g.mComponentLookupTable.clear();
  g.transform = nullptr;
}

// An object with a transform and a body whose members all differ from their defaults.
struct Body
{
  GameObject object{"Crate", nullptr, true};
  // Allocated here but owned by the object once AddComponent runs; the destructor frees it through
  // FreeComponents.
  CPhysics* physics = new CPhysics();

  Body()
  {
    object.transform->position = {3.0f, 4.0f, 0.0f};
    object.transform->scale = {-2.0f, 6.0f, 1.0f};
    // Defaults are applied before the assignments below, so those assignments are not overwritten
    // and every other member keeps its default.
    physics->SetDefaults();
    object.AddComponent(physics, false, "CPhysics");
    physics->mMass = 5.0f;
    physics->mI_Mass = 0.2f;
    physics->mDampingRot = 0.5f;
    physics->mIsTriggered = true;
    physics->mWidthScale = 2.0f;
    physics->mCollisionShapeInt = 2;
    physics->mIsJoint = true;
    physics->mOffsetCenterX = 0.25f;
    physics->mIsGravityOn = false;
    physics->mIsMovingStatic = true;
    physics->mCollisionID = 4;
    physics->mVelocity = Vector4(1.0f, 2.0f, 0.0f, 0.0f);
    // Matches the transform's position (3, 4), which the Box test uses to derive corners.
    physics->mPosition = Point4(3.0f, 4.0f, 0.0f, 1.0f);
    // Set away from its read-back value of 1 so the round trip shows it is not archived.
    physics->dtScale = 2.0f;
  }
  ~Body() { FreeComponents(object); }
};

// Reads an archive into an existing object. The LoadSession spans the whole read, with the target
// kept in it. The body is then looked up under the key "CPhysics", and the callers assert that the
// result is not null.
CPhysics* ReadBody(const std::string& text, GameObject& into)
{
  LoadSession session;
  session.Keep(&into);
  ReadArchive(text, "dormantObject", into);
  return static_cast<CPhysics*>(into.mComponentLookupTable["CPhysics"]);
}

class PhysicsArchiveTest : public ::testing::Test
{
protected:
  // Starting the capture per test means ArchiveErrors sees only lines logged by this test.
  void SetUp() override { StartLogCapture(); }
};

TEST_F(PhysicsArchiveTest, BodyWritesItsThirtySevenMembersAndReadsThemBack)
{
  Body body;
  const std::string text = WriteArchive("g", body.object);
  // The physics class goes out at version 9 with object tracking on.
  EXPECT_NE(text.find("class_name=\"CPhysics\" tracking_level=\"1\" version=\"9\""), std::string::npos);
  // The physics item's own children: the first item of the list is the transform's reference.
  const Names depth = NamesAtDepth(text, 4);
  const auto first = std::find(depth.begin(), depth.end(), "mInertia");
  // The match must not be the first name, so first - 1 is a valid iterator for the range below.
  ASSERT_NE(first, depth.begin());
  // Takes the name before "mInertia" (the Component base part) plus 37 more and compares all 38
  // against the expected order.
  EXPECT_EQ(Names(first - 1, first + 37), kPhysics);

  GameObject read;
  CPhysics* physics = ReadBody(text, read);
  ASSERT_NE(physics, nullptr);
  EXPECT_EQ(physics->mMass, 5.0f);
  EXPECT_EQ(physics->mI_Mass, 0.2f);
  EXPECT_EQ(physics->mDampingRot, 0.5f);
  EXPECT_TRUE(physics->mIsTriggered);
  EXPECT_EQ(physics->mCollisionShapeInt, 2);
  EXPECT_TRUE(physics->mIsJoint);
  EXPECT_EQ(physics->mOffsetCenterX, 0.25f);
  EXPECT_FALSE(physics->mIsGravityOn);
  EXPECT_TRUE(physics->mIsMovingStatic);
  EXPECT_EQ(physics->mCollisionID, 4);
  EXPECT_EQ(physics->mVelocity[1], 2.0f);
  EXPECT_EQ(physics->dtScale, 1.0f) << "not archived";
  EXPECT_EQ(physics->mCollisionData, nullptr) << "written without a shape, read without one";
  EXPECT_TRUE(ArchiveErrors().empty());
  FreeComponents(read);
}

TEST_F(PhysicsArchiveTest, OlderAndNewerVersionsReadWhatTheyHold)
{
  Body body;
  const std::string text = WriteArchive("g", body.object);
  struct Case
  {
    unsigned version;
    Names dropped;
  };
  // Version 1 drops everything added from version 2 on, and version 5 drops what version 9 added.
  // Version 10 is newer than the written 9 and drops nothing, so every member must still read.
  const Case cases[] = {
      {1,
       {"mDampingRot", "mIsTriggered", "mWidthScale", "mHeightScale", "mCollisionShapeInt", "mIsJoint",
        "mOffsetCenterX", "mOffsetCenterY", "mIsGravityOn", "mIsMovingStatic", "mCollisionID"}},
      {5, {"mOffsetCenterX", "mOffsetCenterY", "mIsGravityOn", "mIsMovingStatic", "mCollisionID"}},
      {10, {}},
  };
  for (const Case& c : cases)
  {
    GameObject read;
    CPhysics* physics = ReadBody(AsVersion(text, "CPhysics", c.version, c.dropped), read);
    ASSERT_NE(physics, nullptr) << c.version;
    // A member is read only when the file's version reaches the version that added it; otherwise
    // it keeps its default. For version 5: v2 and v5 are true and v9 is false, so mDampingRot is
    // 0.5, mIsJoint is true, mOffsetCenterX is 0, mIsGravityOn is true and mCollisionID is 0.
    const bool v2 = c.version >= 2, v5 = c.version >= 5, v9 = c.version >= 9;
    EXPECT_EQ(physics->mMass, 5.0f) << c.version;
    EXPECT_EQ(physics->mDampingRot, v2 ? 0.5f : 0.99f) << c.version;
    EXPECT_EQ(physics->mIsTriggered, v2) << c.version;
    EXPECT_EQ(physics->mWidthScale, v2 ? 2.0f : 1.0f) << c.version;
    EXPECT_EQ(physics->mCollisionShapeInt, v2 ? 2 : 1) << c.version;
    EXPECT_EQ(physics->mIsJoint, v5) << c.version;
    EXPECT_EQ(physics->mOffsetCenterX, v9 ? 0.25f : 0.0f) << c.version;
    EXPECT_EQ(physics->mIsGravityOn, !v9) << c.version;
    EXPECT_EQ(physics->mIsMovingStatic, v9) << c.version;
    EXPECT_EQ(physics->mCollisionID, v9 ? 4 : 0) << c.version;
    FreeComponents(read);
  }
  // Checked once after all cases, so an error logged by any version fails the test.
  EXPECT_TRUE(ArchiveErrors().empty());
}

TEST_F(PhysicsArchiveTest, ShapesReadBackAndRefreshFromTheirOwner)
{
  Body body;
  // The box takes the body as its back-pointer. Its corners are set to values that the read
  // replaces in x and y.
  Box* box = new Box(body.physics);
  box->max = {10.0f, 10.0f, 7.0f};
  box->min = {-10.0f, -10.0f, -7.0f};
  body.physics->mCollisionData = box;
  std::string text = WriteArchive("g", body.object);
  EXPECT_NE(text.find("class_name=\"Box\""), std::string::npos);
  // Two arrays of three, one for max and one for min.
  EXPECT_EQ(CountOf(text, "<count>3</count>"), 2u) << "corners as arrays of three";

  GameObject read;
  // The first stored id is changed to 1 to show that the reader keeps the id found in the file.
  CPhysics* physics = ReadBody(ReplaceOnce(text, "<id>3</id>", "<id>1</id>"), read);
  ASSERT_NE(physics, nullptr);
  Box* readBox = dynamic_cast<Box*>(physics->mCollisionData);
  ASSERT_NE(readBox, nullptr);
  EXPECT_EQ(readBox->cphysics, physics) << "the back-pointer is the body being read";
  EXPECT_EQ(readBox->id, 1) << "a stored id stays as read";
  EXPECT_EQ(readBox->max.z, 7.0f) << "z as the file says";
  // Worked example: position x is 3 and |scale x| / 2 = |-2| / 2 = 1, so max.x = 3 + 1 = 4.
  // Likewise min.y = 4 - 6 / 2 = 1.
  EXPECT_EQ(readBox->max.x, 4.0f) << "x and y from the owner: position + |scale| / 2";
  EXPECT_EQ(readBox->min.y, 1.0f);
  FreeComponents(read);

  // A circle's radius follows the owner's scale, whatever the file held.
  delete body.physics->mCollisionData;
  Circle* circle = new Circle(body.physics);
  // A radius far from the expected 1 shows the file's value is not what the read keeps.
  circle->mRadius = 99.0f;
  body.physics->mCollisionData = circle;
  text = WriteArchive("g", body.object);
  GameObject readCircle;
  physics = ReadBody(text, readCircle);
  ASSERT_NE(physics, nullptr);
  Circle* readShape = dynamic_cast<Circle*>(physics->mCollisionData);
  ASSERT_NE(readShape, nullptr);
  EXPECT_EQ(readShape->mRadius, 1.0f);
  FreeComponents(readCircle);
}

TEST_F(PhysicsArchiveTest, GenericShapeIsWrittenAsNoShapeAndTheObjectStillReads)
{
  Body body;
  // A GenericShape is archived as a null pointer (class_id -1), and the members after it, such as
  // mCollisionID, are still written.
  body.physics->mCollisionData = new GenericShape(body.physics);
  const std::string text = WriteArchive("g", body.object);
  EXPECT_TRUE(ArchiveErrors().empty());
  EXPECT_NE(text.find("<mCollisionData class_id=\"-1\"></mCollisionData>"), std::string::npos);
  EXPECT_NE(text.find("<mCollisionID>4</mCollisionID>"), std::string::npos);

  GameObject read;
  CPhysics* physics = ReadBody(text, read);
  ASSERT_NE(physics, nullptr);
  EXPECT_EQ(physics->mCollisionData, nullptr);
  EXPECT_EQ(physics->mCollisionID, 4);
  EXPECT_TRUE(ArchiveErrors().empty());
  FreeComponents(read);
}

TEST_F(PhysicsArchiveTest, TwoBodiesShareTheShapeClassButNotTheirShapes)
{
  Body first, second;
  first.physics->mCollisionData = new OBB(first.physics);
  second.physics->mCollisionData = new OBB(second.physics);
  std::ostringstream out;
  {
    // Writing directly with the library here, not through WriteArchive, so the exports must be
    // registered first.
    RegisterArchiveExports();
    boost::archive::xml_oarchive ar(out);
    ar << boost::serialization::make_nvp("a", first.object);
    ar << boost::serialization::make_nvp("b", second.object);
  }
  const std::string text = out.str();
  // The OBB class information is written only for the first shape; the second shape refers back to
  // it with class_id_reference.
  EXPECT_EQ(CountOf(text, "class_name=\"OBB\""), 1u);
  EXPECT_EQ(CountOf(text, "<CollisionShape "), 1u) << "the base part's class information stands once";
  // Finds the second mCollisionData element by searching again after the first.
  const size_t secondShape = text.find("<mCollisionData", text.find("<mCollisionData") + 1);
  EXPECT_NE(text.find("class_id_reference", secondShape), std::string::npos);

  // A damaged file names the first body's shape from the second body too.
  delete second.physics->mCollisionData;
  // Pointing the second body at the first body's shape makes the archive write an object reference
  // instead of a second shape.
  second.physics->mCollisionData = first.physics->mCollisionData;
  std::ostringstream shared;
  {
    boost::archive::xml_oarchive ar(shared);
    ar << boost::serialization::make_nvp("a", first.object);
    ar << boost::serialization::make_nvp("b", second.object);
  }
  // Cleared immediately after writing so that the second Body's destructor does not delete the
  // first body's shape a second time.
  second.physics->mCollisionData = nullptr;
  const std::string damaged = shared.str();
  const size_t sharedAt = damaged.find("<mCollisionData", damaged.find("<mCollisionData") + 1);
  // Confirms the damaged text really holds an object_id_reference on the second body's start tag
  // before reading it.
  ASSERT_NE(damaged.substr(sharedAt, damaged.find('>', sharedAt) - sharedAt).find("object_id_reference"),
            std::string::npos);
  std::istringstream in(damaged);
  boost::archive::xml_iarchive ar(in);
  GameObject a, b;
  {
    // One session spans both reads so that both target objects are kept while the reference is
    // resolved.
    LoadSession session;
    session.Keep(&a);
    session.Keep(&b);
    ar >> boost::serialization::make_nvp("a", a);
    ar >> boost::serialization::make_nvp("b", b);
  }
  auto* bodyA = static_cast<CPhysics*>(a.mComponentLookupTable["CPhysics"]);
  auto* bodyB = static_cast<CPhysics*>(b.mComponentLookupTable["CPhysics"]);
  ASSERT_NE(bodyA, nullptr);
  ASSERT_NE(bodyB, nullptr);
  EXPECT_NE(dynamic_cast<OBB*>(bodyA->mCollisionData), nullptr);
  EXPECT_EQ(bodyA->mCollisionData->cphysics, bodyA);
  // b's shape is only checked to differ from a's; nothing else about it is asserted.
  EXPECT_NE(bodyB->mCollisionData, bodyA->mCollisionData) << "one shape is never owned twice";
  FreeComponents(a);
  FreeComponents(b);
}

TEST_F(PhysicsArchiveTest, StateMachineControllerKeepsOnlyItsComponentPart)
{
  // Written through a Component pointer so that the archive stores it polymorphically under its
  // class name.
  CStateMachineController controller;
  controller.SetDefaults();
  Component* pointer = &controller;
  const std::string text = WriteArchive("c", pointer);
  // Only the Component base part is written; the controller adds no members of its own.
  EXPECT_EQ(NamesAtDepth(text, 2), Names{"Component"});
  EXPECT_NE(text.find("class_name=\"CStateMachineController\" tracking_level=\"1\" version=\"1\""), std::string::npos);
  Component* read = nullptr;
  ReadArchive(text, "c", read);
  // The read allocates a new controller; the unique_ptr owns it for the rest of the test.
  std::unique_ptr<Component> owned(read);
  auto* typed = dynamic_cast<CStateMachineController*>(read);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->myType, "CStateMachineController");
  // Running state and current state are not read from the file; they come out as true and null.
  EXPECT_TRUE(typed->mIsRunning);
  EXPECT_EQ(typed->mCurrentState, nullptr);
}

}  // namespace
