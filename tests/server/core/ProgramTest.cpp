// The sos-server program itself: its flags, a bad config, the start line, the admin command's
// token, and a clean stop on SIGTERM.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ChildProcess.hpp"
#include "support/TempDir.hpp"
#include "support/TlsCertificate.hpp"

namespace server {
namespace {

using namespace std::chrono_literals;

// GoogleTest builds a fresh fixture for each test, so each one gets its own temporary folder, and
// no port file or token left by one server can be found by another test.
struct ProgramTest : ::testing::Test {

  // Runs to the end; the exit code and everything it printed on standard output.
  std::pair<std::optional<int>, std::string> Run(std::vector<std::string> args) {
    // The list is taken by value, so putting the program's path in front leaves the caller's
    // arguments as they were.
    args.insert(args.begin(), SOS_SERVER_BIN);
    return RunProgram(args);
  }
  // The same with standard error merged into what it returns.
  std::pair<std::optional<int>, std::string> RunMerged(const std::vector<std::string>& args) {
    // SOS_SERVER_BIN has to be a string literal, since it is joined to its neighbours at compile
    // time. Each argument sits in single quotes, so none may contain one. With exec the shell
    // becomes the server, so the exit code is the server's own.
    std::string command = "exec '" SOS_SERVER_BIN "'";
    for (const auto& arg : args) command += " '" + arg + "'";
    return RunProgram({"/bin/sh", "-c", command + " 2>&1"});
  }
  // Reads the output to its end before waiting for the exit, because a child that fills its pipe
  // blocks until someone reads. The 20 seconds are for each line, not for the whole run.
  std::pair<std::optional<int>, std::string> RunProgram(const std::vector<std::string>& args) {
    sos::test::ChildProcess child(args, sos::test::ChildProcess::Stderr::kDiscarded);
    std::string out;
    while (auto line = child.ReadLine(20s)) out += *line + "\n";
    // The code is optional: an empty one equals no number, so a check against an expected code
    // fails instead of passing by accident.
    return {child.Wait(10s), out};
  }

  sos::test::TempDir temp{"sos-program"};
  // Must stay below temp: members are initialised in the order they are declared, and this one
  // reads temp's path.
  std::filesystem::path root = temp.Path();
};

TEST_F(ProgramTest, PrintsTheEffectiveConfig) {
  // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
  // the file before the program reads it.
  std::ofstream(root / "c.json") << R"({"turnSeconds": 12, "adSecret": "hidden"})";
  const auto [code, out] = Run({"--config", (root / "c.json").string(), "--port", "4444", "--print-config"});
  EXPECT_EQ(code, 0);
  // With exceptions off, text that is not JSON gives a discarded value, which is no object, so the
  // next check fails and shows the output.
  const auto printed = nlohmann::json::parse(out, nullptr, false);
  ASSERT_TRUE(printed.is_object()) << out;
  EXPECT_EQ(printed["turnSeconds"], 12.0);
  EXPECT_EQ(printed["port"], 4444);
  // Searches the whole output, so the secret may not turn up under another key either.
  EXPECT_EQ(out.find("hidden"), std::string::npos);
  EXPECT_EQ(printed["adSecret"], "(set)");
  // Without one in the config: where it comes from, and no value.
  const auto [code2, out2] = Run({"--data", (root / "d").string(), "--print-config"});
  EXPECT_EQ(code2, 0);
  const auto defaults = nlohmann::json::parse(out2, nullptr, false);
  ASSERT_TRUE(defaults.is_object()) << out2;
  EXPECT_EQ(defaults["adSecret"], "(from " + (root / "d" / "ad.secret").string() + ")");
  EXPECT_TRUE(defaults["adminPort"].is_null());
}

// A listening socket on a free loopback port (or on `port`, when it can have it).
struct Occupied {
  // Port 0 lets the kernel pick a free one. A failed bind does not throw: held then stays false,
  // and a test that needs the port has to check it.
  explicit Occupied(std::uint16_t port = 0) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // Listens only if the bind worked. No connection is ever accepted; an open listening socket is
    // enough to keep the port taken.
    held = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    // Reads back the port really bound, which matters when 0 was asked for. The parameter hides
    // the member, hence this->.
    this->port = ntohs(address.sin_port);
  }
  // Closing frees the port, so the object has to outlive every server start that should find it
  // taken.
  ~Occupied() { ::close(fd); }
  int fd = -1;
  bool held = false;
  std::uint16_t port = 0;
};

TEST_F(ProgramTest, ATakenPortIsNamedWithTheFlagThatMovesIt) {
  const Occupied game;
  ASSERT_TRUE(game.held);
  const auto [code, out] = RunMerged({"--port", std::to_string(game.port), "--data", (root / "data").string()});
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("cannot listen on the game port " + std::to_string(game.port) + " (--port N"), std::string::npos) << out;
  // The game port is 0 here, so the admin port is the only one that can clash.
  const auto [adminCode, adminOut] = RunMerged({"--port", "0", "--admin-port", std::to_string(game.port), "--data", (root / "data").string()});
  EXPECT_EQ(adminCode, 1);
  EXPECT_NE(adminOut.find("cannot listen on the admin port " + std::to_string(game.port) + " (--admin-port N"), std::string::npos)
      << adminOut;
}

TEST_F(ProgramTest, AnAdminPortNotAskedForMovesAsideWhen3051IsTakenAndTheAdminCommandFindsIt) {
  // Taken by this test, or by something else on the machine: taken either way while the server starts.
  const Occupied usual(3051);
  // No --admin-port is given, and that is the point: a taken port that was asked for by flag ends
  // the start with code 1, while the usual one is only a preference.
  sos::test::ChildProcess server({SOS_SERVER_BIN, "--port", "0", "--data", (root / "data").string()},
                                 sos::test::ChildProcess::Stderr::kDiscarded);
  // The first line is about the game port and the second about the admin port, so this one is read
  // just to get past it.
  ASSERT_TRUE(server.ReadLine(20s));
  const auto admin = server.ReadLine(5s);
  ASSERT_TRUE(admin);
  const std::string adminPort = admin->substr(admin->rfind(':') + 1);
  // If the bind above failed, whoever held 3051 may have let it go before the server started, so
  // getting 3051 is then no failure.
  if (usual.held) {
    EXPECT_NE(adminPort, "3051");
  }
  std::ifstream saved(root / "data" / "admin.port");
  std::string written;
  // Reading with >> skips white space, so a line end in the file does not matter. If the file is
  // absent, the text stays empty and the comparison fails.
  saved >> written;
  EXPECT_EQ(written, adminPort);
  EXPECT_EQ(Run({"admin", "--data", (root / "data").string(), "check"}).first, 0);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(10s), 0);
  // With the server gone, the admin command says so.
  const auto [code, out] = RunMerged({"admin", "--data", (root / "data").string(), "check"});
  EXPECT_EQ(code, 3);
  EXPECT_NE(out.find("no server is running"), std::string::npos) << out;
}

TEST_F(ProgramTest, RefusesABadConfigAndBadFlags) {
  // The key lacks its final "s" (turnSeconds is the real one), so a mistyped setting has to stop
  // the start instead of being passed over.
  std::ofstream(root / "bad.json") << R"({"turnSecond": 12})";
  EXPECT_EQ(Run({"--config", (root / "bad.json").string()}).first, 2);
  EXPECT_EQ(Run({"--config", (root / "missing.json").string()}).first, 2);
  EXPECT_EQ(Run({"--port", "x"}).first, 2);
  EXPECT_EQ(Run({"--help"}).first, 0);
}

TEST_F(ProgramTest, StartsOnFreePortsAndStopsCleanly) {
  sos::test::ChildProcess server({SOS_SERVER_BIN, "--port", "0", "--admin-port", "0", "--data", (root / "data").string()},
                                 sos::test::ChildProcess::Stderr::kDiscarded);
  const auto listening = server.ReadLine(20s);
  ASSERT_TRUE(listening);
  EXPECT_TRUE(listening->starts_with("listening on 127.0.0.1:")) << *listening;
  const auto admin = server.ReadLine(5s);
  ASSERT_TRUE(admin);
  const std::string adminPort = admin->substr(admin->rfind(':') + 1);

  // The word struct is needed because the function stat has the same name.
  struct stat info {};
  ASSERT_EQ(stat((root / "data" / "admin.token").c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: 0600 lets only the owner read and
  // write the token.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The admin command reads the token from the data folder; a wrong one is refused.
  EXPECT_EQ(Run({"admin", "--data", (root / "data").string(), "--admin-port", adminPort, "check"}).first, 0);
  // Without --admin-port it finds the port the server wrote into its data folder.
  EXPECT_EQ(Run({"admin", "--data", (root / "data").string(), "check"}).first, 0);
  std::filesystem::create_directories(root / "other");
  std::ofstream(root / "other" / "admin.token") << "not-the-token\n";
  // The port is given, so the command reaches the running server and fails on the token alone,
  // with 1. The next folder does not exist and so holds no token to send, which gives 3.
  EXPECT_EQ(Run({"admin", "--data", (root / "other").string(), "--admin-port", adminPort, "check"}).first, 1);
  EXPECT_EQ(Run({"admin", "--data", (root / "nowhere").string(), "--admin-port", adminPort, "check"}).first, 3);

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(10s), 0);
}

TEST_F(ProgramTest, AnAdminPortFileThatCannotBeWrittenIsAnErrorNamingItAndTheServerServesOn) {
  // A folder where the file belongs: the open fails as on a full or read-only disk.
  const std::filesystem::path portFile = root / "data" / "admin.port";
  // Creates the data folder too, as the parent of this one.
  std::filesystem::create_directories(portFile);
  // Written out instead of using RunMerged, which waits for the exit, while this server has to
  // keep running. Thanks to exec, the SIGTERM below reaches the server and not a shell around it.
  const std::string command = "exec '" SOS_SERVER_BIN "' --port 0 --admin-port 0 --data '" + (root / "data").string() + "' 2>&1";
  sos::test::ChildProcess server({"/bin/sh", "-c", command});
  std::string out;
  std::optional<std::string> line;
  while ((line = server.ReadLine(20s)) && !line->starts_with("listening on")) out += *line + "\n";
  // The loop ends at the start line or when no line comes; only the second leaves this empty. So
  // out holds just what was printed before the start line, and the error has to be among it.
  ASSERT_TRUE(line) << out;
  EXPECT_NE(out.find(" error cannot write " + portFile.string()), std::string::npos) << out;
  const auto admin = server.ReadLine(5s);
  ASSERT_TRUE(admin);
  const std::string adminPort = admin->substr(admin->rfind(':') + 1);
  // The port has to be passed by flag, as the file that would name it could not be written.
  EXPECT_EQ(Run({"admin", "--data", (root / "data").string(), "--admin-port", adminPort, "check"}).first, 0);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(10s), 0);
}

TEST_F(ProgramTest, ServesTheGamePortOverTlsWithACertificateAndItsKey) {
  const sos::test::TlsCertificate tls;
  ASSERT_TRUE(tls.Ok()) << "openssl could not make a certificate";
  // Both or neither.
  EXPECT_EQ(Run({"--tls-cert", tls.Cert(), "--data", (root / "data").string()}).first, 2);
  // The same rule from the other side: a key without a certificate, this time from the config
  // file.
  std::ofstream(root / "key-only.json") << R"({"tlsKey": "k.pem"})";
  EXPECT_EQ(Run({"--config", (root / "key-only.json").string(), "--data", (root / "data").string()}).first, 2);
  // A key that is no key stops the start with what went wrong.
  const auto [badCode, badOut] = RunMerged({"--port", "0", "--admin-port", "0", "--tls-cert", tls.Cert(), "--tls-key",
                                            (root / "missing.pem").string(), "--data", (root / "data").string()});
  // Both flags are present, so the settings pass and the failure comes only when the key is
  // loaded: 1, not the 2 of a bad config.
  EXPECT_EQ(badCode, 1);
  EXPECT_NE(badOut.find("cannot start the game port: sio server: cannot load private key"), std::string::npos) << badOut;

  sos::test::ChildProcess server({SOS_SERVER_BIN, "--port", "0", "--admin-port", "0", "--tls-cert", tls.Cert(),
                                  "--tls-key", tls.Key(), "--data", (root / "data").string()},
                                 sos::test::ChildProcess::Stderr::kDiscarded);
  const auto listening = server.ReadLine(20s);
  ASSERT_TRUE(listening);
  const std::string port = listening->substr(listening->rfind(':') + 1);
  // The health check over https, the certificate checked against the name it was made for.
  const std::string get =
      "const https=require('https'),http=require('http'),fs=require('fs');"
      "const report=(what)=>(r)=>{let b='';r.on('data',d=>b+=d);r.on('end',()=>console.log(what+' '+r.statusCode+' '+b));};"
      "https.get({host:'127.0.0.1',port:" + port + ",path:'/',servername:'localhost',ca:fs.readFileSync('" + tls.Cert() +
      "')},report('https')).on('error',e=>console.log('https error '+e.message));"
      "http.get({host:'127.0.0.1',port:" + port + ",path:'/',timeout:5000},report('http'))"
      ".on('error',e=>console.log('http refused')).on('timeout',function(){this.destroy()});";
  // Node exits with 0 even when a request fails, since the script handles the errors, so the
  // printed text decides. A plain request that hangs is destroyed after 5 seconds, which raises
  // its error event and also prints "http refused".
  const auto [code, out] = RunProgram({"node", "-e", get});
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("https 200 true"), std::string::npos) << out;
  EXPECT_NE(out.find("http refused"), std::string::npos) << out;
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(10s), 0);
}

}  // namespace
}  // namespace server
