#include "platform/sdl/TextCache.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.hpp"

namespace platform::sdl {
namespace {

constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
constexpr int kLargestFont = 512;

std::uint8_t Channel(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(std::isnan(value) ? 0.f : value, 0.f, 1.f) * 255.f));
}

}  // namespace

TextCache::Fonts TextCache::FindFonts(const std::vector<std::string>& folders) {
  for (const auto& folder : folders) {
    const std::filesystem::path base(folder);
    std::error_code error;
    if (std::filesystem::is_regular_file(base / kRegularFile, error) &&
        std::filesystem::is_regular_file(base / kBoldFile, error))
      return {(base / kRegularFile).string(), (base / kBoldFile).string()};
  }
  return {};
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
  const auto key = std::make_pair(pixelSize, bold);
  if (auto it = openFonts_.find(key); it != openFonts_.end()) return it->second.get();
  const std::string& file = bold ? fonts_.bold : fonts_.regular;
  FontHandle font(file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize));
  if (!font) {
    if (!reportedMissingFont_) {
      reportedMissingFont_ = true;
      engine::Log::Debug("text not drawn: the font \"" + file + "\" did not open: " + TTF_GetError());
    }
    return nullptr;
  }
  TTF_Font* raw = font.get();
  openFonts_.emplace(key, std::move(font));
  return raw;
}

TextCache::Label TextCache::Get(const std::string& text, int pixelSize, engine::Color color, bool bold, int wrapWidth,
                                engine::TextAlignment alignment) {
  if (text.empty() || pixelSize <= 0) return {};
  pixelSize = std::min(pixelSize, kLargestFont);
  const std::uint32_t rgb = (std::uint32_t{Channel(color.r)} << 16) | (std::uint32_t{Channel(color.g)} << 8) | Channel(color.b);
  Key key{text, pixelSize, rgb, bold, std::max(wrapWidth, 0), static_cast<int>(alignment)};
  if (auto it = labels_.find(key); it != labels_.end()) {
    it->second.lastUsed = frame_;
    return {it->second.texture.get(), it->second.width, it->second.height};
  }
  TTF_Font* font = Font(pixelSize, bold);
  if (!font) return {};
  TTF_SetFontWrappedAlign(font, alignment == engine::TextAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                : alignment == engine::TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                            : TTF_WRAPPED_ALIGN_LEFT);
  const SDL_Color ink{Channel(color.r), Channel(color.g), Channel(color.b), 255};
  SurfaceHandle surface(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), ink, static_cast<Uint32>(std::max(wrapWidth, 0))));
  if (!surface) return {};
  TextureHandle texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (!texture) return {};
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  Cached& cached = labels_[std::move(key)];
  cached = {std::move(texture), surface->w, surface->h, frame_};
  return {cached.texture.get(), cached.width, cached.height};
}

void TextCache::EndFrame() {
  ++frame_;
  std::erase_if(labels_, [this](const auto& entry) { return frame_ - entry.second.lastUsed > kKeepFrames; });
}

}  // namespace platform::sdl
