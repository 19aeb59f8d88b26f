// Runs every benchmark built beside it and gathers their figures into one
// table: printed, and written as Markdown with the machine it ran on.
// Usage: report [RESULTS_FILE]   (default: results.md in the current folder)

#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/report_line.h"

namespace {

namespace fs = std::filesystem;

// One table line with its values already formatted as text. The id is never printed from here; it
// only matches rows against kExpected.
struct Row {
  std::string id, figure, measured, baseline, ratio, goal, met;
};

// The figures the issues ask for, in the order the table shows them; one
// that no benchmark printed is shown as not measured.
constexpr const char* kExpected[] = {
    "idle_input_cpu",        "print_bytes_per_second",
    "login_last_record",     "login_last_record_quiet",
    "rankings_full_file",    "maintenance_pass",
    "soe_peak_memory",       "menu_redraw",
    "ranking_page",          "ranking_all_pages",
    "ranking_all_pages_cpu", "idle_callers_1",
    "idle_callers_16",       "idle_callers_64",
    "idle_callers_256",      "login_burst_median",
    "login_burst_p99",       "echo_p50_64",
    "echo_p99_64",
};

// Expected figures first, in their order, then any others as they came.
std::vector<Row> InTableOrder(const std::vector<Row>& rows) {
  std::vector<Row> ordered;
  for (const char* id : kExpected) {
    // Takes the first row with this id. A later row with the same id is left out, since the second
    // loop skips every expected id.
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == id; });
    // A missing figure shows its id in place of a title and counts as not met.
    ordered.push_back(found != rows.end() ? *found
                                          : Row{id, id, "not measured", "-", "-", "-", "no"});
  }
  for (const Row& row : rows) {
    if (std::find(std::begin(kExpected), std::end(kExpected), row.id) == std::end(kExpected))
      ordered.push_back(row);
  }
  return ordered;
}

// Empty fields between two tabs are kept, so positions hold, but an empty field after a final tab
// is not returned: "a\t\tb" gives three fields, "a\t" one.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

std::string Number(double value) {
  char text[32];
  // From a million up the value is written whole, as four significant digits would turn 1234567
  // into 1.235e+06. Smaller values keep four digits: 12.3456 becomes 12.35.
  if (value >= 1e6) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.4g", value);
  }
  return text;
}

// BENCH id figure value unit baseline ratio goal met
bool ParseFigure(const std::string& line, Row& row) {
  const std::vector<std::string> f = SplitTabs(line);
  // The tag and eight values must all be there. Anything else is ordinary output, and `row` is
  // left untouched for it.
  if (f.size() != 9 || f[0] != soe::bench::kLineTag) return false;
  row.id = f[1];
  row.figure = f[2];
  // std::stod throws on text that is not a number, so this relies on the numeric fields being
  // written as PrintFigure writes them.
  row.measured = Number(std::stod(f[3])) + " " + f[4];
  row.baseline = f[5];
  const double ratio = std::stod(f[6]);
  char text[32];
  // Two decimals would show a small ratio as 0.00x, so 0.00123 is given five and reads 0.00123x,
  // while 2.5 reads 2.50x.
  std::snprintf(text, sizeof text, ratio < 0.01 ? "%.5fx" : "%.2fx", ratio);
  row.ratio = text;
  row.goal = f[7].empty() ? "-" : f[7];
  row.met = f[8];
  return true;
}

// Runs one benchmark, echoing its own words as progress; its figure lines
// become rows. False when it did not end well.
bool RunBenchmark(const fs::path& program, std::vector<Row>& rows) {
  // std::endl flushes, so the name appears before the benchmark starts its work.
  std::cout << "== " << program.filename().string() << std::endl;
  // popen hands the text to a shell; the quotes keep a path with blanks in one word. Only standard
  // output comes through the pipe.
  FILE* out = popen(("'" + program.string() + "'").c_str(), "r");
  if (out == nullptr) return false;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
    std::string line(buffer);
    // Without this the newline would stay in the last field and break the table line that shows
    // it.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    Row row;
    if (ParseFigure(line, row)) {
      rows.push_back(row);
    } else {
      std::cout << "   " << line << std::endl;
    }
  }
  // pclose waits for the program and returns its status. Death by a signal counts as failure, like
  // a non-zero exit code; rows already read stay in `rows`.
  const int status = pclose(out);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Table(const std::vector<Row>& rows) {
  // The headings go in as the first row, so they count towards the column widths like any other.
  const std::vector<Row> all = [&] {
    std::vector<Row> r{{"", "Figure", "Measured", "Baseline", "Ratio", "Goal", "Met"}};
    r.insert(r.end(), rows.begin(), rows.end());
    return r;
  }();
  auto cells = [](const Row& r) {
    return std::vector<std::string>{r.figure, r.measured, r.baseline, r.ratio, r.goal, r.met};
  };
  // One width for each of the six texts that `cells` returns; a new column must be added in both
  // places and in the heading row.
  std::vector<size_t> width(6, 0);
  for (const Row& r : all) {
    const auto c = cells(r);
    for (size_t i = 0; i < c.size(); ++i) width[i] = std::max(width[i], c[i].size());
  }
  // Pads each cell to its column: "0.25x" in a column 8 wide gets three blanks. No cell may be
  // longer than its width, or the subtraction would wrap.
  auto line = [&](const std::vector<std::string>& c) {
    std::string text = "|";
    for (size_t i = 0; i < c.size(); ++i)
      text += " " + c[i] + std::string(width[i] - c[i].size(), ' ') + " |";
    return text + "\n";
  };
  std::string text = line(cells(all[0]));
  std::vector<std::string> rule;
  // Markdown needs this line of dashes under the headings to read the text as a table.
  for (size_t w : width) rule.push_back(std::string(w, '-'));
  text += line(rule);
  for (size_t i = 1; i < all.size(); ++i) text += line(cells(all[i]));
  return text;
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // rfind with position 0 looks only at the start of the line. The first match is enough, as the
    // entry is repeated for each processor; a system without it gets the fallback text.
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      // Skips the colon and the blank after it, so the name begins at its first letter.
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown processor";
}

std::string Machine() {
  utsname system{};
  uname(&system);
  std::ostringstream text;
  text << std::thread::hardware_concurrency() << " cores (" << CpuModel() << "), " << system.sysname
       << " " << system.release << " " << system.machine;
  return text.str();
}

// Other work on the machine slows the timed figures: say how busy it was.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string oneMinute;
  in >> oneMinute;
  return oneMinute.empty() ? "unknown" : oneMinute;
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path results = argc > 1 ? fs::path(argv[1]) : fs::path("results.md");
  // The link names the running executable, so the benchmarks are found from whatever folder this
  // is started in, while a relative results path still follows the current folder.
  const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(here)) {
    const std::string name = entry.path().filename().string();
    // The prefix also keeps a program named report from starting itself.
    if (name.rfind("bench_", 0) == 0 && access(entry.path().c_str(), X_OK) == 0)
      programs.push_back(entry.path());
  }
  // A directory is listed in no set order; sorting gives every run the same sequence.
  std::sort(programs.begin(), programs.end());

  // Read before the first benchmark, because the benchmarks raise the load themselves.
  const std::string loadBefore = LoadAverage();
  std::vector<Row> rows;
  std::vector<std::string> failed;
  for (const fs::path& program : programs) {
    // A failed benchmark does not stop the others; its name is kept for the note under the table
    // and for the exit code.
    if (!RunBenchmark(program, rows)) failed.push_back(program.filename().string());
  }

  std::ostringstream report;
  // Built in memory, so the screen and the file get the same text. The second LoadAverage call
  // runs here, after the last benchmark.
  report << "# Benchmark results\n\n"
         << "Measured by `make bench` on " << UtcNow() << ", on " << Machine() << "; load average "
         << loadBefore << " when it began and " << LoadAverage() << " when it ended.\n\n"
         << Table(InTableOrder(rows)) << "\n"
         << "Ratio: the measured figure over its baseline. The player-file times are\n"
         << "the fastest of 15 runs over a 32767-record player.dat in the page cache;\n"
         << "idle CPU is one 30-second wait on the real clock; peak memory is soe's\n"
         << "own, for a whole session that logs in the caller in the last record.\n"
         << "The whole-soe figures run real soe processes, each with its caller on a\n"
         << "DOOR32.SYS socket (a UNIX socket pair), on a full player file: times are\n"
         << "medians of key to prompt, against a process that answers each key with\n"
         << "the same bytes in one write, each door turn followed by one of its (200\n"
         << "menu redraws, every ranking page); idle CPU is the scheduler's run time of all\n"
         << "nodes over 10 seconds at the main menu; log-in is from the door's start\n"
         << "to the main menu's prompt (the opening screen's pause included).\n";
  for (const std::string& name : failed)
    report << "\n" << name << " did not finish: its figures are missing.\n";

  std::cout << "\n" << report.str();
  std::ofstream out(results);
  out << report.str();
  // Closing writes out what is still buffered, so a full disk may only show now; the stream is
  // tested after this for that reason.
  out.close();
  if (!out) {
    std::cerr << "could not write " << results << "\n";
    return 1;
  }
  std::cout << "\nwritten to " << results.string() << "\n";
  // The exit code is also 1 when a benchmark failed, even though the table was written.
  return failed.empty() ? 0 : 1;
}
