/*
 * The engine's own view calculation supplies the box, so drawing and layout agree.
 */
#include "platform/sdl/Letterbox.hpp"

#include "engine/scene/ScreenView.hpp"

namespace platform::sdl {

engine::Rect Letterbox(engine::Vec2 screen, engine::Vec2 reference) { return engine::ScreenView::For(screen, reference).rect; }

}  // namespace platform::sdl
