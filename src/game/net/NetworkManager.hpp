#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Object.hpp"

namespace engine {
class Engine;
class PropertyBag;
}  // namespace engine

namespace sio {
class Manager;
}

namespace game {

// The game's one link to its server, on the scene object "NetworkManager". It picks the server
// address, checks over plain HTTP that the server answers before it opens the Socket.IO
// connection, opens and closes that connection, wraps every request into the {"en","data"}
// envelope sent as one JSON text on "req", and hands every "res" to the handler table
// (ResHandlers) by its event name. It also owns the two no-internet panels of the connect path,
// the periodic connectivity watch and the return to home when the connection is lost.
//
// It does not know any payload beyond "VC" and the sign-in forms: the other subsystems register
// their handlers and build their own requests. Everything runs on the main thread: Socket.IO
// events and HTTP completions arrive from the frame's network poll.
class NetworkManager final : public engine::BehaviourOf<NetworkManager> {
 public:
  static constexpr std::string_view kTypeName = "NetworkManager";
  static constexpr std::string_view kClientVersion = "1.0";

  // ---- Process-wide state (reset for every test through engine::ProcessState) ----
  static engine::Ref<NetworkManager> instance;  // the single network manager; the first created stays
  static std::string liveurl;   // http://<live host>:3050/ (host: a setting)
  static std::string localURL;  // http://<development host>:3030/ (host: a setting)
  static std::string finalURL;  // the chosen one: reachability checks and the Socket.IO endpoint
  static bool isLiveURL;
  static bool isInternetAvailable;
  static int betAmt;            // the bet of the room picked in the lobby
  // Set before the scene loads (the --server option): replaces finalURL at start when not empty.
  static std::string serverOverride;

  // ---- Scene references ----
  engine::Ref<engine::GameObject> internetConnectionPanel;  // the connection-lost panel
  engine::Ref<engine::GameObject> spInternetConPanel;       // the sign-in no-internet panel

  NetworkManager();
  // A copy (Instantiate) shares the scene references, never the connection.
  NetworkManager(const NetworkManager& other);
  NetworkManager& operator=(const NetworkManager&) = delete;
  ~NetworkManager() override;

  // ---- Connection ----
  // Takes the next step now when the connection is usable, else starts the one-shot check.
  void CheckSocketConnected(std::string_view ne);
  // While an update is forced only the sign-in steps go on: any other step opens the update
  // prompt instead (true: held back).
  bool HoldForUpdate(std::string_view ne);
  // The connection is open and the server gave this client's socket an id.
  bool IsUsable() const;
  // Starts the connect routine (reachability check, open, "VC") with this next-event tag.
  void StartConnectPlayer(std::string_view ne);
  void StartCheckICOnce(std::string_view ne);
  engine::Routine CheckICOnce(std::string ne);
  engine::Routine ConnectPlayer(std::string ne);

  // ---- Requests ----
  // The network manager to send a request through; none is a request lost, which the user would
  // miss: a Warning naming `what`.
  static NetworkManager* ForRequest(std::string_view what);
  // Parses dataJson (a JSON text) and sends the envelope; unparsable text is dropped with a log line.
  void SendRequest(std::string_view eventName, std::string_view dataJson);
  void SendRequest(std::string_view eventName, const nlohmann::ordered_json& jsondataObj);

  // ---- Sign-in forms ----
  void SetSPData();
  void SetFBSPData();
  // The two forms, from the profile (keys in this order; all values text). "SP" and "OM" share them.
  static nlohmann::ordered_json GuestForm();   // ult, sno, det, device, un, pp
  static nlohmann::ordered_json SocialForm();  // ult, sno, det, device, email, name, gender, fId, at

  // ---- Inbound ----
  // One "res" event's arguments: the first is the envelope object.
  void Onres(const std::vector<nlohmann::ordered_json>& args);

  // ---- Connectivity watch (NetworkManagerWatch.cpp) ----
  // Starts the watch; a running one is stopped first, so at most one runs.
  void StartCheckInternetConnection();
  engine::Routine CheckInternetConnection(std::uint64_t generation);
  void StopCheckInternetConnection();
  bool IsWatching() const;
  // While the connection-lost panel shows: a check every few seconds until the server answers,
  // which offers "ReConnect".
  engine::Routine WatchForServerBack();
  bool IsWatchingForServerBack() const;

  // ---- Buttons and resets ----
  void ReConnectGame();
  void CloseSPInternetPanel();
  void ResetDataOnDisConnect();

  // ---- Engine lifecycle ----
  void Awake() override;
  void Update() override;  // ends the pacing of an answered or overdue request
  void OnDestroy() override;
  void Load(const engine::PropertyBag& bag) override;

  // The Socket.IO manager (tests look at its state); null before start.
  sio::Manager* SocketManager() const;

 private:
  struct State;
  bool SocketOpen() const;
  void AttachHandlers();
  void CloseConnection();
  // The one reaction to a lost connection, whoever noticed it (the watch, a failed connect check,
  // the socket's drop, a request that could not go out): the connection-lost panel, home, the
  // connection closed, and the wait for the server to answer again.
  void LoseConnection(std::string_view why);
  bool LostPanelShowing() const;
  // The sign-in path's no-internet panel, unless the connection-lost panel already says so.
  void ShowSignInPanel();
  void OfferReConnect();  // shows "Bg/ReConnect" when the connection-lost panel is showing

  std::unique_ptr<State> state_;
  std::string internetPanelPath_;
  std::string spPanelPath_;
  bool registered_ = false;
};

// Registers the network manager's component type and its bound operations.
void RegisterNet(engine::Engine& engine);

}  // namespace game
