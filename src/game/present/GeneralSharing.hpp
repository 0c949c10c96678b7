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
// starts the app-store invitation with StartShareiosLink() (or StartCoroutine(ShareiosLink())), its
// code panel a table's invitation with StartShare(TableInvitation(...)).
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
  // The general invitation with a private table's code, and in a browser (`playLink` the page's
  // address) a link that opens the game with the code filled in.
  static Message TableInvitation(std::string_view code, std::string_view playLink);

  void ShareGame();
  void StartShareiosLink();
  engine::Routine ShareAndroidText();
  engine::Routine ShareiosLink();
  // Any message, at the end of the frame like the two invitations.
  void StartShare(Message message);
  engine::Routine ShareAtEndOfFrame(Message message);

 private:
  static void Send(const Message& message);
};

}  // namespace game
