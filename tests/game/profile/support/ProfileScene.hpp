/*
 * Supplies a small scene as JSON text for tests that need the profile widgets without the game's
 * full scene. The text has the {"objects": [...]} form that ProfileWorld::Load parses and adopts
 * as one batch, after which tests reach the objects by path. It shares no state, since a call
 * builds a new string, so scenes loaded by different tests cannot affect one another.
 */
#pragma once

#include <string>

namespace game::testing {

// The profile widgets as the game's screens hold them: the home panel and the profile-edit panel
// (each with a "SafeArea" layer), the avatar picker on "LoginCanvas", and the Player object.
inline std::string ProfileSceneText() {
  // The nesting matters because components refer to other objects by path: the grid on LoginCanvas
  // reaches Content through ProfileEditPanel/SafeArea/Avatars/Viewport/Content, while the
  // ScrollRect on Avatars names the same object as Viewport/Content. Moving or renaming one of
  // these nodes means changing both. Four columns of 150 with three gaps of 10 take 630 of the 660
  // given to Avatars. Two rows need 310 of its 400 in height and three need 470, so a ninth avatar
  // makes the content taller than the view.
  return R"({"objects": [
    {"name": "PlayerObject", "components": [{"type": "Player"}]},
    {"name": "MainCanvas",
      "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [
        {"name": "HomePanel", "components": [{"type": "RectTransform"}],
          "children": [
            {"name": "SafeArea", "components": [{"type": "RectTransform"}],
              "children": [
                {"name": "UseName", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                {"name": "UserCoins", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                {"name": "UserImage", "components": [{"type": "RectTransform"}, {"type": "Image"}],
                  "children": [
                    {"name": "Image", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "ProfileImage"}]}
                  ]}
              ]}
          ]},
        {"name": "OpponentImage", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "ProfileImage"}]}
      ]},
    {"name": "LoginCanvas",
      "components": [{"type": "RectTransform"}, {"type": "Canvas"},
        {"type": "DynamicScrollableGrid", "item": "Prefabs/AvatarItem", "grid": "ProfileEditPanel/SafeArea/Avatars/Viewport/Content",
         "scrollRect": "ProfileEditPanel/SafeArea/Avatars"}],
      "children": [
        {"name": "ProfileEditPanel", "components": [{"type": "RectTransform"}],
          "children": [
            {"name": "SafeArea", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
              "children": [
                {"name": "UsernameInputField", "components": [{"type": "RectTransform"}, {"type": "InputField"}]},
                {"name": "UserImage", "components": [{"type": "RectTransform"}, {"type": "Image"}],
                  "children": [
                    {"name": "Image", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "ProfileImage"}]}
                  ]},
                {"name": "Avatars",
                  "components": [{"type": "RectTransform", "sizeDelta": [660, 400]},
                    {"type": "ScrollRect", "vertical": true, "horizontal": false, "content": "Viewport/Content", "viewport": "Viewport"}],
                  "children": [
                    {"name": "Viewport", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
                      "children": [
                        {"name": "Content",
                          "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
                            {"type": "GridLayout", "cellSize": [150, 150], "spacing": [10, 10], "constraint": "fixedColumnCount", "constraintCount": 4, "fitContentHeight": true}]}
                      ]}
                  ]}
              ]}
          ]}
      ]}
  ]})";
}

}  // namespace game::testing
