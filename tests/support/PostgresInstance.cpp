/*
 * Runs a PostgreSQL server as a child process for tests. Construction finds the binaries, creates
 * a folder, runs initdb, appends settings and calls Start, which forks the server and reads its
 * output through a pipe until the ready line appears. From then on a drain thread owns the pipe's
 * read end and appends to log_ under logMutex_. Stop and the destructor signal the server and reap
 * it before joining that thread, which reads until the pipe ends. Queries open a connection of
 * their own each time.
 */
#include "support/PostgresInstance.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace sos::test {
namespace {

constexpr std::string_view kReady = "ready to accept connections";
constexpr auto kStartDeadline = std::chrono::seconds(30);

// Who runs the server: ourselves, or the postgres system user when we are root.
struct Account {
  // The ids below count only when this is true; otherwise they stay 0 and are not used.
  bool switchUser = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

Account ServerAccount() {
  Account account;
  if (geteuid() != 0) {
    return account;
  }
  const passwd* entry = getpwnam("postgres");
  if (entry == nullptr) {
    throw std::runtime_error("running as root, and there is no postgres user to run PostgreSQL as");
  }
  account.switchUser = true;
  account.uid = entry->pw_uid;
  account.gid = entry->pw_gid;
  return account;
}

// The newest installed server's bin folder (Debian keeps each major version apart).
std::filesystem::path FindBinaries() {
  std::filesystem::path best;
  int bestVersion = -1;
  std::error_code ec;
  // With the error_code a missing folder gives an empty loop, which ends in the message below and
  // not in a filesystem error.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::filesystem::path bin = entry.path() / "bin";
    if (!std::filesystem::exists(bin / "postgres") || !std::filesystem::exists(bin / "initdb")) {
      continue;
    }
    int version = 0;
    try {
      // Compared as numbers, since as text "9" would beat "16". stoi reads the leading digits, so
      // "9.6" counts as 9, and a name that starts with no number throws and is skipped.
      version = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    if (version > bestVersion) {
      bestVersion = version;
      best = bin;
    }
  }
  if (best.empty()) {
    throw std::runtime_error("no PostgreSQL server under /usr/lib/postgresql/*/bin (is the postgresql package installed?)");
  }
  return best;
}

std::uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    throw std::runtime_error(std::string("cannot find a free port: ") + std::strerror(errno));
  }
  close(fd);
  return ntohs(address.sin_port);
}

// Everything a forked child needs, made before the fork: after it only system calls are safe.
struct Exec {
  // The pointers aim into this object's own strings, so args must not change afterwards. The
  // closing null ends the list, as execv requires.
  explicit Exec(const std::vector<std::string>& argv) : args(argv) {
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
  }
  std::vector<std::string> args;
  std::vector<char*> pointers;
};

// In the child: become the server's account, then run the program.
[[noreturn]] void ChildExec(const Account& account, const Exec& exec, bool dieWithParent, pid_t parent) {
  if (account.switchUser) {
    // The order matters: groups and gid can be changed only while still root, so setuid comes
    // last.
    if (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0) {
      _exit(126);
    }
  }
  if (dieWithParent) {
    // After the user switch, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGQUIT);
    // The parent may have died before prctl took effect, and then no signal would come. A changed
    // parent id reveals that.
    if (getppid() != parent) {
      _exit(125);
    }
  }
  execv(exec.pointers[0], exec.pointers.data());
  // Reached only when execv failed. _exit skips the exit handlers and stdio buffers that the fork
  // copied from the test process.
  _exit(127);
}

// Runs a tool to its end with its output in `logFile`; its exit status.
int RunTool(const Account& account, const std::vector<std::string>& argv, const std::filesystem::path& logFile) {
  const Exec exec(argv);
  const std::string logPath = logFile.string();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // Opened before the account switch, so the log file is created with the test process's own
    // rights.
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) {
      _exit(126);
    }
    ChildExec(account, exec, false, parent);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
  }
  // A death by signal is folded into the number the way shells do it: SIGKILL, which is 9, gives
  // 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for the child without a time limit. An error other than EINTR, such as no such child, also
// ends the loop.
void Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

// FindBinaries runs before anything is created, so its failure leaves nothing behind. A
// constructor that throws gets no destructor call, which is why the initdb and Start failure
// branches below remove folder_ themselves.
PostgresInstance::PostgresInstance(Durability durability) : bin_(FindBinaries()) {
  const Account account = ServerAccount();
  // Under root the postgres user must reach the folder: /tmp, whatever TMPDIR says (a TMPDIR in
  // root's home would shut it out).
  const std::filesystem::path temp = account.switchUser ? std::filesystem::path("/tmp")
                                                        : std::filesystem::temp_directory_path();
  std::string pattern = (temp / "sos-pg-XXXXXX").string();
  // mkdtemp fills in the X characters in place and creates the folder for its owner alone, hence
  // the chown when another account runs the server.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  folder_ = pattern;
  if (account.switchUser && chown(folder_.c_str(), account.uid, account.gid) != 0) {
    const std::string what = std::string("chown: ") + std::strerror(errno);
    std::filesystem::remove_all(folder_);
    throw std::runtime_error(what);
  }
  const std::filesystem::path data = folder_ / "data";
  // Trust authentication is what lets Url name a user without a password.
  const int rc = RunTool(account,
                         {(bin_ / "initdb").string(), "-D", data.string(), "-A", "trust", "-U", "postgres", "-E",
                          "UTF8", "--locale=C", "--no-sync"},
                         folder_ / "initdb.log");
  if (rc != 0) {
    const std::string what = "initdb failed (" + std::to_string(rc) + "): " + ReadFile(folder_ / "initdb.log");
    std::filesystem::remove_all(folder_);
    throw std::runtime_error(what);
  }
  {
    // Test settings: nothing needs to survive a power cut, and many servers may run at once.
    std::ofstream conf(data / "postgresql.conf", std::ios::app);
    // PostgreSQL takes the last occurrence of a setting, so lines appended here win over those
    // initdb wrote.
    conf << "\nlisten_addresses = '127.0.0.1'\n"
         << "unix_socket_directories = '" << folder_.string() << "'\n"
         << "shared_buffers = 16MB\nmax_connections = 40\n";
    if (durability == Durability::kNone) {
      conf << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
    }
  }
  try {
    // A port found free may be taken before the server binds it: try another then.
    for (int attempt = 1;; ++attempt) {
      port_ = FreePort();
      try {
        Start();
        break;
      } catch (const std::runtime_error&) {
        // Only a failed bind is worth another port: attempts 1 and 2 may repeat, the third failure
        // goes up. Log still holds the failed run's output here, because Start clears it on entry
        // and not on failure.
        if (attempt >= 3 || Log().find("could not bind") == std::string::npos) throw;
      }
    }
  } catch (...) {
    std::filesystem::remove_all(folder_);
    throw;
  }
}

PostgresInstance::~PostgresInstance() {
  if (pid_ > 0) {
    // Immediate shutdown: the data is thrown away anyway.
    kill(pid_, SIGQUIT);
    Reap(pid_);
    pid_ = -1;
  }
  // A std::thread destroyed while joinable would terminate the process. The join can finish
  // because the server's end of the pipe closed with it.
  if (drain_.joinable()) drain_.join();
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void PostgresInstance::Start() {
  if (pid_ > 0) return;
  // drain_ is assigned again below, and assigning over a joinable std::thread terminates the
  // process.
  if (drain_.joinable()) drain_.join();
  {
    std::lock_guard lock(logMutex_);
    // A ready line left from an earlier run would end the wait below at once.
    log_.clear();
  }
  const Account account = ServerAccount();
  // The port goes on the command line and not into the configuration file, so another attempt can
  // use a new port with the same cluster.
  const Exec exec({(bin_ / "postgres").string(), "-D", (folder_ / "data").string(), "-p", std::to_string(port_)});
  int pipeFds[2];
  // Both ends close on exec. The copies dup2 makes for stdout and stderr do not carry the flag, so
  // the server keeps just those.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    if (dup2(pipeFds[1], STDOUT_FILENO) < 0 || dup2(pipeFds[1], STDERR_FILENO) < 0) {
      _exit(126);
    }
    ChildExec(account, exec, true, parent);
  }
  // While the parent held this write end, read would never report the end of the pipe after the
  // server exits.
  close(pipeFds[1]);
  pid_ = pid;
  // The server's log says when it listens: read it (with a deadline) until then.
  const int fd = pipeFds[0];
  const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  bool ready = false;
  for (;;) {
    // Recomputed each round, so the 30 seconds bound the whole wait and not each poll.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{fd, POLLIN, 0};
    const int n = poll(&wait, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got <= 0) break;  // the server ended
    std::lock_guard lock(logMutex_);
    log_.append(buffer, static_cast<std::size_t>(got));
    // Searches the whole log and not just the new chunk, since the line may be split across two
    // reads.
    if (log_.find(kReady) != std::string::npos) {
      ready = true;
      break;
    }
  }
  if (!ready) {
    // Also reached when the server has already exited. It stays a zombie until Reap, so pid_
    // cannot have passed to another process.
    kill(pid_, SIGQUIT);
    Reap(pid_);
    pid_ = -1;
    // No drain thread exists yet, so the pipe is still Start's to close.
    close(fd);
    throw std::runtime_error("postgres did not start: " + Log());
  }
  // Keeps reading so the server never blocks on a full pipe.
  drain_ = std::thread([this, fd] { Drain(fd); });
}

// Runs on drain_ and closes fd at the end. The lock is taken after the blocking read, so Log does
// not wait for the server to write something.
void PostgresInstance::Drain(int fd) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    std::lock_guard lock(logMutex_);
    // Only the start and the latest output matter for a failure message.
    if (log_.size() > (1 << 20)) log_.erase(0, log_.size() / 2);
    log_.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
}

// Keeps port_ and folder_, which is what lets a later Start return with the same address and data.
void PostgresInstance::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGINT);  // fast shutdown: open transactions are rolled back, connections closed
  Reap(pid_);
  pid_ = -1;
  if (drain_.joinable()) drain_.join();
}

// Returns a copy, since the drain thread may change log_ as soon as the lock is released.
std::string PostgresInstance::Log() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

std::string PostgresInstance::Url(const std::string& database) const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresInstance::CreateDatabase() {
  // The process id and a counter make the name: process 4711 gets sos_test_4711_1, then
  // sos_test_4711_2. The counter has no lock, so calls on one instance must not overlap.
  const std::string name = "sos_test_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  // The name is made here of digits and letters only.
  QueryInt("postgres", "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'");
  return name;
}

std::int64_t PostgresInstance::QueryInt(const std::string& database, const std::string& sql) const {
  // A failed connection still yields an object that holds the message and must be finished; null
  // means only that memory ran out.
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(Url(database).c_str()), &PQfinish);
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
    throw std::runtime_error("cannot connect to the test server: " +
                             std::string(conn ? PQerrorMessage(conn.get()) : "out of memory"));
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
  // PQexec may return null, which is treated like a fatal error; the message comes from the
  // connection, not the result.
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    throw std::runtime_error("test query failed: " + sql + ": " + PQerrorMessage(conn.get()));
  }
  // A command without rows, an empty result and an SQL null all give -1, so a stored -1 looks the
  // same.
  if (status != PGRES_TUPLES_OK || PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0)) {
    return -1;
  }
  return std::stoll(PQgetvalue(result.get(), 0, 0));
}

PostgresInstance& SharedPostgres() {
  // Initialised once even when threads race here. If the constructor throws, the next call tries
  // again.
  static std::unique_ptr<PostgresInstance> instance = std::make_unique<PostgresInstance>();
  return *instance;
}

}  // namespace sos::test
