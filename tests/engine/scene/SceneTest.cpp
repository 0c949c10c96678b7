/*
 * Checks the scene tree from outside: activation, lookups, copying, destruction, lifecycle order
 * and transforms. Probe components write their lifecycle calls into a log owned by the fixture, so
 * a test can compare a whole sequence of calls in order. Awake shows up in that log without a
 * frame being run, while Start, Update and deferred destruction need world.Step. Tests that care
 * only about later calls therefore clear the log first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine/MiniWorld.hpp"

namespace {

using engine::GameObject;
using engine::Ref;

// Records the lifecycle calls of every instance into one shared log.
struct Probe final : engine::BehaviourOf<Probe> {
  static constexpr std::string_view kTypeName = "Probe";
  // Static because copies made by Instantiate must report to the same place as probes made by
  // hand. Null means that nothing is recorded.
  static inline std::vector<std::string>* log = nullptr;
  std::string label = "probe";
  int value = 0;

  Probe() = default;
  explicit Probe(std::string name) : label(std::move(name)) {}

  void Say(const char* what) {
    // Probes may run lifecycle calls while no test log is set, as after TearDown, so the pointer
    // is checked on each call.
    if (log) log->push_back(label + "." + what);
  }
  void Awake() override { Say("Awake"); }
  void Start() override { Say("Start"); }
  void Update() override { Say("Update"); }
  void OnDestroy() override { Say("OnDestroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { Probe::log = &log; }
  // The fixture's members are destroyed after TearDown, so any OnDestroy caused by tearing down
  // the world finds a null log and is dropped.
  void TearDown() override { Probe::log = nullptr; }

  GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    return world.scene.CreateObject(name, parent);
  }
  Probe* AddProbe(GameObject* object, std::string label) {
    return object->AddComponent<Probe>(std::move(label));
  }

  std::vector<std::string> log;
  enginetest::MiniWorld world;
};

TEST_F(SceneTest, HiddenParentHidesDescendantsButKeepsTheirOwnFlag) {
  auto* panel = Make("Panel");
  auto* button = Make("Button", panel);
  panel->SetActive(false);
  // ActiveSelf reads the object's own flag, which hiding the parent leaves alone;
  // ActiveInHierarchy also depends on the ancestors. That is why showing the panel again needs no
  // call on the button.
  EXPECT_TRUE(button->ActiveSelf());
  EXPECT_FALSE(button->ActiveInHierarchy());
  panel->SetActive(true);
  EXPECT_TRUE(button->ActiveInHierarchy());
}

TEST_F(SceneTest, LookupsByNamePathAndTag) {
  auto* canvas = Make("Canvas");
  auto* safe = Make("SafeArea", canvas);
  auto* name = Make("UseName", safe);
  auto* hiddenPanel = Make("Hidden", canvas);
  auto* hiddenCell = Make("Cell", hiddenPanel);
  auto* shownCell = Make("Cell", canvas);
  hiddenCell->SetTag("EmptyCell");
  shownCell->SetTag("EmptyCell");
  hiddenPanel->SetActive(false);

  // A path given to an object starts below that object, whereas FindPath on the scene starts with
  // the root's own name. Scene Find takes a bare name and reaches any depth tried here, such as
  // UseName two levels down.
  EXPECT_EQ(canvas->Find("SafeArea/UseName"), name);
  EXPECT_EQ(world.scene.FindPath("Canvas/SafeArea/UseName"), name);
  EXPECT_EQ(world.scene.Find("UseName"), name);
  EXPECT_EQ(world.scene.Find("Hidden"), hiddenPanel) << "name lookup includes hidden objects";
  // Tag search skips the hidden cell even though it comes first in tree order.
  EXPECT_EQ(world.scene.FindWithTag("EmptyCell"), shownCell);
  EXPECT_EQ(world.scene.FindAllWithTag("EmptyCell"), std::vector<GameObject*>{shownCell});

  // The misses break at different points: the last segment, the first one, a step below a leaf,
  // and paths with no name in them.
  for (const char* missing : {"SafeArea/Nope", "Nope", "SafeArea/UseName/Deeper", "", "/"}) {
    EXPECT_EQ(canvas->Find(missing), nullptr) << missing;
  }
  EXPECT_EQ(world.scene.Find("Nope"), nullptr);
  EXPECT_EQ(world.scene.FindWithTag("PlayerOne"), nullptr);
  EXPECT_EQ(world.scene.FindPath("Canvas/Nope"), nullptr);
}

TEST_F(SceneTest, FindObjectOfTypeRespectsActivation) {
  auto* hidden = Make("Hidden");
  AddProbe(hidden, "p");
  hidden->SetActive(false);
  // Inactive objects are skipped unless the argument is true, so the same probe is missed by one
  // call and found by the other.
  EXPECT_EQ(world.scene.FindObjectOfType<Probe>(), nullptr);
  EXPECT_NE(world.scene.FindObjectOfType<Probe>(true), nullptr);
}

TEST_F(SceneTest, InstantiateCopiesTreeAndComponentsIndependently) {
  GameObject original("Cell");  // a template: not in the scene
  original.SetTag("EmptyCell");
  original.transform.localScale = {2.f, 3.f, 1.f};
  auto* p = original.AddComponent<Probe>();
  p->label = "tmpl";
  p->value = 7;
  original.AddChild(std::make_unique<GameObject>("Letter"))->SetActive(false);

  EXPECT_TRUE(log.empty()) << "nothing of a template runs";
  auto* board = Make("Board");
  // Position and rotation come from the arguments, while the scale stays as the template had it.
  auto* copy = world.scene.Instantiate(original, board, {1.f, 2.f, 0.f}, 45.f);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), board);
  EXPECT_EQ(copy->Tag(), "EmptyCell");
  EXPECT_EQ(copy->transform.localScale, (engine::Vec3{2.f, 3.f, 1.f}));
  EXPECT_EQ(copy->transform.localPosition, (engine::Vec3{1.f, 2.f, 0.f}));
  auto* cp = copy->GetComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_NE(cp, p);
  EXPECT_EQ(cp->value, 7);
  ASSERT_NE(copy->Find("Letter"), nullptr);
  EXPECT_FALSE(copy->Find("Letter")->ActiveSelf());
  EXPECT_EQ(copy->Find("Letter")->GetScene(), &world.scene);
  EXPECT_EQ(&cp->Owner(), copy);
  cp->value = 9;
  EXPECT_EQ(p->value, 7) << "the copy does not share state with the template";
  // The single entry comes from the copy, and its label shows that fields are copied before Awake
  // runs.
  EXPECT_EQ(log, std::vector<std::string>{"tmpl.Awake"});

  // A copy of a live object carries the children added since.
  Make("Child", copy);
  auto* second = world.scene.Instantiate(*copy, nullptr);
  ASSERT_NE(second->Find("Child"), nullptr);
  EXPECT_EQ(copy->AddChild(std::make_unique<GameObject>("X")), nullptr) << "live trees grow through the scene";
  // The value is 9, not the template's 7, because the source of this copy was the live object
  // after its change.
  EXPECT_EQ(second->GetComponent<Probe>()->value, 9);
}

TEST_F(SceneTest, DeferredDestroyWaitsForEndOfFrameImmediateDoesNot) {
  auto* a = Make("A");
  auto* b = Make("B");
  AddProbe(a, "a");
  AddProbe(b, "b");
  Ref<GameObject> refA(a), refB(b);
  // Gets Awake and Start out of the way, so that after the clear only Update and OnDestroy can
  // appear.
  world.Step(0.1);
  log.clear();

  world.scene.Destroy(a);
  EXPECT_TRUE(refA) << "still there until the end of the frame";
  // An object waiting for destruction can still be found by name, so a lookup in the same frame
  // may return it.
  EXPECT_EQ(world.scene.Find("A"), a);
  world.scene.DestroyImmediate(b);
  EXPECT_FALSE(refB);
  EXPECT_EQ(world.scene.Find("B"), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"b.OnDestroy"});

  world.Step(0.1);  // A still updates in its last frame, then goes
  EXPECT_FALSE(refA);
  EXPECT_EQ(log, (std::vector<std::string>{"b.OnDestroy", "a.Update", "a.OnDestroy"}));
}

TEST_F(SceneTest, DestroyRunsChildrenFirstAndClearsHandles) {
  auto* parent = Make("Parent");
  auto* child = Make("Child", parent);
  AddProbe(parent, "parent");
  auto* childProbe = AddProbe(child, "child");
  Ref<Probe> probeRef(childProbe);
  log.clear();
  world.scene.DestroyImmediate(parent);
  EXPECT_EQ(log, (std::vector<std::string>{"child.OnDestroy", "parent.OnDestroy"}));
  EXPECT_FALSE(probeRef);
  EXPECT_TRUE(world.scene.Roots().empty());
}

TEST_F(SceneTest, LifecycleOrderStartOnceUpdateOnlyWhileActive) {
  auto* first = Make("First");
  auto* second = Make("Second");
  AddProbe(first, "1");
  AddProbe(second, "2");
  // Hidden before the first step, so its Start is held back although its Awake has already run.
  second->SetActive(false);
  world.Step(0.1);
  world.Step(0.1);
  second->SetActive(true);
  world.Step(0.1);
  // Step one gives 1.Start and 1.Update, step two 1.Update, and step three 2.Start, 1.Update,
  // 2.Update. The pending Start runs ahead of the whole update pass, even ahead of the earlier
  // object's Update.
  EXPECT_EQ(log, (std::vector<std::string>{"1.Awake", "2.Awake", "1.Start", "1.Update", "1.Update", "2.Start",
                                           "1.Update", "2.Update"}));
}

TEST_F(SceneTest, SetParentKeepsWorldPositionWhenAsked) {
  auto* a = Make("A");
  auto* b = Make("B");
  a->transform.localPosition = {10.f, 0.f, 0.f};
  b->transform.localPosition = {1.f, 2.f, 0.f};
  ASSERT_TRUE(b->SetParent(a, true));
  EXPECT_EQ(b->transform.Position(), (engine::Vec3{1.f, 2.f, 0.f}));
  // The local position is recomputed against the new parent: 1 - 10 = -9 in x, with y unchanged.
  EXPECT_EQ(b->transform.localPosition, (engine::Vec3{-9.f, 2.f, 0.f}));
  EXPECT_FALSE(a->SetParent(b)) << "an object cannot move below its own descendant";
}

TEST_F(SceneTest, WorldPositionFollowsRotationAndScaleOfParents) {
  auto* board = Make("Board");
  board->transform.localPosition = {1.f, 1.f, 0.f};
  board->transform.localRotation = 90.f;
  board->transform.localScale = {2.f, 2.f, 1.f};
  auto* cell = Make("Cell", board);
  cell->transform.localPosition = {1.f, 0.f, 0.f};
  // Scale applies first, then rotation, then translation: (1,0) becomes (2,0), turns to (0,2), and
  // lands on (1,3). The inverse undoes these in reverse order. A small tolerance absorbs the
  // rounding of the 90 degree turn.
  const engine::Vec3 p = cell->transform.Position();
  EXPECT_NEAR(p.x, 1.f, 1e-5);
  EXPECT_NEAR(p.y, 3.f, 1e-5);
  const engine::Vec3 back = board->transform.InverseTransformPoint(p);
  EXPECT_NEAR(back.x, 1.f, 1e-5);
  EXPECT_NEAR(back.y, 0.f, 1e-5);
  EXPECT_FLOAT_EQ(cell->transform.Rotation(), 90.f);
}

}  // namespace
