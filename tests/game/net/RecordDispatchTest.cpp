#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/net/NetworkManager.hpp"
#include "game/net/ResHandlers.hpp"
#include "game/net/UserData.hpp"
#include "game/profile/PlayerData.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;
using Json = nlohmann::ordered_json;

// The record messages as the dispatcher hands them over, on the game at its first screen.
class RecordDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { world.LaunchToFirstScreen(); }
  // Data that is not an object is passed as null. The parsed value lives only until this call
  // returns, so the pointer is valid just for the duration of the handler.
  static bool Dispatch(const char* en, const char* json) {
    const Json data = Json::parse(json);
    return game::DispatchRes(en, data.is_object() ? &data : nullptr);
  }
  bool Logged(const std::string& part) const {
    for (const auto& line : world.LinesAt(engine::LogLevel::Debug))
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  GameWorld world;
};

TEST_F(RecordDispatchTest, EveryRecordEventHasItsHandler) {
  for (const char* en : {"SPR", "OMR", "UC", "VCR", "CONFIG", "MMN", "MM"})
    EXPECT_NE(game::FindResHandler(en), nullptr) << en;
  EXPECT_EQ(game::FindResHandler("spr"), nullptr) << "names are matched exactly";
}

TEST_F(RecordDispatchTest, VerdictStartsTheWatchEvenWhenItCannotBeRead) {
  game::NetworkManager* network = game::NetworkManager::instance.Get();
  ASSERT_NE(network, nullptr);
  // The watch is stopped first, so finding it running afterwards proves that the unreadable
  // verdict restarted it.
  network->StopCheckInternetConnection();
  EXPECT_FALSE(Dispatch("VCR", R"({"UPV":"True"})"));
  EXPECT_TRUE(network->IsWatching());
  EXPECT_FALSE(world.Shown("MainCanvas/VersionPanel"));
  EXPECT_TRUE(Logged("VCR")) << "one debug line names the event";
  EXPECT_TRUE(Logged("\"FU\" is missing"));

  EXPECT_TRUE(Dispatch("VCR", R"({"UPV":"False","FU":"True"})"));
  EXPECT_TRUE(world.Shown("MainCanvas/VersionPanel"));
  EXPECT_TRUE(world.Shell().isFUTrue);
}

TEST_F(RecordDispatchTest, ABadMessageLeavesTheNextOnesWorking) {
  // UserId is stored before "dab" fails, but the copy into PlayerData comes after a complete read,
  // so _myid stays empty.
  EXPECT_FALSE(Dispatch("SPR", R"({"UserId":"u1","dab":"soon"})"));
  EXPECT_EQ(game::UserData::UserId, "u1");
  EXPECT_EQ(game::PlayerData::_myid, "");
  EXPECT_FALSE(Dispatch("SPR", "[1,2]")) << "data that is not an object is absent";
  EXPECT_FALSE(Dispatch("UC", R"({"coin":5})"));
  EXPECT_FALSE(Dispatch("MM", R"({"remove_after":5})"));
  EXPECT_FALSE(world.Shown("MaintenanceCanvas"));

  EXPECT_TRUE(Dispatch("SPR", R"({"UserId":"u2","coins":"40"})"));
  EXPECT_EQ(game::PlayerData::_myid, "u2");
  EXPECT_TRUE(Dispatch("UC", R"({"coins":"45"})"));
  EXPECT_EQ(game::PlayerData::myCoins, "45");
  EXPECT_TRUE(Dispatch("MM", R"({"remove_after":5,"text":"Back "})"));
  EXPECT_TRUE(world.Shown("MaintenanceCanvas"));
  EXPECT_TRUE(Dispatch("MMN", R"({"start_after":5,"remove_after":1,"text":"Soon "})"));
  // The countdown shows one second less than was sent: start_after 5 reads 00:00:04.
  EXPECT_EQ(world.TextOf("MMStartAfter/Panel/Text"), "Soon 00:00:04");
}

}  // namespace
