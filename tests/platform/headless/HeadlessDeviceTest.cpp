/*
 * Checks a device that has no real screen or system behind it: it answers from plain fields that a
 * test can set, and it records what is asked of it. Each test uses fresh devices, and the requests
 * go through the engine::Device interface while their records are read from the HeadlessDevice.
 */
#include "platform/headless/HeadlessDevice.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine/TempFolder.hpp"

namespace {

using platform::HeadlessDevice;
using ::testing::ElementsAre;

TEST(HeadlessDeviceTest, SafeAreaFollowsTheScreenUntilSetOnItsOwn) {
  HeadlessDevice device;
  EXPECT_EQ(device.ScreenSize(), (engine::Vec2{720.f, 1280.f}));
  EXPECT_EQ(device.SafeArea(), (engine::Rect{0.f, 0.f, 720.f, 1280.f}));

  // The safe area has not been set yet, so it must be worked out from the current screen size; one
  // fixed at construction would still be 720 by 1280.
  device.screenSize = {1080.f, 2340.f};
  EXPECT_EQ(device.SafeArea(), (engine::Rect{0.f, 0.f, 1080.f, 2340.f}));

  device.safeArea = {0.f, 60.f, 1080.f, 2200.f};
  EXPECT_EQ(device.SafeArea(), (engine::Rect{0.f, 60.f, 1080.f, 2200.f}));
}

TEST(HeadlessDeviceTest, PersistentDataPathIsCreatedWhenAskedFor) {
  enginetest::TempFolder folder;
  HeadlessDevice device;
  EXPECT_EQ(device.PersistentDataPath(), "") << "no folder set: nothing is kept";

  device.dataPath = folder.File("app/data");
  // Setting dataPath alone makes nothing on disk; asking for the path is what creates the folder.
  ASSERT_FALSE(std::filesystem::exists(device.dataPath));
  EXPECT_EQ(device.PersistentDataPath(), device.dataPath);
  EXPECT_TRUE(std::filesystem::is_directory(device.dataPath));
}

TEST(HeadlessDeviceTest, RequestsToTheSystemAreRecordedInOrder) {
  HeadlessDevice device;
  engine::Device& asEngineSees = device;
  EXPECT_FALSE(asEngineSees.QuitRequested());

  asEngineSees.OpenUrl("https://example.com/a");
  asEngineSees.Share("Subject", "Share with", "Body text");
  asEngineSees.OpenUrl("market://details?id=com.quorvel.sos");
  asEngineSees.SetScreenSleepAllowed(false);
  asEngineSees.Quit();

  // ElementsAre compares number and order, so an address that is missing, doubled or swapped
  // fails.
  EXPECT_THAT(device.openedUrls, ElementsAre("https://example.com/a", "market://details?id=com.quorvel.sos"));
  EXPECT_THAT(device.shares, ElementsAre(HeadlessDevice::SharedText{"Subject", "Share with", "Body text"}));
  EXPECT_FALSE(device.screenSleepAllowed);
  EXPECT_TRUE(asEngineSees.QuitRequested());
  EXPECT_EQ(asEngineSees.PlatformName(), "LinuxPlayer");
  EXPECT_EQ(asEngineSees.ApplicationIdentifier(), "com.quorvel.sos");
  EXPECT_EQ(asEngineSees.InternetReachability(), engine::Reachability::ViaLocalArea);
}

}  // namespace
