/*
 * Feeds scene text to the loader and checks the object tree, or the error text, that comes back.
 * One sound scene is loaded several times, each time to check another side of the result: tree
 * shape, flags and transforms, component properties, and the step from a detached tree to a live
 * scene. A table of faulty scenes then pins the exact wording and object path of each error. The
 * tests share a fixture that registers the component types and named operations, and those
 * operations append to a call log.
 */
#include "engine/res/SceneLoader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/res/BindingTable.hpp"
#include "engine/res/ComponentRegistry.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"
#include "support/engine/MiniWorld.hpp"
#include "support/engine/TempFolder.hpp"

namespace {

using engine::BindingTable;
using engine::GameObject;
using engine::LoadSceneText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Reads one property of every kind the bag offers, the way engine widgets do.
struct Widget final : engine::BehaviourOf<Widget> {
  // The scenes below select this component with "type": "Widget"; registration passes no name of
  // its own.
  static constexpr std::string_view kTypeName = "Widget";
  // Static, so it counts across every Widget and outlives a single test; the fixture resets it.
  static inline int awakeCount = 0;

  // One parsed onClick entry. The operation is a plain pointer that is not owned, so it may be
  // called only while the table it was looked up in is alive.
  struct Click {
    const BindingTable::Operation* operation;
    std::string argument;
  };

  float size = 0.f;
  int count = 0;
  bool flag = false;
  std::string label;
  engine::Vec2 offset;
  engine::Color tint;
  std::vector<std::string> items;
  std::vector<Click> onClick;

  // Nothing is returned and the results of Read are ignored, yet a bad value still fails the load,
  // because the bag keeps the fault. Keep size ahead of label: the FirstErrorWins case gets both
  // wrong and expects only size to be named.
  void Load(const engine::PropertyBag& bag) override {
    bag.Read("size", size);
    bag.Read("label", label);
    bag.Read("count", count);
    bag.Read("flag", flag);
    bag.Read("offset", offset);
    bag.Read("tint", tint);
    if (auto v = bag.Strings("items")) items = *v;
    if (auto entries = bag.Strings("onClick")) {
      for (const auto& entry : *entries) {
        // Only the first colon splits an entry. "Game.Select:500" gives the name "Game.Select" and
        // the argument "500". Without a colon, find returns npos, so substr(0, npos) takes the
        // whole entry as the name and the argument stays empty.
        const auto colon = entry.find(':');
        // A name that yields null adds no click here; the UnknownBinding case shows that the load
        // then fails as a whole.
        if (const auto* operation = bag.Binding(entry.substr(0, colon)))
          onClick.push_back({operation, colon == std::string::npos ? "" : entry.substr(colon + 1)});
      }
    }
  }
  void Awake() override { ++awakeCount; }
};

// Each test gets a fresh fixture, so registrations and logged calls don't carry over. Loaded
// widgets point at operations found through bindings; the tests keep their results in locals,
// which are gone before the fixture's members are.
class SceneLoaderTest : public ::testing::Test {
 protected:
  SceneLoaderTest() {
    registry.Add<Widget>();
    registry.Add<engine::RectTransform>();
    registry.Add<engine::Canvas>();
    // The two operations log in different formats, so a test can tell which one ran, for which
    // sender and with which argument. Both capture this and write to calls.
    bindings.Add("Game.Play", [this](GameObject& sender, std::string_view argument) {
      calls.push_back(sender.Name() + "(" + std::string(argument) + ")");
    });
    bindings.Add("Game.Select", [this](GameObject& sender, std::string_view argument) {
      calls.push_back("select " + sender.Name() + "(" + std::string(argument) + ")");
    });
    // A new fixture doesn't reset a static, so without this line the count would depend on which
    // tests ran earlier in the process.
    Widget::awakeCount = 0;
  }

  // The fixed name "scene.json" is the prefix that the expected error texts start with. Setting
  // isTemplate makes the loader expect a single object at the root instead of an "objects" list.
  engine::LoadResult Load(const std::string& text, bool isTemplate = false) {
    return LoadSceneText(text, "scene.json", registry, bindings, isTemplate);
  }

  engine::ComponentRegistry registry;
  BindingTable bindings;
  std::vector<std::string> calls;
};

// Must end right at the closing brace: the truncation test cuts off the last character and expects
// broken JSON, so a trailing newline here would leave a complete scene. Several tests rely on its
// details, such as PlayButton holding the only Widget and HomePanel being inactive.
constexpr const char* kGoodScene = R"({"objects": [
  {"name": "Canvas",
   "components": [{"type": "RectTransform"},
                  {"type": "Canvas", "sortingOrder": 3, "referenceSize": [1080, 1920]}],
   "children": [
     {"name": "HomePanel", "active": false, "tag": "Panel",
      "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, -40],
                      "anchoredPosition": [10, 20]}],
      "children": [
        {"name": "PlayButton",
         "components": [{"type": "Widget", "size": 1.5, "count": 3, "flag": true, "label": "Play", "offset": [4, 5],
                         "tint": "#FF000080", "items": ["a", "b"], "onClick": ["Game.Play", "Game.Select:500"]}]},
        {"name": "Title"}]},
     {"name": "Board", "position": [1, 2], "rotation": 90, "scale": [2, 3]}]},
  {"name": "World", "position": [1, 2, -3], "scale": [1, 1, 5]}
]})";

TEST_F(SceneLoaderTest, GoodSceneBuildsTheTreeInFileOrder) {
  auto result = Load(kGoodScene);
  ASSERT_TRUE(result.has_value()) << result.error();
  // Asserted rather than expected, since the next lines index into the list and would read past
  // its end if it were short.
  ASSERT_EQ(result->size(), 2u);
  GameObject& canvas = *(*result)[0];
  GameObject& world = *(*result)[1];
  EXPECT_EQ(canvas.Name(), "Canvas");
  EXPECT_EQ(world.Name(), "World");
  ASSERT_EQ(canvas.ChildCount(), 2u);
  EXPECT_EQ(canvas.Child(0)->Name(), "HomePanel");
  EXPECT_EQ(canvas.Child(1)->Name(), "Board");
  GameObject* panel = canvas.Child(0);
  ASSERT_EQ(panel->ChildCount(), 2u);
  EXPECT_EQ(panel->Child(0)->Name(), "PlayButton");
  EXPECT_EQ(panel->Child(1)->Name(), "Title");
  // The path starts below the object it is called on, so "Canvas" isn't part of it. The lookup
  // also passes through HomePanel, which is inactive.
  EXPECT_EQ(canvas.Find("HomePanel/PlayButton"), panel->Child(0));
  EXPECT_EQ(panel->Child(0)->Parent(), panel);
}

TEST_F(SceneLoaderTest, GoodSceneSetsTagsFlagsAndTransforms) {
  auto result = Load(kGoodScene);
  ASSERT_TRUE(result.has_value()) << result.error();
  GameObject& canvas = *(*result)[0];
  GameObject* panel = canvas.Find("HomePanel");
  GameObject* board = canvas.Find("Board");
  const GameObject& world = *(*result)[1];

  EXPECT_EQ(canvas.Tag(), "Untagged");
  EXPECT_TRUE(canvas.ActiveSelf());
  EXPECT_EQ(panel->Tag(), "Panel");
  EXPECT_FALSE(panel->ActiveSelf());
  // PlayButton sits under the inactive HomePanel but keeps its own flag; ActiveSelf doesn't take
  // the parent into account.
  EXPECT_TRUE(panel->Child(0)->ActiveSelf());

  // Board gives only two numbers, so z falls back to 0 for the position, while for the scale it
  // falls back to 1.
  EXPECT_EQ(board->transform.localPosition, (engine::Vec3{1.f, 2.f, 0.f}));
  EXPECT_EQ(board->transform.localRotation, 90.f);
  EXPECT_EQ(board->transform.localScale, (engine::Vec3{2.f, 3.f, 1.f})) << "a flat scale keeps z at 1";
  EXPECT_EQ(world.transform.localPosition, (engine::Vec3{1.f, 2.f, -3.f}));
  EXPECT_EQ(world.transform.localScale, (engine::Vec3{1.f, 1.f, 5.f}));
  EXPECT_EQ(canvas.transform.localScale, (engine::Vec3{1.f, 1.f, 1.f}));
}

TEST_F(SceneLoaderTest, GoodSceneLoadsComponentProperties) {
  auto result = Load(kGoodScene);
  ASSERT_TRUE(result.has_value()) << result.error();
  GameObject& canvas = *(*result)[0];

  ASSERT_EQ(canvas.Components().size(), 2u);
  auto* canvasComponent = canvas.GetComponent<engine::Canvas>();
  ASSERT_NE(canvasComponent, nullptr);
  EXPECT_EQ(canvasComponent->sortingOrder, 3);
  EXPECT_EQ(canvasComponent->referenceSize, (engine::Vec2{1080.f, 1920.f}));

  auto* panelRect = canvas.Find("HomePanel")->GetComponent<engine::RectTransform>();
  ASSERT_NE(panelRect, nullptr);
  EXPECT_EQ(panelRect->anchorMax, (engine::Vec2{1.f, 1.f}));
  EXPECT_EQ(panelRect->sizeDelta, (engine::Vec2{0.f, -40.f}));
  EXPECT_EQ(panelRect->AnchoredPosition(), (engine::Vec2{10.f, 20.f})) << "read after its object's position";

  GameObject* button = canvas.Find("HomePanel/PlayButton");
  auto* widget = button->GetComponent<Widget>();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(&widget->Owner(), button);
  EXPECT_EQ(widget->size, 1.5f);
  EXPECT_EQ(widget->count, 3);
  EXPECT_TRUE(widget->flag);
  EXPECT_EQ(widget->label, "Play");
  EXPECT_EQ(widget->offset, (engine::Vec2{4.f, 5.f}));
  // The last pair of hex digits is alpha: 80 is 128, so alpha is 128/255, about 0.5. FF is 255,
  // which gives exactly 1 for red.
  EXPECT_EQ(widget->tint, (engine::Color{1.f, 0.f, 0.f, 128.f / 255.f}));
  EXPECT_THAT(widget->items, ElementsAre("a", "b"));

  ASSERT_EQ(widget->onClick.size(), 2u);
  // Runs the stored operations by hand, with the button as sender. The first entry has no colon,
  // so its argument shows up as empty brackets in the log.
  for (const auto& click : widget->onClick) (*click.operation)(*button, click.argument);
  EXPECT_THAT(calls, ElementsAre("PlayButton()", "select PlayButton(500)"));
}

TEST_F(SceneLoaderTest, LoadedTreeIsInertUntilAdoptedByAScene) {
  auto result = Load(kGoodScene);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ((*result)[0]->GetScene(), nullptr);
  EXPECT_EQ(Widget::awakeCount, 0) << "loading must not run behaviours";

  enginetest::MiniWorld world;
  // Ownership moves into the scene, so the list entry must not be used after this; the returned
  // pointer is the way to reach the object.
  GameObject* canvas = world.scene.Adopt(std::move((*result)[0]));
  // One call for the one Widget in the tree, even though its parent HomePanel is inactive.
  EXPECT_EQ(Widget::awakeCount, 1);
  // The scene's path starts with the root's name, unlike Find on the root itself.
  EXPECT_EQ(world.scene.FindPath("Canvas/HomePanel/PlayButton"), canvas->Find("HomePanel/PlayButton"));
}

TEST_F(SceneLoaderTest, TemplateIsOneObject) {
  // A template has no "objects" wrapper: the root is the object itself, and its children load as
  // in a scene.
  auto result = Load(R"({"name": "vertline", "scale": [0.5, 2], "children": [{"name": "Tip"}]})", true);
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_EQ(result->size(), 1u);
  EXPECT_EQ((*result)[0]->Name(), "vertline");
  EXPECT_EQ((*result)[0]->Child(0)->Name(), "Tip");

  // A scene file loaded as a template is refused, because its root carries no name.
  EXPECT_THAT(Load(R"({"objects": []})", true).error(), HasSubstr("scene.json: the root object has no \"name\""));
}

TEST_F(SceneLoaderTest, EmptySceneIsFine) {
  auto result = Load(R"({"objects": []})");
  ASSERT_TRUE(result.has_value()) << result.error();
  // An empty list counts as a successful load with no objects, not as an error.
  EXPECT_THAT(*result, IsEmpty());
}

// A scene whose PlayButton carries the given component, for faults inside a component.
std::string SceneWithButton(const std::string& component) {
  // The text is pasted unchanged between the brackets of the components array, so a caller may
  // pass several objects separated by commas. The names must stay in step with kButton, which
  // spells out the same path.
  return R"({"objects": [{"name": "Canvas", "children": [{"name": "HomePanel", "children": [
             {"name": "Title"}, {"name": "PlayButton", "components": [)" +
         component + R"(]}]}]}]})";
}

// Opens depth objects inside each other, then closes each with "]}". DeepScene(2) gives
// {"objects": [{"name": "n", "children": [{"name": "n", "children": []}]}]}.
std::string DeepScene(int depth) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

// One row of the fault table. The label doubles as the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct BadScene {
  const char* label;
  std::string text;
  std::string expected;     // the error contains this
  std::string notExpected;  // and not this, when set
  std::string alsoExpected = {};
};
// GoogleTest finds this by argument lookup, so it must stay in the same namespace as BadScene.
// Without it a failing case would print the struct as raw bytes.
void PrintTo(const BadScene& c, std::ostream* os) { *os << c.label; }

class SceneLoaderErrorTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneLoaderErrorTest, FailsTheWholeLoadNamingFileAndObject) {
  const BadScene& bad = GetParam();
  auto result = Load(bad.text);
  // No partial tree comes back, even when sound objects precede the faulty one, as in
  // RootWithoutName.
  ASSERT_FALSE(result.has_value());
  EXPECT_THAT(result.error(), HasSubstr(bad.expected));
  // Every string contains the empty string, so without this guard the negated match would fail
  // each row that leaves the field unset.
  if (!bad.notExpected.empty()) {
    EXPECT_THAT(result.error(), Not(HasSubstr(bad.notExpected)));
  }
  // Needs no such guard, since an unset alsoExpected matches any error.
  EXPECT_THAT(result.error(), HasSubstr(bad.alsoExpected));
}

const std::string kButton = "scene.json: Canvas/HomePanel/PlayButton: ";

// Positions in the messages count from 0: in RootWithoutName the second root is "object 1". A
// fault in a named object is reported under its own path, while an object without a usable name is
// reported under its parent with its index. The deep scene has 300 levels against a limit of 128,
// and its row checks the start of the path and the reason separately.
INSTANTIATE_TEST_SUITE_P(
    Faults, SceneLoaderErrorTest,
    ::testing::Values(
        BadScene{"UnknownComponentType", SceneWithButton(R"({"type": "Foo"})"),
                 kButton + "unknown component type \"Foo\"", ""},
        BadScene{"ComponentWithoutType", SceneWithButton(R"({"size": 1})"), kButton + "component 0 has no \"type\"",
                 ""},
        BadScene{"UnknownBinding",
                 SceneWithButton(R"({"type": "Widget", "onClick": ["Game.Play", "GameController.Nope"]})"),
                 kButton + "unknown binding \"GameController.Nope\"", ""},
        BadScene{"NumberGivenAsText", SceneWithButton(R"({"type": "Widget", "size": "big"})"),
                 kButton + "property \"size\" should be a number", ""},
        BadScene{"TextGivenAsNumber", SceneWithButton(R"({"type": "Widget", "label": 5})"),
                 kButton + "property \"label\" should be a string", ""},
        BadScene{"FlagGivenAsNumber", SceneWithButton(R"({"type": "Widget", "flag": 1})"),
                 kButton + "property \"flag\" should be true or false", ""},
        BadScene{"ArrayWithAText", SceneWithButton(R"({"type": "Widget", "offset": [1, "2"]})"),
                 kButton + "property \"offset\" should be an array of numbers", ""},
        BadScene{"ArrayOfTheWrongLength", SceneWithButton(R"({"type": "Widget", "offset": [1, 2, 3]})"),
                 kButton + "property \"offset\" needs 2 numbers", ""},
        BadScene{"TextsWithANumber", SceneWithButton(R"({"type": "Widget", "items": ["a", 2]})"),
                 kButton + "property \"items\" should be an array of strings", ""},
        BadScene{"ColourThatParsesAsNothing", SceneWithButton(R"({"type": "Widget", "tint": "#zzzzzz"})"),
                 kButton + "property \"tint\" is not a colour", ""},
        BadScene{"FirstErrorWins", SceneWithButton(R"({"type": "Widget", "size": "big", "label": 5})"),
                 kButton + "property \"size\"", "label"},
        BadScene{"FaultInALaterComponent",
                 SceneWithButton(R"({"type": "RectTransform"}, {"type": "Widget", "count": "x"})"),
                 kButton + "property \"count\" should be a number", ""},
        BadScene{"ChildWithoutName",
                 R"({"objects": [{"name": "Canvas", "children": [{"name": "HomePanel", "children": [
                    {"name": "Title"}, {"components": []}]}]}]})",
                 "scene.json: Canvas/HomePanel: child 1 has no \"name\"", ""},
        BadScene{"RootWithoutName", R"({"objects": [{"name": "Canvas"}, {"tag": "x"}]})",
                 "scene.json: object 1 has no \"name\"", ""},
        BadScene{"NameNotText", R"({"objects": [{"name": "Canvas", "children": [{"name": 7}]}]})",
                 "scene.json: Canvas: child 0: \"name\" should be a string", ""},
        BadScene{"ChildNotAnObject", R"({"objects": [{"name": "Canvas", "children": [{"name": "A"}, 3]}]})",
                 "scene.json: Canvas: child 1 is not an object", ""},
        BadScene{"PositionOfOneNumber", R"({"objects": [{"name": "Canvas", "children": [{"name": "Board",
                    "position": [1]}]}]})",
                 "scene.json: Canvas/Board: \"position\" should be [x, y] or [x, y, z]", ""},
        BadScene{"ActiveAsText", R"({"objects": [{"name": "Canvas", "active": "yes"}]})",
                 "scene.json: Canvas: \"active\" should be true or false", ""},
        BadScene{"ComponentsNotAnArray", R"({"objects": [{"name": "Canvas", "components": {"type": "Canvas"}}]})",
                 "scene.json: Canvas: \"components\" should be an array", ""},
        BadScene{"NotASceneFile", R"([{"name": "Canvas"}])", "scene.json: a scene file is {\"objects\": [...]}", ""},
        BadScene{"NestedTooDeep", DeepScene(300), "scene.json: n/n/n/", "", "nested deeper than 128 levels"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SceneLoaderTest, MalformedJsonNamesTheByteAndLine) {
  const std::string text = "{\"objects\": [\n  {\"name\": \"A\",}\n]}";
  const std::size_t byte = text.find(",}") + 2;  // the brace, counted from 1
  auto result = Load(text);
  ASSERT_FALSE(result.has_value());
  EXPECT_THAT(result.error(),
              HasSubstr("scene.json: malformed JSON at byte " + std::to_string(byte) + " (line 2, column 16)"));
}

TEST_F(SceneLoaderTest, TruncatedFileIsMalformed) {
  const std::string text = kGoodScene;
  // The cuts leave an empty text, a lone opening brace, half the scene, and everything but the
  // last brace. The explicit size_t values give all four the same type, which the braced list
  // needs.
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, text.size() / 2, text.size() - 1}) {
    auto result = Load(text.substr(0, cut));
    ASSERT_FALSE(result.has_value()) << "cut at " << cut;
    EXPECT_THAT(result.error(), HasSubstr("scene.json: malformed JSON at byte")) << "cut at " << cut;
  }
}

TEST_F(SceneLoaderTest, FilesAreReadFromDiskAndAMissingOneIsNamed) {
  enginetest::TempFolder folder;
  // Write creates the Scenes folder as well and returns the full path that the loader opens.
  const std::string file = folder.Write("Scenes/Main.json", kGoodScene);
  auto result = engine::LoadSceneFile(file, registry, bindings);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->size(), 2u);

  // File only joins the path and creates nothing, so the load fails, and the error must contain
  // that full path.
  const std::string missing = folder.File("Scenes/Nope.json");
  auto failed = engine::LoadSceneFile(missing, registry, bindings);
  ASSERT_FALSE(failed.has_value());
  EXPECT_THAT(failed.error(), HasSubstr(missing));
}

}  // namespace
