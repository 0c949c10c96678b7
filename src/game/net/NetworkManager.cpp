/*
 * Drives the path from a next-event tag to an exchange with the server. CheckSocketConnected takes
 * the step at once on a usable connection; otherwise CheckICOnce tests reachability and, for a
 * connect tag, starts ConnectPlayer, which tests again, opens the Socket.IO connection and sends
 * "VC". Server messages come in through Onres, which passes them to the handler table and takes a
 * social user's waiting step after "CONFIG". Awake has to run first, since it picks finalURL and
 * creates the manager that the coroutines and callbacks share through State. Deadlines of checks
 * and answers are in game time.
 */
#include "game/net/NetworkManager.hpp"
#include "game/net/NetworkManagerParts.hpp"

#include <cctype>
#include <chrono>
#include <utility>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/Ascii.hpp"
#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/Scene.hpp"
#include "game/Shell.hpp"
#include "game/net/NetEvents.hpp"
#include "game/net/NetSettings.hpp"
#include "game/net/NextStep.hpp"
#include "game/net/ResHandlers.hpp"
#include "game/net/SafeLogText.hpp"
#include "game/profile/PlayerData.hpp"
#include "platform/http/HttpClient.hpp"
#include "platform/net/NetLoop.hpp"
#include "sio/client/Manager.hpp"

namespace game {

namespace {

std::string BaseUrl(std::string_view host, int port) {
  return "http://" + std::string(host) + ":" + std::to_string(port) + "/";
}

}  // namespace

engine::Ref<NetworkManager> NetworkManager::instance;
std::string NetworkManager::liveurl = BaseUrl(NetSettings::kLiveHost, NetSettings::kLivePort);
std::string NetworkManager::localURL = BaseUrl(NetSettings::kLocalHost, NetSettings::kLocalPort);
std::string NetworkManager::finalURL;
bool NetworkManager::isLiveURL = true;
bool NetworkManager::isInternetAvailable = false;
int NetworkManager::betAmt = 0;
std::string NetworkManager::serverOverride;

namespace {

// Repeats the initial values above. A new static field needs its line here too, or its value
// carries over from one test to the next.
const bool kRegistered = engine::ProcessState::Register("game.NetworkManager", [] {
  NetworkManager::instance = nullptr;
  NetworkManager::liveurl = BaseUrl(NetSettings::kLiveHost, NetSettings::kLivePort);
  NetworkManager::localURL = BaseUrl(NetSettings::kLocalHost, NetSettings::kLocalPort);
  NetworkManager::finalURL.clear();
  NetworkManager::isLiveURL = true;
  NetworkManager::isInternetAvailable = false;
  NetworkManager::betAmt = 0;
  NetworkManager::serverOverride.clear();
});

engine::Clock::Micros Now() { return engine::Engine::Current()->clock.Now(); }

// Searches from the start after each cut, because removing one "FB" can join the letters of
// another: "FFBB" becomes "FB" and then empty. The usual case is "SPFB" to "SP".
std::string RemoveFB(std::string_view ne) {
  std::string out(ne);
  for (std::size_t at = out.find("FB"); at != std::string::npos; at = out.find("FB")) out.erase(at, 2);
  return out;
}

bool IsSocialTag(std::string_view ne) { return ne == "SPFB" || ne == "OMFB" || ne == "LBFB"; }
bool IsConnectTag(std::string_view ne) { return ne == "SP" || ne == "OM" || ne == "LB" || IsSocialTag(ne); }

// Accepts the boolean true and the text "true" in any letter case, so "True" counts; a number such
// as 1, or null, reads as false.
bool ReadsTrue(const nlohmann::ordered_json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (!value.is_string()) return false;
  return base::LowerAscii(value.get<std::string>()) == "true";
}

}  // namespace

// The callback holds a weak pointer, so a waiting request does not keep its check alive, and a
// response that arrives after the check is gone is dropped. The backstop is the deadline plus five
// seconds: a 5-second check gives the HTTP client 10000 ms, leaving the game clock to decide
// first.
std::shared_ptr<ReachCheck> ReachCheck::Start(double seconds) {
  auto check = std::make_shared<ReachCheck>();
  check->busy.emplace();
  check->due = Now() + engine::Clock::FromSeconds(seconds);
  std::weak_ptr<ReachCheck> weak = check;
  const auto backstop = std::chrono::milliseconds(static_cast<long long>((seconds + 5.0) * 1000.0));
  check->request = http::Get(platform::NetLoop::Io(), NetworkManager::finalURL, backstop, [weak](http::Response r) {
    if (auto self = weak.lock()) {
      self->result.Complete(std::move(r));
      self->busy.reset();
    }
  });
  return check;
}

bool ReachCheck::Done() const { return result.Ready() || Now() >= due; }

// Call it once Done() is true: without a result it cancels the request and reports a time-out,
// whatever time is left. A result that is ready wins even when the deadline has passed as well.
http::Response ReachCheck::Take() {
  busy.reset();
  if (result.Ready()) return result.Take();
  request.Cancel();
  http::Response timedOut;
  timedOut.outcome = http::Outcome::Timeout;
  timedOut.error = "no answer in time";
  return timedOut;
}

NetworkManager::NetworkManager() : state_(std::make_unique<State>()) {}
// The copy gets a fresh State, so no manager, routine or pending step is shared, and registered_
// starts false until its own Awake registers it.
NetworkManager::NetworkManager(const NetworkManager& other)
    : engine::BehaviourOf<NetworkManager>(other),
      internetConnectionPanel(other.internetConnectionPanel),
      spInternetConPanel(other.spInternetConPanel),
      state_(std::make_unique<State>()),
      internetPanelPath_(other.internetPanelPath_),
      spPanelPath_(other.spPanelPath_) {}
NetworkManager::~NetworkManager() = default;

// Only stores the paths; Awake looks the objects up, so the properties have to be loaded before it
// runs.
void NetworkManager::Load(const engine::PropertyBag& bag) {
  bag.Read("internetConnectionPanel", internetPanelPath_);
  bag.Read("spInternetConPanel", spPanelPath_);
}

void NetworkManager::Awake() {
  (void)kRegistered;
  engine::Scene* scene = Owner().GetScene();
  if (instance && instance.Get() != this) {
    engine::Log::Debug("network: a second NetworkManager destroys itself; the first stays registered");
    // Returning with registered_ still false matters: OnDestroy then does nothing for this
    // duplicate and leaves the first manager's registration alone.
    if (scene) scene->Destroy(&Owner());
    return;
  }
  instance = this;
  registered_ = true;
  if (scene) {
    auto resolve = [scene](const std::string& path) -> engine::GameObject* {
      if (path.empty()) return nullptr;
      // Text with a slash is looked up as a path, a bare name through Find. A miss gives null,
      // which the panel code accepts by skipping that panel.
      engine::GameObject* found = path.find('/') != std::string::npos ? scene->FindPath(path) : scene->Find(path);
      if (!found) engine::Log::Debug("network: \"" + path + "\" is not in the scene");
      return found;
    };
    internetConnectionPanel = resolve(internetPanelPath_);
    spInternetConPanel = resolve(spPanelPath_);
  }
  // The address, and the manager for it; the connect routine opens it when a step needs the server.
  finalURL = isLiveURL ? liveurl : localURL;
  // The override wins over both built-in addresses, whatever isLiveURL says. The choice is made
  // here once, so the override has to be set before Awake.
  if (!serverOverride.empty()) finalURL = serverOverride;
  sio::ManagerOptions options;
  // No reconnection of its own: ConnectPlayer opens the connection again, after a reachability check.
  options.reconnection = false;
  options.connectTimeout = std::chrono::seconds(10);
  options.handshakeTimeout = std::chrono::seconds(10);
  state_->manager = std::make_unique<sio::Manager>(platform::NetLoop::Io(), finalURL, options);
}

void NetworkManager::OnDestroy() {
  if (!registered_) return;
  if (state_->manager) state_->manager->Close();
  state_->awaitingAnswer.reset();
  if (instance.Get() == this) instance = nullptr;
}

sio::Manager* NetworkManager::SocketManager() const { return state_->manager.get(); }

bool NetworkManager::IsUsable() const {
  const sio::Manager* m = state_->manager.get();
  return m && m->State() == sio::ConnectionState::Open && !m->Id().empty();
}

// Weaker than IsUsable: also true while the open connection has no id yet.
bool NetworkManager::SocketOpen() const {
  const sio::Manager* m = state_->manager.get();
  return m && m->State() == sio::ConnectionState::Open;
}

void NetworkManager::Update() {
  if (state_->awaitingAnswer && Now() >= state_->answerDue) state_->awaitingAnswer.reset();
  // The exchange clears the flag even when the panel already shows, so one unsent request causes
  // at most one reaction.
  if (std::exchange(state_->unsentLoss, false) && !LostPanelShowing()) LoseConnection("a request could not be sent");
}

// ---- Connection ----

void NetworkManager::CheckSocketConnected(std::string_view ne) {
  // Tested before the connection, so a held step starts no reachability check either.
  if (HoldForUpdate(ne)) return;
  if (!IsUsable()) {
    StartCheckICOnce(ne);
    return;
  }
  TakeStep(RemoveFB(ne));
}

bool NetworkManager::HoldForUpdate(std::string_view ne) {
  Shell* shell = Shell::Current();
  if (!shell || !shell->UpdateForced() || ne == "SP" || ne == "SPFB") return false;
  engine::Log::Debug("network: \"" + std::string(ne) + "\" held back: an update is forced");
  shell->VersionCanvasOpen(true, true);
  shell->CloseLeaderboard();
  return true;
}

// The tag is copied into a string because the coroutine goes on after this call, when the caller's
// view may no longer be valid.
void NetworkManager::StartCheckICOnce(std::string_view ne) { StartCoroutine(CheckICOnce(std::string(ne))); }
void NetworkManager::StartConnectPlayer(std::string_view ne) { StartCoroutine(ConnectPlayer(std::string(ne))); }

// Retries time-outs only: three attempts of 5 seconds make about 15 seconds at worst, while any
// other failure ends the loop at once. A tag that is not a connect tag gets the check but opens
// nothing.
engine::Routine NetworkManager::CheckICOnce(std::string ne) {
  int attempts = 0;
  http::Response response;
  std::shared_ptr<ReachCheck> check;
  for (;;) {
    check = ReachCheck::Start(NetSettings::kCheckTimeout);
    engine::Until done{[check] { return check->Done(); }};
    co_await std::move(done);
    response = check->Take();
    check.reset();
    if (response.outcome != http::Outcome::Timeout) break;
    if (++attempts >= NetSettings::kCheckAttempts) break;
  }
  if (!response.Ok()) {
    engine::Log::Debug("network: server not reachable: " + SafeLogText(response.error.empty()
                                                                              ? "HTTP " + std::to_string(response.status)
                                                                              : response.error));
    // Milder than LoseConnection: it shows the sign-in panel and publishes no Lost event.
    // OnDisconnect ignores this close, as its reason is kOwnDisconnect.
    CloseConnection();
    ShowSignInPanel();
    co_return;
  }
  if (IsConnectTag(ne)) StartConnectPlayer(ne);
}

engine::Routine NetworkManager::ConnectPlayer(std::string ne) {
  // Without an open socket a leaderboard tag turns into the matching sign-in tag, "LB" into "SP"
  // and "LBFB" into "SPFB", so that "VC" announces a sign-in. The suffix stays until RemoveFB
  // below.
  if ((ne == "LB" || ne == "LBFB") && !SocketOpen()) ne = ne == "LB" ? "SP" : "SPFB";
  {
    std::shared_ptr<ReachCheck> check = ReachCheck::Start(NetSettings::kCheckTimeout);
    engine::Until done{[check] { return check->Done(); }};
    co_await std::move(done);
    const http::Response response = check->Take();
    check.reset();
    if (!response.Ok()) {
      engine::Log::Debug("network: connect stopped, server not reachable: " +
                         SafeLogText(response.error.empty() ? "HTTP " + std::to_string(response.status)
                                                            : response.error));
      // A single failed check is enough here, with no retry, and it counts as a lost connection.
      LoseConnection("the server is not reachable");
      co_return;
    }
  }
  isInternetAvailable = true;
  OfferReConnect();
  if (!IsUsable()) {
    // Attached before Open so that the connect event and the first messages find their handlers.
    AttachHandlers();
    do {
      state_->manager->Open();
      // A connection attempt paces the headless clock until it is usable or the wait is over.
      std::optional<platform::NetLoop::Busy> connecting;
      connecting.emplace();
      // The wait runs its full 3 seconds even if the connection is usable sooner; only the pacing
      // ends early. Open is called again after a wait that ends without a usable connection.
      const engine::Clock::Micros end = Now() + engine::Clock::FromSeconds(NetSettings::kOpenWait);
      while (Now() < end) {
        if (IsUsable()) connecting.reset();
        co_await engine::NextFrame{};
      }
    } while (!IsUsable());
  }
  // An empty tag asks for the connection alone: no "VC" is sent and no step is stored.
  if (ne.empty()) co_return;
  const std::string plain = RemoveFB(ne);
  nlohmann::ordered_json vc;
  vc["cv"] = kClientVersion;
  vc["ne"] = plain;
  SendRequest("VC", vc);
  // "CONFIG" takes the step for a guest only; a social user's step follows it from here.
  if (PlayerData::ultType == "FB" && (plain == "SP" || plain == "OM")) state_->socialStep = plain;
}

void NetworkManager::AttachHandlers() {
  sio::Manager& m = *state_->manager;
  // On replaces a handler of the same name, so racing connect routines still dispatch each message once.
  m.On("res", [this](const sio::Manager::Args& args) { Onres(args); });
  m.OnError = [](const std::string& message) { engine::Log::Error("Error: " + SafeLogText(message)); };
  m.OnConnect = [this] {
    // Lets SendRequest tell a connection that was lost from one that was never made; only the
    // first raises the connection-lost panel.
    state_->everUsable = true;
    PublishNet(NetEvent::Connected);
  };
  // A drop from the far side (the server gone or restarted, a proxy or middlebox ending the socket)
  // is a lost connection like a failed watch; closing it here is not.
  m.OnDisconnect = [this](const std::string& reason) {
    if (reason != kOwnDisconnect) LoseConnection("the socket was dropped (" + SafeLogText(reason) + ")");
  };
}

// The manager object and its handlers stay, so ConnectPlayer can open it again. Pacing ends
// because no answer can come any more.
void NetworkManager::CloseConnection() {
  state_->awaitingAnswer.reset();
  if (state_->manager) state_->manager->Close();
}

// ---- Requests ----

NetworkManager* NetworkManager::ForRequest(std::string_view what) {
  NetworkManager* network = instance.Get();
  if (!network) engine::Log::Warning("network: " + std::string(what) + " not sent: no network manager");
  return network;
}

void NetworkManager::SendRequest(std::string_view eventName, std::string_view dataJson) {
  // The last argument turns exceptions off: bad text yields a discarded value, tested below,
  // instead of a throw.
  nlohmann::ordered_json data = nlohmann::ordered_json::parse(dataJson, nullptr, false);
  if (data.is_discarded()) {
    engine::Log::Debug("network: \"" + std::string(eventName) + "\" not sent: its data is not JSON text");
    return;
  }
  SendRequest(eventName, data);
}

// Event "VC" with the tag "SP" goes out on "req" as the single text
// {"en":"VC","data":{"cv":"1.0","ne":"SP"}}. Only a closed connection is turned away here; in any
// other state Emit decides.
void NetworkManager::SendRequest(std::string_view eventName, const nlohmann::ordered_json& jsondataObj) {
  nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
  envelope["en"] = eventName;
  envelope["data"] = jsondataObj;
  if (!state_->manager || state_->manager->State() == sio::ConnectionState::Closed) {
    // The user would miss it: the connection-lost panel says so and offers the way back. Not from
    // here: the sender (a tap on the board, a button) goes on after this call, and the reaction
    // clears the screens it works on.
    engine::Log::Warning("network: \"" + std::string(eventName) + "\" not sent: not connected");
    if (state_->everUsable) state_->unsentLoss = true;
    return;
  }
  if (!state_->manager->Emit("req", envelope.dump())) {
    engine::Log::Warning("network: \"" + std::string(eventName) + "\" refused by the connection");
    return;
  }
  // Requests sent close together share one pacing hold, and each moves the deadline to 2 seconds
  // after itself.
  if (!state_->awaitingAnswer) state_->awaitingAnswer.emplace();
  state_->answerDue = Now() + engine::Clock::FromSeconds(NetSettings::kAnswerWait);
}

// ---- Inbound ----

void NetworkManager::Onres(const std::vector<nlohmann::ordered_json>& args) {
  state_->awaitingAnswer.reset();
  if (args.empty() || !args[0].is_object()) {
    engine::Log::Debug("network: \"res\" dropped: its first argument is not an object");
    return;
  }
  const nlohmann::ordered_json& envelope = args[0];
  const auto en = envelope.find("en");
  std::string name;
  if (en != envelope.end() && en->is_string()) name = en->get<std::string>();
  else if (en != envelope.end() && en->is_number()) name = en->dump();
  else {
    engine::Log::Debug("network: \"res\" dropped: no event name");
    return;
  }
  const auto data = envelope.find("data");
  // Data that is absent or not an object reaches the handler as a null payload; the message is
  // still dispatched.
  const nlohmann::ordered_json* payload = data != envelope.end() && data->is_object() ? &*data : nullptr;
  const bool known = FindResHandler(name) != nullptr;
  const bool completed = DispatchRes(name, payload);
  if (name == "CONFIG" && !state_->socialStep.empty()) {
    // The step the configuration would take for a guest, unless it was unreadable or the server
    // is under maintenance.
    const std::string step = std::exchange(state_->socialStep, {});
    const bool maintenance = payload && payload->contains("MM") && ReadsTrue((*payload)["MM"]);
    // With no "CONFIG" handler registered the step still goes ahead; a registered one has to
    // complete. The login type is read again, since it may have changed since "VC" was sent.
    // HoldForUpdate comes last because it opens the update prompt: "SP" passes it, "OM" can be
    // held.
    if ((completed || !known) && !maintenance && PlayerData::ultType == "FB" && !HoldForUpdate(step)) TakeStep(step);
  }
}

}  // namespace game
