#pragma once
// The reading place, MAIL/m<number>.pos: how far a player's reading copy
// has been read, and the reply that is on its way, if any. Written in
// place and synced after each message, so reading one message never
// rewrites what is left of the copy.
//
// The file holds two slots at fixed offsets, written in turn; each is one
// line of numbers ending with a checksum, followed by the reply's bytes.
// A slot torn by a crash fails its checksum and the other one, the place
// before it, holds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace soe {

// A reply that was decided on: message `text` for player `target`, whose
// mailbox (held by the second name number `hold`, 0 or 1,
// game/records/mailbox.h) was `sizeBefore` bytes long, under its lock,
// just before the reply was appended.
struct PendingReply {
  int target = 0;
  int hold = 0;
  int64_t sizeBefore = 0;
  std::string text;
  bool operator==(const PendingReply&) const = default;
};

struct ReadingPlace {
  uint32_t sequence = 0;  // which write this was; the higher slot wins
  int64_t next = 0;       // offset of the first message not yet handled
  std::optional<PendingReply> reply;
  bool operator==(const ReadingPlace&) const = default;
};

inline constexpr size_t kReadingPlaceSlotSize = 4096;
// Room in a slot for the reply's bytes, after the line of numbers.
inline constexpr size_t kPendingReplyMaxBytes = kReadingPlaceSlotSize - 128;

// The bytes of `place` for its slot (sequence % 2), at offset
// ReadingPlaceSlotOffset(place).
std::vector<uint8_t> EncodeReadingPlace(const ReadingPlace& place);
int64_t ReadingPlaceSlotOffset(const ReadingPlace& place);

// The newest whole slot of the file's bytes; nothing when neither is.
std::optional<ReadingPlace> DecodeReadingPlace(std::span<const uint8_t> file);

}  // namespace soe
