#pragma once

#include <string>
#include <string_view>

#include "platform/sdl/SdlHandles.hpp"

namespace platform::sdl {

enum class RendererKind { Automatic, Accelerated, Software };

// Makes the SDL renderer of a window. Where there is a GPU the accelerated renderer draws (with
// vsync when asked). Where SDL's accelerated renderer is only a GL implemented on the CPU (Mesa's
// llvmpipe or softpipe, under a virtual display or a machine without graphics), SDL's own software
// renderer does the same drawing for much less, so Automatic takes that instead. It draws nothing
// itself and keeps no state.
class RendererChoice {
 public:
  // True for what a CPU-only GL reports as its GL_RENDERER string.
  static bool IsSoftwareGl(std::string_view glRenderer);
  // Parses "auto", "gpu" or "software"; false for anything else.
  static bool Parse(std::string_view text, RendererKind& kind);

  // Null with a message when no renderer can be had.
  static RendererHandle Create(SDL_Window* window, RendererKind kind, bool vsync, std::string* error);

 private:
  // GL_RENDERER of the renderer's context; empty when it is not a GL renderer.
  static std::string GlRendererOf(SDL_Renderer* renderer);
};

}  // namespace platform::sdl
