/*
 * Turns a reading place into the bytes of one slot and finds the newest valid place among a file's
 * bytes. Encoding writes the numbers, a checksum over them and the reply text, then the text;
 * decoding takes these apart in the same order and rejects a slot that fails a check. The disk is
 * left to the caller, who must write each slot at ReadingPlaceSlotOffset and raise the sequence by
 * one per write so that the slots alternate.
 */
#include "game/records/mail_progress.h"

#include <array>
#include <charconv>
#include <string_view>

namespace soe {
namespace {

constexpr std::string_view kTag = "SOEPLACE";

uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// "SOEPLACE sequence next target hold sizeBefore replyLength", without the
// checksum that follows it.
std::string NumbersLine(const ReadingPlace& place) {
  // Without a reply the defaults are written, and target 0 is what decoding takes for no reply.
  const PendingReply none;
  const PendingReply& reply = place.reply ? *place.reply : none;
  return std::string(kTag) + " " + std::to_string(place.sequence) + " " +
         std::to_string(place.next) + " " + std::to_string(reply.target) + " " +
         std::to_string(reply.hold) + " " + std::to_string(reply.sizeBefore) + " " +
         std::to_string(reply.text.size());
}

// Takes one space and the number after it off the front of `rest`. A failure may already have
// consumed the space, so the caller gives up on the slot.
template <typename T>
bool TakeNumber(std::string_view& rest, T& value) {
  if (rest.empty() || rest.front() != ' ') return false;
  rest.remove_prefix(1);
  const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc() || ptr == rest.data()) return false;
  rest.remove_prefix(static_cast<size_t>(ptr - rest.data()));
  return true;
}

std::optional<ReadingPlace> DecodeSlot(std::string_view slot) {
  const size_t lineEnd = slot.find('\n');
  if (lineEnd == std::string_view::npos || slot.substr(0, kTag.size()) != kTag) return std::nullopt;
  std::string_view rest = slot.substr(kTag.size(), lineEnd - kTag.size());
  ReadingPlace place;
  PendingReply reply;
  size_t length = 0;
  uint32_t crc = 0;
  if (!TakeNumber(rest, place.sequence) || !TakeNumber(rest, place.next) ||
      !TakeNumber(rest, reply.target) || !TakeNumber(rest, reply.hold) ||
      !TakeNumber(rest, reply.sizeBefore) || !TakeNumber(rest, length))
    return std::nullopt;
  // `rest` still points into `slot`, so this is the exact text that was summed, from the tag
  // through the reply length.
  const std::string_view numbers = slot.substr(0, static_cast<size_t>(rest.data() - slot.data()));
  if (!TakeNumber(rest, crc) || !rest.empty()) return std::nullopt;
  if (length > slot.size() - lineEnd - 1 || place.next < 0 || reply.sizeBefore < 0 ||
      reply.hold < 0 || reply.hold > 1)
    return std::nullopt;
  // Bytes beyond `length` are ignored, since a short slot written over a longer one can leave the
  // old tail behind.
  const std::string_view text = slot.substr(lineEnd + 1, length);
  if (Crc32(std::string(numbers) + std::string(text)) != crc) return std::nullopt;
  if (reply.target != 0) {
    reply.text = std::string(text);
    place.reply = std::move(reply);
  }
  return place;
}

}  // namespace

std::vector<uint8_t> EncodeReadingPlace(const ReadingPlace& place) {
  const std::string numbers = NumbersLine(place);
  const std::string text = place.reply ? place.reply->text : std::string();
  const std::string slot = numbers + " " + std::to_string(Crc32(numbers + text)) + "\n" + text;
  return {slot.begin(), slot.end()};
}

// Even sequences go to offset 0 and odd ones to 4096, so writing 7 leaves 6 intact.
int64_t ReadingPlaceSlotOffset(const ReadingPlace& place) {
  return static_cast<int64_t>(place.sequence % 2) * static_cast<int64_t>(kReadingPlaceSlotSize);
}

std::optional<ReadingPlace> DecodeReadingPlace(std::span<const uint8_t> file) {
  const std::string_view all(reinterpret_cast<const char*>(file.data()), file.size());
  std::optional<ReadingPlace> newest;
  for (size_t offset = 0; offset < 2 * kReadingPlaceSlotSize; offset += kReadingPlaceSlotSize) {
    // A file that ends within the first slot has no second one, and substr would throw for an
    // offset past the end.
    if (offset >= all.size()) break;
    const auto slot = DecodeSlot(all.substr(offset, kReadingPlaceSlotSize));
    // A slot is only valid where it was written.
    if (slot && ReadingPlaceSlotOffset(*slot) == static_cast<int64_t>(offset) &&
        (!newest || slot->sequence > newest->sequence))
      newest = slot;
  }
  return newest;
}

}  // namespace soe
