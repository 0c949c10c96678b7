/*
 * Sends one HTTP request to the admin port on this machine and gives back the status and body, or
 * a text saying what failed. The exchange is a chain of asynchronous steps, each started by the
 * success of the one before, and it runs to its end on the calling thread. On top of it, the
 * command line turns a subcommand's words into a method, a target and a JSON body. It checks the
 * number of words and the whole numbers itself and leaves ranges and meaning to the server.
 */
#include "server/admin/AdminClient.hpp"

#include <charconv>
#include <iostream>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "base/UrlQuery.hpp"

namespace server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using Json = nlohmann::ordered_json;

// True when the entire text is one decimal number that fits. from_chars stops at the first
// character it cannot use, so "30" passes and "30s" fails the end test. "-5" passes and "+5" does
// not. A false return may still have written to out.
bool WholeNumber(const std::string& text, std::int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

base::Result<AdminReply, std::string> CallAdmin(std::uint16_t port, const std::string& token, const std::string& method,
                                                const std::string& target, const std::string& body,
                                                std::chrono::milliseconds timeout) {
  // The callbacks refer to these locals, which holds because io.run() returns before they go out
  // of scope.
  std::string error;
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  http::request<http::string_body> request{http::string_to_verb(method), target, 11};
  request.set(http::field::host, "127.0.0.1");
  request.set(http::field::authorization, "Bearer " + token);
  if (!body.empty()) request.set(http::field::content_type, "application/json");
  request.body() = body;
  // Has to follow the body, since it derives Content-Length from it.
  request.prepare_payload();
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  std::optional<AdminReply> result;

  // Set once, so connecting, writing and reading share one deadline. The stream applies it to
  // asynchronous operations only, which is why a single request goes through an io_context here.
  stream.expires_after(timeout);
  const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
  stream.async_connect(endpoint, [&](beast::error_code ec) {
    if (ec == boost::asio::error::connection_refused) {
      error = "no server is running: nothing listens on the admin port " + std::to_string(port) +
              " (start one with sos-server, or give the running one's --data DIR or --admin-port N)";
      return;
    }
    if (ec) {
      error = "cannot reach the admin port " + std::to_string(port) + ": " + ec.message();
      return;
    }
    http::async_write(stream, request, [&](beast::error_code writeError, std::size_t) {
      if (writeError) {
        error = "sending the request failed: " + writeError.message();
        return;
      }
      http::async_read(stream, buffer, response, [&](beast::error_code readError, std::size_t) {
        if (readError) {
          error = "reading the answer failed: " + readError.message();
          return;
        }
        // Set nowhere else, so a result means that the whole answer was read.
        result = AdminReply{response.result_int(), response.body()};
      });
    });
  });
  // Returns once no step is pending: after the answer, or after the first failure, since a failed
  // step starts no other.
  io.run();
  // An error status such as 404 is still a result; Fail is kept for an exchange that did not
  // complete.
  if (result) return *result;
  return base::Fail(error.empty() ? std::string("no answer from the admin port") : error);
}

int RunAdminCommand(const std::vector<std::string>& args, std::uint16_t port, const std::string& token) {
  // The list must hold at least the subcommand: at() throws on an empty one.
  const std::string& command = args.at(0);
  std::string method = "GET";
  std::string target;
  // Stays null for the subcommands that send no body.
  Json body;
  auto usage = [](const char* what) {
    std::cerr << "sos-server admin: " << what << "\n";
    return 2;
  };

  if (command == "maintenance") {
    if (args.size() == 2 && args[1] == "cancel") {
      method = "DELETE";
      target = "/maintenance";
    } else if (args.size() == 2 && args[1] == "show") {
      target = "/maintenance";
    } else {
      // The notice's and the screen's own texts come as options; the words left over are one text
      // for both.
      std::vector<std::string> words;
      Json texts = Json::object();
      for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--notice-text" || args[i] == "--screen-text") {
          if (i + 1 >= args.size()) return usage("--notice-text and --screen-text each take a text");
          texts[args[i] == "--notice-text" ? "noticeText" : "screenText"] = args[i + 1];
          ++i;
        } else {
          words.push_back(args[i]);
        }
      }
      std::int64_t startIn = 0, length = 0, notice = 0;
      // The size test comes first because words[0] and words[1] are read right after it. A third
      // word must be the notice, so a text needs a notice before it, as in "60 600 0 Back soon".
      if (words.size() < 2 || !WholeNumber(words[0], startIn) || !WholeNumber(words[1], length) ||
          (words.size() > 2 && !WholeNumber(words[2], notice))) {
        return usage(
            "maintenance START_IN_SECONDS LENGTH_SECONDS [NOTICE_SECONDS] [TEXT] [--notice-text TEXT] "
            "[--screen-text TEXT], or cancel, or show");
      }
      method = "POST";
      target = "/maintenance";
      body = {{"startIn", startIn}, {"length", length}, {"notice", notice}};
      if (words.size() > 3) {
        std::string text;
        // The text may arrive split into words and is joined again with single spaces: "Back" and
        // "soon" become "Back soon".
        for (std::size_t i = 3; i < words.size(); ++i) text += (i > 3 ? " " : "") + words[i];
        body["text"] = text;
      }
      // Only the options given are sent, which lets the server fall back to "text" and then to its
      // defaults.
      for (const auto& [key, value] : texts.items()) body[key] = value;
    }
  } else if (command == "version") {
    if (args.size() < 2 || args.size() > 3) return usage("version LATEST [MINIMUM]");
    method = "POST";
    target = "/version";
    body = {{"latest", args[1]}};
    // Left out when not given, because the server treats an absent minimum differently: it keeps
    // the standing one or lowers it to the new latest.
    if (args.size() == 3) body["minimum"] = args[2];
  } else if (command == "grant") {
    std::int64_t amount = 0;
    if (args.size() < 4 || args.size() > 5 || !WholeNumber(args[2], amount)) {
      return usage("grant USER_ID AMOUNT NOTE [REFERENCE]");
    }
    method = "POST";
    target = "/grant";
    body = {{"user", args[1]}, {"amount", amount}, {"note", args[3]}};
    if (args.size() == 5) body["reference"] = args[4];
  } else if (command == "user") {
    if (args.size() != 2) return usage("user USER_ID");
    target = "/user?id=" + base::QueryValue(args[1]);
  } else if (command == "matches" || command == "check" || command == "metrics") {
    if (args.size() != 1) return usage("this command takes no arguments");
    // The subcommand's name is also its path, so "check" asks for /check.
    target = "/" + command;
  } else {
    return usage("unknown command (maintenance, version, grant, user, matches, check, metrics)");
  }

  // A null body would dump as the text "null"; the empty string makes CallAdmin leave out the
  // content type.
  const auto reply = CallAdmin(port, token, method, target, body.is_null() ? "" : body.dump());
  if (!reply) {
    std::cerr << "sos-server admin: " << reply.error() << "\n";
    return 3;
  }
  // Printed before the status is looked at, so that a refusal shows the server's reason.
  std::cout << reply->body;
  if (!reply->body.empty() && reply->body.back() != '\n') std::cout << "\n";
  // Integer division: 200 to 299 give 2, and 409 gives 4.
  if (reply->status / 100 != 2) return 1;
  if (command == "check") {
    // A failed check also arrives with status 200, so the verdict is read from the body. An answer
    // that does not parse as an object counts as failed.
    const Json result = Json::parse(reply->body, nullptr, false);
    if (!result.is_object() || !result.value("ok", false)) return 1;
  }
  return 0;
}

}  // namespace server
