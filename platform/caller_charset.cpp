/*
 * Turns the sysop's environment setting into a character set and wraps the caller link in a
 * translator when that set is UTF-8.
 */
#include "platform/caller_charset.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/utf8_caller_link.h"

namespace soe {
namespace {

std::string TrimmedLower(std::string text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // " UTF8 " has its first non-blank at 1 and its last at 4, so 4 characters are kept.
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

CallerCharset CallerCharsetFrom(const Environment& environment) {
  const std::string value = TrimmedLower(environment.Get("SOE_CHARSET").value_or(""));
  return value == "utf8" || value == "utf-8" ? CallerCharset::kUtf8 : CallerCharset::kCp437;
}

std::unique_ptr<CallerLink> LinkForCharset(std::unique_ptr<CallerLink> link,
                                           CallerCharset charset) {
  // Null is returned here so that the translator is never built around a missing link.
  if (link == nullptr || charset == CallerCharset::kCp437) return link;
  return std::make_unique<Utf8CallerLink>(std::move(link));
}

}  // namespace soe
