/*
 * Runs a sio::Server on a private io_context thread and lets the test thread steer it in two ways.
 * Plain settings and records sit behind a mutex, while work on the server or its sockets is posted
 * to the server thread and waited for. HTTP requests end in Answer; each "req" event is recorded
 * by OnReq, then answered from the script. A hang blocks the whole server thread, so it has to be
 * lifted before posted work can run.
 */
#include "support/ScriptedServer.hpp"

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "sio/server/Server.hpp"

namespace sos::test {

namespace net = boost::asio;
using Json = nlohmann::ordered_json;

struct ScriptedServer::Impl {
  net::io_context io;
  // Keeps run() going while no server exists, between Refuse and Accept; otherwise later posted
  // work would never run and its caller would wait forever.
  net::executor_work_guard<net::io_context::executor_type> work{io.get_executor()};
  std::thread thread;
  std::uint16_t port = 0;
  std::unique_ptr<sio::Server> server;  // used on the server thread only

  // Guards the fields below that both threads use; `sockets` is left out because only the server
  // thread touches it.
  mutable std::mutex mutex;
  std::condition_variable hangChanged;
  bool hanging = false;
  bool stopping = false;
  unsigned status = 200;
  std::string body = "true";
  int httpGets = 0;
  std::vector<std::string> httpTargets;
  std::map<std::string, Responder> script;
  std::vector<Request> requests;
  std::map<std::string, sio::SocketRef> sockets;  // server thread only
  std::size_t connectedNow = 0;
  std::size_t connectionsEver = 0;

  // Runs fn on the server thread and waits for it.
  template <class F>
  void OnThread(F fn) {
    std::promise<void> done;
    // Capturing by reference is fine because the caller stays until fn is done. Calling this from
    // the server thread, say in a responder, would deadlock, as would holding the mutex when fn
    // locks it.
    net::post(io, [&] {
      fn();
      done.set_value();
    });
    done.get_future().wait();
  }

  void Listen() {
    sio::ServerOptions options;
    // Zero on the first call; the port then obtained is stored below, so a later Accept comes back
    // on the same one.
    options.port = port;
    options.log = [](const std::string&) {};
    server = std::make_unique<sio::Server>(io, options);
    server->OnHttp([this](const sio::Server::Request& request) { return Answer(request.target); });
    server->OnConnection([this](sio::ServerSocket& socket) { Attach(socket); });
    server->Listen();
    port = server->Port();
  }

  sio::Server::Response Answer(const std::string& target) {
    std::unique_lock lock(mutex);
    // Counted before any hang, so a test can see that a GET has arrived while it is still held.
    ++httpGets;
    httpTargets.push_back(target);
    // A hang holds the thread, with a bound so a forgotten hang cannot stall a test run.
    hangChanged.wait_for(lock, std::chrono::seconds(60), [this] { return !hanging || stopping; });
    sio::Server::Response response;
    // Read after the wait, so a GET held by Hang gets the answer set by the SetHttpAnswer that
    // released it.
    response.status = status;
    response.body = body;
    return response;
  }

  void Attach(sio::ServerSocket& socket) {
    sio::SocketRef ref = socket.Ref();
    sockets[ref.Id()] = ref;
    {
      std::lock_guard lock(mutex);
      ++connectedNow;
      ++connectionsEver;
    }
    socket.OnDisconnect([this, id = ref.Id()](const std::string&) {
      sockets.erase(id);
      std::lock_guard lock(mutex);
      --connectedNow;
    });
    socket.On("req", [this, ref](const sio::ServerSocket::Args& args) { OnReq(ref, args); });
  }

  void OnReq(const sio::SocketRef& from, const sio::ServerSocket::Args& args) {
    Request request;
    request.argCount = args.size();
    if (!args.empty()) {
      request.isString = args[0].is_string();
      request.text = request.isString ? args[0].get<std::string>() : args[0].dump();
      // With exceptions off, bad JSON gives a discarded value that is not an object, so `en` stays
      // empty and `data` null. The string {"en":"login","data":1} gives en "login" and data 1; a
      // bare number 5 gives isString false and text "5".
      Json envelope = request.isString ? Json::parse(request.text, nullptr, false) : args[0];
      if (envelope.is_object()) {
        if (auto en = envelope.find("en"); en != envelope.end() && en->is_string()) request.en = en->get<std::string>();
        if (auto data = envelope.find("data"); data != envelope.end()) request.data = *data;
      }
    }
    Responder responder;
    {
      std::lock_guard lock(mutex);
      // The responder is copied so it runs without the mutex and may itself read the records. A
      // request without an "en" looks up the empty key. Recording comes before replying, so a test
      // that sees a reply also finds its request.
      if (auto it = script.find(request.en); it != script.end()) responder = it->second;
      requests.push_back(request);
    }
    if (!responder) return;
    for (const Json& reply : responder(request)) from.Emit("res", {reply});
  }
};

ScriptedServer::ScriptedServer() : impl_(std::make_unique<Impl>()) {
  impl_->Listen();
  // Started after Listen, so the port is already known when the constructor returns.
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

ScriptedServer::~ScriptedServer() {
  {
    std::lock_guard lock(impl_->mutex);
    // Ends a current hang and prevents new ones; without it the posted cleanup below could wait
    // behind a held GET.
    impl_->stopping = true;
  }
  impl_->hangChanged.notify_all();
  impl_->OnThread([impl = impl_.get()] {
    if (impl->server) impl->server->Stop();
    impl->server.reset();
    impl->sockets.clear();
  });
  impl_->work.reset();
  impl_->io.stop();
  impl_->thread.join();
}

std::string ScriptedServer::Url() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }
std::uint16_t ScriptedServer::Port() const { return impl_->port; }

void ScriptedServer::SetHttpAnswer(unsigned status, std::string body) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->status = status;
    impl_->body = std::move(body);
    impl_->hanging = false;
  }
  impl_->hangChanged.notify_all();
}

void ScriptedServer::Hang() {
  std::lock_guard lock(impl_->mutex);
  impl_->hanging = true;
}

void ScriptedServer::Unhang() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->hanging = false;
  }
  impl_->hangChanged.notify_all();
}

void ScriptedServer::Refuse() {
  // The server thread may be held in Answer, and the posted stop could not run until it is let go.
  Unhang();
  impl_->OnThread([impl = impl_.get()] {
    if (impl->server) impl->server->Stop();
    impl->server.reset();
    impl->sockets.clear();
    std::lock_guard lock(impl->mutex);
    // Only the current count is reset; ConnectionsEver, the requests and the script carry over to
    // the next Accept.
    impl->connectedNow = 0;
  });
}

void ScriptedServer::Accept() {
  impl_->OnThread([impl = impl_.get()] {
    // Does nothing when already listening, so a repeated Accept is harmless.
    if (!impl->server) impl->Listen();
  });
}

int ScriptedServer::HttpGets() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->httpGets;
}

std::vector<std::string> ScriptedServer::HttpTargets() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->httpTargets;
}

void ScriptedServer::Script(std::string en, std::vector<Json> replies) {
  // The list is kept in the responder and copied out for each request, so the same replies serve
  // every time.
  Script(std::move(en), [replies = std::move(replies)](const Request&) { return replies; });
}

void ScriptedServer::Script(std::string en, Responder responder) {
  std::lock_guard lock(impl_->mutex);
  impl_->script[std::move(en)] = std::move(responder);
}

void ScriptedServer::DisconnectAll() {
  impl_->OnThread([impl = impl_.get()] {
    auto sockets = impl->sockets;  // disconnecting edits the map
    for (auto& [id, socket] : sockets) socket.Disconnect();
  });
}

void ScriptedServer::Push(const Json& envelope) { PushArgs({envelope}); }

void ScriptedServer::PushArgs(std::vector<Json> args) {
  // `args` can be borrowed because OnThread returns only after the loop has finished.
  impl_->OnThread([impl = impl_.get(), &args] {
    for (auto& [id, socket] : impl->sockets) socket.Emit("res", args);
  });
}

Json ScriptedServer::Message(std::string en, Json data) {
  // ordered_json keeps insertion order, so "en" comes before "data" in the text.
  Json message = Json::object();
  message["en"] = std::move(en);
  message["data"] = std::move(data);
  return message;
}

std::vector<ScriptedServer::Request> ScriptedServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<std::string> ScriptedServer::Events() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> events;
  for (const auto& request : impl_->requests) events.push_back(request.en);
  return events;
}

std::size_t ScriptedServer::Connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connectedNow;
}

std::size_t ScriptedServer::ConnectionsEver() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connectionsEver;
}

}  // namespace sos::test
