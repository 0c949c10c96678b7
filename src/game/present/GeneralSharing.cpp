/*
 * Builds the invitation texts and passes them to the device's share call. ShareGame,
 * StartShareiosLink and StartShare each start a coroutine that waits for the end of the frame and
 * then goes through Send, the one place that touches the device.
 */
#include "game/present/GeneralSharing.hpp"

#include <string>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"

namespace game {

GeneralSharing::Message GeneralSharing::GeneralInvitation() {
  return {"Enjoy \"SOS Quorvel\"", "SOS Quorvel",
          "Join me in SOS Quorvel: Online Multiplayer Game\n" + std::string(kDownloadLink)};
}

GeneralSharing::Message GeneralSharing::AppStoreInvitation() {
  return {"Play With Me SOS Quorvel: Online Multiplayer Game", "SOS Quorvel: Online Multiplayer",
          std::string(kAppStoreLink) +
              "\nJoin me in SOS Quorvel: Online Multiplayer Game, tic tac toe game variation.\n"
              "Play this game with me, it\u2019s great!"};
}

GeneralSharing::Message GeneralSharing::TableInvitation(std::string_view code, std::string_view playLink) {
  Message message = GeneralInvitation();
  message.body += "\nMy table code: " + std::string(code);
  // The code is appended as the query, so playLink must not bring a query of its own: page P with
  // code K7 gives "P?code=K7". An empty playLink leaves just the code line.
  if (!playLink.empty()) message.body += "\n" + std::string(playLink) + "?code=" + std::string(code);
  return message;
}

void GeneralSharing::ShareGame() { StartCoroutine(ShareAndroidText()); }

void GeneralSharing::StartShareiosLink() { StartCoroutine(ShareiosLink()); }

engine::Routine GeneralSharing::ShareAndroidText() {
  co_await engine::EndOfFrame{};
  Send(GeneralInvitation());
}

engine::Routine GeneralSharing::ShareiosLink() {
  co_await engine::EndOfFrame{};
  Send(AppStoreInvitation());
}

void GeneralSharing::StartShare(Message message) { StartCoroutine(ShareAtEndOfFrame(std::move(message))); }

// Takes the message by value so the coroutine keeps its own copy across the wait; a reference
// could outlive the caller's text.
engine::Routine GeneralSharing::ShareAtEndOfFrame(Message message) {
  co_await engine::EndOfFrame{};
  Send(message);
}

void GeneralSharing::Send(const Message& message) {
  auto* engine = engine::Engine::Current();
  if (!engine) {
    engine::Log::Debug("share dropped: no engine is running");
    return;
  }
  engine->GetDevice().Share(message.subject, message.title, message.body);
}

}  // namespace game
