/*
 * Connects the record readers to the dispatch table. The readers take only the data, so Set wraps
 * each in a handler that discards the event name; "VCR" has its own lambda because another step
 * must run before its reader, which may throw.
 */
#include "game/net/RecordHandlers.hpp"

#include <string_view>

#include <nlohmann/json.hpp>

#include "game/net/ConfigData.hpp"
#include "game/net/MMNStart.hpp"
#include "game/net/MMOpen.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/ResHandlers.hpp"
#include "game/net/UserData.hpp"
#include "game/net/VersionCheck.hpp"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

// The reader is a template argument, so the lambda captures nothing and each reader gets its own
// wrapper.
template <void (*Read)(const Json*)>
void Set(const char* en) {
  SetResHandler(en, [](std::string_view, const Json* data) { Read(data); });
}

}  // namespace

void RegisterRecords() {
  Set<UserDataFromDict>("SPR");
  Set<OMUserDataFromDict>("OMR");
  Set<UpdateCoinsFromDict>("UC");
  // Every verdict (re)starts the connectivity watch, also when the verdict itself is unreadable.
  SetResHandler("VCR", [](std::string_view, const Json* data) {
    if (NetworkManager* network = NetworkManager::instance.Get()) network->StartCheckInternetConnection();
    GetVersionData(data);
  });
  Set<SetConfigData>("CONFIG");
  Set<MMStartafter>("MMN");
  Set<MMScreenOpen>("MM");
}

}  // namespace game
