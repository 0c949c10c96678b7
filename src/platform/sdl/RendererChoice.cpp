/*
 * Picks between SDL's accelerated and software renderers by trying them in turn. Create first
 * makes an accelerated one unless software was asked for, then, in automatic mode, asks the live
 * GL context who draws and drops a CPU-only one. The software renderer is the fallback for that
 * case and for a failed first attempt.
 */
#include "platform/sdl/RendererChoice.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "engine/core/Log.hpp"

namespace platform::sdl {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, without pulling in the GL headers

std::string Lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char above 127 can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Index -1 lets SDL take the first driver that supports the flags.
RendererHandle Make(SDL_Window* window, Uint32 flags) { return RendererHandle(SDL_CreateRenderer(window, -1, flags)); }

}  // namespace

// Matches anywhere in the string and in any case, so "LLVMpipe (256 bits)" counts. An empty string
// matches nothing, so a renderer that is not GL is kept.
bool RendererChoice::IsSoftwareGl(std::string_view glRenderer) {
  const std::string name = Lower(glRenderer);
  constexpr std::array<const char*, 4> kSoftware = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  return std::any_of(kSoftware.begin(), kSoftware.end(), [&](const char* word) { return name.find(word) != std::string::npos; });
}

// The match is exact, so "GPU" is refused, and on false kind keeps the value it had.
bool RendererChoice::Parse(std::string_view text, RendererKind& kind) {
  if (text == "auto") kind = RendererKind::Automatic;
  else if (text == "gpu") kind = RendererKind::Accelerated;
  else if (text == "software") kind = RendererKind::Software;
  else return false;
  return true;
}

std::string RendererChoice::GlRendererOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
  // Comparing only the prefix accepts "opengl" as well as the GL ES drivers such as "opengles2".
  if (std::strncmp(info.name, "opengl", 6) != 0) return {};
  // The GL renderer leaves its context current once made.
  if (!SDL_GL_GetCurrentContext()) return {};
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

RendererHandle RendererChoice::Create(SDL_Window* window, RendererKind kind, bool vsync, std::string* error) {
  const Uint32 pacing = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  RendererHandle renderer;
  if (kind != RendererKind::Software) {
    renderer = Make(window, SDL_RENDERER_ACCELERATED | pacing);
    // Only Automatic checks the GL string; an explicit Accelerated keeps whatever SDL gave it.
    if (renderer && kind == RendererKind::Automatic) {
      const std::string gl = GlRendererOf(renderer.get());
      if (IsSoftwareGl(gl)) {
        engine::Log::Debug("the accelerated renderer is a software GL (" + gl + "); drawing with SDL's software renderer");
        // Must go before the next attempt, as SDL allows one renderer per window.
        renderer.reset();
      }
    }
  }
  // Also reached when Accelerated was asked for but could not be made.
  if (!renderer) {
    // The window's own pixels, shown straight through the windowing system rather than through a
    // GL texture, which on a CPU-only GL would cost what this choice saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = Make(window, SDL_RENDERER_SOFTWARE | pacing);
  }
  if (!renderer && error) *error = std::string("no renderer for the window: ") + SDL_GetError();
  return renderer;
}

}  // namespace platform::sdl
