#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace sos::test {

// A private PostgreSQL server for the tests of one executable: its own cluster (initdb) in a
// temporary folder, listening on a free loopback port with its unix socket in that folder, fsync
// off. The server is a child of the test process, which it does not outlive (a parent-death
// signal stops it even when the test crashes); destruction stops it and removes the folder.
// PostgreSQL refuses to run as root: under root the cluster belongs to, and the server runs as,
// the `postgres` system user of Debian's package.
//
// Not a general tool: trust authentication, the superuser "postgres", tests only.
class PostgresInstance {
 public:
  // fsync off (the default, for tests) or the server's durable defaults (for benchmarks that
  // compare with a store that syncs every commit).
  enum class Durability { kNone, kFull };

  // Starts the server; throws std::runtime_error (with the tool's output) when it cannot.
  explicit PostgresInstance(Durability durability = Durability::kNone);
  ~PostgresInstance();
  PostgresInstance(const PostgresInstance&) = delete;
  PostgresInstance& operator=(const PostgresInstance&) = delete;

  std::uint16_t Port() const { return port_; }
  // A URL for `database` on this server, as the superuser.
  std::string Url(const std::string& database) const;
  // Makes a fresh, empty database (from template0) with a name of its own; returns the name.
  std::string CreateDatabase();

  // For outage tests: stops the server (fast shutdown), and starts it again on the same port and
  // data. Connections die with it.
  void Stop();
  void Start();
  bool Running() const { return pid_ > 0; }

  // Runs one statement on `database` as the superuser; the first column of the first row as a
  // number (-1 without rows). Throws std::runtime_error on an error.
  std::int64_t QueryInt(const std::string& database, const std::string& sql) const;

  // The server's output so far (for failure messages).
  std::string Log() const;

 private:
  void Drain(int fd);

  std::filesystem::path folder_;
  std::filesystem::path bin_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  int databases_ = 0;
  mutable std::mutex logMutex_;
  std::string log_;
  std::thread drain_;
};

// The one server of this test executable: started at first use, stopped when the executable ends.
PostgresInstance& SharedPostgres();

}  // namespace sos::test
