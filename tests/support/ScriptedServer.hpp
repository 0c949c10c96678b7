#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sos::test {

// A stand-in game server for client tests: a sio::Server on a free loopback port, run on its own
// thread. GET of any path answers 200 "true" unless told otherwise (status and body, a hang, or
// refusing connections altogether). It records every "req" it receives exactly as it arrived, and
// answers from a script: for a request event, the list of "res" messages to push back, in order,
// each time that event arrives. A test may also push any "res" at any time.
//
// Every method is safe to call from the test thread while the server thread runs. Not a game
// server: it knows no rule of the game and checks nothing about the requests.
class ScriptedServer {
 public:
  // One "req" as it arrived.
  struct Request {
    std::size_t argCount = 0;
    bool isString = false;  // the first argument was a JSON string, as the client must send
    std::string text;       // that string's content; else the first argument's JSON text
    std::string en;         // "en" of the envelope the text holds; empty when it holds none
    nlohmann::ordered_json data;  // its "data" (null when none)
  };

  ScriptedServer();
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  // "http://127.0.0.1:<port>/": the address the client is pointed at.
  std::string Url() const;
  std::uint16_t Port() const;

  // ---- HTTP ----
  void SetHttpAnswer(unsigned status, std::string body);
  // While hanging, a GET gets no answer (the server thread holds it until Unhang, a later answer
  // setting or the destructor). Socket.IO traffic waits meanwhile.
  void Hang();
  void Unhang();
  // Stops listening (connections are refused, connected clients are dropped); Accept listens on
  // the same port again.
  void Refuse();
  void Accept();
  int HttpGets() const;
  std::vector<std::string> HttpTargets() const;  // path and query of every GET, in arrival order

  // ---- Socket.IO ----
  // Each time a "req" with this "en" arrives, push these messages ({"en":..,"data":..} objects),
  // in order, to the socket that sent it. Replaces an earlier script for the event.
  void Script(std::string en, std::vector<nlohmann::ordered_json> replies);
  // The same with replies made from the request (runs on the server thread; keep it quick and
  // self-contained). Replaces an earlier script for the event.
  using Responder = std::function<std::vector<nlohmann::ordered_json>(const Request& request)>;
  void Script(std::string en, Responder responder);
  // Ends every client's connection from the server's side (the client sees "io server disconnect").
  void DisconnectAll();
  // Pushes one "res" with this single argument to every connected client. Not while hanging: the
  // server thread is held then.
  void Push(const nlohmann::ordered_json& envelope);
  // Pushes one "res" with exactly these arguments (none, several, odd kinds) to every client.
  void PushArgs(std::vector<nlohmann::ordered_json> args);
  // Builds {"en": en, "data": data}.
  static nlohmann::ordered_json Message(std::string en, nlohmann::ordered_json data = nlohmann::ordered_json::object());

  std::vector<Request> Requests() const;
  // The "en" of every request so far, in arrival order.
  std::vector<std::string> Events() const;
  std::size_t Connections() const;  // connected now
  std::size_t ConnectionsEver() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sos::test
