#pragma once

#include <string>
#include <string_view>

#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"

namespace game {

// Sends the two invitations through the platform share sheet (subject, title, plain-text body) at
// the end of the frame of the tap. It verifies nothing: what the platform does with it is its own.
//
// Scene: type "GeneralSharing" on "GameController"; it reads no properties.
// Bindings: "GeneralSharing.ShareGame", "GeneralSharing.ShareiosLink". The shell's share pop-up
// starts the app-store invitation with StartShareiosLink() (or StartCoroutine(ShareiosLink())).
class GeneralSharing final : public engine::BehaviourOf<GeneralSharing> {
 public:
  static constexpr std::string_view kTypeName = "GeneralSharing";
  static constexpr std::string_view kDownloadLink = "https://quorvel.page.link/sos-online";
  static constexpr std::string_view kAppStoreLink = "itms-apps://itunes.apple.com/app/id1530123456";

  struct Message {
    std::string subject;
    std::string title;
    std::string body;
  };
  static Message GeneralInvitation();
  static Message AppStoreInvitation();

  void ShareGame();
  void StartShareiosLink();
  engine::Routine ShareAndroidText();
  engine::Routine ShareiosLink();

 private:
  static void Send(const Message& message);
};

}  // namespace game
