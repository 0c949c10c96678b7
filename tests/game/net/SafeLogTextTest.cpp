/*
 * Checks the text filter applied before logging: the user part and the query of a URL, and the
 * text values of certain JSON keys, become ***, while everything around them stays unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/net/SafeLogText.hpp"

namespace {

TEST(SafeLogTextTest, CredentialsAndQueriesAreMaskedAndTheRestIsKept) {
  struct Case {
    const char* in;
    const char* out;
  };
  // An escaped quote does not end a masked value, so t\"q disappears whole. "at" counts only as a
  // key with a text value: as the value of "status", or holding the number 5, it is kept.
  for (const Case& c : {
           Case{"connect failed: connection refused", "connect failed: connection refused"},
           Case{"GET http://127.0.0.1:3050/ failed", "GET http://127.0.0.1:3050/ failed"},
           Case{"ws://admin:hunter2@host:3050/socket.io/?EIO=4", "ws://***@host:3050/socket.io/?***"},
           Case{"picture https://cdn.example/p/1.jpg?sig=abc&exp=9 missing", "picture https://cdn.example/p/1.jpg?*** missing"},
           Case{R"({"ult":"FB","at":"EAAB123","name":"Bea"})", R"({"ult":"FB","at":"***","name":"Bea"})"},
           Case{R"({"token" : "t\"q", "x":1})", R"({"token" : "***", "x":1})"},
           Case{R"({"status":"at","at":5})", R"({"status":"at","at":5})"},
           Case{"two: http://a/?k=1 and http://u:p@b/x", "two: http://a/?*** and http://***@b/x"},
           Case{"", ""},
       }) {
    EXPECT_EQ(game::SafeLogText(c.in), c.out) << c.in;
  }
}

}  // namespace
