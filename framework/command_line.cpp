#include "framework/command_line.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "dropfiles/conversions.h"

namespace soe {
namespace {

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The leading digits of `text` as a number (0 when there are none), capped
// so that a silly value cannot overflow.
int LeadingNumber(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = std::min(value * 10 + (c - '0'), 9999);
  }
  return value;
}

// "/5", "/10": the interrupt line. Two digits at most, as the switch has
// always been read.
bool IsIrqSwitch(const std::string& word) {
  return word.size() >= 2 && word.size() <= 3 && word[0] == '/' && AllDigits(word.substr(1));
}

// "%IRQ%", and the forms "/%IRQ%" and "*%IRQ%" BBS set-ups write.
bool IsIrqPlaceholder(const std::string& word) {
  return word == "%IRQ%" || word == "/%IRQ%" || word == "*%IRQ%";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, const Environment& environment) {
  CommandLine line;
  if (args.empty()) return line;
  line.configPath = Trim(args.front());
  if (Upper(line.configPath) == "LOCAL") line.localRun = true;

  std::vector<std::string> switches;
  for (size_t i = 1; i < args.size(); ++i)
    for (auto& word : SplitWords(args[i])) switches.push_back(Upper(word));

  bool irqFromEnvironment = false;
  for (const auto& word : switches) {
    if (word == "LOCAL")
      line.localRun = true;
    else if (word == "/FD")
      line.fossil = true;
    else if (IsIrqSwitch(word))
      line.irqNumber = LeadingNumber(std::string_view(word).substr(1));
    else if (IsIrqPlaceholder(word))
      irqFromEnvironment = true;
  }
  if (irqFromEnvironment) line.irqNumber = LeadingNumber(environment.Get("IRQ").value_or(""));
  return line;
}

}  // namespace soe
