#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.hpp"

namespace sos::test {

// A throw-away self-signed certificate for "localhost" and its key, made by the openssl command
// in a folder of its own and removed with it. Ok() is false when openssl could not make them.
class TlsCertificate {
 public:
  TlsCertificate() : folder_("sos-tls") {
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout '" +
                                Key() + "' -out '" + Cert() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ok_ = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  bool Ok() const { return ok_; }
  std::string Key() const { return folder_.File("key.pem"); }
  // The certificate, which is also the whole chain and the CA a client trusts.
  std::string Cert() const { return folder_.File("cert.pem"); }
  const std::filesystem::path& Folder() const { return folder_.Path(); }

 private:
  TempDir folder_;
  bool ok_ = false;
};

}  // namespace sos::test
