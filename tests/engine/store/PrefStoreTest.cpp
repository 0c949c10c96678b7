/*
 * Checks a file-backed store of typed ints, floats and strings, mostly by flushing one store and
 * opening a second on the same path, so that the values compared have been through the disk.
 * Changes make the store dirty, and Flush writes only in that state. Opening a store also does the
 * recovery work: an unreadable file is moved to a numbered name and a leftover temporary file is
 * removed. The captured log shows which of these events are reported, and at which level.
 */
#include "engine/store/PrefStore.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "support/engine/LogCapture.hpp"
#include "support/engine/TempFolder.hpp"

namespace {

using engine::LogLevel;
using engine::PrefStore;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class PrefStoreTest : public ::testing::Test {
 protected:
  std::string File() const { return folder.File("prefs.json"); }
  // A file as the store itself writes it, holding one key of each type.
  std::string GoodFileBytes() {
    PrefStore writer(File());
    writer.SetInt("score", 7);
    writer.SetFloat("volume", 0.25f);
    writer.SetString("name", "Ana");
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void. The
    // file is read while the writer is still alive, so its content is due to Flush and not to the
    // destructor.
    EXPECT_TRUE(writer.Flush());
    return folder.Read("prefs.json");
  }
  std::vector<std::string> Warnings() const { return log.At(LogLevel::Warning); }

  enginetest::TempFolder folder;
  enginetest::LogCapture log;
};

TEST_F(PrefStoreTest, ValuesSurviveIntoASecondStoreOnTheSameFile) {
  // Mixes multi-byte UTF-8 with quotes, a newline and a tab, which JSON text must escape.
  const std::string text = "Jogador \xC3\x9Anico \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC \"quoted\"\n\ttab";
  {
    PrefStore first(File());
    first.SetInt("wins", -12);
    first.SetFloat("volume", 0.1f);
    first.SetString("name", text);
    first.SetInt("changesType", 5);
    first.SetString("changesType", "now text");
    first.SetInt("deleted", 1);
    first.DeleteKey("deleted");
    ASSERT_TRUE(first.Flush());
  }
  PrefStore second(File());
  EXPECT_EQ(second.GetInt("wins"), -12);
  // Compares bit patterns, so a value that is merely close after the trip through text would fail.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(second.GetFloat("volume")), std::bit_cast<std::uint32_t>(0.1f));
  EXPECT_EQ(second.GetString("name"), text);
  EXPECT_EQ(second.GetString("changesType"), "now text");
  // Writing text over the int replaced the entry, so the old 5 is gone and the int getter falls
  // back.
  EXPECT_EQ(second.GetInt("changesType", -1), -1);
  EXPECT_FALSE(second.HasKey("deleted"));
  // The four are wins, volume, name and changesType. Loading them does not count as a change,
  // hence the clean state below.
  EXPECT_EQ(second.Values().size(), 4u);
  EXPECT_FALSE(second.Dirty());
  EXPECT_THAT(Warnings(), IsEmpty());
}

TEST_F(PrefStoreTest, FloatsReadBackBitForBit) {
  // Values that a text format easily loses: the sign of zero, the smallest denormal, the largest
  // finite values, and infinities and NaN, for which JSON has no number syntax. The literal
  // 16777217 is one past 2^24 and is rounded to a neighbouring float before it is stored.
  const float cases[] = {0.1f,
                         1.f / 3.f,
                         -0.f,
                         16777217.f,
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  {
    PrefStore first(File());
    for (std::size_t i = 0; i < std::size(cases); ++i) first.SetFloat("f" + std::to_string(i), cases[i]);
    ASSERT_TRUE(first.Flush());
  }
  PrefStore second(File());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The fallback 99 matches no case, so a key that was lost or has the wrong type cannot pass
    // unnoticed.
    const float read = second.GetFloat("f" + std::to_string(i), 99.f);
    // NaN has many bit patterns, so only its being NaN is required.
    if (std::isnan(cases[i])) {
      EXPECT_TRUE(std::isnan(read)) << "case " << i;
    } else {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(cases[i])) << "case " << i;
    }
  }
}

TEST_F(PrefStoreTest, IntLimitsSurvive) {
  {
    PrefStore first(File());
    first.SetInt("min", std::numeric_limits<int>::min());
    first.SetInt("max", std::numeric_limits<int>::max());
    ASSERT_TRUE(first.Flush());
  }
  PrefStore second(File());
  EXPECT_EQ(second.GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(second.GetInt("max"), std::numeric_limits<int>::max());
}

TEST_F(PrefStoreTest, GettersGiveTheFallbackForAMissingKeyOrAnotherType) {
  PrefStore store("");
  store.SetInt("i", 3);
  store.SetFloat("f", 2.5f);
  store.SetString("s", "x");
  log.Clear();

  EXPECT_EQ(store.GetInt("missing", 9), 9);
  EXPECT_EQ(store.GetFloat("missing", 9.f), 9.f);
  EXPECT_EQ(store.GetString("missing", "fb"), "fb");
  EXPECT_THAT(log.lines, IsEmpty()) << "a missing key is normal, not worth a line";

  // No conversion between types takes place: 2.5 is not cut to 2, and the int 3 read as a float
  // below gives 9, not 3.
  EXPECT_EQ(store.GetInt("f", 9), 9);
  EXPECT_EQ(store.GetInt("s", 9), 9);
  EXPECT_EQ(store.GetFloat("i", 9.f), 9.f);
  EXPECT_EQ(store.GetString("i", "fb"), "fb");
  const auto debug = log.At(LogLevel::Debug);
  // One debug line for each mismatched read, in call order, so index 0 belongs to the int read of
  // "f" and index 3 to the string read of "i".
  ASSERT_EQ(debug.size(), 4u);
  EXPECT_THAT(debug[0], AllOf(HasSubstr("\"f\""), HasSubstr("float")));
  EXPECT_THAT(debug[3], AllOf(HasSubstr("\"i\""), HasSubstr("int")));
}

TEST_F(PrefStoreTest, FlushWritesOnlyWhenSomethingChanged) {
  PrefStore store(File());
  // With nothing pending, Flush reports success without creating a file, so true does not mean
  // that a file exists.
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(folder.Exists("prefs.json")) << "nothing changed, nothing to write";

  store.SetInt("a", 1);
  ASSERT_TRUE(store.Dirty());
  ASSERT_TRUE(store.Flush());
  ASSERT_TRUE(folder.Exists("prefs.json"));

  // Removing the file behind the store's back shows whether a later Flush writes again.
  std::filesystem::remove(File());
  store.SetInt("a", 1);
  store.DeleteKey("never-there");
  EXPECT_FALSE(store.Dirty()) << "setting the same value or deleting nothing changes nothing";
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(folder.Exists("prefs.json"));

  store.SetFloat("a", 1.f);  // same number, other type: a change
  EXPECT_TRUE(store.Dirty());
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(folder.Exists("prefs.json"));
  EXPECT_FALSE(folder.Exists("prefs.json.tmp"));
}

TEST_F(PrefStoreTest, FailedFlushKeepsTheChangesPendingUntilItCanWrite) {
  // The folder in this path does not exist, and the store does not create it, which makes the
  // first Flush fail.
  const std::string file = folder.File("not-yet/prefs.json");
  PrefStore store(file);
  store.SetString("k", "v");
  EXPECT_FALSE(store.Flush());
  EXPECT_TRUE(store.Dirty());
  EXPECT_THAT(log.At(LogLevel::Warning), ElementsAre(HasSubstr("not saved")));

  std::filesystem::create_directories(folder.Path() / "not-yet");
  // Nothing is set again in between: the value written here is the one kept from the failed
  // attempt.
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(PrefStore(file).GetString("k"), "v");
}

TEST_F(PrefStoreTest, DeleteAllEmptiesTheFile) {
  GoodFileBytes();
  {
    PrefStore store(File());
    store.DeleteAll();
    ASSERT_TRUE(store.Flush());
  }
  EXPECT_THAT(PrefStore(File()).Values(), IsEmpty());
}

// A file the store cannot read is kept as "<file>.corrupt-N" and the store starts empty.
struct BadFile {
  const char* label;
  // A std::string and not a C string, because the Garbage case starts with a zero byte and needs
  // its length of 10 given explicitly.
  std::string bytes;
};
// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }

// Adds only the parameter interface, since the base fixture already derives from ::testing::Test.
class PrefStoreRecoveryTest : public PrefStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PrefStoreRecoveryTest, MovesTheFileAsideAndStartsEmpty) {
  const std::string bytes = GetParam().bytes;
  folder.Write("prefs.json", bytes);

  PrefStore store(File());
  EXPECT_THAT(store.Values(), IsEmpty());
  EXPECT_FALSE(folder.Exists("prefs.json"));
  EXPECT_EQ(folder.Read("prefs.json.corrupt-1"), bytes) << "the unreadable copy is kept as it was";
  // The closing quote in the first pattern makes it match the original path itself; without it,
  // the path with the .corrupt-1 suffix would satisfy both patterns.
  EXPECT_THAT(Warnings(), ElementsAre(AllOf(HasSubstr(File() + "\""), HasSubstr(File() + ".corrupt-1"))));

  // The store goes on working, and the corrupt copy stays.
  store.SetInt("after", 1);
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(PrefStore(File()).GetInt("after"), 1);
  EXPECT_EQ(folder.Read("prefs.json.corrupt-1"), bytes);
}

// The cases fail at different depths: no valid JSON, the wrong top-level value, an entry of the
// wrong shape, or a value that disagrees with its tag. One bad entry condemns the whole file.
// 4294967296 is 2^32, which would turn into 0 if cut to 32 bits. Labels become test names, so they
// must stay alphanumeric and unique.
INSTANTIATE_TEST_SUITE_P(
    Faults, PrefStoreRecoveryTest,
    ::testing::Values(BadFile{"Empty", ""}, BadFile{"Garbage", std::string("\x00\xff\xfe junk \x01", 10)},
                      BadFile{"NotAnObject", "[1, 2, 3]"}, BadFile{"BareValue", "\"text\""},
                      BadFile{"UntaggedValue", R"({"a": 5})"}, BadFile{"UnknownTag", R"({"a": {"t": "q", "v": 1}})"},
                      BadFile{"TextTaggedInt", R"({"a": {"t": "i", "v": "5"}})"},
                      BadFile{"FractionTaggedInt", R"({"a": {"t": "i", "v": 1.5}})"},
                      BadFile{"IntOutOfRange", R"({"a": {"t": "i", "v": 4294967296}})"},
                      BadFile{"NumberTaggedText", R"({"a": {"t": "s", "v": 5}})"},
                      BadFile{"ExtraField", R"({"a": {"t": "s", "v": "x", "w": 1}})"},
                      BadFile{"InvalidUtf8", "{\"a\": {\"t\": \"s\", \"v\": \"\xff\"}}"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PrefStoreTest, EveryTruncationOfAGoodFileIsDetected) {
  const std::string good = GoodFileBytes();
  // The last byte is the newline after the closing brace; cutting only that leaves a whole file.
  ASSERT_EQ(good.back(), '\n');
  // For a file of 10 bytes the cuts run from 0 to 8. A cut of 8 loses the brace and the newline,
  // while 9 would lose only the newline.
  for (std::size_t cut = 0; cut + 1 < good.size(); ++cut) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    const std::string truncated = good.substr(0, cut);
    folder.Write("prefs.json", truncated);
    log.Clear();
    PrefStore store(File());
    EXPECT_THAT(store.Values(), IsEmpty());
    EXPECT_EQ(folder.Read("prefs.json.corrupt-1"), truncated);
    EXPECT_EQ(Warnings().size(), 1u);
    // Frees the number 1, otherwise the next pass would store its copy as .corrupt-2.
    std::filesystem::remove(File() + ".corrupt-1");
  }
}

TEST_F(PrefStoreTest, ASecondCorruptionGetsTheNextNumber) {
  folder.Write("prefs.json", "first bad");
  // Constructing the store is enough to move the file. The braces matter: with parentheses this
  // statement would declare a function named File.
  PrefStore{File()};
  folder.Write("prefs.json", "second bad");
  PrefStore{File()};

  EXPECT_EQ(folder.Read("prefs.json.corrupt-1"), "first bad");
  EXPECT_EQ(folder.Read("prefs.json.corrupt-2"), "second bad");
  ASSERT_EQ(Warnings().size(), 2u);
  EXPECT_THAT(Warnings()[1], HasSubstr(File() + ".corrupt-2"));
}

TEST_F(PrefStoreTest, LeftoverTemporaryFileFromACrashIsDroppedAndTheRealFileKept) {
  GoodFileBytes();
  // A crash between writing the temporary file and the rename leaves both behind.
  folder.Write("prefs.json.tmp", "{\"score\": {\"t\": \"i\", \"v\": 99");

  PrefStore store(File());
  // 7 comes from the real file; the unfinished temporary one holds 99, so the number tells which
  // was read.
  EXPECT_EQ(store.GetInt("score"), 7);
  EXPECT_EQ(store.GetString("name"), "Ana");
  EXPECT_FALSE(folder.Exists("prefs.json.tmp"));
  EXPECT_FALSE(folder.Exists("prefs.json.corrupt-1"));
  EXPECT_THAT(Warnings(), IsEmpty());
}

TEST_F(PrefStoreTest, LeftoverTemporaryFileWithoutARealFileStartsEmpty) {
  folder.Write("prefs.json.tmp", "{}");
  PrefStore store(File());
  EXPECT_THAT(store.Values(), IsEmpty());
  EXPECT_FALSE(folder.Exists("prefs.json.tmp"));
  // Empty values alone would prove little, as {} holds no keys. The absence of the real file shows
  // that the temporary one was not renamed into place.
  EXPECT_FALSE(folder.Exists("prefs.json"));
}

TEST_F(PrefStoreTest, InvalidUtf8TextIsSavedReplacedRatherThanLosingTheFile) {
  {
    PrefStore first(File());
    first.SetString("bad", "a\xff");
    first.SetInt("other", 4);
    ASSERT_TRUE(first.Flush());
  }
  PrefStore second(File());
  // The bad byte becomes U+FFFD, three bytes in UTF-8. Written as it was, it would make the file
  // unreadable on the next load, as in the InvalidUtf8 case, and "other" would be lost with it.
  EXPECT_EQ(second.GetString("bad"), "a\xEF\xBF\xBD");
  EXPECT_EQ(second.GetInt("other"), 4);
}

}  // namespace
