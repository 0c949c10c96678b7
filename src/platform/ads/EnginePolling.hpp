#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/Engine.hpp"

namespace platform::ads {

// How a stand-in SDK follows the running engine: the first time it is used with an engine
// (Attach), its poll joins that engine's per-frame polling with the engine's clock. The poller
// dies with its engine; the token stops it from reaching an SDK that is gone first.
//
// Not a timer: the stand-in decides in its poll what is due.
class EnginePolling {
 public:
  explicit EnginePolling(std::function<void(double nowSeconds)> poll) : poll_(std::move(poll)) {}
  EnginePolling(const EnginePolling&) = delete;
  EnginePolling& operator=(const EnginePolling&) = delete;

  void Attach() {
    auto* engine = engine::Engine::Current();
    if (!engine || engine == attached_) return;
    attached_ = engine;
    std::weak_ptr<bool> alive = alive_;
    engine->pollers.push_back([this, alive] {
      auto* current = engine::Engine::Current();
      if (alive.lock() && current) poll_(current->clock.NowSeconds());
    });
  }

 private:
  std::function<void(double)> poll_;
  const engine::Engine* attached_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ads
