/*
 * Decode reads compressed bytes from memory, converts them to RGBA and copies the rows into a
 * tightly packed Picture; EncodeJpeg goes the other way, wrapping such pixels in a surface and
 * collecting the encoder's output in a vector. Failures come back as nullopt or an empty vector,
 * with the reason in the error string if the caller passed one. The surface handles release their
 * surfaces on every return path.
 */
#include "platform/sdl/PictureCodec.hpp"

#include <SDL_image.h>

#include <cstring>

#include "platform/sdl/SdlHandles.hpp"

namespace platform::sdl {
namespace {

void SetError(std::string* error, const std::string& what) {
  // SDL keeps only its latest error, so this has to run before another SDL call can replace it.
  if (error) *error = what + ": " + SDL_GetError();
}

}  // namespace

std::optional<Picture> PictureCodec::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.empty()) {
    if (error) *error = "no bytes to decode";
    return std::nullopt;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes the loader close the stream, even when decoding fails. The stream only borrows the
  // caller's bytes, which need to live until this call returns.
  SurfaceHandle decoded(stream ? IMG_Load_RW(stream, 1) : nullptr);
  if (!decoded) {
    SetError(error, "not a picture");
    return std::nullopt;
  }
  // One known layout whatever the file held (palette, grey, RGB).
  SurfaceHandle rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) {
    SetError(error, "picture conversion failed");
    return std::nullopt;
  }
  Picture picture;
  picture.width = rgba->w;
  picture.height = rgba->h;
  picture.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
  SDL_LockSurface(rgba.get());
  const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
  // A surface row may be padded, so pitch can exceed width times four, while the Picture has no
  // gaps. Copying row by row leaves the padding behind.
  const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(picture.rgba.data() + row * static_cast<std::size_t>(y), pixels + static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y), row);
  SDL_UnlockSurface(rgba.get());
  return picture;
}

std::vector<std::uint8_t> PictureCodec::EncodeJpeg(const Picture& picture, int quality, std::string* error) {
  const std::size_t expected = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4;
  // The surface below is given a bare pointer and dimensions, so the size must match exactly or
  // the encoder would read past the vector. A 2 by 3 picture needs 24 bytes.
  if (picture.width <= 0 || picture.height <= 0 || picture.rgba.size() != expected) {
    if (error) *error = "the picture has no pixels or the wrong number of them";
    return {};
  }
  // The surface only borrows the pixels; the encoder reads them and never writes.
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()), picture.width,
                                                           picture.height, 32, picture.width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface) {
    SetError(error, "picture surface failed");
    return {};
  }
  // SDL has no growable memory stream: this one appends whatever the encoder writes to `out`, and
  // reports its end as the position, which is all a sequential writer asks.
  std::vector<std::uint8_t> out;
  SDL_RWops* sink = SDL_AllocRW();
  if (!sink) {
    SetError(error, "no stream for the encoder");
    return {};
  }
  sink->type = SDL_RWOPS_UNKNOWN;
  // The stream holds only a pointer to the vector, so out has to outlive it; the save call below
  // closes the stream before out is returned.
  sink->hidden.unknown.data1 = &out;
  sink->size = [](SDL_RWops* ops) -> Sint64 { return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(ops->hidden.unknown.data1)->size()); };
  sink->seek = [](SDL_RWops* ops, Sint64, int) -> Sint64 { return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(ops->hidden.unknown.data1)->size()); };
  sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  sink->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(ops->hidden.unknown.data1);
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size * count);
    // SDL expects the number of items, not bytes: ten items of four bytes append 40 bytes and
    // return 10.
    return count;
  };
  sink->close = [](SDL_RWops* ops) -> int {
    // Only the stream record is freed here; the collected bytes stay with out.
    SDL_FreeRW(ops);
    return 0;
  };
  // The 1 asks the encoder to close the sink, which runs the callback above, so freeing it again
  // here would be a double free. Bytes written before a failure are discarded with out.
  if (IMG_SaveJPG_RW(surface.get(), sink, 1, quality) != 0) {
    SetError(error, "JPEG encoding failed");
    return {};
  }
  return out;
}

}  // namespace platform::sdl
