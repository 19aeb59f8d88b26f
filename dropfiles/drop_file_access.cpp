/*
 * Carries bytes between the BBS's files and the readers and writers. Reading comes in two kinds:
 * ReadDropFileBytes shows an error screen and reports one fixed error, while ReadBbsFile keeps the
 * system's error number and changes only the location. RecordOf cuts one record out of bytes
 * already read. Writing either changes one record inside a shared file or builds the new content
 * and swaps the whole file.
 */
#include "dropfiles/drop_file_access.h"

#include "platform/run_time_error.h"
#include "platform/shared_file.h"

namespace soe {

std::filesystem::path FindBbsFile(std::string_view path) {
  return ResolveCaseInsensitive(std::filesystem::path(path));
}

// A `count` longer than the path leaves nothing of it, so the result is `tail` alone. With count 3
// and tail "DAT", "PCBOARD.SYS" becomes "PCBOARD.DAT".
std::string ReplaceTail(std::string_view path, size_t count, std::string_view tail) {
  const size_t keep = path.size() > count ? path.size() - count : 0;
  return std::string(path.substr(0, keep)) + std::string(tail);
}

std::vector<uint8_t> ReadBbsFile(const std::filesystem::path& path, int location) {
  try {
    return ReadWholeFile(path, Links::kFollow);
  } catch (const RunTimeError& e) {
    throw RunTimeError(e.number(), location, e.what());
  }
}

std::vector<uint8_t> ReadDropFileBytes(const std::filesystem::path& path, int location,
                                       DropFileContext& context) {
  try {
    return ReadWholeFile(path, Links::kFollow);
  } catch (const RunTimeError&) {
    if (context.showReadError) context.showReadError(kReadErrorText);
    // Whatever number the read raised, the caller sees kFileNotFound.
    throw RunTimeError(err::kFileNotFound, location, path.string());
  }
}

TextDropFile ReadTextDropFile(const std::filesystem::path& path, size_t maxLines, int location,
                              DropFileContext& context) {
  return SplitDropFileLines(ReadDropFileBytes(path, location, context), maxLines);
}

std::vector<uint8_t> RecordOf(std::span<const uint8_t> file, long long number, size_t size,
                              int location) {
  // `size` must not be zero. In a file of 1000 bytes with 400-byte records, 1 and 2 are whole, 3
  // is cut short and gives kInputPastEnd, and 4 gives kBadRecordNumber.
  const auto records = static_cast<long long>(file.size() / size);
  const bool partial = file.size() % size != 0;
  if (number < 1 || number > records + (partial ? 1 : 0)) {
    throw RunTimeError(err::kBadRecordNumber, location, "record " + std::to_string(number));
  }
  if (number > records) {
    throw RunTimeError(err::kInputPastEnd, location, "record " + std::to_string(number));
  }
  const auto start = file.begin() + static_cast<std::ptrdiff_t>((number - 1) * size);
  return std::vector<uint8_t>(start, start + static_cast<std::ptrdiff_t>(size));
}

void ReplaceBbsFile(const std::filesystem::path& path, std::span<const uint8_t> content) {
  // A linked drop file is replaced where the link points, so the BBS reads
  // the door's changes through its link and the link itself stays.
  ReplaceFileContents(ResolveLinks(path), content);
}

void WriteRecordInPlace(const std::filesystem::path& path, long long number,
                        std::span<const uint8_t> record, int location, Clock& clock) {
  try {
    // The ShareRetry argument selects the platform's overload rather than this function.
    soe::WriteRecordInPlace(path, number, record, ShareRetry{}, clock);
  } catch (const RunTimeError& e) {
    throw RunTimeError(e.number(), location, e.what());
  }
}

void ReplaceRecord(const std::filesystem::path& path, long long number,
                   std::span<const uint8_t> record, int location) {
  std::vector<uint8_t> file = ReadBbsFile(path, location);
  const size_t size = record.size();
  // The zero test must come before the division. Rounding down puts a cut-short last record out of
  // range, so the copy below stays inside the file.
  if (number < 1 || size == 0 || static_cast<unsigned long long>(number) > file.size() / size) {
    throw RunTimeError(err::kBadRecordNumber, location, "record " + std::to_string(number));
  }
  std::copy(record.begin(), record.end(),
            file.begin() + static_cast<std::ptrdiff_t>((number - 1) * size));
  ReplaceBbsFile(path, file);
}

}  // namespace soe
