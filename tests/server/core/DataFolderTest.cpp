/*
 * Tests how the data folder and the secret files in it are made, read back and refused, and where
 * the folder lies by default. The fixture gives its tests a temporary folder; the last test
 * changes the process environment instead and puts it back.
 */
#include "server/core/DataFolder.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "support/TempDir.hpp"

namespace server {
namespace {

struct DataFolderTest : ::testing::Test {
  sos::test::TempDir temp{"sos-data"};
  std::filesystem::path root = temp.Path();
};

TEST_F(DataFolderTest, MakesTheFolderAndAPrivateSecretOnce) {
  const auto folder = root / "a" / "b";
  EnsureDataFolder(folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  const std::string secret = ReadOrCreateSecret(folder / "admin.token");
  // 64 hex digits stand for 32 bytes.
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((folder / "admin.token").c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type; 0600 lets the owner alone read and
  // write.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Kept across starts; another file gets another secret.
  EXPECT_EQ(ReadOrCreateSecret(folder / "admin.token"), secret);
  EXPECT_EQ(ReadSecret(folder / "admin.token"), secret);
  EXPECT_NE(ReadOrCreateSecret(folder / "ad.secret"), secret);
}

TEST_F(DataFolderTest, AnEmptyOrMissingSecretIsAnError) {
  // A lone newline counts as empty. ReadOrCreateSecret has to throw here too, not quietly put a
  // new secret in place of a damaged file.
  std::ofstream(root / "empty") << "\n";
  EXPECT_THROW(ReadSecret(root / "empty"), DataFolderError);
  EXPECT_THROW(ReadOrCreateSecret(root / "empty"), DataFolderError);
  EXPECT_THROW(ReadSecret(root / "missing"), DataFolderError);
}

TEST(DataFolder, DefaultsToTheXdgDataFolder) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // The value is copied because the pointer from getenv may not outlive the setenv below.
  const std::string keep = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(DefaultDataFolder(), std::filesystem::path("/srv/data/sos-server"));
  unsetenv("XDG_DATA_HOME");
  if (const char* home = std::getenv("HOME"); home && *home) {
    EXPECT_EQ(DefaultDataFolder(), std::filesystem::path(home) / ".local/share/sos-server");
  }
  if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

}  // namespace
}  // namespace server
