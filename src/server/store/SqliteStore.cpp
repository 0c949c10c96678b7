// The SQLite store: opening, and accounts (sign-in, robots, the house).
#include "server/store/SqliteStoreImpl.hpp"

namespace server {

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file, StoreSettings settings) {
  if (!settings.clock) {
    settings.clock = SystemWallClock();
  }
  auto impl = std::make_unique<Impl>(file, std::move(settings));
  impl->db.Exec("PRAGMA journal_mode = WAL");
  // FULL: every commit reaches the disk before it counts, so a crash or power loss keeps it.
  impl->db.Exec("PRAGMA synchronous = FULL");
  impl->db.Exec("PRAGMA foreign_keys = ON");
  impl->db.Exec("PRAGMA busy_timeout = 5000");
  sqlite::MigrateSchema(impl->db);
  impl->EnsureHouse();
  return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(impl)));
}

SqliteStore::SqliteStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SqliteStore::~SqliteStore() = default;

int SqliteStore::SchemaVersion() { return sqlite::kSchemaVersion; }



SignInResult SqliteStore::SignIn(const SignInForm& form) {
  SignInResult result;
  if ((form.loginType != kGuestLogin && form.loginType != kSocialLogin) || !IsLoginKey(form.loginKey)) {
    result.status = SignInStatus::BadRequest;
    return result;
  }
  Impl& s = *impl_;
  Transaction transaction(s.db);
  const std::optional<std::string> name = CleanUserName(form.name);
  const bool pictureOk = IsPictureFor(form.loginType, form.picture);
  std::optional<UserRow> row = s.LoadUserByLogin(form.loginType, form.loginKey);
  if (!row) {
    const AccountId id = s.InsertUser(form.loginType, form.loginKey, kPerson, name.value_or(""),
                                   pictureOk ? std::string_view(form.picture) : kDefaultAvatar);
    if (!name) {
      // An unusable name still gets the account a readable one.
      Statement update = s.db.Prepare("UPDATE users SET name = ?2 WHERE id = ?1");
      update.Bind(1, id).Bind(2, "Player" + AccountIdText(id));
      update.Run();
    }
    if (s.settings.startCoins > 0 &&
        s.ApplyDelta(id, s.settings.startCoins, reason::kStart, kStartReference) != Apply::Applied) {
      throw StoreError("start grant refused");
    }
    result.created = true;
  } else {
    if (name && *name != row->user.name) {
      Statement update = s.db.Prepare("UPDATE users SET name = ?2 WHERE id = ?1");
      update.Bind(1, row->user.id).Bind(2, *name);
      update.Run();
    }
    if (pictureOk && form.picture != row->user.picture) {
      Statement update = s.db.Prepare("UPDATE users SET picture = ?2 WHERE id = ?1");
      update.Bind(1, row->user.id).Bind(2, form.picture);
      update.Run();
    }
  }
  row = s.LoadUserByLogin(form.loginType, form.loginKey);
  transaction.Commit();
  result.status = SignInStatus::Ok;
  result.user = row->user;
  result.bonus = s.BonusOf(*row);
  result.video = s.VideoOf(*row);
  return result;
}

std::optional<User> SqliteStore::FindUser(AccountId id) {
  auto row = impl_->LoadUser(id);
  if (!row) {
    return std::nullopt;
  }
  return row->user;
}

std::optional<User> SqliteStore::EnsureRobot(const RobotSeed& seed) {
  Impl& s = *impl_;
  const std::optional<std::string> name = CleanUserName(seed.name);
  if (!IsLoginKey(seed.key) || !name || !IsAvatarPicture(seed.picture)) {
    return std::nullopt;
  }
  Transaction transaction(s.db);
  auto row = s.LoadUserByLogin(kRobotLogin, seed.key);
  if (!row) {
    const AccountId id = s.InsertUser(kRobotLogin, seed.key, kRobot, *name, seed.picture);
    if (s.settings.robotStartCoins > 0 &&
        s.ApplyDelta(id, s.settings.robotStartCoins, reason::kStart, kStartReference) != Apply::Applied) {
      throw StoreError("robot start grant refused");
    }
    row = s.LoadUserByLogin(kRobotLogin, seed.key);
  }
  transaction.Commit();
  return row->user;
}

std::vector<User> SqliteStore::Robots() {
  static const std::string sql = "SELECT " + std::string(kUserColumns) + " FROM users WHERE kind = 1 ORDER BY id";
  Statement query = impl_->db.Prepare(sql);
  std::vector<User> robots;
  while (query.Step()) {
    robots.push_back(ReadUser(query).user);
  }
  return robots;
}

User SqliteStore::House() {
  auto row = impl_->LoadUser(impl_->houseId);
  if (!row) {
    throw StoreError("the house account is missing");
  }
  return row->user;
}

}  // namespace server
