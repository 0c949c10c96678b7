#include "server/core/GameServer.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "base/Escaped.hpp"
#include "server/core/RequestTable.hpp"
#include "server/core/VersionText.hpp"
#include "sio/server/QueryString.hpp"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

// The store keeps device and social ids of at most this many bytes; a longer one is bad data here,
// not a store failure later.
constexpr std::size_t kMaxLoginKeyBytes = 128;

// size() counts bytes, not characters. Refusing the empty key is also what makes a missing "sno"
// or "fId" fail in SignIn.
bool FitsLoginKey(std::string_view key) { return !key.empty() && key.size() <= kMaxLoginKeyBytes; }

// Requests held for a sign-in under way, per socket; more than a client sends in that moment.
constexpr std::size_t kMaxHeldRequests = 8;

// A value's text: a string as it is, a whole number in decimal. Anything else: none.
std::optional<std::string> TextOf(const Json& data, std::string_view key) {
  // find() gives end() for data that is not an object too, so no type check is needed first.
  auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // The number 100 and the string "100" both come out as "100"; 100.0 is a floating-point value
  // and gives none.
  if (it->is_number_integer()) return it->dump();
  return std::nullopt;
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text has to be the number: "100x" stops short of the end, " 100" and "+100" do not
  // start as one, and a value beyond 64 bits sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

// The profile a "DUP" gets when there is none to show: every field the client shows, blank, so the
// panel never shows the profile asked for before.
Json BlankProfile(const std::string& id) {
  return {{"userInfo",
           {{"_id", id}, {"un", ""}, {"pp", ""}, {"coins", 0}, {"result", {{"win", 0}, {"lose", 0}, {"tie", 0}}}}}};
}

// One line per this for what repeats in a flood.
constexpr std::chrono::seconds kLogInterval{10};

// What the refused new account's screen says; its countdown follows.
constexpr const char* kNewAccountText = "Too many new accounts from your network. Try again in ";

ReadBudgetSettings ReadBudgetOf(const ServerConfig& config) {
  return ReadBudgetSettings{config.userReadBurst, config.userReadsPerSecond, config.addressReadBurst,
                            config.addressReadsPerSecond};
}

}  // namespace

GameServer::GameServer(boost::asio::io_context& io, Timers& timers, ServerConfig config, AccountService& accounts,
                       const ServerLog& log)
    : io_(io),
      timers_(timers),
      config_(std::move(config)),
      accounts_(accounts),
      log_(log),
      web_(config_.web, SOS_DEFAULT_WEB_DIR, log),
      now_([] { return std::chrono::steady_clock::now(); }),
      readBudget_(ReadBudgetOf(config_)),
      maintenance_(timers, thisNode_, [this](bool open) { if (desk_) desk_->SetOpen(open); }, log),
      newAccounts_(config_.newAccountsPerAddress, config_.newAccountWindow),
      deadlineLog_(kLogInterval),
      newAccountLog_(kLogInterval),
      self_(std::make_shared<GameServer*>(this)) {}

// The pointer is cleared before the server stops, so a callback that gets hold of it during the
// teardown finds null and leaves the members alone.
GameServer::~GameServer() {
  *self_ = nullptr;
  if (server_) server_->Stop();
}

// A verifier, when set, is used whatever trustSocial says; the flag decides just when the pointer
// is null. The pointer is kept as it is, so the verifier must outlive its use here.
void GameServer::SetSocialVerifier(SocialVerifier* verifier, bool trustSocial) {
  verifier_ = verifier;
  trustSocial_ = trustSocial;
}

namespace {

// Every connection is a file descriptor: the soft limit goes up to the hard one, which only the
// operator can raise.
// The soft limit after raising; 0 when unknown or unlimited.
std::size_t RaiseOpenFileLimit(const ServerLog& log) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    log.Warning(std::string("cannot read the open-file limit: ") + std::strerror(errno));
    return 0;
  }
  const rlim_t before = limit.rlim_cur;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      log.Warning(std::string("cannot raise the open-file limit: ") + std::strerror(errno));
      limit.rlim_cur = before;
    }
  }
  const std::string now = limit.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(limit.rlim_cur);
  log.Info("open-file limit " + now + (before != limit.rlim_cur ? " (raised from " + std::to_string(before) + ")" : ""));
  return limit.rlim_cur == RLIM_INFINITY ? 0 : static_cast<std::size_t>(limit.rlim_cur);
}

// Sockets the open-file limit leaves room for, keeping a margin of descriptors for GET /, the
// admin port, the store, Redis and the I/O threads' own; 0: no cap.
std::size_t SocketCapFor(std::size_t openFiles) {
  if (openFiles == 0) return 0;
  const std::size_t margin = std::clamp<std::size_t>(openFiles / 10, 64, 1024);
  return openFiles > 2 * margin ? openFiles - margin : openFiles / 2;
}

}  // namespace

void GameServer::Listen() {
  const std::size_t openFiles = RaiseOpenFileLimit(log_);
  sio::ServerOptions options;
  options.maxConnections = config_.maxSockets != 0 ? config_.maxSockets : SocketCapFor(openFiles);
  options.maxConnectionsPerAddress = config_.maxSocketsPerAddress;
  // A connection that never even joins the namespace gets no longer than one that never signs in.
  options.connectTimeout = std::min<std::chrono::milliseconds>(options.connectTimeout, config_.signIn);
  options.trustedProxies = config_.trustedProxies;
  log_.Info("at most " + (options.maxConnections ? std::to_string(options.maxConnections) : std::string("unlimited")) +
            " sockets, " + std::to_string(options.maxConnectionsPerAddress) + " per client address");
  options.bindAddress = config_.bind;
  options.port = config_.port;
  // Frames somewhat over the request limit are read and refused one by one, leaving the socket
  // up; only a frame past four times the limit costs the connection.
  options.maxPayload = 4 * config_.maxPayload;
  options.sendBufferLimit = config_.sendBufferLimit;
  options.ioThreads = config_.ioThreads;
  if (!config_.tlsCert.empty()) options.tls = sio::TlsFiles{config_.tlsCert, config_.tlsKey};
  options.log = [this](const std::string& line) { LogFolded(LogLevel::Warning, "socket.io", "socket.io: " + line); };
  options.logError = [this](const std::string& line) {
    LogFolded(LogLevel::Error, "socket.io error", "socket.io: " + line);
  };
  server_ = std::make_unique<sio::Server>(io_, options);
  server_->OnConnection([this](sio::ServerSocket& socket) { Connected(socket); });
  server_->OnHttpAsync([this](const sio::Server::Request& request, sio::Server::Respond respond) {
    Http(request, std::move(respond));
  });
  server_->Listen();
}

void GameServer::Stop() {
  if (server_) server_->Stop();
  // What was folded since its last line would otherwise go unsaid.
  std::string folded;
  for (const auto& [reason, count] : folds_.TakeFolded())
    folded += (folded.empty() ? "" : ", ") + reason + " " + std::to_string(count);
  if (!folded.empty()) log_.Info("log lines folded since their last report: " + folded);
}

// Zero until Listen() has made the server.
std::uint16_t GameServer::Port() const { return server_ ? server_->Port() : 0; }

void GameServer::SetVersion(VersionSettings version) {
  // VersionCheck reads config_.version at each "VC", so the new policy holds from the next one on;
  // clients that asked earlier are not told from here.
  config_.version = std::move(version);
  log_.Info("version policy: latest " + config_.version.latest + ", minimum " + config_.version.minimum);
  // Called after the assignment, so a callback that reads Version() sees the new policy.
  if (policyChanged_) policyChanged_();
}

void GameServer::OnPolicyChanged(std::function<void()> changed) {
  // The copy has to come before the move below, or policyChanged_ would be left with a moved-from
  // function.
  policyChanged_ = changed;
  maintenance_.OnChanged(std::move(changed));
}

void GameServer::ShareMaintenance() {
  if (remote_) remote_->MaintenanceChanged(maintenance_.Record(std::chrono::system_clock::now()));
}

void GameServer::ApplySharedMaintenance(const Json& record) {
  maintenance_.Apply(record, std::chrono::system_clock::now());
}

MetricsSnapshot GameServer::Snapshot() const {
  MetricsSnapshot now;
  now.sockets = sessions_.Count();
  now.signedInUsers = sessions_.SignedIn();
  for (std::int64_t bet : config_.rooms) now.queueLengths.emplace_back(bet, desk_ ? desk_->QueueLength(bet) : 0);
  now.runningMatches = desk_ ? desk_->RunningMatches() : 0;
  now.storeQueue = accounts_.QueueLength();
  now.storeAvailable = accounts_.StoreAvailable();
  now.store = accounts_.StoreCounters();
  now.maintenance = maintenance_.Running();
  if (server_) {
    const auto refused = server_->RefusedAtCaps();
    now.refusedAtSocketCap = refused.total;
    now.refusedAtAddressCap = refused.perAddress;
    now.refusedConnections = refused.connections;
  }
  if (desk_) now.matchCounters = desk_->Counters();
  return now;
}

// ---- HTTP ----

void GameServer::Http(const sio::Server::Request& request, sio::Server::Respond respond) {
  constexpr const char* kText = "text/plain; charset=utf-8";
  if (request.path == "/") {
    if (request.method != "GET" && request.method != "HEAD") return respond({405, kText, "Method Not Allowed"});
    return respond({200, kText, request.method == "HEAD" ? "" : "true"});
  }
  if (WebFiles::Claims(request.path)) return respond(web_.Serve(request));
  if (request.path != "/adcallback") return respond({404, kText, "Not Found"});
  if (request.method != "GET") return respond({405, kText, "Method Not Allowed"});
  const auto user = sio::srv::QueryValue(request.query, "user");
  const auto event = sio::srv::QueryValue(request.query, "event");
  const auto sig = sio::srv::QueryValue(request.query, "sig");
  if (!user || !event || !sig) return respond({400, kText, "bad request"});
  // The store answers later; the game goes on meanwhile.
  std::weak_ptr<GameServer*> weak = self_;
  accounts_.AdCallback(*user, *event, *sig, [weak, respond = std::move(respond)](AdCallbackAnswer answer) {
    auto self = weak.lock();
    if (self && *self) {
      GameServer& me = **self;
      if (answer.credited) {
        me.log_.Info("reward video paid: user " + answer.userId);
        // The balance first: "SVDR" opens the client's reward panel, which shows the balance
        // the client holds at that moment.
        me.PushBalance(answer.userId, answer.coins);
        me.SendToUser(answer.userId, "SVDR", answer.video);
      } else if (answer.status != 200) {
        me.log_.Info("ad callback refused (" + std::to_string(answer.status) + ")");
      }
    }
    respond({answer.status, "text/plain; charset=utf-8", answer.body});
  });
}

// ---- sessions ----

void GameServer::Connected(sio::ServerSocket& socket) {
  const std::string id = socket.Id();
  Session& added = sessions_.Add(socket.Ref(), RateLimiter(config_.rateBurst, config_.ratePerSecond, now_()));
  added.address = socket.RemoteAddress();
  added.signInDeadline = std::make_unique<TimerSlot>(timers_);
  added.signInDeadline->Arm(config_.signIn, [this, id] { SignInDeadline(id); });
  socket.OnAny([this, id](const std::string& event, const sio::ServerSocket::Args& args) {
    Session* session = sessions_.Find(id);
    if (!session || !Admit(*session, event == "req" ? "" : event)) return;
    if (event == "req") {
      // A handler that throws is a fault of ours: it costs this request, never the server.
      try {
        Request(id, args);
      } catch (const std::exception& e) {
        RequestThrew(id, args, e.what());
      }
    } else {
      Refuse(id, "", Refusal::UnknownEvent, "an event other than req");
    }
  });
  // A packet dropped unread costs what a request costs: a flood of them ends as one of requests.
  socket.OnDropped([this, id](const std::string& why) {
    Session* session = sessions_.Find(id);
    if (!session || !Admit(*session, "")) return;
    metrics_.CountRefusal("", Refusal::Dropped);
    LogFolded(LogLevel::Warning, "packet dropped", "socket " + id + ": packet dropped (" + base::Escaped(why) + ")");
  });
  socket.OnDisconnect([this, id](const std::string& reason) { Disconnected(id, reason); });
}

bool GameServer::Admit(Session& session, std::string_view event) {
  if (!session.dropping && session.limiter.Take(now_())) return true;
  metrics_.CountRefusal(event, Refusal::RateLimited);
  if (session.dropping) return false;
  // Nothing more is read from it; the answers it is owed go out first, then it is dropped.
  session.dropping = true;
  metrics_.CountDroppedSocket("rate_limit");
  LogFolded(LogLevel::Warning, "rate limit", "socket " + session.socket.Id() + " dropped: over the request rate limit");
  if (session.pending == 0) session.socket.Disconnect();
  return false;
}

void GameServer::RequestThrew(const std::string& socketId, const sio::ServerSocket::Args& args, std::string_view what) {
  // Read again for its name: this is the rare path, the common one parses once.
  const ParseOutcome outcome = ParseRequest(args, config_.maxPayload);
  const auto* request = std::get_if<ParsedRequest>(&outcome);
  const std::string event = request ? request->event : "?";
  metrics_.CountRefusal(request ? event : "", Refusal::BadData);
  LogFolded(LogLevel::Error, "request threw",
            "request " + base::Escaped(event) + " on socket " + socketId + " threw: " + std::string(what) + "; dropped");
}

void GameServer::LogFolded(LogLevel level, std::string_view reason, std::string_view line) {
  if (level == LogLevel::Debug) return log_.Debug(line);
  if (auto admitted = folds_.Admit(reason, line, now_())) log_.Write(level, *admitted);
}

void GameServer::Disconnected(const std::string& socketId, const std::string& reason) {
  const std::optional<std::string> user = sessions_.Remove(socketId);
  if (reason == sio::reason::kTransportError) metrics_.CountDroppedSocket("transport_error");
  if (user) {
    log_.Info("user " + *user + " disconnected (" + reason + ")");
    movesStarted_.erase(*user);
    if (desk_) desk_->Disconnected(*user);
    if (remote_) remote_->Gone(*user);
  }
}

void GameServer::SignInDeadline(const std::string& socketId) {
  Session* session = sessions_.Find(socketId);
  if (!session || session->SignedIn()) return;
  if (maintenance_.Running()) {
    // The client waits on the maintenance screen by design and signs in when it ends.
    session->signInDeadline->Arm(config_.signIn, [this, socketId] { SignInDeadline(socketId); });
    return;
  }
  metrics_.CountDroppedSocket("sign_in_deadline");
  if (const std::uint64_t count = deadlineLog_.Note(now_())) {
    log_.Info(std::to_string(count) + " socket" + (count == 1 ? "" : "s") + " closed for not signing in within " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(config_.signIn).count()) +
              " s (latest from " + session->address + ")");
  }
  session->socket.Disconnect();
}

void GameServer::RefuseNewAccount(Session& session, const std::string& event) {
  metrics_.CountRefusal(event, Refusal::NewAccountLimit);
  if (const std::uint64_t count = newAccountLog_.Note(now_())) {
    log_.Info(std::to_string(count) + " new account" + (count == 1 ? "" : "s") + " refused past " +
              std::to_string(config_.newAccountsPerAddress) + " per " +
              std::to_string(config_.newAccountWindow.count()) + " s (latest from " + session.address + ")");
  }
  const std::int64_t wait = std::max<std::int64_t>(1, newAccounts_.WaitFor(session.address, now_()).count());
  // The client waits on that screen and signs in again at its end: not an idle socket.
  session.signInDeadline.reset();
  Reply(session, "MM", {{"remove_after", wait}, {"text", kNewAccountText}});
}

Session* GameServer::Landed(const std::string& socketId) {
  // Call this once for each ++pending, at the start of the callback. A second call would settle an
  // answer that is still owed, and a missing one would keep a dropping socket open.
  Session* session = sessions_.Find(socketId);
  if (!session) return nullptr;
  if (session->pending > 0) --session->pending;
  if (session->dropping && session->pending == 0) {
    // After the answer now being handled has gone out.
    std::weak_ptr<GameServer*> weak = self_;
    boost::asio::post(io_, [weak, socketId] {
      auto self = weak.lock();
      if (!self || !*self) return;
      // Looked up afresh, as the session may be gone when this runs. Pending is tested again
      // because a verified social sign-in raises it right after Landed, for its store call; that
      // call's own Landed then posts the disconnect.
      if (Session* s = (*self)->sessions_.Find(socketId); s && s->pending == 0) s->socket.Disconnect();
    });
  }
  return session;
}

void GameServer::Refuse(const std::string& socketId, std::string_view event, Refusal refusal, std::string_view detail) {
  metrics_.CountRefusal(event, refusal);
  log_.Debug("socket " + socketId + ": request " + (event.empty() ? "?" : base::Escaped(event)) + " refused (" +
             std::string(RefusalName(refusal)) + "): " + std::string(detail));
  Session* session = sessions_.Find(socketId);
  const RequestKind* kind = FindRequestKind(event);
  // A request that does not say what it is has nobody waiting for a particular answer; a socket
  // being dropped is owed nothing more.
  if (!session || !kind || session->dropping) return;
  AnswerRefused(*session, *kind, refusal);
}

void GameServer::AnswerRefused(Session& session, const RequestKind& kind, Refusal refusal) {
  // The one under way answers a second of the same kind.
  if (refusal == Refusal::Busy || refusal == Refusal::RateLimited) return;
  if (refusal == Refusal::NotSignedIn) {
    // The client's way back is signing in again: "CONFIG" naming the step makes it do that.
    if (!kind.signInStep.empty()) Reply(session, "CONFIG", ConfigRecord(std::string(kind.signInStep)));
    return;
  }
  switch (kind.refused) {
    case RefusalReply::None: return;
    case RefusalReply::Version: VersionCheck(session, Json::object()); return;
    case RefusalReply::OutOfCoins:
      if (maintenance_.Running()) {
        Reply(session, "MM", maintenance_.ScreenRecord());
      } else {
        Reply(session, "OUC", Json::object());
      }
      return;
    case RefusalReply::Profile: Reply(session, "DUPR", BlankProfile("")); return;
    case RefusalReply::Bonus: Reply(session, "CCR", Json::object()); return;
  }
}

void GameServer::Reply(const Session& session, std::string_view event, Json data) {
  // Answers share one envelope: event "UC" with 50 coins goes out as "res" carrying
  // {"en":"UC","data":{"coins":50}}.
  session.socket.Emit("res", {Json{{"en", event}, {"data", std::move(data)}}});
}

void GameServer::SendToUser(const std::string& userId, std::string_view event, const Json& data) {
  // The remote side is tried when no session here belongs to the user, so a local delivery is not
  // sent twice.
  if (!SendToLocalUser(userId, event, data) && remote_) remote_->SendToUser(userId, event, data);
}

void GameServer::PushBalance(const std::string& userId, std::int64_t coins) {
  if (!PushLocalBalance(userId, coins) && remote_) remote_->PushBalance(userId, coins);
}

void GameServer::Broadcast(std::string_view event, const Json& data) {
  BroadcastLocal(event, data);
  if (remote_) remote_->Broadcast(event, data);
}

bool GameServer::SendToLocalUser(const std::string& userId, std::string_view event, const Json& data) {
  // Also a result a cluster's referee sent back for a move relayed from here: the wait is the
  // player's all the same.
  if (event == "MOUR") {
    if (const auto started = movesStarted_.find(userId); started != movesStarted_.end()) {
      metrics_.ObserveMoveLatency(now_() - started->second);
      movesStarted_.erase(started);
    }
  }
  Session* session = sessions_.ForUser(userId);
  if (!session) return false;
  Reply(*session, event, data);
  return true;
}

bool GameServer::PushLocalBalance(const std::string& userId, std::int64_t coins) {
  // Also a push from the cluster node that made the change: what is kept of the account is stale.
  accounts_.BalanceChanged(userId, coins);
  Session* session = sessions_.ForUser(userId);
  if (!session) return false;
  session->account->coins = coins;
  Reply(*session, "UC", {{"coins", coins}});
  return true;
}

void GameServer::BroadcastLocal(std::string_view event, const Json& data) {
  const Json message{{"en", event}, {"data", data}};
  sessions_.ForEach([&](Session& session) { session.socket.Emit("res", {message}); });
}

void GameServer::DropUser(const std::string& userId) {
  if (Session* session = sessions_.ForUser(userId)) session->socket.Disconnect();
}

// ---- dispatch ----

void GameServer::Request(const std::string& socketId, const sio::ServerSocket::Args& args) {
  ParseOutcome outcome = ParseRequest(args, config_.maxPayload);
  if (auto* rejected = std::get_if<RequestRejected>(&outcome)) {
    Refuse(socketId, rejected->event, rejected->refusal, "malformed request");
    return;
  }
  Dispatch(socketId, std::move(std::get<ParsedRequest>(outcome)));
}

void GameServer::Dispatch(const std::string& socketId, ParsedRequest request) {
  Session* session = sessions_.Find(socketId);
  if (!session) return;
  const RequestKind& kind = *FindRequestKind(request.event);
  const std::string& event = request.event;
  if (kind.oneAtATime && session->inFlight.count(event)) {
    return Refuse(socketId, event, Refusal::Busy, "the previous one is still being answered");
  }
  if (kind.needsSignIn && !session->SignedIn()) {
    if ((session->inFlight.count("SP") || session->inFlight.count("OM")) && session->held.size() < kMaxHeldRequests) {
      session->held.push_back(std::move(request));
      return;
    }
    return Refuse(socketId, event, Refusal::NotSignedIn, "sign in first");
  }

  switch (kind.handler) {
    case RequestHandler::Version: metrics_.CountRequest(event); return VersionCheck(*session, request.data);
    case RequestHandler::SignIn: return SignIn(*session, event, request.data);
    case RequestHandler::Bet: return Bet(*session, request.data);
    case RequestHandler::Home:
      metrics_.CountRequest(event);
      if (desk_) desk_->Home(session->account->userId);
      return;
    case RequestHandler::WaitForRoom:
    case RequestHandler::Move:
    case RequestHandler::Leave:
    case RequestHandler::OpenTable:
    case RequestHandler::JoinTable:
    case RequestHandler::CancelTable:
    case RequestHandler::Rematch: {
      const bool waitForRoom = kind.handler == RequestHandler::WaitForRoom;
      if (waitForRoom && maintenance_.Running()) {
        return Refuse(socketId, event, Refusal::Maintenance, "no match starts during maintenance");
      }
      if (MatchRequest(*session, kind.handler, request)) {
        metrics_.CountRequest(event);
      } else if (waitForRoom && desk_ && desk_->Engaged(session->account->userId)) {
        // A second "WR" while the first one waits: the first one's answers are still to come.
        Refuse(socketId, event, Refusal::Busy, "already waiting or playing");
      } else {
        Refuse(socketId, event, Refusal::BadData, "not valid now");
      }
      return;
    }
    case RequestHandler::Service: return Answer(*session, request);
  }
}

bool GameServer::MatchRequest(Session& session, RequestHandler handler, const ParsedRequest& request) {
  if (!desk_) return false;
  const Account& account = *session.account;
  const MatchPlayer player{.id = account.userId,
                           .name = account.name,
                           .picture = account.picture,
                           .socketId = session.socket.Id(),
                           .coins = account.coins};
  switch (handler) {
    case RequestHandler::WaitForRoom: return desk_->WaitForRoom(player, request.data);
    case RequestHandler::OpenTable: return desk_->OpenTable(player, request.data);
    case RequestHandler::JoinTable: return desk_->JoinTable(player, request.data);
    case RequestHandler::CancelTable: return desk_->CancelTable(account.userId);
    case RequestHandler::Rematch: return desk_->Rematch(account.userId);
    case RequestHandler::Leave: return desk_->Leave(account.userId);
    case RequestHandler::Move: {
      // Set first: a referee on this node answers within the call.
      movesStarted_[account.userId] = now_();
      const bool taken = desk_->Move(account.userId, request.data);
      if (!taken) movesStarted_.erase(account.userId);
      // A move the referee took does not count against the rate limit: the referee takes one per
      // turn, so a player on a scoring streak may move as fast as the turns come.
      if (taken) session.limiter.Refund();
      return taken;
    }
    default: return false;  // not one of the desk's
  }
}

void GameServer::VersionCheck(Session& session, const Json& data) {
  const auto cv = data.find("cv");
  const auto ne = data.find("ne");
  std::string version = cv != data.end() && cv->is_string() ? cv->get<std::string>() : "";
  std::string next = ne != data.end() && ne->is_string() ? ne->get<std::string>() : "";
  const bool known = ParseVersion(version).has_value();
  // A version that does not read as one is treated as the oldest there is.
  const bool forced = !known || CompareVersions(version, config_.version.minimum) < 0;
  const bool advised = forced || CompareVersions(version, config_.version.latest) < 0;
  Reply(session, "VCR", {{"UPV", advised}, {"FU", forced}});
  Reply(session, "CONFIG", ConfigRecord(next));
}

Json GameServer::ConfigRecord(const std::string& next) const {
  Json config{{"URL", config_.version.downloadUrl},
              {"COLLECT_COINS", config_.bonusAmounts.empty() ? 0 : config_.bonusAmounts.front()},
              {"MM", maintenance_.Running()},
              {"MMN", maintenance_.Announced()},
              {"ne", next}};
  if (maintenance_.Running()) {
    config["MMJSON"] = maintenance_.ScreenRecord();
  } else if (maintenance_.Announced()) {
    config["MMJSON"] = maintenance_.NoticeRecord();
  }
  return config;
}

void GameServer::SignIn(Session& session, const std::string& event, const Json& data) {
  const std::string socketId = session.socket.Id();
  const auto ult = TextOf(data, "ult");
  if (!ult || (*ult != "Guest" && *ult != "FB")) return Refuse(socketId, event, Refusal::BadData, "unknown login type");

  auto optionalText = [&](std::string_view key, std::string& out) {
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  SignInDetails form;
  form.loginType = *ult;
  if (*ult == "Guest") {
    if (!optionalText("sno", form.loginKey) || !FitsLoginKey(form.loginKey) || !optionalText("un", form.name) ||
        !optionalText("pp", form.picture)) {
      return Refuse(socketId, event, Refusal::BadData, "guest form");
    }
  } else {
    std::string accessToken;
    if (!optionalText("fId", form.loginKey) || !FitsLoginKey(form.loginKey) || !optionalText("name", form.name) ||
        !optionalText("at", accessToken)) {
      return Refuse(socketId, event, Refusal::BadData, "social form");
    }
    if (!verifier_ && !trustSocial_) {
      log_.Info("social sign-in refused: no access-token verifier is configured");
      return Refuse(socketId, event, Refusal::BadData, "social sign-in not available");
    }
    if (verifier_) {
      metrics_.CountRequest(event);
      session.inFlight.insert(event);
      ++session.pending;
      std::weak_ptr<GameServer*> weak = self_;
      verifier_->Verify(form.loginKey, accessToken, [weak, socketId, event, form](bool good) {
        auto self = weak.lock();
        if (!self || !*self) return;
        GameServer& me = **self;
        Session* landed = me.Landed(socketId);
        if (!landed) return;
        if (!good) {
          landed->inFlight.erase(event);
          me.log_.Info("social sign-in refused: the access token did not verify");
          me.metrics_.CountRefusal(event, Refusal::BadData);
          me.ReplayHeld(socketId);
          return;
        }
        me.StoreSignIn(*landed, event, form);
      });
      return;
    }
  }
  metrics_.CountRequest(event);
  session.inFlight.insert(event);
  StoreSignIn(session, event, form);
}

void GameServer::StoreSignIn(Session& session, const std::string& event, SignInDetails form) {
  // A new account only while the client address has some left; an existing one always.
  const std::string address = session.address;
  const bool reserved = newAccounts_.Reserve(address, now_());
  form.mayCreate = reserved;
  ++session.pending;
  std::weak_ptr<GameServer*> weak = self_;
  accounts_.SignIn(form, [weak, socketId = session.socket.Id(), event, address, reserved](std::optional<SignedIn> result) {
    auto self = weak.lock();
    if (!self || !*self) return;
    GameServer& me = **self;
    if (reserved) me.newAccounts_.Settle(address, result && result->created, me.now_());
    me.FinishSignIn(socketId, event, std::move(result));
  });
}

void GameServer::ReplayHeld(const std::string& socketId) {
  Session* session = sessions_.Find(socketId);
  if (!session || session->held.empty()) return;
  std::vector<ParsedRequest> held = std::move(session->held);
  session->held.clear();
  for (ParsedRequest& request : held) Dispatch(socketId, std::move(request));
}

void GameServer::FinishSignIn(const std::string& socketId, const std::string& event, std::optional<SignedIn> result) {
  Session* session = Landed(socketId);
  if (!session) return;
  session->inFlight.erase(event);
  if (result && result->newAccountRefused) {
    RefuseNewAccount(*session, event);
    ReplayHeld(socketId);
    return;
  }
  if (!result) {
    // Debug only: a store outage is logged once by the store's worker, not once per sign-in.
    log_.Debug("sign-in failed on socket " + socketId + ": the store did not answer");
    metrics_.CountRefusal(event, Refusal::BadData);
    ReplayHeld(socketId);
    return;
  }
  const std::string userId = result->account.userId;
  const std::string loginType = result->account.loginType;
  const std::optional<std::string> previous = sessions_.Bind(socketId, result->account);
  session->signInDeadline.reset();
  metrics_.CountSignIn();
  if (remote_) remote_->Arrived(userId);
  log_.Info("sign-in: user " + userId + " (" + loginType + (result->created ? ", new account" : "") + ") on socket " +
            socketId + (previous ? ", moved from socket " + *previous : ""));
  Reply(*session, event == "SP" ? "SPR" : "OMR", std::move(result->record));
  // A match whose seat was kept for this user goes on, after the record the client shows.
  if (desk_) desk_->SignedIn(userId);
  ReplayHeld(socketId);
}

void GameServer::Bet(Session& session, const Json& data) {
  const std::string socketId = session.socket.Id();
  const auto text = TextOf(data, "coins");
  const auto bet = text ? WholeNumber(*text) : std::nullopt;
  if (!bet || std::find(config_.rooms.begin(), config_.rooms.end(), *bet) == config_.rooms.end()) {
    return Refuse(socketId, "BTC", Refusal::BadData, "not a room's bet");
  }
  // The bet would lead to a "WR" that is refused: the client is told now, before its match panel.
  if (maintenance_.Running()) {
    return Refuse(socketId, "BTC", Refusal::Maintenance, "no match starts during maintenance");
  }
  metrics_.CountRequest("BTC");
  ++session.pending;
  const std::string userId = session.account->userId;
  std::weak_ptr<GameServer*> weak = self_;
  accounts_.Balance(userId, [weak, socketId, userId, bet = *bet](std::optional<std::int64_t> coins) {
    auto self = weak.lock();
    if (!self || !*self) return;
    GameServer& me = **self;
    Session* landed = me.Landed(socketId);
    if (!landed) return;
    if (!landed->account || landed->account->userId != userId || !coins) return;
    landed->account->coins = *coins;
    if (*coins >= bet) {
      if (me.desk_) me.desk_->BetAccepted(userId, bet);
      me.Reply(*landed, "BTCR", Json::object());
    } else {
      me.Refuse(socketId, "BTC", Refusal::ShortOfCoins, "the balance does not cover the bet");
    }
  });
}

void GameServer::Answer(Session& session, const ParsedRequest& request) {
  const std::string socketId = session.socket.Id();
  const std::string& event = request.event;
  // Every row served here needs a sign-in.
  const std::string userId = session.account->userId;
  std::string profileId;
  if (event == "DUP") {
    const auto id = request.data.find("UserId");
    if (id == request.data.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > 64) {
      return Refuse(socketId, event, Refusal::BadData, "UserId is not an id text");
    }
    profileId = id->get<std::string>();
  }
  // The reads the store serves many of: past the user's or the address's budget, answered as a
  // store outage is.
  const bool overBudget = event != "CC" && !readBudget_.Take(userId, session.address, now_());
  if (overBudget) {
    metrics_.CountRefusal(event, Refusal::OverBudget);
    log_.Debug("socket " + socketId + ": request " + event + " over the read budget of user " + userId +
               " or address " + session.address);
  } else {
    metrics_.CountRequest(event);
  }
  if (FindRequestKind(event)->oneAtATime) session.inFlight.insert(event);
  ++session.pending;
  std::weak_ptr<GameServer*> weak = self_;
  // Answers only the socket that asked, and only while it still carries the same user.
  auto reply = [weak, socketId, userId, event](std::string_view answer) {
    return [weak, socketId, userId, event, answer = std::string(answer)](std::optional<Json> data) {
      auto self = weak.lock();
      if (!self || !*self) return;
      Session* landed = (*self)->Landed(socketId);
      if (!landed) return;
      if (!data || (landed->account ? landed->account->userId : "") != userId) return;
      (*self)->Reply(*landed, answer, std::move(*data));
    };
  };
  // A read over the budget: its answer's handler gets nothing, as when the store could not answer.
  using Handler = std::function<void(std::optional<Json>)>;
  auto read = [&](const std::function<void(Handler)>& ask, Handler handle) {
    if (!overBudget) return ask(std::move(handle));
    boost::asio::post(io_, [handle = std::move(handle)] { handle(std::nullopt); });
  };
  if (event == "LB") {
    read([&](Handler handle) { accounts_.Leaderboard(userId, std::move(handle)); }, reply("LBR"));
  } else if (event == "DUP") {
    read([&](Handler handle) { accounts_.Profile(profileId, std::move(handle)); },
         [weak, socketId, profileId, overBudget](std::optional<Json> data) {
      auto self = weak.lock();
      if (!self || !*self) return;
      GameServer& me = **self;
      Session* landed = me.Landed(socketId);
      if (!landed) return;
      if (!data && !overBudget) {  // an over-budget read is counted as that already
        me.metrics_.CountRefusal("DUP", Refusal::BadData);
        me.log_.Debug("socket " + socketId + ": no profile of user " + profileId + " to show");
      }
      me.Reply(*landed, "DUPR", data ? std::move(*data) : BlankProfile(profileId));
    });
  } else if (event == "VD") {
    read([&](Handler handle) { accounts_.Video(userId, std::move(handle)); }, reply("VDR"));
  } else if (event == "CC") {
    accounts_.ClaimBonus(userId, [weak, socketId, userId](std::optional<BonusPaid> paid) {
      auto self = weak.lock();
      if (!self || !*self) return;
      GameServer& me = **self;
      Session* landed = me.Landed(socketId);
      if (!landed) return;
      landed->inFlight.erase("CC");
      if (!paid) return;
      const bool sameUser = landed->account && landed->account->userId == userId;
      if (!paid->paid) {
        // The bonus panel closes on "CCR" alone; the balance stays as it is.
        if (sameUser) me.Refuse(socketId, "CC", Refusal::AlreadyClaimed, "today's bonus was collected before");
        return;
      }
      if (sameUser) me.Reply(*landed, "CCR", Json::object());
      me.PushBalance(userId, paid->coins);
    });
  }
}

}  // namespace server
