#include "platform/sdl/SdlLibraries.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace platform::sdl {

bool SdlLibraries::Start(std::string* error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL video could not start: ") + SDL_GetError();
    return false;
  }
  video_ = true;
  // With no display SDL falls back to drawing off screen: a game nobody sees that never ends.
  // That driver is only right when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const std::string chosen = driver ? driver : "";
  if ((chosen == "offscreen" || chosen == "dummy") && !(asked && chosen == asked)) {
    if (error) *error = "there is no display to open the window on";
    return false;
  }
  constexpr int kFormats = IMG_INIT_PNG | IMG_INIT_JPG;
  if ((IMG_Init(kFormats) & kFormats) != kFormats) {
    if (error) *error = std::string("SDL_image could not start PNG and JPEG support: ") + IMG_GetError();
    return false;
  }
  images_ = true;
  if (TTF_Init() != 0) {
    if (error) *error = std::string("SDL_ttf could not start: ") + TTF_GetError();
    return false;
  }
  fonts_ = true;
  return true;
}

SdlLibraries::~SdlLibraries() {
  if (fonts_) TTF_Quit();
  if (images_) IMG_Quit();
  if (video_) SDL_Quit();
}

}  // namespace platform::sdl
