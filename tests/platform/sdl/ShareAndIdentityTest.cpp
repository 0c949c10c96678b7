/*
 * Checks how a share becomes a mailto link, how a machine id and an application id become one
 * identifier, and how the device answers for its safe area, data folder and installation id. The
 * first tests call the helpers directly; the later ones build an SdlDevice from Options and, for
 * links and ids, compare its answers with those same helpers. Two tests change XDG_DATA_HOME,
 * which the whole process shares, so they save it first and put it back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/identity/DeviceIdentifier.hpp"
#include "platform/sdl/MailtoUrl.hpp"
#include "platform/sdl/SdlDevice.hpp"
#include "support/engine/TempFolder.hpp"

namespace platform::sdl {
namespace {

TEST(MailtoUrlTest, SubjectAndBodyArePercentEncodedIntoOneLink) {
  // The & inside the subject becomes %26, so it cannot pass for the start of another field; only
  // the & before body= stays bare. The newline becomes %0D%0A, a CR LF pair, though the input
  // holds just \n.
  const std::string url = MailtoUrl::Compose("Play SOS & win", "Share via", "Join me: https://x.y/?a=1&b=2\nNow!");
  EXPECT_EQ(url,
            "mailto:?subject=Play%20SOS%20%26%20win"
            "&body=Join%20me%3A%20https%3A%2F%2Fx.y%2F%3Fa%3D1%26b%3D2%0D%0ANow%21");
}

// An empty field is left out together with its name, and the ? goes too when no field remains.
TEST(MailtoUrlTest, TheTitleStandsInOnlyForAMissingSubject) {
  EXPECT_EQ(MailtoUrl::Compose("", "Share via", "hi"), "mailto:?subject=Share%20via&body=hi");
  EXPECT_EQ(MailtoUrl::Compose("Subject", "Share via", ""), "mailto:?subject=Subject");
  EXPECT_EQ(MailtoUrl::Compose("", "", "hi"), "mailto:?body=hi");
  EXPECT_EQ(MailtoUrl::Compose("", "", ""), "mailto:");
}

TEST(MailtoUrlTest, NonAsciiTextIsEncodedByteByByteAndUnreservedOnesStay) {
  // Escapes are made per UTF-8 byte: Ü is the two bytes C3 9C and ☺ the three bytes E2 98 BA.
  EXPECT_EQ(MailtoUrl::Encode("Ünï ☺"), "%C3%9Cn%C3%AF%20%E2%98%BA");
  EXPECT_EQ(MailtoUrl::Encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(MailtoUrl::Encode("+#%"), "%2B%23%25");
}

TEST(DeviceIdentifierTest, IsAStableHashThatHidesTheMachineId) {
  const std::string machine = "0123456789abcdef0123456789abcdef";
  const std::string id = DeviceIdentifier::Derive(machine, "com.quorvel.sos");
  // 64 lowercase hex digits spell the 32 bytes of a SHA-256 digest.
  EXPECT_EQ(id.size(), 64u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(id, DeviceIdentifier::Derive(machine, "com.quorvel.sos"));
  EXPECT_EQ(id.find(machine.substr(0, 8)), std::string::npos);
  EXPECT_NE(id, DeviceIdentifier::Derive(machine, "com.other.app"));
  EXPECT_NE(id, DeviceIdentifier::Derive("fedcba9876543210fedcba9876543210", "com.quorvel.sos"));
  // The parts are kept apart: moving a character across the boundary changes the identifier.
  EXPECT_NE(DeviceIdentifier::Derive("ab", "c"), DeviceIdentifier::Derive("a", "bc"));
}

TEST(DeviceIdentifierTest, KnownDigest) {
  // SHA-256 of "m" NUL "a".
  EXPECT_EQ(DeviceIdentifier::Derive("m", "a"), "3495f49bd0e64e1ce4282ded10d2568d9488a305fa2465de6e5d827140f1a410");
}

using enginetest::TempFolder;

// Paths are tried in the order given. The absent file and the one holding only whitespace are
// passed over, the third is trimmed, and when no path yields an id the answer is an empty string.
TEST(DeviceIdentifierTest, TheFirstReadableNonEmptyIdFileWins) {
  TempFolder folder;
  const auto empty = folder.Path() / "empty";
  const auto real = folder.Path() / "real";
  // Each stream is a temporary that closes at the end of its statement, so the text is written
  // before ReadMachineId opens the file.
  std::ofstream(empty) << "  \n";
  std::ofstream(real) << "  abc123\n";
  EXPECT_EQ(DeviceIdentifier::ReadMachineId({(folder.Path() / "absent").string(), empty.string(), real.string()}), "abc123");
  EXPECT_EQ(DeviceIdentifier::ReadMachineId({(folder.Path() / "absent").string()}), "");
}

TEST(SdlDeviceTest, ASimulatedNotchIsCutToTheWindow) {
  SdlDevice::Options options;
  options.safeArea = engine::Rect{0, 40, 405, 700};
  SdlDevice device(options);
  device.SetScreenSize({405, 720});
  // The area starts at 40 and is 700 high, so it would end at 740 in a window of 720; the height
  // is cut to 720 - 40 = 680.
  EXPECT_EQ(device.SafeArea(), (engine::Rect{0, 40, 405, 680}));
  device.SetScreenSize({810, 1440});
  // The cut starts again from the given area, so a larger window brings back the full 700; the
  // area is not scaled with the window.
  EXPECT_EQ(device.SafeArea(), (engine::Rect{0, 40, 405, 700}));

  SdlDevice whole({});
  whole.SetScreenSize({300, 500});
  EXPECT_EQ(whole.SafeArea(), (engine::Rect{0, 0, 300, 500}));
}

TEST(SdlDeviceTest, ASharedTextIsOpenedAsAMailLink) {
  SdlDevice device({});
  std::vector<std::string> opened;
  // Share and OpenUrl both go through this hook, so the recorder sees the exact links in call
  // order.
  device.openUrl = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  device.Share("Subject", "Title", "Body text");
  device.OpenUrl("https://example.com/rate");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], MailtoUrl::Compose("Subject", "Title", "Body text"));
  EXPECT_EQ(opened[1], "https://example.com/rate");
}

TEST(SdlDeviceTest, TheDataFolderFollowsXdgThenHomeAndAGivenOneWins) {
  TempFolder folder;
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied, because the pointer from getenv may no longer hold the old value after setenv.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", folder.Path().string().c_str(), 1);
  EXPECT_EQ(SdlDevice::DefaultDataFolder(), (folder.Path() / "sos-quorvel").string());
  SdlDevice device({});
  EXPECT_EQ(device.PersistentDataPath(), (folder.Path() / "sos-quorvel").string());
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "sos-quorvel"));
  unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(SdlDevice::DefaultDataFolder(), (std::filesystem::path(home) / ".local/share/sos-quorvel").string());
  }

  SdlDevice::Options options;
  options.dataDir = (folder.Path() / "given").string();
  EXPECT_EQ(SdlDevice(options).PersistentDataPath(), options.dataDir);
  // No else is needed: the variable was unset above, which is already its old state if it had no
  // value.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

TEST(SdlDeviceTest, EachDataFolderIsAnInstallationOfItsOwn) {
  TempFolder folder;
  SdlDevice::Options one;
  one.dataDir = (folder.Path() / "one").string();
  SdlDevice::Options two;
  two.dataDir = (folder.Path() / "two").string();
  EXPECT_NE(SdlDevice(one).DeviceUniqueIdentifier(), SdlDevice(two).DeviceUniqueIdentifier());
  EXPECT_EQ(SdlDevice(one).DeviceUniqueIdentifier(),
            platform::DeviceIdentifier::ForThisMachine(one.applicationId, one.dataDir));
  // Without a folder of its own the window is the installation of the default folder (here under
  // a temporary XDG_DATA_HOME: the id is kept in the folder).
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", folder.Path().string().c_str(), 1);
  EXPECT_EQ(SdlDevice({}).DeviceUniqueIdentifier(),
            platform::DeviceIdentifier::ForThisMachine(SdlDevice::Options{}.applicationId, SdlDevice::DefaultDataFolder()));
  if (oldXdg) {
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

TEST(SdlDeviceTest, AnswersAsADesktop) {
  TempFolder folder;
  SdlDevice::Options options;
  options.dataDir = (folder.Path() / "data").string();  // the id is kept in the folder
  SdlDevice device(options);
  EXPECT_EQ(device.PlatformName(), "LinuxPlayer");
  EXPECT_EQ(device.InternetReachability(), engine::Reachability::ViaLocalArea);
  EXPECT_FALSE(device.DeviceModel().empty());
  EXPECT_EQ(device.DeviceUniqueIdentifier().size(), 64u);
  // A second device with the same options gives the same id, so the id does not belong to one
  // instance.
  EXPECT_EQ(device.DeviceUniqueIdentifier(), SdlDevice(options).DeviceUniqueIdentifier());
  EXPECT_FALSE(device.QuitRequested());
  // Quit raises a flag for the caller to read; it does not end the process.
  device.Quit();
  EXPECT_TRUE(device.QuitRequested());
}

}  // namespace
}  // namespace platform::sdl
