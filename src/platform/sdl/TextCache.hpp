#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ui/Text.hpp"
#include "platform/sdl/SdlHandles.hpp"

namespace platform::sdl {

// Labels rendered to textures with the interface font (DejaVu Sans, regular and bold), wrapped to
// a width and aligned line by line. A label is rendered once and reused while it keeps being drawn
// with the same text, size, colour, weight, width and alignment; one not drawn for a while (a
// countdown's old numbers) is let go. Alpha is not part of the key: the renderer fades the texture.
// It neither places text nor decides its size; the renderer does that from the Text component.
class TextCache {
 public:
  struct Label {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };
  struct Fonts {
    std::string regular;  // font files
    std::string bold;
  };

  static constexpr std::uint64_t kKeepFrames = 120;

  TextCache(SDL_Renderer* renderer, Fonts fonts) : renderer_(renderer), fonts_(std::move(fonts)) {}

  // The first folder holding both DejaVu files; empty names when none does.
  static Fonts FindFonts(const std::vector<std::string>& folders);

  // What a one-line label that must stay inside width pixels is drawn as: the text at pixelSize
  // when it fits; else at the largest smaller size down to minPixelSize that fits; else at
  // minPixelSize, cut at a whole code point and ended with an ellipsis ("\u2026" alone when not
  // even one letter fits). Text with a line break is measured by its widest line. With no font
  // the text comes back as it is.
  struct Fitted {
    std::string text;
    int pixelSize = 0;
  };
  Fitted Fit(const std::string& text, int pixelSize, int minPixelSize, bool bold, int width);

  // wrapWidth 0: break only at line breaks. An empty label for empty text or a missing font.
  Label Get(const std::string& text, int pixelSize, engine::Color color, bool bold, int wrapWidth,
            engine::TextAlignment alignment);
  // Drops labels not asked for in the last kKeepFrames frames.
  void EndFrame();
  std::size_t Size() const { return labels_.size(); }

 private:
  using Key = std::tuple<std::string, int, std::uint32_t, bool, int, int>;
  struct Cached {
    TextureHandle texture;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
  };

  TTF_Font* Font(int pixelSize, bool bold);
  // Width in pixels of the widest line of text; -1 without a font.
  int Measure(const std::string& text, int pixelSize, bool bold);
  using FitKey = std::tuple<std::string, int, int, bool, int>;
  struct CachedFit {
    Fitted fitted;
    std::uint64_t lastUsed = 0;
  };

  SDL_Renderer* renderer_;
  Fonts fonts_;
  std::map<std::pair<int, bool>, FontHandle> openFonts_;
  std::map<Key, Cached> labels_;
  std::map<FitKey, CachedFit> fits_;  // measuring every frame would cost more than drawing
  std::uint64_t frame_ = 0;
  bool reportedMissingFont_ = false;
};

}  // namespace platform::sdl
