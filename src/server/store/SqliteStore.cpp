#include "server/store/SqliteStore.hpp"

#include "server/store/StoreError.hpp"

namespace server {

struct SqliteStore::Impl {};

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path&, StoreSettings) {
  throw StoreError("the SQLite store is not built yet");
}

SqliteStore::SqliteStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SqliteStore::~SqliteStore() = default;
int SqliteStore::SchemaVersion() { return 1; }

SignInResult SqliteStore::SignIn(const SignInForm&) {
  throw StoreError("not built yet");
}

std::optional<User> SqliteStore::FindUser(UserId) {
  throw StoreError("not built yet");
}

std::optional<User> SqliteStore::EnsureRobot(const RobotSeed&) {
  throw StoreError("not built yet");
}

std::vector<User> SqliteStore::Robots() {
  throw StoreError("not built yet");
}

User SqliteStore::House() {
  throw StoreError("not built yet");
}

EscrowResult SqliteStore::Escrow(const MatchStake&) {
  throw StoreError("not built yet");
}

CloseResult SqliteStore::Settle(const MatchSettlement&) {
  throw StoreError("not built yet");
}

CloseResult SqliteStore::Void(std::string_view) {
  throw StoreError("not built yet");
}

std::vector<std::string> SqliteStore::VoidRunningMatches() {
  throw StoreError("not built yet");
}

GrantResult SqliteStore::Grant(UserId, std::int64_t, std::string_view, std::string_view) {
  throw StoreError("not built yet");
}

LedgerCheck SqliteStore::CheckLedger() {
  throw StoreError("not built yet");
}

Leaderboard SqliteStore::GetLeaderboard(UserId) {
  throw StoreError("not built yet");
}

std::optional<BonusState> SqliteStore::Bonus(UserId) {
  throw StoreError("not built yet");
}

BonusClaim SqliteStore::ClaimBonus(UserId) {
  throw StoreError("not built yet");
}

std::optional<VideoState> SqliteStore::Video(UserId) {
  throw StoreError("not built yet");
}

VideoCredit SqliteStore::CreditVideo(UserId, std::string_view) {
  throw StoreError("not built yet");
}

}  // namespace server
