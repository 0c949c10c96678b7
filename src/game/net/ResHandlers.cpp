#include "game/net/ResHandlers.hpp"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/NetEvents.hpp"

namespace game {

namespace {

// A function-local static, so the table exists even when another static initialiser uses it first.
// std::less<> lets find take a string_view without building a string.
std::map<std::string, ResHandler, std::less<>>& Table() {
  static std::map<std::string, ResHandler, std::less<>> table;
  return table;
}

const bool kRegistered = engine::ProcessState::Register("game.ResHandlers", [] { Table().clear(); });

void Dropped(std::string_view en, std::string_view reason) {
  engine::Log::Debug("message \"" + std::string(en) + "\" dropped: " + std::string(reason));
}

}  // namespace

void SetResHandler(std::string en, ResHandler handler) {
  (void)kRegistered;
  Table()[std::move(en)] = std::move(handler);
}

const ResHandler* FindResHandler(std::string_view en) {
  auto& table = Table();
  const auto it = table.find(en);
  // An entry holding an empty std::function counts as absent, so DispatchRes never calls one.
  return it == table.end() || !it->second ? nullptr : &it->second;
}

void ClearResHandlers() { Table().clear(); }

bool DispatchRes(std::string_view en, const nlohmann::ordered_json* data) {
  const ResHandler* found = FindResHandler(en);
  if (!found) return false;
  // A copy: a handler may replace its own table entry while it runs.
  const ResHandler handler = *found;
  try {
    handler(en, data);
    return true;
  } catch (const MessageError& error) {
    Dropped(en, error.what());
  } catch (const nlohmann::json::exception& error) {
    Dropped(en, error.what());
  } catch (const std::exception& error) {
    // Not the message's fault (out_of_range, bad_alloc, logic_error from our own code): a bug, and
    // the message is lost with it.
    engine::Log::Error("message \"" + std::string(en) + "\": its handler failed: " + error.what());
    PublishNet(NetEvent::HandlerFailed, en);
  }
  return false;
}

}  // namespace game
