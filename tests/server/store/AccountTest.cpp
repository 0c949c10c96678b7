/*
 * Pins down how names, pictures and ids from a client are checked, and what signing in does with
 * them. The ProfileRulesTest cases call the rule functions directly with tables of inputs. The
 * AccountTest cases go through a store, where the same rules decide whether a sign-in changes the
 * stored profile, keeps it or falls back to a default. Login type and key together pick the
 * account, so most tests sign in twice and compare ids. The later tests cover refused forms, keys
 * with SQL in them, robots and the house account.
 */
#include <gtest/gtest.h>

#include "StoreFixture.hpp"
#include "server/store/ProfileRules.hpp"

namespace server::test {
namespace {

// An empty optional means the name is refused, and a value is the name as it would be stored.
// Cleaning comes before the checks for length and emptiness: 20 characters wrapped in isolates
// still pass, while a name made only of isolates is refused. Bytes that are not valid UTF-8 refuse
// the whole name instead of being dropped.
TEST(ProfileRulesTest, UserNames) {
  struct Case {
    std::string raw;
    std::optional<std::string> clean;
  };
  // Twenty two-byte characters make 40 bytes, so this name passes only if the limit of 20 counts
  // characters and not bytes.
  std::string e20;
  for (int i = 0; i < 20; ++i) {
    e20 += "\xC3\xA9";
  }
  const Case cases[] = {
      {"Ann", "Ann"},
      {"  Ann Lee  ", "Ann Lee"},
      {"\xC2\xA0\xE3\x80\x80" "Ann\xE3\x80\x80", "Ann"},              // no-break and ideographic spaces
      {"12345678901234567890", "12345678901234567890"},           // 20 characters
      {"123456789012345678901", std::nullopt},                    // 21
      {e20, e20},                                                 // 20 two-byte characters
      {e20 + "\xC3\xA9", std::nullopt},
      {"\xF0\x9F\x98\x80 smile", "\xF0\x9F\x98\x80 smile"},       // four-byte character
      {"", std::nullopt},
      {"    ", std::nullopt},
      {"Ann\tLee", "Ann Lee"},                                    // white space controls become a space
      {"Ann\nLee\r", "Ann Lee"},
      {"Ann\x7F", "Ann"},                                         // DEL
      {"Ann\xC2\x85", "Ann"},                                     // C1 control
      {std::string("A\0nn", 4), "Ann"},                           // NUL
      {"\x01\x02\x1B", std::nullopt},                             // nothing left
      // Bidi isolates and overrides: "\u2067abc\u2069" is what the leaderboard showed as sent.
      {"\xE2\x81\xA7" "abc\xE2\x81\xA9", "abc"},
      {"\xE2\x80\xAE" "nnA", "nnA"},                                // right-to-left override
      {"A\xE2\x80\xAA" "n\xE2\x80\xAC" "n", "Ann"},                // embedding and pop
      {"\xE2\x81\xA6\xE2\x81\xA8", std::nullopt},                  // only isolates
      {" \xE2\x81\xA7 ", std::nullopt},                             // blank once cleaned
      // Tag characters, from the first (U+E0001) to the cancel tag (U+E007F).
      {"Ann\xF3\xA0\x80\x81\xF3\xA0\x81\xBF", "Ann"},
      {"\xF3\xA0\x80\x80\xF3\xA0\x81\xA1", std::nullopt},          // U+E0000, U+E0061 only
      {"\xF3\xA0\x82\x80" "Ann", "\xF3\xA0\x82\x80" "Ann"},          // U+E0080 is past the tags
      {"\xE2\x80\x8F" "Ann", "\xE2\x80\x8F" "Ann"},                  // a plain right-to-left mark stays
      // The length counts what is shown.
      {"\xE2\x81\xA7" "12345678901234567890\xE2\x81\xA9", "12345678901234567890"},
      {"Ann\xFF", std::nullopt},                                  // not UTF-8
      {"\xC0\xAF", std::nullopt},                                 // overlong
      {"\xED\xA0\x80", std::nullopt},                             // surrogate
      {"Ann\xE2\x82", std::nullopt},                              // cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanUserName(c.raw), c.clean) << c.raw;
  }
}

// A guest picks a picture by number, 1 to 30, written without leading zeros or spaces. The social
// type takes such a number too, or an https address with a host and without spaces or quotes. A
// login type outside those two gets no picture, even for a number that is otherwise fine.
TEST(ProfileRulesTest, Pictures) {
  struct Case {
    std::string loginType;
    std::string pp;
    bool ok;
  };
  // The prefix is 24 characters long, so the filler brings the address to exactly 512, the longest
  // accepted. The case with one more "a" has 513 and is refused.
  const std::string longUrl = "https://cdn.example.com/" + std::string(512 - 24, 'a');
  const Case cases[] = {
      {"Guest", "1", true},
      {"Guest", "30", true},
      {"Guest", "0", false},
      {"Guest", "31", false},
      {"Guest", "01", false},
      {"Guest", " 3", false},
      {"Guest", "", false},
      {"Guest", "https://cdn.example.com/p.jpg", false},
      {"FB", "https://cdn.example.com/p.jpg?size=large", true},
      {"FB", longUrl, true},
      {"FB", longUrl + "a", false},
      {"FB", "http://cdn.example.com/p.jpg", false},
      {"FB", "https://", false},
      {"FB", "https:///p.jpg", false},
      {"FB", "https://cdn.example.com/a b.jpg", false},
      {"FB", "https://cdn.example.com/\"onerror", false},
      {"FB", "javascript:alert(1)", false},
      {"FB", "12", true},
      {"Robot", "12", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPictureFor(c.loginType, c.pp), c.ok) << c.loginType << " " << c.pp;
  }
}

// An id is 1 to 64 characters; letters, digits, "-" and "_" pass. Space, "&", "=" and non-ASCII
// bytes do not, so an id cannot add a second field when it is placed in a query string.
TEST(ProfileRulesTest, WireIds) {
  EXPECT_TRUE(IsWireId("abc-DEF_123"));
  EXPECT_TRUE(IsWireId(std::string(64, 'x')));
  EXPECT_FALSE(IsWireId(std::string(65, 'x')));
  EXPECT_FALSE(IsWireId(""));
  EXPECT_FALSE(IsWireId("a b"));
  EXPECT_FALSE(IsWireId("a&event=b"));
  EXPECT_FALSE(IsWireId("caf\xC3\xA9"));
}

// Each TEST_P body runs once per parameter the suite is instantiated with, so the tests may rely
// only on behaviour that holds for every parameter.
class AccountTest : public StoreContract {};

TEST_P(AccountTest, SignInFindsOrCreatesByLoginTypeAndKey) {
  const SignInResult first = store_->SignIn(SignInForm{"Guest", "device-1", "Ann", "4"});
  ASSERT_EQ(first.status, SignInStatus::Ok);
  EXPECT_TRUE(first.created);
  EXPECT_EQ(first.user.loginType, "Guest");
  EXPECT_EQ(first.user.name, "Ann");
  EXPECT_EQ(first.user.picture, "4");
  EXPECT_FALSE(first.user.isRobot);

  // The same type and key must lead back to the same account: created is false and the id is
  // unchanged.
  const SignInResult again = store_->SignIn(SignInForm{"Guest", "device-1", "Ann", "4"});
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.user.id, first.user.id);
  // The same key under the social login type is another account.
  const SignInResult social = store_->SignIn(SignInForm{"FB", "device-1", "Ann", ""});
  EXPECT_TRUE(social.created);
  EXPECT_NE(social.user.id, first.user.id);
  // The form carried no picture, so the new account starts with picture "1".
  EXPECT_EQ(social.user.picture, "1");
}

TEST_P(AccountTest, ASignInThatMayNotCreateFindsButNeverMakesAnAccount) {
  const SignInResult ann = store_->SignIn(SignInForm{"Guest", "device-1", "Ann", "4"});
  // A new account also brings a ledger row for its starting coins, so both the account count and
  // the row count are compared to show that the refusal wrote nothing.
  const LedgerCheck before = store_->CheckLedger();
  // The second argument is mayCreate. With false, an unknown key gives NewAccountRefused instead
  // of a new account.
  const SignInResult refused = store_->SignIn(SignInForm{"Guest", "device-2", "Bo", "5"}, false);
  EXPECT_EQ(refused.status, SignInStatus::NewAccountRefused);
  EXPECT_FALSE(refused.created);
  const LedgerCheck after = store_->CheckLedger();
  EXPECT_TRUE(after.ok);
  EXPECT_EQ(after.accounts, before.accounts);
  EXPECT_EQ(after.rows, before.rows);
  // An existing account signs in all the same, its name updated as usual.
  const SignInResult again = store_->SignIn(SignInForm{"Guest", "device-1", "Annie", "4"}, false);
  ASSERT_EQ(again.status, SignInStatus::Ok);
  EXPECT_EQ(again.user.id, ann.user.id);
  EXPECT_EQ(again.user.name, "Annie");
  // Later, allowed again, the refused device gets its account.
  EXPECT_TRUE(store_->SignIn(SignInForm{"Guest", "device-2", "Bo", "5"}).created);
}

// Name and picture are judged separately: a bad one keeps its stored value while the other is
// still updated, and the sign-in itself stays Ok.
TEST_P(AccountTest, SignInAppliesOnlyValidNamesAndPictures) {
  const AccountId id = Guest("device-1", "Ann", "4").id;
  struct Case {
    std::string loginType;
    std::string name;
    std::string pp;
    std::string expectName;
    std::string expectPicture;
  };
  // The rows run in order on one account, so each expectation builds on the row before. In the
  // third row "99" is out of range and picture "10" from the second row stays, while the name
  // still becomes "Cy". Moving a row changes what the following ones must expect.
  const Case cases[] = {
      {"Guest", "  Bea  ", "9", "Bea", "9"},
      {"Guest", "", "10", "Bea", "10"},
      {"Guest", "Cy\x01", "99", "Cy", "10"},                                 // the control character goes
      {"Guest", "\xE2\x81\xA7\x01 \xE2\x81\xA9", "11", "Cy", "11"},            // blank once cleaned: kept
      {"Guest", "Dee", "https://x.example/p.png", "Dee", "11"},
      {"Guest", std::string(21, 'e'), "30", "Dee", "30"},
  };
  for (const Case& c : cases) {
    const SignInResult result = store_->SignIn(SignInForm{c.loginType, "device-1", c.name, c.pp});
    ASSERT_EQ(result.status, SignInStatus::Ok);
    EXPECT_EQ(result.user.id, id);
    EXPECT_EQ(result.user.name, c.expectName) << c.name;
    EXPECT_EQ(result.user.picture, c.expectPicture) << c.pp;
  }
  // A social account takes an https picture.
  const SignInResult social = store_->SignIn(SignInForm{"FB", "fb-77", "Eve", "https://x.example/p.png"});
  EXPECT_EQ(social.user.picture, "https://x.example/p.png");
}

TEST_P(AccountTest, ANewAccountWithAnUnusableNameGetsADefaultOne) {
  // Both fields are unusable: the name is empty once cleaned and 77 is above 30. There is no
  // earlier value to keep, so the name is built from the account id and the picture becomes "1".
  const SignInResult result = store_->SignIn(SignInForm{"Guest", "device-9", "\x01", "77"});
  ASSERT_EQ(result.status, SignInStatus::Ok);
  EXPECT_EQ(result.user.name, "Player" + AccountIdText(result.user.id));
  EXPECT_EQ(result.user.picture, "1");
  EXPECT_EQ(result.user.coins, 5000);
}

TEST_P(AccountTest, SignInRefusesUnknownLoginTypesAndBadKeys) {
  // The login type must match exactly, so "guest" in lower case is refused, and Robot and House
  // cannot be used to sign in from outside. A key is refused when it is empty, 129 bytes long,
  // holds a line break or is not UTF-8.
  const SignInForm forms[] = {
      {"Robot", "r1", "Ann", "1"},   {"House", "house", "Ann", "1"}, {"guest", "d", "Ann", "1"},
      {"Guest", "", "Ann", "1"},     {"Guest", std::string(129, 'k'), "Ann", "1"},
      {"Guest", "dev\n1", "Ann", "1"}, {"Guest", "\xFE", "Ann", "1"},
  };
  for (const SignInForm& form : forms) {
    EXPECT_EQ(store_->SignIn(form).status, SignInStatus::BadRequest) << form.loginType << " " << form.loginKey;
  }
  // Reads the table itself, so an account left behind by a refused form would show even though its
  // status was BadRequest.
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM users WHERE kind = 0"), 0);
}

TEST_P(AccountTest, KeysAreBoundNotSpliced) {
  // A key that would change a spliced statement is just a key.
  const std::string key = "x'); DELETE FROM users; --";
  const User user = Guest(key, "Ann", "2");
  // The lookup must treat the key as plain data too: the second sign-in finds the account by the
  // whole text.
  EXPECT_EQ(Guest(key, "Ann", "2").id, user.id);
  // This test makes only one account, so a count of 2 needs a further row that a DELETE would have
  // removed.
  EXPECT_GE(RawInt("SELECT COUNT(*) FROM users"), 2);
}

TEST_P(AccountTest, RobotsHaveTheirOwnRecordsAndTheHouseIsApart) {
  const User robot = Robot("r1");
  EXPECT_TRUE(robot.isRobot);
  EXPECT_EQ(robot.name, "Robo r1");
  EXPECT_EQ(robot.picture, "7");
  EXPECT_EQ(robot.coins, 5000);
  // Asking for a robot that exists returns the same record, which is why only two robots are
  // counted after r1, r1 and r2.
  EXPECT_EQ(Robot("r1").id, robot.id);
  Robot("r2");
  EXPECT_EQ(store_->Robots().size(), 2u);
  // A robot needs a usable name and a numbered picture. An empty name or an https address gives no
  // robot at all, with no default filled in.
  EXPECT_FALSE(store_->EnsureRobot(RobotSeed{"r3", "", "7"}).has_value());
  EXPECT_FALSE(store_->EnsureRobot(RobotSeed{"r3", "Robo", "https://x.example/p"}).has_value());

  const User house = store_->House();
  EXPECT_TRUE(house.isHouse);
  EXPECT_EQ(house.coins, 10'000'000);
  // Opening again finds the same house and grants it nothing more.
  Reopen();
  EXPECT_EQ(store_->House().id, house.id);
  EXPECT_EQ(store_->House().coins, 10'000'000);
  ExpectLedgerSound();
}

SOS_STORE_CONTRACT(AccountTest);

}  // namespace
}  // namespace server::test
