/*
 * Resolves picture names to SDL textures and remembers failures as well as successes, so a
 * repeated lookup stays cheap. Get consults missing_ and bitmaps_ before it picks a loader by the
 * file ending. Both loaders report failure through Missing, after which the name gives an empty
 * entry without touching the disk until AddPicture supplies a picture for it. An Entry only
 * borrows its texture: a larger raster or a new picture under the same name replaces it.
 */
#include "platform/sdl/TextureCache.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "base/Ascii.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/Sprite.hpp"

namespace platform::sdl {
namespace {

bool IsSvg(const std::string& file) {
  // With fewer than four characters, size() - 4 would wrap round to a huge offset and substr would
  // throw.
  if (file.size() < 4) return false;
  return base::LowerAscii(std::string_view(file).substr(file.size() - 4)) == ".svg";
}

}  // namespace

TextureCache::Entry TextureCache::Get(const engine::Sprite& sprite, engine::Vec2 onScreen) {
  return Get(sprite.file, sprite.pixelSize, onScreen);
}

TextureCache::Entry TextureCache::Get(const std::string& file, engine::Vec2 intrinsic, engine::Vec2 onScreen) {
  if (file.empty() || missing_.contains(file)) return {};
  // Searched before the ending is looked at, so a picture added under a key ending in .svg is
  // found here and not opened as a file.
  if (auto it = bitmaps_.find(file); it != bitmaps_.end())
    return {it->second.texture.get(), it->second.width, it->second.height};
  if (IsSvg(file)) return LoadVector(file, intrinsic, onScreen);
  return LoadBitmap(file);
}

TextureCache::Entry TextureCache::Missing(const std::string& file, const std::string& why) {
  missing_.insert(file);
  engine::Log::Debug("picture \"" + file + "\" not drawn: " + why);
  return {};
}

TextureCache::Entry TextureCache::LoadBitmap(const std::string& file) {
  TextureHandle texture(IMG_LoadTexture(renderer_, file.c_str()));
  if (!texture) return Missing(file, IMG_GetError());
  int width = 0;
  int height = 0;
  SDL_QueryTexture(texture.get(), nullptr, nullptr, &width, &height);
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  // Reached only with a loaded texture, so a failed file leaves no empty entry that Get would take
  // for a hit.
  auto& cached = bitmaps_[file];
  cached = {std::move(texture), width, height};
  return {cached.texture.get(), width, height};
}

TextureCache::Entry TextureCache::LoadVector(const std::string& file, engine::Vec2 intrinsic, engine::Vec2 onScreen) {
  auto it = vectors_.find(file);
  if (it == vectors_.end()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Missing(file, "the file cannot be read");
    Vector vector;
    vector.source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (vector.source.empty()) return Missing(file, "the file is empty");
    it = vectors_.emplace(file, std::move(vector)).first;
  }
  Vector& vector = it->second;
  const SvgRasterSize cached{vector.raster.width, vector.raster.height};
  if (vector.raster.texture && !SvgRaster::NeedsLarger(cached, onScreen))
    return {vector.raster.texture.get(), vector.raster.width, vector.raster.height};

  const SvgRasterSize wanted = SvgRaster::For(intrinsic, onScreen);
  // The stream reads straight from vector.source without copying it, so the source must stay
  // unchanged until the stream is closed.
  SDL_RWops* stream = SDL_RWFromConstMem(vector.source.data(), static_cast<int>(vector.source.size()));
  SurfaceHandle surface(stream ? IMG_LoadSizedSVG_RW(stream, wanted.width, wanted.height) : nullptr);
  if (stream) SDL_RWclose(stream);
  if (!surface) {
    // A raster that cannot grow still draws, only softer.
    if (vector.raster.texture) return {vector.raster.texture.get(), vector.raster.width, vector.raster.height};
    // With no raster to fall back on, the whole entry goes, source included; the reference vector
    // dangles from here on.
    vectors_.erase(it);
    return Missing(file, IMG_GetError());
  }
  TextureHandle texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (!texture) {
    if (vector.raster.texture) return {vector.raster.texture.get(), vector.raster.width, vector.raster.height};
    vectors_.erase(it);
    return Missing(file, SDL_GetError());
  }
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  vector.raster = {std::move(texture), surface->w, surface->h};
  ++vector.rasterCount;
  return {vector.raster.texture.get(), vector.raster.width, vector.raster.height};
}

bool TextureCache::AddPicture(const std::string& key, const Picture& picture) {
  if (key.empty() || picture.width <= 0 || picture.height <= 0) return false;
  TextureHandle texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture.width,
                                          picture.height));
  // Four bytes per pixel make the row pitch: a width of 64 gives 256 bytes, and rgba must hold
  // height such rows.
  if (!texture || SDL_UpdateTexture(texture.get(), nullptr, picture.rgba.data(), picture.width * 4) != 0) {
    engine::Log::Debug("picture \"" + key + "\" not made drawable: " + SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  // Older records are dropped only once the new texture is complete, so a failed call leaves an
  // earlier picture in place. The key must leave missing_ because Get checks that first.
  missing_.erase(key);
  vectors_.erase(key);
  bitmaps_[key] = {std::move(texture), picture.width, picture.height};
  return true;
}

int TextureCache::RasterCount(const std::string& file) const {
  const auto it = vectors_.find(file);
  return it == vectors_.end() ? 0 : it->second.rasterCount;
}

}  // namespace platform::sdl
