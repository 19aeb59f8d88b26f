// screenshot: renders the local screen to a PNG, one 8 x 16 character cell
// per grid cell, in the PC's sixteen text colours. The input is a screen
// file or a recorded byte stream of a session (what the door sent the
// caller); both are fed through the same ANSI interpreter as the local
// screen. With --screen-with the picture is the screen that first showed
// TEXT (or showed it the Nth time, with --occurrence), as it stood complete:
// the stream is read on to the next clear-screen or to its end.
//
// The character shapes come from a PSF console font (version 1 or 2,
// gzip-compressed or not), looked up by the Unicode form of each CP437
// byte. The shade and half-block characters that the screen art is built
// from are drawn exactly, whatever the font holds.
//
//   screenshot [--font FONT.psf.gz] [--screen-with TEXT [--occurrence N]] INPUT OUTPUT.png

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"
#include "platform/local_screen.h"

namespace {

// Debian's console-setup-linux package installs the classic VGA shapes
// here; of its VGA fonts, the "Full" ones also hold the double-line box
// characters the screens are framed with (Uni2 draws them single).
constexpr const char* kDefaultFont = "/usr/share/consolefonts/FullGreek-VGA16.psf.gz";
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr unsigned char kEndOfFile = 26;

struct Rgb {
  uint8_t r, g, b;
};

// The VGA text palette, PC colour numbers 0-15.
constexpr std::array<Rgb, 16> kPalette = {{{0, 0, 0},
                                           {0, 0, 170},
                                           {0, 170, 0},
                                           {0, 170, 170},
                                           {170, 0, 0},
                                           {170, 0, 170},
                                           {170, 85, 0},
                                           {170, 170, 170},
                                           {85, 85, 85},
                                           {85, 85, 255},
                                           {85, 255, 85},
                                           {85, 255, 255},
                                           {255, 85, 85},
                                           {255, 85, 255},
                                           {255, 255, 85},
                                           {255, 255, 255}}};

// One glyph: 16 rows of 8 pixels, bit 7 the leftmost.
using Glyph = std::array<uint8_t, kGlyphHeight>;

struct Options {
  std::string font = kDefaultFont;
  std::string screenWith;
  int occurrence = 1;
  std::string input;
  std::string output;
};

std::optional<Options> ParseArgs(int argc, char** argv) {
  Options options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--font" && hasValue) {
      options.font = argv[++i];
    } else if (arg == "--screen-with" && hasValue) {
      options.screenWith = argv[++i];
    } else if (arg == "--occurrence" && hasValue) {
      options.occurrence = std::atoi(argv[++i]);
      if (options.occurrence < 1) return std::nullopt;
    } else if (!arg.empty() && arg[0] == '-') {
      return std::nullopt;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return std::nullopt;
  options.input = files[0];
  options.output = files[1];
  return options;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// gzread passes an uncompressed file through unchanged.
std::optional<std::string> ReadMaybeCompressed(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string data;
  char buffer[65536];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  const bool failed = n < 0;
  gzclose(file);
  if (failed) return std::nullopt;
  return data;
}

uint32_t Le32(const std::string& d, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(d[at + static_cast<size_t>(i)]);
  return v;
}

uint16_t Le16(const std::string& d, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) |
                               (static_cast<uint8_t>(d[at + 1]) << 8));
}

// Appends the code points of one UTF-8 text to `out`; a broken sequence
// ends the text.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) return;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      cp = (cp << 6) | (static_cast<uint8_t>(text[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(length);
  }
}

class PsfFont {
 public:
  // Reads a PSF1 or PSF2 font of 8 x 16 glyphs; nullopt with a reason
  // on stderr when it is not one.
  static std::optional<PsfFont> Load(const std::string& path);
  const Glyph* Find(char32_t cp) const {
    const auto it = byCodePoint_.find(cp);
    return it == byCodePoint_.end() ? nullptr : &glyphs_[it->second];
  }

 private:
  void ReadPsf1Table(const std::string& d, size_t at);
  void ReadPsf2Table(const std::string& d, size_t at);
  void MapByPosition();

  std::vector<Glyph> glyphs_;
  std::unordered_map<char32_t, size_t> byCodePoint_;
};

std::optional<PsfFont> PsfFont::Load(const std::string& path) {
  const auto data = ReadMaybeCompressed(path);
  if (!data) {
    std::cerr << path << ": cannot be read; the default font, " << kDefaultFont
              << ", comes with Debian's console-setup-linux package (apt-get install "
                 "console-setup-linux), and --font names any other 8 x 16 PSF font\n";
    return std::nullopt;
  }
  const std::string& d = *data;
  PsfFont font;
  size_t glyphAt = 0, count = 0, charSize = 0, tableAt = 0;
  bool hasTable = false, psf2 = false;
  if (d.size() >= 4 && Le16(d, 0) == 0x0436) {
    const auto mode = static_cast<uint8_t>(d[2]);
    charSize = static_cast<uint8_t>(d[3]);
    count = (mode & 1) ? 512 : 256;
    hasTable = (mode & 6) != 0;
    glyphAt = 4;
    if (charSize != kGlyphHeight) {
      std::cerr << path << ": the glyphs are not 8 x 16\n";
      return std::nullopt;
    }
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572) {
    psf2 = true;
    glyphAt = Le32(d, 8);
    hasTable = (Le32(d, 12) & 1) != 0;
    count = Le32(d, 16);
    charSize = Le32(d, 20);
    if (Le32(d, 24) != kGlyphHeight || Le32(d, 28) != kGlyphWidth || charSize != kGlyphHeight) {
      std::cerr << path << ": the glyphs are not 8 x 16\n";
      return std::nullopt;
    }
  } else {
    std::cerr << path << ": not a PSF font\n";
    return std::nullopt;
  }
  tableAt = glyphAt + count * charSize;
  if (count == 0 || count > 65536 || tableAt > d.size()) {
    std::cerr << path << ": the font is cut short\n";
    return std::nullopt;
  }
  font.glyphs_.resize(count);
  for (size_t g = 0; g < count; ++g)
    for (size_t row = 0; row < kGlyphHeight; ++row)
      font.glyphs_[g][row] = static_cast<uint8_t>(d[glyphAt + g * charSize + row]);
  if (!hasTable) {
    font.MapByPosition();
  } else if (psf2) {
    font.ReadPsf2Table(d, tableAt);
  } else {
    font.ReadPsf1Table(d, tableAt);
  }
  return font;
}

// A font without a table is taken to be in code page 437 order.
void PsfFont::MapByPosition() {
  for (size_t ch = 0; ch < 256 && ch < glyphs_.size(); ++ch)
    byCodePoint_.emplace(soe::UnicodeForCp437(static_cast<unsigned char>(ch)), ch);
}

// Per glyph: 16-bit code points, then optional sequences after 0xFFFE,
// ended by 0xFFFF. Only single code points name a glyph.
void PsfFont::ReadPsf1Table(const std::string& d, size_t at) {
  size_t glyph = 0;
  bool inSequence = false;
  for (; at + 1 < d.size() && glyph < glyphs_.size(); at += 2) {
    const uint16_t v = Le16(d, at);
    if (v == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (v == 0xFFFE) {
      inSequence = true;
    } else if (!inSequence) {
      byCodePoint_.emplace(v, glyph);
    }
  }
}

// Per glyph: UTF-8 code points, then sequences after 0xFE, ended by 0xFF.
void PsfFont::ReadPsf2Table(const std::string& d, size_t at) {
  size_t glyph = 0;
  while (at < d.size() && glyph < glyphs_.size()) {
    const size_t end = d.find('\xFF', at);
    std::string_view entry(d.data() + at, (end == std::string::npos ? d.size() : end) - at);
    entry = entry.substr(0, entry.find('\xFE'));
    std::vector<char32_t> points;
    DecodeUtf8(entry, points);
    for (char32_t cp : points) byCodePoint_.emplace(cp, glyph);
    if (end == std::string::npos) break;
    at = end + 1;
    ++glyph;
  }
}

// The shades and half blocks, as the PC draws them; nullopt for others.
std::optional<Glyph> BlockGlyph(unsigned char ch) {
  Glyph g{};
  for (int row = 0; row < kGlyphHeight; ++row) {
    uint8_t bits;
    switch (ch) {
      case 0xB0:
        bits = row % 2 == 0 ? 0x88 : 0x22;
        break;  // light shade
      case 0xB1:
        bits = row % 2 == 0 ? 0xAA : 0x55;
        break;  // medium shade
      case 0xB2:
        bits = row % 2 == 0 ? 0xDD : 0x77;
        break;  // dark shade
      case 0xDB:
        bits = 0xFF;
        break;  // full block
      case 0xDC:
        bits = row >= kGlyphHeight / 2 ? 0xFF : 0x00;
        break;
      case 0xDD:
        bits = 0xF0;
        break;  // left half
      case 0xDE:
        bits = 0x0F;
        break;  // right half
      case 0xDF:
        bits = row < kGlyphHeight / 2 ? 0xFF : 0x00;
        break;
      default:
        return std::nullopt;
    }
    g[static_cast<size_t>(row)] = bits;
  }
  return g;
}

// The 256 shapes of the screen; a character the font lacks shows as a
// hollow box so that it is seen, not silently blank.
std::array<Glyph, 256> ShapesFor(const PsfFont& font) {
  std::array<Glyph, 256> shapes{};
  Glyph box{};
  for (int row = 3; row <= 12; ++row)
    box[static_cast<size_t>(row)] = (row == 3 || row == 12) ? 0x7E : 0x42;
  for (int ch = 0; ch < 256; ++ch) {
    const auto c = static_cast<unsigned char>(ch);
    if (const auto block = BlockGlyph(c)) {
      shapes[c] = *block;
    } else if (const Glyph* glyph = font.Find(soe::UnicodeForCp437(c)); glyph != nullptr) {
      shapes[c] = *glyph;
    } else {
      shapes[c] = (c == 0 || c == ' ') ? Glyph{} : box;
    }
  }
  return shapes;
}

// Where the screen is next cleared (erase display or form feed) from
// `from` on; the stream's end when it is not.
size_t NextClear(std::string_view bytes, size_t from) {
  return std::min({bytes.find("\x1b[2J", from), bytes.find('\f', from), bytes.size()});
}

// The stream up to the screen that shows the chosen `screenWith`, or whole.
std::optional<std::string_view> StreamPart(std::string_view bytes, const Options& options) {
  if (!bytes.empty() && static_cast<unsigned char>(bytes.back()) == kEndOfFile)
    bytes.remove_suffix(1);
  if (options.screenWith.empty()) return bytes;
  size_t at = 0;
  for (int n = 0; n < options.occurrence; ++n) {
    at = bytes.find(options.screenWith, n == 0 ? 0 : at);
    if (at == std::string_view::npos) return std::nullopt;
    at += options.screenWith.size();
  }
  return bytes.substr(0, NextClear(bytes, at));
}

std::vector<uint8_t> RenderPixels(const soe::LocalScreen& screen,
                                  const std::array<Glyph, 256>& shapes) {
  constexpr int width = soe::kScreenCols * kGlyphWidth;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * soe::kScreenRows * kGlyphHeight * 3);
  for (int row = 1; row <= soe::kScreenRows; ++row) {
    for (int col = 1; col <= soe::kScreenCols; ++col) {
      const soe::Cell& cell = screen.At(row, col);
      const Glyph& glyph = shapes[cell.ch];
      const Rgb fg = kPalette[cell.attr.fg & 15];
      const Rgb bg = kPalette[cell.attr.bg & 7];
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          const bool on = (glyph[static_cast<size_t>(y)] >> (7 - x)) & 1;
          const Rgb& c = on ? fg : bg;
          const size_t px = static_cast<size_t>(((row - 1) * kGlyphHeight + y) * width +
                                                (col - 1) * kGlyphWidth + x);
          pixels[px * 3] = c.r;
          pixels[px * 3 + 1] = c.g;
          pixels[px * 3 + 2] = c.b;
        }
      }
    }
  }
  return pixels;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = soe::kScreenCols * kGlyphWidth;
  image.height = soe::kScreenRows * kGlyphHeight;
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
  if (!ok) std::cerr << path << ": " << image.message << "\n";
  png_image_free(&image);
  return ok != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseArgs(argc, argv);
  if (!options) {
    std::cerr << "usage: screenshot [--font FONT.psf.gz] [--screen-with TEXT [--occurrence N]] "
                 "INPUT OUTPUT.png\n";
    return 2;
  }
  const auto font = PsfFont::Load(options->font);
  if (!font) return 1;
  const auto bytes = ReadFile(options->input);
  if (!bytes) {
    std::cerr << options->input << ": cannot be read\n";
    return 1;
  }
  const auto part = StreamPart(*bytes, *options);
  if (!part) {
    std::cerr << options->input << ": \"" << options->screenWith << "\" is not shown "
              << options->occurrence << " time(s)\n";
    return 1;
  }
  soe::LocalScreen screen;
  // As while a screen file is shown: the whole screen scrolls.
  screen.SetWindow(1, soe::kScreenRows);
  screen.Write(*part);
  return WritePng(options->output, RenderPixels(screen, ShapesFor(*font))) ? 0 : 1;
}
