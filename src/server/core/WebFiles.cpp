/*
 * Serves the files of one flat folder from memory under /play. Serve turns away other methods,
 * redirects the bare mount, lets LoadIfChanged refresh the table of files, looks the decoded name
 * up there and has Answer pick the plain or gzip form. The disk is read only while the table is
 * being built, so a request can reach nothing but the names in it. Serve cuts the mount off the
 * path unchecked, so call it only for paths that Claims accepts. It may also replace the table,
 * and nothing here locks, so calls must not overlap.
 */
#include "server/core/WebFiles.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "server/core/ServerLog.hpp"

namespace server {
namespace {

namespace fs = std::filesystem;
using Response = sio::Server::Response;
using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kMount = "/play";
// Checked at load: a larger file never enters the table and so answers 404, while one of exactly
// 64 MiB is still taken.
constexpr std::uintmax_t kLargestFile = 64u * 1024u * 1024u;
constexpr const char* kText = "text/plain; charset=utf-8";
// What the page needs and no more: its own scripts and WebAssembly, its own styles, pictures made
// from its own files (blob:), the server's own HTTP and WebSocket, and nothing in frames or forms.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' blob: data:; "
    "media-src 'self' blob:; font-src 'self' data:; connect-src 'self'; manifest-src 'self'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";
// Keeping a copy for 365 days works only because new content gets a new name; under a fixed name
// browsers would hold on to the old file.
constexpr const char* kHashedCache = "public, max-age=31536000, immutable";
// A browser may still store the file, but has to ask again with its ETag before each use.
constexpr const char* kCheckedCache = "no-cache";

std::string TypeOf(std::string_view name) {
  static const std::pair<std::string_view, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},   {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},            {".data", "application/octet-stream"},
      {".css", "text/css; charset=utf-8"},      {".svg", "image/svg+xml"},
      {".png", "image/png"},                    {".webmanifest", "application/manifest+json"},
      {".json", "application/json"},            {".ico", "image/x-icon"},
  };
  // The comparison is case-sensitive, so "A.PNG" falls through to the generic type. "a.json" does
  // not end in ".js", so the order of the table does not matter.
  for (const auto& [ending, type] : kTypes)
    if (name.size() > ending.size() && name.substr(name.size() - ending.size()) == ending) return type;
  return "application/octet-stream";
}

// sos.0123456789ab.wasm: scripts/web names the large files by a hash of their content.
bool IsHashedName(std::string_view name) {
  if (name.substr(0, 4) != "sos.") return false;
  // In "sos.0123456789ab.wasm" the next dot is at 16, and 16 - 4 gives the 12 digits wanted.
  // "sos.js" has no second dot and is refused.
  const std::size_t dot = name.find('.', 4);
  if (dot == std::string_view::npos || dot - 4 != 12) return false;
  for (const char c : name.substr(4, 12))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string Hash(const std::string& bytes) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  // The bytes are read as unsigned, because a negative char would be sign-extended and change the
  // upper bits of the hash. The multiplication is meant to wrap at 64 bits.
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// An empty file gives an empty string, which is not the same as the nullopt of a failed read.
std::optional<std::string> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The percent-decoded name; nothing for a broken escape or a name that is not one plain file name.
std::optional<std::string> DecodeName(std::string_view raw) {
  std::string name;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      name += raw[i];
      continue;
    }
    // Both digits must be there: "%41" passes with i + 2 = 2 and size 3, "%4" fails with size 2.
    if (i + 2 >= raw.size()) return std::nullopt;
    const int high = HexValue(raw[i + 1]);
    const int low = HexValue(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    name += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked after decoding, so "%2e%2e" and "a%2Fb" are refused just like ".." and "a/b". The
  // explicit length 3 keeps the NUL in the set; without it the view would end before it.
  if (name.empty() || name.front() == '.' || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
    return std::nullopt;
  return name;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Calls `each` with every comma-separated item of a header value, trimmed.
template <class F>
void ForEachItem(std::string_view value, F&& each) {
  // An empty item between two commas is passed on as an empty view, but nothing follows a trailing
  // comma: "gzip," gives one item.
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    each(Trim(value.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

bool AcceptsGzip(std::string_view header) {
  bool accepted = false;
  // The lowered copy is a temporary that lives until this call ends, so the views handed to the
  // lambda must not be kept.
  ForEachItem(Lower(header), [&](std::string_view item) {
    const std::size_t semicolon = item.find(';');
    const std::string_view coding = Trim(item.substr(0, semicolon));
    if (coding != "gzip" && coding != "*") return;
    std::string_view parameters = semicolon == std::string_view::npos ? std::string_view{} : item.substr(semicolon + 1);
    parameters = Trim(parameters);
    // "q=0" (or 0.0, 0.000) refuses it.
    const bool refused = parameters.substr(0, 2) == "q=" &&
                         parameters.substr(2).find_first_not_of("0.") == std::string_view::npos;
    if (coding == "gzip") accepted = !refused;
    else if (!refused && !accepted) accepted = true;
  });
  return accepted;
}

bool Matches(std::string_view ifNoneMatch, const std::string& etag) {
  bool match = false;
  ForEachItem(ifNoneMatch, [&](std::string_view item) {
    // The weak mark is dropped, so W/"ab" matches "ab". The quotes are part of the comparison, as
    // they are part of the stored tag.
    if (item.substr(0, 2) == "W/") item.remove_prefix(2);
    match = match || item == "*" || item == etag;
  });
  return match;
}

Response Plain(unsigned status, std::string body) {
  Response response(status, kText, std::move(body));
  response.headers = {{"X-Content-Type-Options", "nosniff"}, {"Content-Security-Policy", kPolicy},
                      {"Cache-Control", kCheckedCache}};
  return response;
}

}  // namespace

// A folder given explicitly is kept even when it does not exist yet, since each load tries it
// again; the fallback is taken only if it is there now. No file is read here: the first request
// that gets past the method and redirect checks does that.
WebFiles::WebFiles(std::string folder, std::string fallback, const ServerLog& log) : log_(log) {
  std::error_code ec;
  if (!folder.empty()) {
    folder_ = std::move(folder);
    if (!fs::is_directory(folder_, ec)) log_.Warning("web client: " + folder_ + " is not a folder; /play/ answers 404");
  } else if (!fallback.empty() && fs::is_directory(fallback, ec)) {
    folder_ = std::move(fallback);
  }
  if (!folder_.empty()) log_.Info("web client: serving " + folder_ + " at /play/");
}

// The slash is part of the comparison, so "/playing" is not claimed.
bool WebFiles::Claims(std::string_view path) {
  return path == kMount || (path.size() > kMount.size() && path.substr(0, kMount.size() + 1) == "/play/");
}

// Only the time of index.html triggers a reload, so a build must write it last; a change to
// another file alone goes unnoticed. Any early return leaves the previous table in use.
void WebFiles::LoadIfChanged() {
  if (folder_.empty()) return;
  std::error_code ec;
  // Links in the root are resolved too, because the parent of a canonical link target is compared
  // with it below.
  const fs::path root = fs::weakly_canonical(folder_, ec);
  if (ec) return;
  const auto indexTime = fs::last_write_time(root / "index.html", ec);
  if (ec || (loaded_ && indexTime == indexTime_)) return;
  std::map<std::string, File, std::less<>> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.front() == '.' || name.ends_with(".gz")) continue;
    std::error_code statError;
    // A symlink is followed only while it stays inside the folder.
    if (entry.is_symlink(statError)) {
      const fs::path target = fs::canonical(entry.path(), statError);
      if (statError || target.parent_path() != root) continue;
    }
    // file_size returns the largest possible value on an error, so a file that vanished meanwhile
    // is skipped as well.
    if (!entry.is_regular_file(statError) || entry.file_size(statError) > kLargestFile || statError) continue;
    auto body = ReadWhole(entry.path());
    if (!body) continue;
    File file;
    file.type = TypeOf(name);
    file.etag = "\"" + Hash(*body) + "\"";
    file.hashedName = IsHashedName(name);
    const fs::path zipped = entry.path().string() + ".gz";
    // symlink_status does not follow links, so a .gz that is a link is ignored and the plain body
    // is sent.
    if (fs::is_regular_file(fs::symlink_status(zipped, statError)))
      if (auto gzip = ReadWhole(zipped)) file.gzip = std::move(*gzip);
    file.body = std::move(*body);
    files.emplace(name, std::move(file));
  }
  if (ec) {
    log_.Warning("web client: cannot read " + root.string() + ": " + ec.message());
    return;
  }
  // The table is swapped in whole, after every file was read. indexTime was taken before the
  // reading, so an index.html rewritten meanwhile has another time and causes a new load.
  files_ = std::move(files);
  indexTime_ = indexTime;
  loaded_ = true;
}

sio::Server::Response WebFiles::Serve(const sio::Server::Request& request) {
  if (request.method != "GET" && request.method != "HEAD") {
    Response refused = Plain(405, "Method Not Allowed");
    refused.headers.emplace_back("Allow", "GET, HEAD");
    return refused;
  }
  if (request.path == kMount) {
    Response moved = Plain(301, "Moved Permanently");
    moved.headers.emplace_back("Location", "/play/");
    return moved;
  }
  LoadIfChanged();
  if (!loaded_)
    return Plain(404, "The web client is not built here: run scripts/web in the source tree (or start sos-server "
                      "with --web DIR), then open /play/ again.\n");
  const std::string_view raw = std::string_view(request.path).substr(kMount.size() + 1);
  const std::optional<std::string> name = raw.empty() ? std::optional<std::string>("index.html") : DecodeName(raw);
  const auto found = name ? files_.find(*name) : files_.end();
  if (found == files_.end()) return Plain(404, "Not Found");
  Response answer = Answer(request, found->second);
  // HEAD runs through the same steps as GET, so its status and headers are chosen the same way.
  if (request.method == "HEAD") answer.body.clear();
  return answer;
}

sio::Server::Response WebFiles::Answer(const sio::Server::Request& request, const File& file) const {
  const bool zipped = !file.gzip.empty() && AcceptsGzip(request.Header("accept-encoding"));
  // The two forms differ in bytes and need different tags: "ab" loses its closing quote and
  // becomes "ab-gz".
  const std::string etag = zipped ? file.etag.substr(0, file.etag.size() - 1) + "-gz\"" : file.etag;
  Response answer(200, file.type, {});
  answer.headers = {{"X-Content-Type-Options", "nosniff"},
                    {"Content-Security-Policy", kPolicy},
                    {"Cache-Control", file.hashedName ? kHashedCache : kCheckedCache},
                    {"ETag", etag}};
  // Sent with the plain form too, or a shared cache could give one browser the form meant for
  // another.
  if (!file.gzip.empty()) answer.headers.emplace_back("Vary", "Accept-Encoding");
  // Compared with the tag of the form chosen for this request, so a plain copy is not confirmed to
  // a browser that would now get gzip.
  if (Matches(request.Header("if-none-match"), etag)) {
    answer.status = 304;
    return answer;
  }
  if (zipped) answer.headers.emplace_back("Content-Encoding", "gzip");
  answer.body = zipped ? file.gzip : file.body;
  return answer;
}

}  // namespace server
