/*
 * Checks where an engine on a headless device keeps its preferences: in prefs.json inside the
 * device's data folder, or in memory alone when no folder is set. Both tests step one frame after
 * a change, because the end of a frame is when changes are saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/Engine.hpp"
#include "engine/store/PrefStore.hpp"
#include "platform/headless/HeadlessDevice.hpp"
#include "support/engine/TempFolder.hpp"

namespace {

// dataPath has to be set before the device is moved into the options, since the local pointer is
// empty afterwards.
std::unique_ptr<engine::Engine> StartOn(const std::string& dataPath) {
  auto device = std::make_unique<platform::HeadlessDevice>();
  device->dataPath = dataPath;
  engine::EngineOptions options;
  options.device = std::move(device);
  return std::make_unique<engine::Engine>(std::move(options));
}

TEST(HeadlessEngineTest, PreferencesLiveInTheDeviceDataFolderAndAreSavedAtFrameEnd) {
  enginetest::TempFolder folder;
  const std::string dataPath = folder.File("data");
  const std::string prefsFile = dataPath + "/prefs.json";
  {
    // The block destroys this engine before the second one starts, so the 3 read there can only
    // come from the file.
    auto engine = StartOn(dataPath);
    EXPECT_EQ(engine->GetPrefs().File(), prefsFile);
    engine->GetPrefs().SetInt("wins", 3);
    EXPECT_FALSE(std::filesystem::exists(prefsFile)) << "nothing is written before the frame ends";
    engine->StepSeconds(1.0 / 60);
    EXPECT_TRUE(std::filesystem::exists(prefsFile));
  }
  auto again = StartOn(dataPath);
  EXPECT_EQ(again->GetPrefs().GetInt("wins"), 3);
}

TEST(HeadlessEngineTest, WithoutADataFolderPreferencesStayInMemory) {
  auto engine = StartOn("");
  engine->GetPrefs().SetString("name", "Ana");
  engine->StepSeconds(1.0 / 60);
  EXPECT_EQ(engine->GetPrefs().File(), "");
  // The frame clears the mark for unsaved changes even though there is no file to write.
  EXPECT_FALSE(engine->GetPrefs().Dirty());
  EXPECT_EQ(engine->GetPrefs().GetString("name"), "Ana");
}

}  // namespace
