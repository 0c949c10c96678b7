#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace server {

// One Redis reply as plain values, detached from the client library. A reply that never came
// (no connection, a missed deadline) reads as an Error whose text says what happened.
struct RedisReply {
  enum class Kind { Nil, Integer, Text, Status, Array, Error };
  Kind kind = Kind::Error;
  long long integer = 0;
  std::string text;  // Text, Status, Error
  std::vector<RedisReply> items;

  bool Failed() const { return kind == Kind::Error; }
  bool IsNil() const { return kind == Kind::Nil; }
  bool IsText() const { return kind == Kind::Text; }
  bool IsArray() const { return kind == Kind::Array; }
  bool IsInteger() const { return kind == Kind::Integer; }
  static RedisReply Fault(std::string why) {
    RedisReply reply;
    reply.text = std::move(why);
    return reply;
  }
};

}  // namespace server
