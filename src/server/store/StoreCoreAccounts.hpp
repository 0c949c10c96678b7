/*
 * Turns login keys into account rows and reads accounts back as User values. Sign-in and robot
 * creation share one pattern: check the input, open a transaction, look the login up, insert the
 * row and book its start grant if it is absent, then load it again and commit. The other
 * operations are plain reads. A path that returns or throws before Commit leaves nothing written.
 */
#pragma once

// StoreCore's account operations: sign-in (creating the account with its start grant), lookups,
// the robots and the house.

#include <optional>
#include <string>
#include <vector>

#include "server/store/ProfileRules.hpp"
#include "server/store/StoreCore.hpp"

namespace server {

// A malformed type or key is refused before the database is touched. A bad name or picture never
// refuses the sign-in: a new account gets a substitute, an existing one keeps what it has stored.
template <class Sql>
SignInResult StoreCore<Sql>::SignIn(const SignInForm& form, bool mayCreate) {
  SignInResult result;
  if ((form.loginType != kGuestLogin && form.loginType != kSocialLogin) || !IsLoginKey(form.loginKey)) {
    result.status = SignInStatus::BadRequest;
    return result;
  }
  StoreCore& s = *this;
  Transaction transaction(s.db);
  const std::optional<std::string> name = CleanUserName(form.name);
  const bool pictureOk = IsPictureFor(form.loginType, form.picture);
  std::optional<UserRow> row = s.LoadUserByLogin(form.loginType, form.loginKey);
  if (!row && !mayCreate) {
    result.status = SignInStatus::NewAccountRefused;
    return result;
  }
  if (!row) {
    const AccountId id = s.InsertUser(form.loginType, form.loginKey, kPerson, name.value_or(""),
                                   pictureOk ? std::string_view(form.picture) : kDefaultAvatar);
    if (!name) {
      // An unusable name still gets the account a readable one.
      Statement update = s.db.Prepare("UPDATE users SET name = ?2 WHERE id = ?1");
      update.Bind(1, id).Bind(2, "Player" + AccountIdText(id));
      update.Run();
    }
    // The grant goes through ApplyDelta so that the balance and the ledger agree, which
    // CheckLedger compares. Throwing here drops the new account too, so none exists without its
    // start coins. A setting of 0 books no row.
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
  // The row loaded earlier is empty for a new account and outdated after a rename, so the result
  // is built from what the transaction now holds.
  row = s.LoadUserByLogin(form.loginType, form.loginKey);
  transaction.Commit();
  result.status = SignInStatus::Ok;
  result.user = row->user;
  result.bonus = s.BonusOf(*row);
  result.video = s.VideoOf(*row);
  return result;
}

template <class Sql>
std::optional<User> StoreCore<Sql>::FindUser(AccountId id) {
  auto row = this->LoadUser(id);
  if (!row) {
    return std::nullopt;
  }
  return row->user;
}

// Can be repeated with the same seed: a robot already stored under the key is returned as it is,
// without a second grant and without taking over a changed name or picture. Empty means that the
// seed was unusable.
template <class Sql>
std::optional<User> StoreCore<Sql>::EnsureRobot(const RobotSeed& seed) {
  StoreCore& s = *this;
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

template <class Sql>
std::vector<User> StoreCore<Sql>::Robots() {
  static const std::string sql = "SELECT " + std::string(kUserColumns) + " FROM users WHERE kind = 1 ORDER BY id";
  Statement query = this->db.Prepare(sql);
  std::vector<User> robots;
  while (query.Step()) {
    robots.push_back(ReadUser(query).user);
  }
  return robots;
}

// Escrow charges robot seats to this account and Settle books the rake on it, so its absence is an
// error and not an empty result.
template <class Sql>
User StoreCore<Sql>::House() {
  auto row = this->LoadUser(this->houseId);
  if (!row) {
    throw StoreError("the house account is missing");
  }
  return row->user;
}

}  // namespace server
