/*
 * Keeps the process's picture source in a slot that Current fills when it is empty, so a reset and
 * an Install of null both lead back to the HTTP source.
 */
#include "game/profile/PictureSource.hpp"

#include "engine/core/ProcessState.hpp"
#include "game/profile/HttpPictureSource.hpp"

namespace game {

namespace {
std::shared_ptr<PictureSource>& Installed() {
  static std::shared_ptr<PictureSource> source;
  return source;
}
const bool kRegistered = engine::ProcessState::Register("game.PictureSource", [] { Installed().reset(); });
}  // namespace

// The pointer is borrowed: a later Install or reset may destroy the source behind it.
PictureSource* PictureSource::Current() {
  auto& source = Installed();
  if (!source) source = std::make_shared<HttpPictureSource>();
  return source.get();
}

void PictureSource::Install(std::shared_ptr<PictureSource> source) { Installed() = std::move(source); }

}  // namespace game
