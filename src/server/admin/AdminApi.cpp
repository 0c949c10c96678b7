/*
 * Answers admin requests by finding the method and path in a fixed table and calling the matching
 * function with one bundle of references. Work on the game's state is posted to the game's
 * io_context while the admin thread waits for a callback to deliver the response. Work that ends
 * later, such as an account query, keeps that callback and calls it when its own result arrives.
 * Grants, user lookups and maintenance schedules are checked before posting; a version change is
 * checked on the game thread, against the settings standing there. The handler and its jobs hold
 * the game, accounts and desk by reference, so these must outlive both.
 */
#include "server/admin/AdminApi.hpp"

#include <chrono>
#include <future>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include "server/core/VersionText.hpp"
#include "sio/server/QueryString.hpp"

namespace server {
namespace {

using Json = nlohmann::ordered_json;
using Response = sio::Server::Response;
// Shorter than CallAdmin's default timeout of 20 seconds, so that client receives the 503 below
// instead of running into its own deadline.
constexpr auto kGameDeadline = std::chrono::seconds(15);

// The closing newline lets RunAdminCommand print the body as it comes, without adding one.
Response JsonAnswer(unsigned status, const Json& body) {
  return {status, "application/json", body.dump() + "\n"};
}

Response Error(unsigned status, std::string_view what) { return JsonAnswer(status, {{"ok", false}, {"error", what}}); }

// Runs `job` on the game thread; `job` gets a callback to hand its answer to, now or later.
Response OnGame(boost::asio::io_context& io, const std::atomic<bool>& stopping,
               std::function<void(std::function<void(Response)>)> job) {
  // Shared, because the posted job can outlive this call: after a 503 it may still run and needs a
  // promise to fulfil, even with nobody left to read it.
  auto promise = std::make_shared<std::promise<Response>>();
  // A second set_value on a promise throws, so the first answer counts and a later one is dropped.
  auto once = std::make_shared<std::once_flag>();
  std::future<Response> answer = promise->get_future();
  boost::asio::post(io, [job = std::move(job), promise, once] {
    job([promise, once](Response response) {
      std::call_once(*once, [&] { promise->set_value(std::move(response)); });
    });
  });
  // In short steps, so that a server stopping from its game thread is not held up by this wait.
  const auto deadline = std::chrono::steady_clock::now() + kGameDeadline;
  // Giving up ends the wait, not the work: the posted job stays queued and can still take effect
  // after the 503.
  while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (stopping || std::chrono::steady_clock::now() > deadline) return Error(503, "the server did not answer");
  }
  return answer.get();
}

// Reads whole seconds from 0 to 30 days, so 2592000 passes and 2592001 does not. A missing key is
// 0 when optional and nullopt when required; a fraction, a string or a number out of range is
// nullopt either way, which leaves the caller a single test per value.
std::optional<std::int64_t> Seconds(const Json& body, const char* key, bool required) {
  auto it = body.find(key);
  if (it == body.end()) return required ? std::nullopt : std::optional<std::int64_t>(0);
  if (!it->is_number_integer()) return std::nullopt;
  const auto n = it->get<std::int64_t>();
  if (n < 0 || n > 30LL * 86400) return std::nullopt;
  return n;
}

// What one admin request works with: the game's parts, the request, its JSON body (an object for
// a POST, empty otherwise) and the admin server's stopping flag.
struct AdminCall {
  boost::asio::io_context& gameIo;
  GameServer& game;
  AccountService& accounts;
  // A reference to the pointer, not a copy of it, so that a job sees the desk as it stands when
  // the job runs, null included.
  MatchDesk*& desk;
  // The request and the body live no longer than the handler's call, while a job can be left
  // behind by a wait that gave up. Jobs therefore copy what they need from these two and never
  // refer to them.
  const sio::Server::Request& request;
  const Json& body;
  const std::atomic<bool>& stopping;

  Response OnGame(std::function<void(std::function<void(Response)>)> job) const {
    // The qualifier is needed: inside the struct, the member hides the free function of the same
    // name.
    return server::OnGame(gameIo, stopping, std::move(job));
  }
};

Response Metrics(const AdminCall& call) {
  return call.OnGame([&game = call.game](auto reply) {
    reply(Response{200, "text/plain; version=0.0.4; charset=utf-8", game.ServerMetrics().Render(game.Snapshot())});
  });
}

Response Matches(const AdminCall& call) {
  return call.OnGame([&desk = call.desk](auto reply) {
    // With no desk the answer is still 200, with an empty list.
    reply(JsonAnswer(200, {{"ok", true}, {"matches", desk ? desk->Matches() : Json::array()}}));
  });
}

Response CheckLedger(const AdminCall& call) {
  return call.OnGame([&accounts = call.accounts](auto reply) {
    // The status is 200 whatever the check finds; the verdict is the body's "ok", which
    // RunAdminCommand turns into its exit code.
    accounts.CheckLedger([reply](Json result) { reply(JsonAnswer(200, result)); });
  });
}

Response ShowUser(const AdminCall& call) {
  const auto id = sio::srv::QueryValue(call.request.query, "id");
  if (!id || id->empty()) return Error(400, "id is missing");
  return call.OnGame([&accounts = call.accounts, id = *id](auto reply) {
    // A result that lacks "ok" counts as a failure and gives 404.
    accounts.ShowUser(id, [reply](Json result) { reply(JsonAnswer(result.value("ok", false) ? 200 : 404, result)); });
  });
}

Response Grant(const AdminCall& call) {
  const Json& body = call.body;
  auto user = body.find("user");
  auto amount = body.find("amount");
  auto note = body.find("note");
  auto reference = body.find("reference");
  // The order of the tests matters: each iterator is compared with end() before it is
  // dereferenced. The reference may be absent, but if present it must be a string.
  if (user == body.end() || !(user->is_string() || user->is_number_integer()) || amount == body.end() ||
      !amount->is_number_integer() || note == body.end() || !note->is_string() ||
      (reference != body.end() && !reference->is_string())) {
    return Error(400, "grant wants \"user\", \"amount\" (whole number) and \"note\"");
  }
  // An id may come as a number: 42 is dumped as "42", the same text that the string form gives.
  const std::string userId = user->is_string() ? user->get<std::string>() : user->dump();
  const auto coins = amount->get<std::int64_t>();
  const std::string text = note->get<std::string>();
  const std::string ref = reference == body.end() ? "" : reference->get<std::string>();
  return call.OnGame([&accounts = call.accounts, &game = call.game, userId, coins, text, ref](auto reply) {
    accounts.Grant(userId, coins, text, ref, [&game, reply, userId](Json result) {
      // The new balance is pushed to the user when the grant succeeded and reports it as a whole
      // number. A refused grant pushes nothing and is answered with 409.
      if (result.value("ok", false) && result.contains("coins") && result["coins"].is_number_integer()) {
        game.PushBalance(userId, result["coins"].get<std::int64_t>());
      }
      reply(JsonAnswer(result.value("ok", false) ? 200 : 409, result));
    });
  });
}

// Reads the game's state, so it has to be called from a job on the game thread.
Response MaintenanceAnswer(const GameServer& game) {
  return JsonAnswer(200, {{"ok", true}, {"maintenance", game.MaintenanceWindow().Describe()}});
}

Response ShowMaintenance(const AdminCall& call) {
  return call.OnGame([&game = call.game](auto reply) { reply(MaintenanceAnswer(game)); });
}

Response CancelMaintenance(const AdminCall& call) {
  return call.OnGame([&game = call.game](auto reply) {
    game.MaintenanceWindow().Cancel();
    // Shared after the change and before the answer, so that both carry the window as it now
    // stands; scheduling keeps the same order.
    game.ShareMaintenance();
    reply(MaintenanceAnswer(game));
  });
}

Response ScheduleMaintenance(const AdminCall& call) {
  const Json& body = call.body;
  const auto startIn = Seconds(body, "startIn", true);
  const auto length = Seconds(body, "length", true);
  const auto notice = Seconds(body, "notice", false);
  // "text" for both, or "noticeText" (before "starts in") and "screenText" (before "ends in").
  const auto textOf = [&body](const char* key, const char* fallback) -> std::optional<std::string> {
    // An absent key gives the fallback. A key with a value that is no string gives nullopt, which
    // refuses the whole request further down.
    const auto it = body.find(key);
    if (it == body.end()) return std::string(fallback);
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto both = textOf("text", "");
  // An empty "text" falls through to the default, while an empty "noticeText" or "screenText" is
  // kept as sent. With "text" as "Update" and "screenText" as "Back soon", the notice says
  // "Update" and the screen "Back soon".
  const auto noticeText = textOf("noticeText", both && !both->empty() ? both->c_str() : kDefaultNoticeText);
  const auto screenText = textOf("screenText", both && !both->empty() ? both->c_str() : kDefaultScreenText);
  // A start of 0 is accepted, but a length of 0 is refused although Seconds lets it through.
  if (!startIn || !length || !notice || *length <= 0 || !both || !noticeText || !screenText) {
    return Error(400,
                 "maintenance wants \"startIn\" and \"length\" in seconds (0 to 30 days), optional \"notice\", "
                 "and optional texts: \"text\" for both, or \"noticeText\" and \"screenText\"");
  }
  MaintenanceTexts texts{*noticeText, *screenText};
  return call.OnGame([&game = call.game, s = *startIn, l = *length, n = *notice, texts](auto reply) {
    game.MaintenanceWindow().Schedule(std::chrono::seconds(s), std::chrono::seconds(l), std::chrono::seconds(n), texts);
    game.ShareMaintenance();
    reply(MaintenanceAnswer(game));
  });
}

Response VersionAnswer(const VersionSettings& v) {
  return JsonAnswer(200, {{"ok", true}, {"latest", v.latest}, {"minimum", v.minimum}, {"downloadUrl", v.downloadUrl}});
}

Response ShowVersion(const AdminCall& call) {
  return call.OnGame([&game = call.game](auto reply) { reply(VersionAnswer(game.Version())); });
}

Response SetVersion(const AdminCall& call) {
  return call.OnGame([&game = call.game, body = call.body](auto reply) {
    // Work on a copy of the standing settings: a key left out keeps its value, and nothing is
    // stored until the checks below have passed.
    VersionSettings v = game.Version();
    // One unknown key or one value that is no string refuses the whole body, so a misspelt key is
    // reported instead of ignored. It also means the value() calls below, which throw on a wrong
    // type, meet strings only.
    for (const auto& [key, value] : body.items()) {
      if (!value.is_string() || (key != "latest" && key != "minimum" && key != "downloadUrl")) {
        return reply(Error(400, "version takes \"latest\", \"minimum\" and \"downloadUrl\" as strings"));
      }
    }
    v.latest = body.value("latest", v.latest);
    v.minimum = body.value("minimum", v.minimum);
    // A new latest below the standing minimum, with no minimum given, brings the minimum along.
    if (!body.contains("minimum") && ParseVersion(v.latest) && CompareVersions(v.minimum, v.latest) > 0) {
      // With a standing minimum of 2.0, sending just latest 1.5 makes both 1.5. Sending minimum
      // 2.0 along with it skips this step and is refused by the next check.
      v.minimum = v.latest;
    }
    v.downloadUrl = body.value("downloadUrl", v.downloadUrl);
    if (!ParseVersion(v.latest) || !ParseVersion(v.minimum) || CompareVersions(v.minimum, v.latest) > 0) {
      return reply(Error(400, "versions must be dotted numbers, minimum not above latest"));
    }
    game.SetVersion(v);
    reply(VersionAnswer(v));
  });
}

// Every admin request: its method, its path and what answers it.
struct Route {
  std::string_view method;
  std::string_view path;
  Response (*answer)(const AdminCall& call);
};
// Method and path must both match exactly, so one path may stand here once per method, as
// /maintenance does.
constexpr Route kRoutes[] = {
    {"GET", "/metrics", Metrics},
    {"GET", "/matches", Matches},
    {"GET", "/check", CheckLedger},
    {"GET", "/user", ShowUser},
    {"POST", "/grant", Grant},
    {"GET", "/maintenance", ShowMaintenance},
    {"DELETE", "/maintenance", CancelMaintenance},
    {"POST", "/maintenance", ScheduleMaintenance},
    {"GET", "/version", ShowVersion},
    {"POST", "/version", SetVersion},
};

}  // namespace

AdminServer::Handler MakeAdminApi(boost::asio::io_context& gameIo, GameServer& game, AccountService& accounts,
                                  MatchDesk*& desk) {
  return [&gameIo, &game, &accounts, &desk](const sio::Server::Request& request,
                                            const std::atomic<bool>& stopping) -> Response {
    Json body = Json::object();
    if (request.method == "POST") {
      // The last argument turns parse exceptions off: bad JSON, an empty body included, comes back
      // as a discarded value and gets the 400.
      body = Json::parse(request.body, nullptr, false);
      if (body.is_discarded() || !body.is_object()) return Error(400, "the body must be a JSON object");
    }
    for (const Route& route : kRoutes) {
      if (route.method == request.method && route.path == request.path) {
        return route.answer(AdminCall{gameIo, game, accounts, desk, request, body, stopping});
      }
    }
    // A known path with a method it has no entry for, such as DELETE on /version, ends here too.
    return Error(404, "no such admin request");
  };
}

}  // namespace server
