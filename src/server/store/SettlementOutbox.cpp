#include "server/store/SettlementOutbox.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "server/store/StoreError.hpp"

namespace server {
namespace {

// "settle MATCH WINNER end": WINNER is the winner's id, or "tie". The closing word shows the
// line was written whole.
constexpr std::string_view kTie = "tie";
constexpr std::string_view kEnd = "end";

std::string Line(const MatchSettlement& settlement) {
  std::string line = "settle ";
  line += settlement.matchId;
  line += ' ';
  line += settlement.winner ? AccountIdText(*settlement.winner) : std::string(kTie);
  line += ' ';
  line += kEnd;
  line += '\n';
  return line;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// True when the file holds something that does not end in a newline (a record torn by a crash).
bool EndsTorn(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size == 0) return false;
  char last = '\n';
  return ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

}  // namespace

SettlementOutbox::SettlementOutbox(std::filesystem::path file) : file_(std::move(file)) {}

base::Status<std::string> SettlementOutbox::Append(const MatchSettlement& settlement) {
  std::error_code ignored;
  const bool existed = std::filesystem::exists(file_, ignored);
  const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return base::Fail("cannot open " + file_.string() + ": " + std::strerror(errno));
  std::string text = Line(settlement);
  // A torn record ends on its own line, so the new one stays readable.
  if (EndsTorn(fd)) text.insert(text.begin(), '\n');
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
    const std::string error = "cannot write " + file_.string() + ": " + std::strerror(errno);
    ::close(fd);
    return base::Fail(error);
  }
  ::close(fd);
  if (!existed) {
    // The new file's name must reach the disk too.
    const int dir = ::open(file_.parent_path().empty() ? "." : file_.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
      const bool flushed = ::fsync(dir) == 0;
      const std::string error =
          flushed ? "" : "cannot flush the folder of " + file_.string() + ": " + std::strerror(errno);
      ::close(dir);
      if (!flushed) return base::Fail(error);
    }
  }
  pending_.insert(settlement.matchId);
  return std::monostate{};
}

void SettlementOutbox::Applied(const std::string& matchId) {
  if (pending_.erase(matchId) == 0 || !pending_.empty()) return;
  // What is left in the file was all taken: a file that cannot be removed is only replayed for
  // nothing at the next start.
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

std::vector<MatchSettlement> SettlementOutbox::Read() const {
  std::vector<MatchSettlement> records;
  std::ifstream in(file_, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find('\n', start);
    if (end == std::string::npos) break;  // torn by a crash before its newline
    std::istringstream line(content.substr(start, end - start));
    start = end + 1;
    std::string tag, matchId, winner, close, extra;
    if (!(line >> tag >> matchId >> winner >> close) || (line >> extra) || tag != "settle" || close != kEnd) continue;
    MatchSettlement record{matchId, std::nullopt};
    if (winner != kTie) {
      record.winner = ParseAccountId(winner);
      if (!record.winner) continue;
    }
    records.push_back(std::move(record));
  }
  return records;
}

SettlementOutbox::Replayed SettlementOutbox::Replay(Store& store) {
  Replayed replayed;
  for (const MatchSettlement& record : Read()) {
    const CloseResult result = store.Settle(record);
    switch (result.status) {
      case CloseStatus::Ok: ++replayed.applied; break;
      case CloseStatus::AlreadyClosed:
        ++replayed.alreadyClosed;
        // A won match closed with nothing paid out was voided, not settled.
        if (record.winner && result.winCoins == 0) {
          replayed.voidedFirst.push_back(AccountIdText(*record.winner) + " " + record.matchId);
        }
        break;
      case CloseStatus::UnknownMatch:
      case CloseStatus::BadRequest: ++replayed.refused; break;
      case CloseStatus::Failed: throw StoreError("the store failed to settle match " + record.matchId);
    }
  }
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
  pending_.clear();
  return replayed;
}

}  // namespace server
