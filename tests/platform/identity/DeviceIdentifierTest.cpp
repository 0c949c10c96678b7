/*
 * Checks how an installation's identifier is derived from a machine id, an application id and a
 * data folder. Derive hashes the three parts, FolderKey first reduces the spellings of a folder to
 * one, and ForThisMachine gives the result for the machine at hand. The last test shows when the
 * headless device uses that result and when a fixed or assigned id takes its place. Expectations
 * mostly compare ids with each other, as the machine's own id differs from host to host.
 */
#include "platform/identity/DeviceIdentifier.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "../../engine/res/TempFolder.hpp"
#include "platform/headless/HeadlessDevice.hpp"

namespace {

using platform::DeviceIdentifier;
using platform::HeadlessDevice;

// A SHA-256 digest has 32 bytes, which makes 64 hex digits; upper case letters are not accepted.
bool IsHexDigest(const std::string& id) {
  return id.size() == 64u && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(DeviceIdentifierTest, TheDataFolderMakesAnInstallationOfItsOwn) {
  const std::string machine = "0123456789abcdef0123456789abcdef";
  const std::string a = DeviceIdentifier::Derive(machine, "com.quorvel.sos", "/home/ann/.local/share/sos-quorvel");
  EXPECT_TRUE(IsHexDigest(a));
  EXPECT_EQ(a, DeviceIdentifier::Derive(machine, "com.quorvel.sos", "/home/ann/.local/share/sos-quorvel"));
  EXPECT_NE(a, DeviceIdentifier::Derive(machine, "com.quorvel.sos", "/home/ann/second-player"));
  EXPECT_NE(a, DeviceIdentifier::Derive("fedcba9876543210fedcba9876543210", "com.quorvel.sos",
                                        "/home/ann/.local/share/sos-quorvel"));
  // Not even the first eight characters of the machine id may show up in the result.
  EXPECT_EQ(a.find(machine.substr(0, 8)), std::string::npos);
  // No folder is the machine-and-application form; the three parts stay apart.
  EXPECT_EQ(DeviceIdentifier::Derive(machine, "app", ""), DeviceIdentifier::Derive(machine, "app"));
  // Simply joined, both calls would hash "mabc" and collide; the separator between the parts keeps
  // them apart.
  EXPECT_NE(DeviceIdentifier::Derive("m", "ab", "c"), DeviceIdentifier::Derive("m", "a", "bc"));
}

TEST(DeviceIdentifierTest, KnownDigestWithAFolder) {
  // SHA-256 of "m" NUL "a" NUL "/d".
  EXPECT_EQ(DeviceIdentifier::Derive("m", "a", "/d"), "d9b87a052994e80f10120b11c2f0abbd0d6bccd5fb03ff3d4c8674f5a4cd21e4");
}

TEST(DeviceIdentifierTest, OneFolderSpelledManyWaysIsOneKey) {
  enginetest::TempFolder temp;
  const auto real = temp.Path() / "data";
  std::filesystem::create_directories(real);
  std::filesystem::create_directory_symlink(real, temp.Path() / "link");
  const std::string key = DeviceIdentifier::FolderKey(real.string());
  EXPECT_TRUE(std::filesystem::path(key).is_absolute()) << key;
  // The spellings cover trailing slashes, a "." step, a symlink, and a ".." step through "x", a
  // folder this test never creates, so resolving the path must not depend on it being there.
  for (const std::string& spelling : {real.string() + "/", real.string() + "//", (temp.Path() / "x" / ".." / "data").string(),
                                     (temp.Path() / "." / "data").string(), (temp.Path() / "link").string()}) {
    EXPECT_EQ(DeviceIdentifier::FolderKey(spelling), key) << spelling;
  }
  // A relative folder is taken from the working folder; one not made yet still has its key.
  EXPECT_EQ(DeviceIdentifier::FolderKey("rel/data"),
            DeviceIdentifier::FolderKey((std::filesystem::current_path() / "rel" / "data").string()));
  EXPECT_NE(DeviceIdentifier::FolderKey((temp.Path() / "other").string()), key);
  EXPECT_EQ(DeviceIdentifier::FolderKey(""), "");
}

TEST(DeviceIdentifierTest, ThisMachineGivesTwoFoldersTwoIds) {
  enginetest::TempFolder temp;
  const std::string one = DeviceIdentifier::ForThisMachine("com.quorvel.sos", temp.File("one"));
  const std::string two = DeviceIdentifier::ForThisMachine("com.quorvel.sos", temp.File("two"));
  EXPECT_TRUE(IsHexDigest(one));
  EXPECT_NE(one, two);
  // The trailing slash must not turn the first folder into a third installation.
  EXPECT_EQ(one, DeviceIdentifier::ForThisMachine("com.quorvel.sos", temp.File("one/")));
  const std::string machine = DeviceIdentifier::ReadMachineId(DeviceIdentifier::DefaultSources());
  // The machine id can be empty, and searching for an empty string finds it at position 0, which
  // would fail the check for no reason.
  if (!machine.empty()) {
    EXPECT_EQ(one.find(machine), std::string::npos);
  }
}

TEST(HeadlessDeviceIdentityTest, FixedInMemoryOneHashPerDataFolderAndASetIdWins) {
  enginetest::TempFolder temp;
  HeadlessDevice inMemory;
  EXPECT_EQ(inMemory.DeviceUniqueIdentifier(), "headless-0000");

  HeadlessDevice first;
  first.dataPath = temp.File("first");
  HeadlessDevice second;
  second.dataPath = temp.File("second");
  HeadlessDevice firstAgain;
  // A separate device object on the same folder, so the equality below cannot come from a value
  // remembered inside one object.
  firstAgain.dataPath = temp.File("first");
  EXPECT_TRUE(IsHexDigest(first.DeviceUniqueIdentifier()));
  EXPECT_EQ(first.DeviceUniqueIdentifier(), firstAgain.DeviceUniqueIdentifier());
  EXPECT_NE(first.DeviceUniqueIdentifier(), second.DeviceUniqueIdentifier());
  EXPECT_EQ(first.DeviceUniqueIdentifier(), DeviceIdentifier::ForThisMachine(first.applicationId, first.dataPath));

  // The data path is still set, so this shows that an assigned id takes precedence over the
  // derived one.
  first.deviceId = "dev-42";
  EXPECT_EQ(first.DeviceUniqueIdentifier(), "dev-42");
}

}  // namespace
