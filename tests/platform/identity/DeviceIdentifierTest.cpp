/*
 * Checks how an installation gets its identifier: as a SHA-256 digest of machine, application and
 * data folder, or as a random value kept in a new folder. Derive is the plain hash, FolderKey
 * brings the spellings of a folder to one form, and ForInstallation adds the stored file that
 * decides on later starts. The last test checks which of these a HeadlessDevice uses. Temporary
 * folders matter throughout, because the result depends on whether a folder is new, already used
 * or holds an id file.
 */
#include "platform/identity/DeviceIdentifier.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/headless/HeadlessDevice.hpp"
#include "support/engine/TempFolder.hpp"

namespace {

using platform::DeviceIdentifier;
using platform::HeadlessDevice;

// SHA-256 gives 32 bytes, hence 64 hex digits; upper-case letters do not pass.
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
  // Not even the first eight characters of the machine's id may turn up in the digest.
  EXPECT_EQ(a.find(machine.substr(0, 8)), std::string::npos);
  // No folder is the machine-and-application form; the three parts stay apart.
  EXPECT_EQ(DeviceIdentifier::Derive(machine, "app", ""), DeviceIdentifier::Derive(machine, "app"));
  // Joined without a separator, both calls would hash the same text, mabc, and give one id for two
  // different installations.
  EXPECT_NE(DeviceIdentifier::Derive("m", "ab", "c"), DeviceIdentifier::Derive("m", "a", "bc"));
}

// Pins down the exact bytes that are hashed. The other tests compare ids with each other, so a
// changed separator or order could pass them and still give derived ids a new value.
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
  // The spellings add one or two slashes, step out of a folder, name the current one or go through
  // a symbolic link. The folder x is never made, yet the path through it must give the same key.
  for (const std::string& spelling : {real.string() + "/", real.string() + "//", (temp.Path() / "x" / ".." / "data").string(),
                                     (temp.Path() / "." / "data").string(), (temp.Path() / "link").string()}) {
    EXPECT_EQ(DeviceIdentifier::FolderKey(spelling), key) << spelling;
  }
  // A relative folder is taken from the working folder; one not made yet still has its key.
  EXPECT_EQ(DeviceIdentifier::FolderKey("rel/data"),
            DeviceIdentifier::FolderKey((std::filesystem::current_path() / "rel" / "data").string()));
  EXPECT_NE(DeviceIdentifier::FolderKey((temp.Path() / "other").string()), key);
  // An empty folder stays empty and does not turn into the working folder, which keeps the form
  // without a folder within reach.
  EXPECT_EQ(DeviceIdentifier::FolderKey(""), "");
}

TEST(DeviceIdentifierTest, ThisMachineGivesTwoFoldersTwoIds) {
  enginetest::TempFolder temp;
  const std::string one = DeviceIdentifier::ForThisMachine("com.quorvel.sos", temp.File("one"));
  const std::string two = DeviceIdentifier::ForThisMachine("com.quorvel.sos", temp.File("two"));
  EXPECT_TRUE(IsHexDigest(one));
  EXPECT_NE(one, two);
  // A slash at the end must not make a second installation out of the same folder.
  EXPECT_EQ(one, DeviceIdentifier::ForThisMachine("com.quorvel.sos", temp.File("one/")));
  const std::string machine = DeviceIdentifier::ReadMachineId(DeviceIdentifier::DefaultSources());
  // A machine may have no readable id, and an empty string is found at position 0 of any text, so
  // the check would fail for no reason.
  if (!machine.empty()) {
    EXPECT_EQ(one.find(machine), std::string::npos);
  }
}

// The installation's id as another user of the machine would compute it from what they can read.
std::string Computable(const std::string& machine, const std::filesystem::path& folder) {
  // The folder goes through FolderKey first, so the result does not depend on how a test spells
  // the path.
  return DeviceIdentifier::Derive(machine, "com.quorvel.sos", DeviceIdentifier::FolderKey(folder.string()));
}

TEST(DeviceIdentifierTest, ANewInstallationsIdCannotBeComputedAndIsKeptOwnerOnly) {
  enginetest::TempFolder temp;
  const std::string machine = "0123456789abcdef0123456789abcdef";
  // A folder counts as new both when it is missing and when it exists but is empty.
  for (const auto& folder : {temp.Path() / "not-made-yet", temp.Path() / "made-empty"}) {
    SCOPED_TRACE(folder.string());
    if (folder.filename() == "made-empty") std::filesystem::create_directories(folder);
    const std::string id = DeviceIdentifier::ForInstallation(machine, "com.quorvel.sos", folder.string());
    EXPECT_TRUE(IsHexDigest(id));
    EXPECT_NE(id, Computable(machine, folder));
    // Kept: every later start, and files written since, give the same id.
    std::ofstream(folder / "prefs.json") << "{}";
    // The folder now holds prefs.json, as a used one would, yet the stored id goes before the
    // derived one.
    EXPECT_EQ(DeviceIdentifier::ForInstallation(machine, "com.quorvel.sos", folder.string()), id);
    EXPECT_EQ(DeviceIdentifier::ForInstallation(machine, "com.quorvel.sos", (folder / ".").string()), id);
    const auto file = folder / DeviceIdentifier::kFileName;
    // The whole set of permissions is compared, so an extra right for the group or for others
    // fails as well.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream in(file);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, id);
    // Nothing but the id file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
  }
  // Two new folders are two random ids.
  EXPECT_NE(DeviceIdentifier::ForInstallation(machine, "com.quorvel.sos", (temp.Path() / "a").string()),
            DeviceIdentifier::ForInstallation(machine, "com.quorvel.sos", (temp.Path() / "b").string()));
}

TEST(DeviceIdentifierTest, AFolderUsedBeforeKeepsTheIdItSignedInWith) {
  enginetest::TempFolder temp;
  const std::string machine = "0123456789abcdef0123456789abcdef";
  const auto used = temp.Path() / "used";
  std::filesystem::create_directories(used);
  // prefs.json without an id file marks the folder as used. Such a folder gets the derived id and
  // not a random one.
  std::ofstream(used / "prefs.json") << "{}";
  const std::string id = DeviceIdentifier::ForInstallation(machine, "com.quorvel.sos", used.string());
  EXPECT_EQ(id, Computable(machine, used));
  // Stored at that first use: it stays when the machine's id changes.
  EXPECT_EQ(DeviceIdentifier::ForInstallation("another-machine", "com.quorvel.sos", used.string()), id);
  // A damaged id file in a used folder is mended with the same id.
  std::ofstream(used / DeviceIdentifier::kFileName) << "not an id\n";
  EXPECT_EQ(DeviceIdentifier::ForInstallation(machine, "com.quorvel.sos", used.string()), id);
  // The mended id was also written back: a hash with this other machine's id would come out
  // differently.
  EXPECT_EQ(DeviceIdentifier::ForInstallation("another-machine", "com.quorvel.sos", used.string()), id);
  // No folder: the machine-and-application form, as before.
  EXPECT_EQ(DeviceIdentifier::ForInstallation(machine, "app", ""), DeviceIdentifier::Derive(machine, "app"));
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
  firstAgain.dataPath = temp.File("first");
  EXPECT_TRUE(IsHexDigest(first.DeviceUniqueIdentifier()));
  // firstAgain is a separate object on the same folder, so the equal ids come from what the folder
  // keeps and not from the memory of one device.
  EXPECT_EQ(first.DeviceUniqueIdentifier(), firstAgain.DeviceUniqueIdentifier());
  EXPECT_NE(first.DeviceUniqueIdentifier(), second.DeviceUniqueIdentifier());
  EXPECT_EQ(first.DeviceUniqueIdentifier(), DeviceIdentifier::ForThisMachine(first.applicationId, first.dataPath));
  // The folder was new when the device first asked, so its id is the random one and must differ
  // from the derived hash.
  EXPECT_NE(first.DeviceUniqueIdentifier(),
            Computable(DeviceIdentifier::ReadMachineId(DeviceIdentifier::DefaultSources()), first.dataPath));

  // A set deviceId goes before the data folder, even after an id has already been given out and
  // stored for it.
  first.deviceId = "dev-42";
  EXPECT_EQ(first.DeviceUniqueIdentifier(), "dev-42");
}

}  // namespace
