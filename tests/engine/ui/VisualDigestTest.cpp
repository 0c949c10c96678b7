/*
 * Checks that a digest of a scene changes when something visible changes and stays the same
 * otherwise. Two tables pair a label with a small edit, and each edit is applied to a newly built
 * scene between two digest readings. One table expects a different value, the other an equal one.
 * A last test keeps the scene fixed and varies the screen size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/Camera.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/VisualDigest.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::VisualDigest;

// A camera, a world sprite and a canvas holding a panel with an image and a label, plus a hidden
// panel: enough to touch every kind of drawn state once.
struct DigestScene : enginetest::UiWorld {
  // The label is a child of the panel, so edits to the panel's transform or visibility reach it
  // too. The hidden panel gets its image before it is switched off, which gives the second table
  // something undrawn to edit.
  DigestScene() {
    camera = scene.CreateObject("Main Camera")->AddComponent<engine::Camera>();
    sprite = scene.CreateObject("Piece")->AddComponent<engine::SpriteRenderer>();
    canvas = MakeCanvas("Canvas");
    panel = MakeBox("Panel", canvas, {10, 10, 200, 100});
    image = panel->AddComponent<engine::Image>();
    label = MakeBox("Label", panel, {0, 0, 100, 20})->AddComponent<engine::Text>();
    label->text = "Hello";
    field = MakeBox("Field", canvas, {0, 200, 300, 40})->AddComponent<engine::InputField>();
    hidden = MakeBox("Hidden", canvas, {0, 0, 50, 50});
    hiddenImage = hidden->AddComponent<engine::Image>();
    hidden->SetActive(false);
  }
  // The screen is the same for each reading, so a difference can come only from the scene.
  std::uint64_t Digest() const { return VisualDigest::Of(scene, kScreen); }

  // These pointers are borrowed from the scene, which owns the objects. One edit destroys the
  // label's object, after which its pointer must not be used.
  engine::Camera* camera = nullptr;
  engine::SpriteRenderer* sprite = nullptr;
  engine::GameObject* canvas = nullptr;
  engine::GameObject* panel = nullptr;
  engine::Image* image = nullptr;
  engine::Text* label = nullptr;
  engine::InputField* field = nullptr;
  engine::GameObject* hidden = nullptr;
  engine::Image* hiddenImage = nullptr;
};

// One table row: the text shown when the expectation fails, and the edit to make.
struct Change {
  const char* what;
  std::function<void(DigestScene&)> apply;
};

TEST(VisualDigestTest, EveryChangeToWhatIsDrawnMovesTheDigest) {
  // A new row must set a value that differs from the default or from what the constructor set, or
  // the digest has no reason to move. Some rows show that the digest is broader than the pixels:
  // the fill amount counts while the image is not of the filled type, the fit floor counts while
  // fitting is off, and a new object counts without any component.
  const Change changes[] = {
      {"text", [](DigestScene& s) { s.label->text = "Hello!"; }},
      {"text colour", [](DigestScene& s) { s.label->color.a = 0.5f; }},
      {"font size", [](DigestScene& s) { s.label->fontSize += 1; }},
      {"image colour", [](DigestScene& s) { s.image->color.g = 0.f; }},
      {"filled image", [](DigestScene& s) { s.image->type = engine::Image::Type::Filled; }},
      {"fill amount", [](DigestScene& s) { s.image->SetFillAmount(0.99f); }},
      {"image sprite", [](DigestScene& s) { s.image->sprite.SetPath("Sprites/Other"); }},
      {"image switched off", [](DigestScene& s) { s.image->enabled = false; }},
      {"object hidden", [](DigestScene& s) { s.panel->SetActive(false); }},
      {"object shown", [](DigestScene& s) { s.hidden->SetActive(true); }},
      {"moved", [](DigestScene& s) { s.panel->transform.localPosition.x += 0.25f; }},
      {"turned", [](DigestScene& s) { s.panel->transform.localRotation = 10.f; }},
      {"scaled", [](DigestScene& s) { s.panel->transform.localScale.y = 0.9f; }},
      {"box resized", [](DigestScene& s) { s.panel->GetComponent<engine::RectTransform>()->sizeDelta.x = 201.f; }},
      {"box moved", [](DigestScene& s) { s.panel->GetComponent<engine::RectTransform>()->SetAnchoredPosition({11, 10}); }},
      {"canvas order", [](DigestScene& s) { s.canvas->GetComponent<engine::Canvas>()->sortingOrder = 4; }},
      {"sprite colour", [](DigestScene& s) { s.sprite->color.r = 0.2f; }},
      {"sprite order", [](DigestScene& s) { s.sprite->sortingOrder = 2; }},
      {"sprite flipped", [](DigestScene& s) { s.sprite->flipX = true; }},
      {"camera background", [](DigestScene& s) { s.camera->backgroundColor.b = 1.f; }},
      {"camera zoom", [](DigestScene& s) { s.camera->orthographicSize = 6.f; }},
      {"camera view size", [](DigestScene& s) { s.camera->referenceSize = {0.f, 0.f}; }},
      {"label fitted", [](DigestScene& s) { s.label->fit = true; }},
      {"label fit floor", [](DigestScene& s) { s.label->minFontSize = 9; }},
      {"typed text", [](DigestScene& s) { s.field->SetTextWithoutNotify("Ana"); }},
      {"object created", [](DigestScene& s) { s.scene.CreateObject("New", s.panel); }},
      {"object destroyed", [](DigestScene& s) { s.scene.DestroyImmediate(&s.label->Owner()); }},
  };
  for (const Change& change : changes) {
    // A new scene per row keeps edits from piling up, so a failure belongs to the named row alone.
    DigestScene s;
    const std::uint64_t before = s.Digest();
    // Reading twice without an edit rules out a digest that varies by itself, which would let the
    // inequality below pass for no reason.
    EXPECT_EQ(s.Digest(), before) << "the same scene gives the same digest";
    change.apply(s);
    EXPECT_NE(s.Digest(), before) << change.what;
  }
}

TEST(VisualDigestTest, WhatIsNotDrawnLeavesTheDigestAlone) {
  // These rows cover state that exists but is not drawn: parts of an inactive object, and a flag
  // that matters only for clicks.
  const Change changes[] = {
      {"a hidden object's image", [](DigestScene& s) { s.hiddenImage->color.r = 0.f; }},
      {"a hidden object moved", [](DigestScene& s) { s.hidden->transform.localPosition.x = 5.f; }},
      {"click target flag", [](DigestScene& s) { s.image->raycastTarget = false; }},
      {"a value put back", [](DigestScene& s) {
         // The text ends as it began, so the digest must depend on current values and not on how
         // many writes took place.
         s.label->text = "Changed";
         s.label->text = "Hello";
       }},
  };
  for (const Change& change : changes) {
    DigestScene s;
    const std::uint64_t before = s.Digest();
    change.apply(s);
    EXPECT_EQ(s.Digest(), before) << change.what;
  }
}

TEST(VisualDigestTest, TheScreenSizeIsPartOfWhatIsDrawn) {
  DigestScene s;
  // Width and height are swapped, so a digest that merely added or multiplied them would fail
  // here.
  EXPECT_NE(VisualDigest::Of(s.scene, {720.f, 1280.f}), VisualDigest::Of(s.scene, {1280.f, 720.f}));
}

}  // namespace
