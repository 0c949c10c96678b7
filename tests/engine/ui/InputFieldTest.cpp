/*
 * Checks single-line text editing one input frame at a time, plus the code-point helpers that such
 * editing relies on. The fixture focuses a field and records what its two listener lists report,
 * so a test can compare both the text and the notifications. Frames must go to a focused field,
 * because an unfocused one ignores typing. Lengths, limits and caret positions are all expected in
 * code points, not bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/InputField.hpp"
#include "engine/ui/Utf8.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::InputField;

// A focused field in a live scene, fed one frame of keys at a time.
class InputFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    field = world.scene.CreateObject("Name")->AddComponent<InputField>();
    field->onValueChanged.push_back([this](const std::string& text) { changes.push_back(text); });
    field->onEndEdit.push_back([this](const std::string& text) { ends.push_back(text); });
    // Listeners go in before the focus. A failed fatal assertion here makes gtest skip the test
    // body, so no test runs on an unfocused field.
    ASSERT_TRUE(field->Focus());
  }
  // Queues the keys and processes them in a single call. The order of the queueing calls is not
  // the order of effect: backspaces act on the old text before the typed text is appended, and
  // submit comes last.
  void Frame(const std::string& typed, int backspaces = 0, bool submit = false) {
    world.input.BeginFrame();
    world.input.TypeText(typed);
    for (int i = 0; i < backspaces; ++i) world.input.Backspace();
    if (submit) world.input.Submit();
    field->Process(world.input);
  }

  enginetest::UiWorld world;
  InputField* field = nullptr;
  std::vector<std::string> changes;
  std::vector<std::string> ends;
};

TEST_F(InputFieldTest, TypingAppendsAndTellsOncePerFrame) {
  Frame("Jo");
  Frame("sé");
  EXPECT_EQ(field->Text(), "José");
  // Each notification carries the whole text, so the second entry is "José" and not "sé".
  EXPECT_EQ(changes, (std::vector<std::string>{"Jo", "José"}));
}

TEST_F(InputFieldTest, BackspaceRemovesWholeCodePoints) {
  struct Case {
    std::string text;
    int backspaces;
    std::string expected;
  };
  const Case cases[] = {
      {"José", 1, "Jos"},                         // two-byte letter
      {"日本語", 2, "日"},                        // three-byte letters
      {"ok😀", 1, "ok"},                          // four-byte emoji
      {"a", 3, ""},                               // more backspaces than letters
      {"ab\xC3", 1, "ab"},                        // truncated sequence: one byte at a time
      {"a\x80\x80", 1, "a\x80"},                  // stray continuation bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Replaces the text while the field stays focused, so one field can serve every case.
    field->SetTextWithoutNotify(c.text);
    Frame("", c.backspaces);
    EXPECT_EQ(field->Text(), c.expected);
  }
}

// The caret stands after the text while the field is focused, counted in code points; none shows
// once the edit ends.
TEST_F(InputFieldTest, TheCaretFollowsTheTextWhileFocused) {
  EXPECT_EQ(field->CaretPosition(), 0);
  Frame("Jo");
  EXPECT_EQ(field->CaretPosition(), 2);
  // Three code points in seven bytes (1 + 2 + 4), so the caret goes from 2 to 5.
  Frame("s\u00E9\U0001F600");
  EXPECT_EQ(field->CaretPosition(), 5);
  Frame("", 2);
  EXPECT_EQ(field->CaretPosition(), 3);
  Frame("", 0, true);
  EXPECT_EQ(field->CaretPosition(), -1);
  // The text is now "Jos", and a new focus puts the caret at its end.
  ASSERT_TRUE(field->Focus());
  EXPECT_EQ(field->CaretPosition(), 3);
}

TEST_F(InputFieldTest, BackspaceOnEmptyTextChangesNothing) {
  Frame("", 2);
  EXPECT_EQ(field->Text(), "");
  EXPECT_TRUE(changes.empty());
}

TEST_F(InputFieldTest, CharacterLimitCountsCodePoints) {
  field->characterLimit = 3;
  // Five letters arrive at once and the first three are kept, which is nine bytes.
  Frame("日本語です");
  EXPECT_EQ(field->Text(), "日本語");
  Frame("x", 1);  // the backspace frees a place first
  EXPECT_EQ(field->Text(), "日本x");
  field->SetText("éééé");
  EXPECT_EQ(field->Text(), "ééé");
}

TEST_F(InputFieldTest, ControlCharactersAreDropped) {
  Frame("a\nb\tc");
  EXPECT_EQ(field->Text(), "abc");
}

TEST_F(InputFieldTest, SubmitEndsTheEditAfterTheFramesTyping) {
  Frame("Ann", 0, true);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"Ann"});
  Frame("more");
  EXPECT_EQ(field->Text(), "Ann");
}

TEST_F(InputFieldTest, EndEditTellsOnlyOnce) {
  field->EndEdit();
  field->EndEdit();
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(InputFieldTest, LosingInteractableMidEditEndsIt) {
  // Nothing ends the edit at this moment. The next processed frame does, and it discards that
  // frame's "x".
  field->interactable = false;
  Frame("x");
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(field->Text(), "");
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(InputFieldTest, ListenerDestroyingTheFieldStopsTheFrame) {
  // Inserted ahead of the recording listener, so an empty list proves that the remaining listeners
  // are skipped. The submit in the same frame must not report either. After the frame the field
  // pointer dangles, so only the vectors are read.
  field->onValueChanged.insert(field->onValueChanged.begin(),
                               [this](const std::string&) { world.scene.DestroyImmediate(world.scene.Find("Name")); });
  Frame("a", 0, true);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(ends.empty());
}

TEST_F(InputFieldTest, CopyIsNeitherFocusedNorListenedTo) {
  field->SetTextWithoutNotify("draft");
  auto* copy = world.scene.Instantiate(field->Owner())->GetComponent<InputField>();
  EXPECT_FALSE(copy->IsFocused());
  EXPECT_TRUE(copy->onValueChanged.empty());
  EXPECT_EQ(copy->Text(), "draft");
}

TEST(Utf8, CountsAndPrefixesByCodePoint) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string firstTwo;
  };
  // In the last case a three-byte letter lacks its final byte, and each leftover byte counts as
  // one code point.
  const Case cases[] = {{"", 0, ""}, {"abc", 3, "ab"}, {"éa", 2, "éa"}, {"😀😀😀", 3, "😀😀"}, {"\xE6\x97", 2, "\xE6\x97"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(engine::utf8::CodePointCount(c.text), c.count);
    EXPECT_EQ(engine::utf8::Prefix(c.text, 2), c.firstTwo);
  }
}

}  // namespace
