// The files supplied with the game: the screens of assets/ANSI, shown as
// a caller's terminal and the local screen would show them, knights.dat
// and the sample node configuration.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "framework/node_config.h"
#include "platform/environment.h"
#include "platform/local_screen.h"
#include "tests/game/screen_overlays.h"

namespace soe::screens {
// Names the screen in a failing test's parameter.
void PrintTo(const ScreenLayout& layout, std::ostream* out) { *out << layout.file; }
}  // namespace soe::screens

namespace soe {
namespace {

using screens::kScreenLayouts;
using screens::ScreenLayout;

constexpr char kEscape = 27;
constexpr char kEndOfFile = 26;
// Rows 24 and 25 lie below the caller's part of the screen, so neither the art nor the cursor may
// reach them.
constexpr int kLastTextRow = 23;

std::filesystem::path Assets() { return std::filesystem::path(SOE_SOURCE_DIR) / "assets"; }

// Binary mode keeps carriage returns and the end-of-file byte as they are stored. A file that
// cannot be opened gives an empty string, not an error, so the tests check the size or emptiness
// themselves.
std::string ReadAsset(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the display sends: the file up to its end-of-file byte.
std::string_view Shown(const std::string& bytes) {
  // Without an end-of-file byte find gives npos, and substr then takes the whole file. The result
  // points into the caller's string and must not outlive it.
  return std::string_view(bytes).substr(0, bytes.find(kEndOfFile));
}

// H and f set the position, A to D step it and u restores it. The colour sequence's m is left out
// on purpose: a colour change does not take the cursor off the right edge.
bool MovesCursor(char final) {
  return std::string_view("HfABCDu").find(final) != std::string_view::npos;
}

// Feeds a screen into a local screen piece by piece, as ShowFile does with
// the window over all 25 rows, and records what a terminal would have done
// wrong: text written past column 80 (a wrap), or the cursor leaving the
// caller's rows 1 to 23.
struct ScreenRun {
  LocalScreen screen;
  std::vector<std::string> faults;

  explicit ScreenRun(std::string_view bytes) {
    screen.SetWindow(1, kScreenRows);
    screen.PutText(kScreenRows, 1, "MARKER", Attribute{});
    // Filling column 80 is allowed, since a terminal wraps only when the next character is
    // printed. This remembers that state until the cursor is moved, so an 81st character in a row
    // is the fault.
    bool printedInLastColumn = false;
    for (size_t i = 0; i < bytes.size();) {
      const size_t length = PieceLength(bytes, i);
      const std::string_view piece = bytes.substr(i, length);
      if (piece[0] == kEscape) {
        if (MovesCursor(piece.back())) printedInLastColumn = false;
      } else if (static_cast<unsigned char>(piece[0]) < 32) {
        // Carriage return and line feed end the wait at the right edge. The unsigned comparison
        // keeps bytes from 128 up, negative where char is signed, from passing as control bytes.
        printedInLastColumn = false;
      } else {
        if (printedInLastColumn)
          Fault("text wraps past column 80 onto row ", screen.CursorRow() + 1);
        // Has to be read before the piece is written, while the cursor still stands on the column
        // this character will fill.
        printedInLastColumn = screen.CursorCol() == kScreenCols;
      }
      screen.Write(piece);
      // Checked after each piece, so a cursor that only passes through row 24 is noticed even if
      // nothing is printed there.
      if (screen.CursorRow() > kLastTextRow) Fault("cursor on row ", screen.CursorRow());
      i += length;
    }
  }

  // An escape sequence is kept whole up to its final byte, 0x40 to 0x7E; anything else is one
  // byte. ESC [ 1 ; 3 3 m stops at index 6 and gives 7.
  static size_t PieceLength(std::string_view bytes, size_t at) {
    if (bytes[at] != kEscape || at + 1 >= bytes.size() || bytes[at + 1] != '[') return 1;
    size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    // A sequence cut off by the end of the file leaves end at bytes.size(); the minimum keeps the
    // length inside the text.
    return std::min(end + 1, bytes.size()) - at;
  }

  void Fault(const std::string& what, int row) {
    // Once the cursor is too low, every further piece would report it again, so the first five
    // faults are enough.
    if (faults.size() < 5) faults.push_back(what + std::to_string(row));
  }
};

class ScreenFile : public ::testing::TestWithParam<ScreenLayout> {
 protected:
  std::filesystem::path Path() const { return Assets() / "ANSI" / std::string(GetParam().file); }
};

TEST_P(ScreenFile, ExistsWithoutTrailerOrStrayControls) {
  ASSERT_TRUE(std::filesystem::is_regular_file(Path())) << Path();
  const std::string bytes = ReadAsset(Path());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("SAUCE00"), std::string::npos) << "no SAUCE record";
  const size_t eof = bytes.find(kEndOfFile);
  // As find gives the first such byte, a second one after it fails here too.
  EXPECT_TRUE(eof == std::string::npos || eof == bytes.size() - 1)
      << "nothing after the end-of-file byte";
  // Only the shown part is checked, or the permitted end-of-file byte would itself count as a
  // stray control.
  for (const char c : Shown(bytes)) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 || c == kEscape || c == '\r' || c == '\n')
        << "control byte " << int(byte);
  }
}

TEST_P(ScreenFile, StaysOnTheCallersRowsWithoutWrapOrScroll) {
  const ScreenRun run(Shown(ReadAsset(Path())));
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(run.faults.empty()) << run.faults.front();
  EXPECT_EQ(run.screen.RowText(24), std::string(kScreenCols, ' '));
  // A scroll would have lifted the marker off the last row.
  EXPECT_EQ(run.screen.RowText(25), "MARKER" + std::string(kScreenCols - 6, ' '));
}

TEST_P(ScreenFile, LeavesEveryOverlayCellBlank) {
  const ScreenRun run(Shown(ReadAsset(Path())));
  for (const auto& region : GetParam().overlays) {
    // The last cell is col + width - 1: a region at column 39 of width 40 covers 39 to 78. Only
    // the character is compared, so a coloured background passes.
    for (int col = region.col; col < region.col + region.width; ++col) {
      EXPECT_EQ(run.screen.At(region.row, col).ch, ' ')
          << "row " << region.row << " column " << col << " is under: " << region.what;
    }
  }
}

TEST_P(ScreenFile, CarriesTheLabelsBesideTheGamesFields) {
  const ScreenRun run(Shown(ReadAsset(Path())));
  for (const auto& label : GetParam().labels) {
    const std::string row = run.screen.RowText(label.row);
    // Columns count from 1 and the string from 0. The blank at a label's end counts as well: the
    // welcome question starts at column 13 and is 32 long, which puts the name field at column 45.
    EXPECT_EQ(row.substr(label.col - 1, label.text.size()), label.text)
        << "row " << label.row << ": " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(AllScreens, ScreenFile, ::testing::ValuesIn(kScreenLayouts),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // extension is dropped: main.ans runs as main.
                           const std::string_view file = info.param.file;
                           return std::string(file.substr(0, file.find('.')));
                         });

TEST(ScreenOverlayTable, RegionsLieOnTheCallersScreen) {
  for (const auto& layout : kScreenLayouts) {
    for (const auto& region : layout.overlays) {
      EXPECT_TRUE(region.row >= 1 && region.row <= kLastTextRow && region.col >= 1 &&
                  region.width >= 1 && region.col + region.width - 1 <= kScreenCols)
          << layout.file << " row " << region.row << " column " << region.col;
    }
  }
}

TEST(ScreenOverlayTable, CoversExactlyTheScreensSupplied) {
  std::set<std::string> supplied;
  for (const auto& entry : std::filesystem::directory_iterator(Assets() / "ANSI"))
    supplied.insert(entry.path().filename().string());
  std::set<std::string> listed;
  for (const auto& layout : kScreenLayouts) listed.insert(std::string(layout.file));
  // Fails both ways: for a file in the folder without a layout, and for a layout without its file.
  EXPECT_EQ(supplied, listed);
  // Catches a screen removed from the folder and the table together, which the comparison above
  // would let pass.
  EXPECT_EQ(listed.size(), 15u);
}

TEST(KnightsFile, HoldsTwentyBlankPaddedNames) {
  const std::string bytes = ReadAsset(Assets() / "knights.dat");
  // Twenty records of 8 bytes with no line ends between them. The test stops here on another size,
  // because the loop below cuts at fixed offsets.
  ASSERT_EQ(bytes.size(), 160u);
  std::set<std::string> names;
  for (size_t n = 0; n < 20; ++n) {
    const std::string record = bytes.substr(n * 8, 8);
    // In a record of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0: the name
    // comes out empty and the next check reports it.
    const std::string name = record.substr(0, record.find_last_not_of(' ') + 1);
    EXPECT_FALSE(name.empty()) << "record " << n + 1;
    EXPECT_NE(record[0], ' ') << "record " << n + 1 << " is left-aligned";
    // The range starts at 33, so a blank inside the name, which the trimming leaves in place,
    // fails.
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c >= 33 && c <= 126; }))
        << "record " << n + 1 << ": one word of printable characters, then blanks";
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u) << "twenty different knights";
}

// The sample names the drop file the guide recommends, and is the example
// the guide shows.
TEST(SampleNodeConfig, ReadsAsFourCrLfLinesForADoor32SysOfNodeOneAsTheGuideShowsIt) {
  const std::string text = ReadAsset(Assets() / "NODE1.CFG");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 4);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // An environment without entries keeps the result independent of the machine the test runs on.
  const NodeConfig config = ParseNodeConfig(text, MapEnvironment{});
  EXPECT_TRUE(config.dropFilePath.ends_with("DOOR32.SYS")) << config.dropFilePath;
  EXPECT_FALSE(config.bbsName.empty());
  // 40 is the width of the name's region in kOpenOverlays.
  EXPECT_LE(config.bbsName.size(), 40u) << "centred on the opening screen's plaque";
  EXPECT_FALSE(config.sysopFirstName.empty());
  EXPECT_FALSE(config.sysopLastName.empty());
  const std::string guide = ReadAsset(std::filesystem::path(SOE_SOURCE_DIR) / "docs" / "SYSOP.md");
  // The guide has to show the four values in this order, each indented by four blanks and ended by
  // a bare line feed; as it is read in binary, carriage returns in it would break the match.
  const std::string example = "    " + config.dropFileOpenPath + "\n    " + config.bbsName +
                              "\n    " + config.sysopFirstName + "\n    " + config.sysopLastName +
                              "\n";
  EXPECT_NE(guide.find(example), std::string::npos) << example;
}

}  // namespace
}  // namespace soe
