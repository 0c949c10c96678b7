#pragma once

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/res/Sprite.hpp"

namespace engine {

class GameObject;
class ComponentRegistry;
class BindingTable;

// Assets by resource path, the way the game names them: "Sprites/RedS", "Audio/Beep8",
// "Prefabs/vertline", "User_avatar/7". A path maps to a file below the assets folder with the
// path plus an extension (.png, .svg, .jpg, .jpeg for sprites; .wav, .ogg for clips; .json for
// templates). Everything loaded is kept for the run. A missing asset is a null result and a debug
// log line, once: the miss is remembered, so asking every frame costs no file system look-up.
//
// Sprites are not decoded here: only the pixel size is read from the file header (the renderer
// owns the pixels). A sidecar "<path>.meta.json" {"pixelsPerUnit": N} overrides the default 100.
// A clip's length is known for .wav files only (0 otherwise).
class Resources {
 public:
  Resources(std::string assetsDir, const ComponentRegistry& registry, const BindingTable& bindings);
  ~Resources();

  const std::string& AssetsDir() const { return assetsDir_; }

  const Sprite* LoadSprite(std::string_view path);
  const AudioClip* LoadClip(std::string_view path);
  // A template is an object tree that is not in the scene; Scene::Instantiate copies it.
  // A template file that fails to load is logged as an error with the loader's message.
  const GameObject* LoadTemplate(std::string_view path);
  // Resource paths of every asset directly below a folder ("User_avatar" gives "User_avatar/1", ...),
  // each listed once whatever its extension, in natural order ("User_avatar/2" before
  // "User_avatar/10"). Files of other kinds and sidecars are left out.
  std::vector<std::string> List(std::string_view folder) const;

  // Registers a sprite made at run time (a downloaded picture) under a path of its own; an empty
  // path gets a fresh "Runtime/N". A later sprite under the same path replaces it for later look-ups
  // while pointers to the earlier one stay valid.
  const Sprite* AddSprite(Sprite sprite);

 private:
  // The first existing file for path with one of the extensions, or empty.
  std::string FindFile(std::string_view path, std::span<const std::string_view> extensions) const;
  bool IsUsablePath(std::string_view path, std::string_view kind) const;

  std::string assetsDir_;
  const ComponentRegistry* registry_;
  const BindingTable* bindings_;
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
  std::map<std::string, std::unique_ptr<GameObject>, std::less<>> templates_;
  std::set<std::string, std::less<>> missingSprites_;
  std::set<std::string, std::less<>> missingClips_;
  std::set<std::string, std::less<>> missingTemplates_;
  std::vector<std::unique_ptr<Sprite>> replacedSprites_;  // kept alive for pointers handed out earlier
  int runtimeSpriteCount_ = 0;
};

}  // namespace engine
