/*
 * Checks how Resources turns asset paths without an extension into sprites, clips, templates and
 * folder lists, and what it logs when a file is missing or broken. The helpers build small image
 * and sound files as byte strings, and the fixture writes them below a temporary assets folder.
 * Results and misses are both remembered per path, so a test writes its files before the first
 * load of that path. The captured log is part of the contract: tests check the level and the
 * number of lines as well as the returned pointer.
 */
#include "engine/res/Resources.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/res/BindingTable.hpp"
#include "engine/res/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"
#include "support/engine/LogCapture.hpp"
#include "support/engine/MiniWorld.hpp"
#include "support/engine/TempFolder.hpp"

namespace {

using engine::LogLevel;
using engine::Vec2;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Writes the lowest bytes of v, highest first, as PNG and JPEG store numbers: BigEndian(13, 4) is
// 00 00 00 0D. What does not fit is cut off, and bytes may be at most 4, the width of v.
std::string BigEndian(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// The same with the lowest byte first, as WAV files need it: LittleEndian(16, 4) is 10 00 00 00.
std::string LittleEndian(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// Only the signature and the IHDR chunk: all that is read of a PNG.
std::string Png(std::uint32_t width, std::uint32_t height) {
  // 13 is the length of the chunk's content: 4 bytes of width, 4 of height and the 5 at the end.
  // Those are given with an explicit count because a plain literal would end at its first zero
  // byte.
  return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13, 4) + "IHDR" + BigEndian(width, 4) + BigEndian(height, 4) +
         std::string("\x08\x06\x00\x00\x00", 5);
}

// The stored length counts its own two bytes but not the marker, so the 14 bytes of the APP0
// header are written as 16.
std::string JpegSegment(unsigned char marker, const std::string& payload) {
  return std::string{'\xFF', static_cast<char>(marker)} + BigEndian(static_cast<std::uint32_t>(payload.size() + 2), 2) +
         payload;
}

// Start of image, an APP0 header, a Huffman table (whose marker sits among the frame markers),
// fill bytes, then the frame header with the size.
std::string Jpeg(std::uint32_t width, std::uint32_t height, unsigned char frameMarker) {
  // JPEG puts the height before the width, two bytes each, after one byte of sample precision. The
  // ten bytes behind them are the component count, 3, and three bytes per component.
  const std::string frame = std::string(1, '\x08') + BigEndian(height, 2) + BigEndian(width, 2) +
                            std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  // A reader that took the Huffman table (0xC4) for a frame would find 0x0101 = 257 as both height
  // and width, so the mistake shows in the size. The lone 0xFF is the fill byte before the real
  // frame marker.
  return std::string("\xFF\xD8", 2) + JpegSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)) +
         JpegSegment(0xC4, std::string(20, '\x01')) + "\xFF" + JpegSegment(frameMarker, frame);
}

// A WAV file with a byte rate and dataBytes of silence; extra is a chunk placed before the data.
std::string Wav(std::uint32_t byteRate, std::uint32_t dataBytes, const std::string& extra = "",
                std::uint32_t declaredData = 0) {
  // Uncompressed mono with 16 bits, which is two bytes per sample; hence the sample rate is half
  // the byte rate. The fields add up to the 16 bytes announced for the chunk.
  const std::string fmt = LittleEndian(1, 2) + LittleEndian(1, 2) + LittleEndian(byteRate / 2, 4) +
                          LittleEndian(byteRate, 4) + LittleEndian(2, 2) + LittleEndian(16, 2);
  // A declaredData other than 0 goes into the size field in place of the true size, while the file
  // still holds dataBytes bytes. That makes headers that promise more than there is.
  const std::string body = "WAVE" + std::string("fmt ") + LittleEndian(16, 4) + fmt + extra + "data" +
                           LittleEndian(declaredData ? declaredData : dataBytes, 4) + std::string(dataBytes, '\0');
  return "RIFF" + LittleEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
}

class ResourcesTest : public ::testing::Test {
 protected:
  // Templates that name RectTransform can be built only once the type is registered.
  ResourcesTest() { registry.Add<engine::RectTransform>(); }

  // Returns the full path of the written file, which tests compare with the file field of what was
  // loaded. Writing to the same name again replaces the content.
  std::string Asset(std::string_view relative, std::string_view bytes) {
    return folder.Write(std::string("assets/") + std::string(relative), bytes);
  }

  enginetest::TempFolder folder;
  enginetest::LogCapture log;
  engine::ComponentRegistry registry;
  engine::BindingTable bindings;
  // Stays below folder, registry and bindings: members are built in the order of declaration, and
  // this one is built from those three.
  engine::Resources resources{folder.File("assets"), registry, bindings};
};

// An empty pixelSize means the size cannot be read. The label becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct ImageCase {
  const char* label;
  std::string file;  // below Sprites/, with its extension
  std::string bytes;
  Vec2 pixelSize;
};
// GoogleTest finds this by the argument's type and prints the label in place of the raw file
// bytes.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.label; }

class SpriteSizeTest : public ResourcesTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(SpriteSizeTest, ReadsThePixelSizeFromTheHeader) {
  const ImageCase& image = GetParam();
  const std::string file = Asset("Sprites/" + image.file, image.bytes);
  const engine::Sprite* sprite = resources.LoadSprite("Sprites/Pic");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->path, "Sprites/Pic");
  EXPECT_EQ(sprite->file, file);
  EXPECT_EQ(sprite->pixelSize, image.pixelSize);
  EXPECT_EQ(sprite->pixelsPerUnit, 100.f);
  // An unreadable size does not make the load fail: the sprite is there with size zero, and one
  // debug line tells why. A readable one must leave the log empty.
  if (image.pixelSize == Vec2{}) {
    EXPECT_THAT(log.At(LogLevel::Debug), ElementsAre(HasSubstr("size unreadable")));
  } else {
    EXPECT_THAT(log.lines, IsEmpty());
  }
}

// A width of 70000 needs more than 16 bits, so all four bytes count. A single SVG width takes the
// height from the viewBox ratio: 100 x 25 / 50 = 50. Inches count 96 pixels, so 2in is 192.
// Percentages give way to the viewBox, whose origin of -5 does not matter. The 1 x 1 svg inside
// the comment must be skipped. The cut PNG keeps 20 bytes, which end right after the width.
INSTANTIATE_TEST_SUITE_P(
    Formats, SpriteSizeTest,
    ::testing::Values(
        ImageCase{"Png", "Pic.png", Png(37, 19), {37, 19}},
        ImageCase{"PngWide", "Pic.png", Png(70000, 1), {70000, 1}},
        ImageCase{"JpegBaseline", "Pic.jpg", Jpeg(640, 480, 0xC0), {640, 480}},
        ImageCase{"JpegProgressive", "Pic.jpeg", Jpeg(300, 1200, 0xC2), {300, 1200}},
        ImageCase{"SvgWidthHeight", "Pic.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height='80px'/>)",
                  {120, 80}},
        ImageCase{"SvgViewBoxOnly", "Pic.svg", R"(<svg viewBox="0 0 64 32"><rect/></svg>)", {64, 32}},
        ImageCase{"SvgWidthAndViewBox", "Pic.svg", R"(<svg width="100" viewBox="0,0,50,25"></svg>)", {100, 50}},
        ImageCase{"SvgPercentFallsBackToViewBox", "Pic.svg",
                  R"(<svg width="100%" height="100%" viewBox="-5 -5 40 30"></svg>)", {40, 30}},
        ImageCase{"SvgInches", "Pic.svg", R"(<svg width="2in" height="0.5in"></svg>)", {192, 48}},
        ImageCase{"SvgAfterPrologCommentAndDoctype", "Pic.svg",
                  "<?xml version=\"1.0\"?>\n<!-- a <svg width=\"1\" height=\"1\"> in a comment -->\n"
                  "<!DOCTYPE svg [ <!ENTITY e \"x\"> ]>\n<svg\n  width=\"24\"\n  height=\"36\">",
                  {24, 36}},
        ImageCase{"PngWithBadSignature", "Pic.png", "not a png at all, just text", {}},
        ImageCase{"PngCutShort", "Pic.png", Png(10, 10).substr(0, 20), {}},
        ImageCase{"JpegWithoutFrame", "Pic.jpg", std::string("\xFF\xD8\xFF\xD9", 4), {}},
        ImageCase{"SvgWithOtherRoot", "Pic.svg", R"(<html width="5" height="5"></html>)", {}},
        ImageCase{"SvgWithoutSize", "Pic.svg", R"(<svg></svg>)", {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResourcesTest, SidecarSetsPixelsPerUnit) {
  Asset("Sprites/Big.png", Png(400, 200));
  Asset("Sprites/Big.meta.json", R"({"pixelsPerUnit": 200})");
  Asset("Sprites/Odd.png", Png(100, 100));
  Asset("Sprites/Odd.meta.json", R"({"pixelsPerUnit": -3})");

  const engine::Sprite* big = resources.LoadSprite("Sprites/Big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->pixelsPerUnit, 200.f);
  // Size is in world units: 400 / 200 = 2 wide and 200 / 200 = 1 high.
  EXPECT_EQ(big->Size(), (Vec2{2.f, 1.f}));

  const engine::Sprite* odd = resources.LoadSprite("Sprites/Odd");
  ASSERT_NE(odd, nullptr);
  // A negative value is not used: the sprite loads with the default of 100, and a debug line names
  // the sidecar.
  EXPECT_EQ(odd->pixelsPerUnit, 100.f);
  EXPECT_THAT(log.At(LogLevel::Debug), ElementsAre(HasSubstr("Odd.meta.json")));
}

TEST_F(ResourcesTest, AssetsAreLoadedOnceAndMissesAreRemembered) {
  Asset("Sprites/RedS.png", Png(8, 8));
  const engine::Sprite* first = resources.LoadSprite("Sprites/RedS");
  ASSERT_NE(first, nullptr);
  // The same pointer shows that the second call answered from memory instead of building a new
  // sprite.
  EXPECT_EQ(resources.LoadSprite("Sprites/RedS"), first);

  EXPECT_EQ(resources.LoadSprite("Sprites/Nope"), nullptr);
  EXPECT_EQ(resources.LoadSprite("Sprites/Nope"), nullptr);
  EXPECT_EQ(resources.LoadClip("Audio/Nope"), nullptr);
  EXPECT_EQ(resources.LoadTemplate("Prefabs/Nope"), nullptr);
  EXPECT_EQ(resources.LoadTemplate("Prefabs/Nope"), nullptr);
  EXPECT_THAT(log.At(LogLevel::Debug), ElementsAre(AllOf(HasSubstr("\"Sprites/Nope\""), HasSubstr("not found")),
                                                   HasSubstr("\"Audio/Nope\""), HasSubstr("\"Prefabs/Nope\"")))
      << "each miss is logged once, not on every call";
}

TEST_F(ResourcesTest, PathsLeavingTheAssetsFolderAreRefused) {
  // The file exists right beside the assets folder, so null here means the path was refused and
  // not that nothing was found.
  folder.Write("secret.png", Png(1, 1));
  EXPECT_EQ(resources.LoadSprite("../secret"), nullptr);
  EXPECT_EQ(resources.LoadSprite(folder.File("secret")), nullptr);
  EXPECT_THAT(resources.List(".."), IsEmpty());
}

// The length is in seconds, and 0 stands for a length the file does not tell.
struct ClipCase {
  const char* label;
  std::string file;
  std::string bytes;
  double length;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.label; }

class ClipLengthTest : public ResourcesTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipLengthTest, ReadsTheLengthWhenTheFileTellsIt) {
  const ClipCase& clip = GetParam();
  const std::string file = Asset("Audio/" + clip.file, clip.bytes);
  const engine::AudioClip* loaded = resources.LoadClip("Audio/Beep8");
  // A clip whose length is unknown is still a clip: even the file that holds no sound data loads,
  // with length 0.
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->path, "Audio/Beep8");
  EXPECT_EQ(loaded->file, file);
  EXPECT_DOUBLE_EQ(loaded->length, clip.length);
}

// The length is the data size over the byte rate: 8000 / 16000 = 0.5. In the streamed case the
// header claims 0xFFFFFFFF bytes but 50 follow, and those count: 50 / 100 = 0.5. For Ogg the
// length is not read and stays 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClipLengthTest,
    ::testing::Values(ClipCase{"Wav", "Beep8.wav", Wav(16000, 8000), 0.5},
                      // An odd-sized chunk is padded to an even size before the next one starts.
                      ClipCase{"WavWithOddChunkBeforeData", "Beep8.wav",
                               Wav(1000, 250, "LIST" + LittleEndian(3, 4) + std::string("abc\0", 4)), 0.25},
                      ClipCase{"WavStreamedWithUnknownDataSize", "Beep8.wav", Wav(100, 50, "", 0xFFFFFFFF), 0.5},
                      ClipCase{"WavWithoutFormat", "Beep8.wav", std::string("RIFF\x04\0\0\0WAVE", 12), 0.0},
                      ClipCase{"NotAWav", "Beep8.wav", "hello", 0.0},
                      ClipCase{"Ogg", "Beep8.ogg", "OggS whatever", 0.0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResourcesTest, ListGivesEachAssetOnceInNaturalOrder) {
  // 2.png and 2.svg share one asset path and are listed once. The sidecar, the text file, the
  // hidden file and the subfolder's content do not appear, and 10 comes after 3 because names are
  // compared as numbers.
  for (const char* name : {"10.png", "2.png", "1.jpg", "2.svg", "3.wav", "1.meta.json", "readme.txt", ".hidden.png"})
    Asset(std::string("User_avatar/") + name, "x");
  Asset("User_avatar/sub/4.png", "x");

  EXPECT_THAT(resources.List("User_avatar"), ElementsAre("User_avatar/1", "User_avatar/2", "User_avatar/3",
                                                         "User_avatar/10"));
  EXPECT_THAT(resources.List("User_avatar/"), SizeIs(4));
  EXPECT_THAT(resources.List("Missing"), IsEmpty());
}

TEST_F(ResourcesTest, NaturalOrderComparesNumbersInsideNames) {
  for (const char* name : {"b.png", "a10.png", "a2.png", "a02.png", "a2x.png", "a1000000000000000000000.png", "A.png"})
    Asset(std::string("Mixed/") + name, "x");
  // 2 and 02 are equal as numbers, and the one without the leading zero goes first; a2x follows
  // because it has more text after the same number. The longest number does not fit into 64 bits,
  // so digits cannot simply be converted to an integer. Capitals come before small letters.
  EXPECT_THAT(resources.List("Mixed"), ElementsAre("Mixed/A", "Mixed/a2", "Mixed/a02", "Mixed/a2x", "Mixed/a10",
                                                   "Mixed/a1000000000000000000000", "Mixed/b"));
}

TEST_F(ResourcesTest, TemplateIsLoadedOnceAndCopiedIntoTheScene) {
  Asset("Prefabs/vertline.json",
        R"({"name": "vertline", "scale": [1, 3], "components": [{"type": "RectTransform", "sizeDelta": [4, 90]}]})");
  const engine::GameObject* line = resources.LoadTemplate("Prefabs/vertline");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Name(), "vertline");
  // A template belongs to no scene, so it does not run or show by itself; Instantiate makes the
  // copy that does.
  EXPECT_EQ(line->GetScene(), nullptr);

  // Later calls answer from memory, whatever happens to the file.
  Asset("Prefabs/vertline.json", "{ broken");
  EXPECT_EQ(resources.LoadTemplate("Prefabs/vertline"), line);

  enginetest::MiniWorld world;
  engine::GameObject* copy = world.scene.Instantiate(*line);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, line);
  ASSERT_NE(copy->GetComponent<engine::RectTransform>(), nullptr);
  EXPECT_EQ(copy->GetComponent<engine::RectTransform>()->sizeDelta, (Vec2{4.f, 90.f}));
  EXPECT_THAT(log.lines, IsEmpty());
}

TEST_F(ResourcesTest, MalformedTemplateIsNullWithTheLoaderErrorLogged) {
  const std::string file = Asset("Prefabs/bad.json", R"({"name": "bad", "components": [{"type": "Nope"}]})");
  Asset("Prefabs/cut.json", R"({"name": "cut", "chil)");

  EXPECT_EQ(resources.LoadTemplate("Prefabs/bad"), nullptr);
  EXPECT_EQ(resources.LoadTemplate("Prefabs/cut"), nullptr);
  // The second try for the same broken file is answered from memory, which is why two error lines
  // are expected and not three. A broken file is logged as an error, a missing one only at debug
  // level.
  EXPECT_EQ(resources.LoadTemplate("Prefabs/bad"), nullptr);
  EXPECT_THAT(log.At(LogLevel::Error),
              ElementsAre(AllOf(HasSubstr(file + ": bad: unknown component type \"Nope\"")),
                          AllOf(HasSubstr("cut.json: malformed JSON at byte"))))
      << "one line per broken file, naming it";
}

TEST_F(ResourcesTest, RuntimeSpritesGetAPathAndReplaceWithoutDangling) {
  EXPECT_EQ(resources.LoadSprite("Avatars/u1"), nullptr);

  // Needs the failed load above: the path is already remembered as missing, and adding a sprite
  // has to override that.
  const engine::Sprite* first = resources.AddSprite({"Avatars/u1", "", {64, 64}, 100});
  EXPECT_EQ(resources.LoadSprite("Avatars/u1"), first) << "a sprite added later is found despite the earlier miss";

  const engine::Sprite* second = resources.AddSprite({"Avatars/u1", "", {128, 128}, 100});
  EXPECT_EQ(resources.LoadSprite("Avatars/u1"), second);
  // Replacing must not free or overwrite the old sprite, because components may still hold its
  // pointer. New loads of the path get the second one.
  EXPECT_EQ(first->pixelSize, (Vec2{64, 64})) << "the replaced sprite stays readable for whoever holds it";

  // Without a path the sprite gets a made-up one that ends in a running number, starting at 1. The
  // next differs, so the two do not replace each other, and LoadSprite finds them by that path.
  const engine::Sprite* a = resources.AddSprite({});
  const engine::Sprite* b = resources.AddSprite({});
  EXPECT_THAT(a->path, EndsWith("/1"));
  EXPECT_NE(a->path, b->path);
  EXPECT_EQ(resources.LoadSprite(b->path), b);
}

}  // namespace
