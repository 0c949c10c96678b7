/*
 * Finds the game's assets folder by probing candidate folders in a fixed order, taking the first
 * that holds a "scene" folder.
 */
#include "AssetsFolder.hpp"

#include <filesystem>
#include <system_error>

namespace app {
namespace {

bool HasScenes(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::is_directory(folder / "scene", error);
}

std::filesystem::path ExecutableFolder(const char* argv0) {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable /proc/self/exe, argv0 is made absolute against the current directory.
  if (error && argv0) self = std::filesystem::absolute(argv0, error);
  return self.parent_path();
}

}  // namespace

std::string DefaultAssetsFolder(const char* argv0) {
  const std::filesystem::path here = ExecutableFolder(argv0);
  // For /usr/bin/sos these are /usr/bin/assets, then /usr/share/sos/assets.
  for (const auto& candidate : {here / "assets", here.parent_path() / "share" / "sos" / "assets"})
    if (HasScenes(candidate)) return candidate.string();
  if (HasScenes(SOS_SOURCE_ASSETS_DIR)) return SOS_SOURCE_ASSETS_DIR;
  return {};
}

}  // namespace app
