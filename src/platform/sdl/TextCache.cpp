/*
 * Turns strings into textures in two steps that share the open fonts: Fit picks a size and
 * possibly a shortened text for a given width, and Get renders a string or hands back the texture
 * it rendered before. Both results sit in maps stamped with the current frame number, and EndFrame
 * advances that number and drops stale entries. Calling EndFrame once per drawn frame is what
 * makes the keep time count in frames.
 */
#include "platform/sdl/TextCache.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.hpp"
#include "engine/ui/Utf8.hpp"

namespace platform::sdl {
namespace {

constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
constexpr int kLargestFont = 512;
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Not-a-number becomes 0 first, because clamp would let it through to lround. 0.5 gives 127.5,
// rounded to 128.
std::uint8_t Channel(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(std::isnan(value) ? 0.f : value, 0.f, 1.f) * 255.f));
}

}  // namespace

TextCache::Fonts TextCache::FindFonts(const std::vector<std::string>& folders) {
  for (const auto& folder : folders) {
    const std::filesystem::path base(folder);
    std::error_code error;
    // The error_code overloads make an unreadable folder count as one without the fonts instead of
    // throwing.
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
    // Only the message is limited to once; a failed open is not remembered, so later calls try the
    // file again.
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

int TextCache::Measure(const std::string& text, int pixelSize, bool bold) {
  TTF_Font* font = Font(pixelSize, bold);
  if (!font) return -1;
  int widest = 0;
  std::size_t start = 0;
  // Less-or-equal lets an empty last line pass through; the final step sets start to size + 1,
  // which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    int w = 0;
    int h = 0;
    if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    start = end + 1;
  }
  return widest;
}

TextCache::Fitted TextCache::Fit(const std::string& text, int pixelSize, int minPixelSize, bool bold, int width) {
  pixelSize = std::clamp(pixelSize, 1, kLargestFont);
  minPixelSize = std::clamp(minPixelSize, 1, pixelSize);
  width = std::max(width, 0);
  FitKey key{text, pixelSize, minPixelSize, bold, width};
  if (auto it = fits_.find(key); it != fits_.end()) {
    it->second.lastUsed = frame_;
    return it->second.fitted;
  }
  Fitted fitted{text, pixelSize};
  const int full = Measure(text, pixelSize, bold);
  // A negative width means no font, and that unchanged text is cached like any other result.
  if (text.empty() || full < 0 || full <= width) {
    fits_[std::move(key)] = {fitted, frame_};
    return fitted;
  }
  // Glyph widths grow about in proportion to the size: start near the answer, then step down.
  int size = minPixelSize;
  if (minPixelSize < pixelSize) {
    // A 40 pixel text measuring 200 wide, for a width of 150, starts at 40 * 150 / 200 = 30. The
    // top is pixelSize - 1, since the full size is already known not to fit.
    size = std::clamp(static_cast<int>(static_cast<long long>(pixelSize) * width / std::max(full, 1)), minPixelSize, pixelSize - 1);
    while (size < pixelSize - 1 && Measure(text, size + 1, bold) <= width) ++size;
    while (size > minPixelSize && Measure(text, size, bold) > width) --size;
  }
  fitted.pixelSize = size;
  if (Measure(text, size, bold) > width) {
    // Still too wide at the floor: the longest run of whole code points that fits with the ellipsis.
    const std::size_t count = engine::utf8::CodePointCount(text);
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
      // Rounded up so that low = mid makes progress: with low 0 and high 1, rounding down would
      // give 0 again and never end.
      const std::size_t mid = (low + high + 1) / 2;
      std::string candidate(engine::utf8::Prefix(text, mid));
      candidate += kEllipsis;
      if (Measure(candidate, size, bold) <= width) low = mid;
      else high = mid - 1;
    }
    std::string shown(engine::utf8::Prefix(text, low));
    // No space is left hanging before the ellipsis.
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    fitted.text = shown + kEllipsis;
  }
  fits_[std::move(key)] = {fitted, frame_};
  return fitted;
}

TextCache::Label TextCache::Get(const std::string& text, int pixelSize, engine::Color color, bool bold, int wrapWidth,
                                engine::TextAlignment alignment) {
  if (text.empty() || pixelSize <= 0) return {};
  pixelSize = std::min(pixelSize, kLargestFont);
  // Alpha is left out and the ink below is opaque. Red 1, green 0.5, blue 0 packs to 0xFF8000.
  const std::uint32_t rgb = (std::uint32_t{Channel(color.r)} << 16) | (std::uint32_t{Channel(color.g)} << 8) | Channel(color.b);
  Key key{text, pixelSize, rgb, bold, std::max(wrapWidth, 0), static_cast<int>(alignment)};
  if (auto it = labels_.find(key); it != labels_.end()) {
    it->second.lastUsed = frame_;
    return {it->second.texture.get(), it->second.width, it->second.height};
  }
  TTF_Font* font = Font(pixelSize, bold);
  if (!font) return {};
  // Alignment is a setting of the font, which labels of the same size and weight share, so it is
  // set before each rendering.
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
  // The cache keeps ownership: the pointer is good until EndFrame drops the entry, so callers
  // should ask again each frame.
  return {cached.texture.get(), cached.width, cached.height};
}

void TextCache::EndFrame() {
  ++frame_;
  // A label last used in frame 10 survives while the counter is at most 130 and goes at 131.
  std::erase_if(labels_, [this](const auto& entry) { return frame_ - entry.second.lastUsed > kKeepFrames; });
  std::erase_if(fits_, [this](const auto& entry) { return frame_ - entry.second.lastUsed > kKeepFrames; });
}

}  // namespace platform::sdl
