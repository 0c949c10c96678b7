#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/ProcessState.hpp"

namespace platform::social {

// What a social network tells the game about a signed-in user. `accessToken` is a credential:
// it is passed on to the game server and never logged or shown.
struct SocialAccount {
  std::string accessToken;
  std::string email;
  std::string gender;
  std::string id;          // the account id on the social network
  std::string name;        // display name
  std::string pictureUrl;  // the profile picture's address on the social network
};

// The outcome of one sign-in: the account, or why there is none (cancelled, refused, no network).
struct SignInResult {
  std::optional<SocialAccount> account;
  std::string error;
};

// A social sign-in provider: the platform's login flow with the social network. The game asks it
// to sign the user in and gets the result later, on the main thread. It knows nothing of the
// game's profile or server; the shell stores what it returns.
class SignInProvider {
 public:
  virtual ~SignInProvider() = default;
  virtual void SignIn(std::function<void(SignInResult)> done) = 0;
};

// The process's provider. Desktop builds have none, so none is installed by default (the shell
// then hides its social buttons); tests install a stand-in. Reset with engine::ProcessState.
class SocialSignIn {
 public:
  static SignInProvider* Current() { return Installed().get(); }
  static void Install(std::shared_ptr<SignInProvider> provider) { Installed() = std::move(provider); }

 private:
  static std::shared_ptr<SignInProvider>& Installed() {
    static std::shared_ptr<SignInProvider> provider;
    static const bool registered = engine::ProcessState::Register("platform.social.SocialSignIn", [] { provider.reset(); });
    (void)registered;
    return provider;
  }
};

// A provider for tests and demos: each SignIn waits until the test answers it (Answer), with a
// fixed account or an error.
class StandInSignInProvider final : public SignInProvider {
 public:
  void SignIn(std::function<void(SignInResult)> done) override {
    ++requests;
    pending_ = std::move(done);
  }
  bool Pending() const { return static_cast<bool>(pending_); }
  // Ends the waiting sign-in; false when none waits.
  bool Answer(SignInResult result) {
    if (!pending_) return false;
    auto done = std::move(pending_);
    pending_ = nullptr;
    done(std::move(result));
    return true;
  }
  int requests = 0;

 private:
  std::function<void(SignInResult)> pending_;
};

}  // namespace platform::social
