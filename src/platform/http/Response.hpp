#pragma once

#include <string>

namespace http {

enum class Outcome {
  Success,       // a status below 400 (redirects are not followed: a 3xx lands here)
  HttpStatus,    // the server answered with a status of 400 or more
  Timeout,       // the whole request did not finish within its deadline
  NetworkError,  // bad URL, resolve, connect, TLS, write or read failure, or an unreadable answer
};

// The result of one GET. `body` is the response body for Success and HttpStatus; `error`
// describes Timeout and NetworkError.
struct Response {
  Outcome outcome = Outcome::NetworkError;
  int status = 0;
  std::string body;
  std::string error;

  bool Ok() const { return outcome == Outcome::Success; }
};

}  // namespace http
