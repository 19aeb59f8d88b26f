// render_screen: shows a screen file as the local screen would show it,
// as text on a UTF-8 terminal, so a developer can look at the art without
// a BBS. With --overlays the places where the game prints and asks are
// marked: '.' on a blank overlay cell, '!' where the art is in the way.
// With --fill each place shows, in yellow, what the game puts there, to
// judge a screen as a caller sees it in play.
//
//   render_screen [--overlays | --fill] [--colour] assets/ANSI/main.ans ...

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/local_screen.h"
#include "tests/game/screen_overlays.h"

namespace {

using soe::screens::OverlayRegion;

constexpr unsigned char kEndOfFile = 26;
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Options {
  bool overlays = false;
  bool fill = false;
  bool colour = false;
  std::vector<std::string> files;
};

std::optional<Options> ParseArgs(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--overlays") {
      options.overlays = true;
    } else if (arg == "--fill") {
      options.fill = true;
    } else if (arg == "--colour" || arg == "--color") {
      options.colour = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return std::nullopt;
    } else {
      options.files.push_back(arg);
    }
  }
  if (options.files.empty()) return std::nullopt;
  return options;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The display leaves out a screen file's final end-of-file byte.
std::string_view WithoutEndOfFile(const std::string& bytes) {
  std::string_view view = bytes;
  if (!view.empty() && static_cast<unsigned char>(view.back()) == kEndOfFile) view.remove_suffix(1);
  return view;
}

std::span<const OverlayRegion> OverlaysFor(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  for (const auto& layout : soe::screens::kScreenLayouts) {
    if (layout.file == name) return layout.overlays;
  }
  return {};
}

bool InOverlay(std::span<const OverlayRegion> regions, int row, int col) {
  return std::any_of(regions.begin(), regions.end(), [&](const OverlayRegion& r) {
    return r.row == row && col >= r.col && col < r.col + r.width;
  });
}

// Puts each region's description where the game would print.
void FillOverlays(soe::LocalScreen& screen, std::span<const OverlayRegion> regions) {
  const soe::Attribute yellow{14, 0, false};
  for (const auto& r : regions) {
    std::string text(r.what.substr(0, static_cast<size_t>(r.width)));
    text.resize(static_cast<size_t>(r.width), '_');
    screen.PutText(r.row, r.col, text, yellow);
  }
}

std::string Sgr(const soe::Attribute& attr, bool marked) {
  const int bg = marked ? 5 : attr.bg;
  return "\x1b[0;" + std::string(attr.fg >= 8 ? "1;" : "") +
         std::to_string(30 + kPcToAnsi[attr.fg & 7]) + ";" +
         std::to_string(40 + kPcToAnsi[bg & 7]) + "m";
}

std::string RenderRow(const soe::LocalScreen& screen, int row,
                      std::span<const OverlayRegion> regions, const Options& options) {
  std::string line;
  for (int col = 1; col <= soe::kScreenCols; ++col) {
    const soe::Cell& cell = screen.At(row, col);
    const bool marked = options.overlays && InOverlay(regions, row, col);
    if (options.colour) line += Sgr(cell.attr, marked);
    if (marked && !options.colour) {
      line += cell.ch == ' ' ? "." : "!";
    } else {
      soe::AppendUtf8ForCp437(line, cell.ch);
    }
  }
  if (options.colour) line += "\x1b[0m";
  return line;
}

void PrintScreen(const std::string& path, const soe::LocalScreen& screen, const Options& options) {
  const auto regions = OverlaysFor(path);
  std::cout << path << "\n   ";
  for (int col = 1; col <= soe::kScreenCols; ++col)
    std::cout << (col % 10 == 0 ? char('0' + col / 10 % 10) : ' ');
  std::cout << "\n   ";
  for (int col = 1; col <= soe::kScreenCols; ++col) std::cout << char('0' + col % 10);
  std::cout << "\n";
  for (int row = 1; row <= soe::kScreenRows; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d ", row);
    std::cout << number << RenderRow(screen, row, regions, options) << "\n";
  }
  if (options.overlays) {
    for (const auto& r : regions) {
      std::cout << "  row " << r.row << ", columns " << r.col << "-" << r.col + r.width - 1 << ": "
                << r.what << "\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseArgs(argc, argv);
  if (!options) {
    std::cerr << "usage: render_screen [--overlays | --fill] [--colour] SCREEN.ans...\n";
    return 2;
  }
  int status = 0;
  for (const auto& path : options->files) {
    const auto bytes = ReadFile(path);
    if (!bytes) {
      std::cerr << path << ": cannot be read\n";
      status = 1;
      continue;
    }
    soe::LocalScreen screen;
    // As while a screen file is shown: the whole screen scrolls.
    screen.SetWindow(1, soe::kScreenRows);
    screen.Write(WithoutEndOfFile(*bytes));
    if (options->fill) FillOverlays(screen, OverlaysFor(path));
    PrintScreen(path, screen, *options);
  }
  return status;
}
