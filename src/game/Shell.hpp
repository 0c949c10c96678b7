#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Object.hpp"

namespace game {

// The screens of the shell that the parts below it work on directly.
enum class ShellScreen { Home, Playing, MultiplayerPlaying, GameOver, PopUp, Board, Connecting, RewardAd };

// What the parts of the game below the shell (board, online, net, profile, present) ask of it: the
// screens they show and hide, the requests the network's next steps send, and the shell's
// process-wide flags. GameController is the one implementation; the parts reach it through
// Current() and never include the shell itself, so the shell stays on top of them.
//
// It is not the shell's whole surface: the buttons reach GameController through the binding table,
// and what follows a server record reaches it as a RecordEvent (net/RecordEvents.hpp).
class Shell : public engine::Behaviour {
 public:
  // The registered shell, or null before one is created and after it is gone.
  static Shell* Current();

  // ---- Process-wide flags (reset for every test through engine::ProcessState) ----
  static bool isSetting;              // the settings buttons are out (MoveButton reads it)
  static bool isFBImageSave;          // the user's own social picture was cached in this run
  static bool isLaunchGame;           // the one-time rate-or-share offer has not run yet
  static bool isMiddleBannerVisible;  // a centre banner is wanted (set by RequestMiddleBanner)
  static int adtype;                  // 0: interstitials from the banner network, 1: video network

  // ---- Screen helpers: act on the named panel of a "SafeArea" entry ----
  static engine::GameObject* ScreenOf(const engine::Ref<engine::GameObject>& entry);
  static void Show(const engine::Ref<engine::GameObject>& entry);
  static void Hide(const engine::Ref<engine::GameObject>& entry);
  static void SetShown(const engine::Ref<engine::GameObject>& entry, bool shown);
  static bool IsShown(const engine::Ref<engine::GameObject>& entry);  // its own active flag

  // ---- Screens and the state the match driver reads ----
  virtual const engine::Ref<engine::GameObject>& Entry(ShellScreen screen) const = 0;
  virtual const std::string& MatchColor() const = 0;  // the colour confirmed for the online match
  virtual bool UpdateForced() const = 0;              // the server forces an update
  virtual void CloseConnectingPanel() = 0;
  virtual void CloseLeaderboard() = 0;
  virtual void StartInterstitialPreLoader() = 0;
  virtual void VersionCanvasOpen(bool fu, bool upv) = 0;  // a request held back for a forced update
  // A message of the running match ("TST", "MOUR", "TSTO", "RST") has come while this device's
  // lead-in still runs: the server's lead-in is over, so the online board opens now, before the
  // message applies. Nothing when no lead-in runs.
  virtual void EndLeadIn() = 0;

  // ---- Next steps once the connection is usable, and the reward video's request ----
  virtual void SetOMData() = 0;
  virtual void SetFBOMData() = 0;
  virtual void LBData() = 0;
  virtual void VDSend() = 0;

 protected:
  // The shell that Current() names from now on (the first one created).
  static void Register(Shell* shell);
};

}  // namespace game
