// The screenshot tool, run as the README runs it: a font of the test's
// own (8 x 16, code page order) and a small stream in, a PNG out, read
// back pixel by pixel.

#include <gtest/gtest.h>
#include <png.h>

#include "tests/e2e/e2e_support.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// PSF1, 256 glyphs, no Unicode table: 'A' fills the left half of its
// cell, every other glyph is empty.
std::string LeftHalfAFont() {
  std::string font = {'\x36', '\x04', '\x00', '\x10'};
  for (int ch = 0; ch < 256; ++ch) font += std::string(16, ch == 'A' ? '\xF0' : '\x00');
  return font;
}

// PSF2 with a Unicode table: glyph 1 (the left half) is U+0041 'A'; the
// font has nothing for 'B'.
std::string TableFont() {
  auto le32 = [](uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  std::string font =
      le32(0x864AB572) + le32(0) + le32(32) + le32(1) + le32(2) + le32(16) + le32(16) + le32(8);
  font += std::string(16, '\x00') + std::string(16, '\xF0');
  font +=
      "\xFF"
      "A\xFF";
  return font;
}

class Picture {
 public:
  explicit Picture(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return;
    image.format = PNG_FORMAT_RGB;
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    pixels_.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr) == 0) pixels_.clear();
  }
  int width() const { return width_; }
  int height() const { return height_; }
  bool valid() const { return !pixels_.empty(); }
  // Pixel (x, y) of the cell at 1-based (row, col).
  Rgb At(int row, int col, int x, int y) const {
    const size_t at = static_cast<size_t>(((row - 1) * 16 + y) * width_ + (col - 1) * 8 + x) * 3;
    return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};

constexpr Rgb kBlack{0, 0, 0}, kBrightRed{255, 85, 85}, kGreen{0, 170, 0}, kBlue{0, 0, 170};

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("font.psf", LeftHalfAFont());
    // A bright red A, then an upper half block green on blue; then a clear
    // screen and a second screen with nothing but an empty B.
    dir.Write("session.bin", "\x1b[1;31mA\x1b[0;32;44m\xDF\x1b[0m\x1b[2J\x1b[1;1HB");
  }
  int Run(std::vector<std::string> options) {
    std::vector<std::string> argv = {BuiltProgram("screenshot").string(), "--font",
                                     (dir / "font.psf").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back((dir / "session.bin").string());
    argv.push_back((dir / "shot.png").string());
    int status = -1;
    RunToEnd(argv, &status);
    return status;
  }
  test::ScratchDir dir;
};

TEST_F(ScreenshotTest, DrawsTheScreenThatShowedTheTextInPcColours) {
  ASSERT_EQ(Run({"--screen-with", "A"}), 0);
  const Picture shot(dir / "shot.png");
  ASSERT_TRUE(shot.valid());
  EXPECT_EQ(shot.width(), 640);
  EXPECT_EQ(shot.height(), 400);
  // The glyph's set bits in the foreground, the others in the background.
  EXPECT_EQ(shot.At(1, 1, 0, 0), kBrightRed);
  EXPECT_EQ(shot.At(1, 1, 3, 15), kBrightRed);
  EXPECT_EQ(shot.At(1, 1, 4, 0), kBlack);
  // The half block is drawn by the tool itself, not taken from the font.
  EXPECT_EQ(shot.At(1, 2, 0, 0), kGreen);
  EXPECT_EQ(shot.At(1, 2, 7, 7), kGreen);
  EXPECT_EQ(shot.At(1, 2, 0, 8), kBlue);
  EXPECT_EQ(shot.At(25, 80, 7, 15), kBlack);
}

TEST_F(ScreenshotTest, WithoutAChoiceDrawsTheScreenAtTheStreamsEnd) {
  ASSERT_EQ(Run({}), 0);
  const Picture shot(dir / "shot.png");
  ASSERT_TRUE(shot.valid());
  EXPECT_EQ(shot.At(1, 1, 0, 0), kBlack);
  EXPECT_EQ(shot.At(1, 2, 0, 0), kBlack);
}

TEST_F(ScreenshotTest, FindsGlyphsByUnicodeAndBoxesWhatTheFontLacks) {
  dir.Write("font.psf", TableFont());
  dir.Write("session.bin", "\x1b[1;31mAB");
  ASSERT_EQ(Run({}), 0);
  const Picture shot(dir / "shot.png");
  ASSERT_TRUE(shot.valid());
  EXPECT_EQ(shot.At(1, 1, 0, 0), kBrightRed);
  EXPECT_EQ(shot.At(1, 1, 4, 0), kBlack);
  // A hollow box, so that a missing character is seen.
  EXPECT_EQ(shot.At(1, 2, 1, 3), kBrightRed);
  EXPECT_EQ(shot.At(1, 2, 1, 7), kBrightRed);
  EXPECT_EQ(shot.At(1, 2, 3, 7), kBlack);
  EXPECT_EQ(shot.At(1, 2, 1, 0), kBlack);
}

TEST_F(ScreenshotTest, RefusesTextTheStreamNeverShowsAndFontsItCannotRead) {
  EXPECT_EQ(Run({"--screen-with", "Z"}), 1);
  EXPECT_EQ(Run({"--screen-with", "A", "--occurrence", "2"}), 1);
  dir.Write("font.psf", "not a font");
  EXPECT_EQ(Run({}), 1);
  EXPECT_FALSE(dir.Exists("shot.png"));
}

// A font that is not there names the package the default one comes with.
TEST_F(ScreenshotTest, AMissingFontNamesThePackageThatProvidesIt) {
  int status = -1;
  const std::string said = RunToEnd({"/bin/sh", "-c",
                                     ShellQuote(BuiltProgram("screenshot").string()) + " --font " +
                                         ShellQuote((dir / "no-such-font.psf.gz").string()) + " " +
                                         ShellQuote((dir / "session.bin").string()) + " " +
                                         ShellQuote((dir / "shot.png").string()) + " 2>&1"},
                                    &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(said.find("no-such-font.psf.gz: cannot be read"), std::string::npos) << said;
  EXPECT_NE(said.find("console-setup-linux"), std::string::npos) << said;
  EXPECT_FALSE(dir.Exists("shot.png"));
}

}  // namespace
}  // namespace soe::e2e
