// The game's stored forms read from arbitrary bytes, as a damaged or
// foreign "player.dat", mailbox or "player.jnl" would give them. Input:
// byte 0 picks a 129-byte player record (even), a journal (3 modulo 4), a
// journal whose checksum is added to it (5 modulo 8: random bytes would
// almost never carry the right one, and a local user can write a journal
// that does), or mailbox text (other odd values); the rest is the bytes.
// Checked: no
// crash or undefined behaviour; a record decoded and encoded again is
// stable, and the in-place view reads the fields the decoder reads; a
// mailbox's messages, written back, read as the same messages, all whole;
// a journal that decodes encodes again to one that decodes alike and names
// only the game's own files.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "game/records/change_journal.h"
#include "game/records/mailbox.h"
#include "game/records/player_record.h"

namespace {

using soe::fuzz::Require;

void CheckPlayerRecord(std::span<const uint8_t> bytes) {
  soe::PlayerRecordBytes stored{};
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = i < bytes.size() ? bytes[i] : ' ';

  const soe::PlayerRecord decoded = soe::PlayerRecord::Decode(stored);
  const soe::PlayerRecordBytes encoded = decoded.Encode();
  Require(soe::PlayerRecord::Decode(encoded).Encode() == encoded, "a record re-encodes the same");

  const soe::PlayerRecordView view(stored);
  Require(view.PlayerNumber() == decoded.PlayerNumber, "the view's player number");
  Require(view.Experience() == decoded.Experience, "the view's experience");
  Require(view.Level() == decoded.Level, "the view's level");
  Require(view.Dead() == decoded.Dead, "the view's dead flag");
  Require(view.Online() == decoded.Online, "the view's online flag");
  Require(soe::TrimTrailingBlanks(view.UserNameField()) == decoded.UserName, "the view's name");
  Require(soe::TrimTrailingBlanks(view.AliasField()) == decoded.Alias, "the view's alias");
}

void CheckMailbox(std::string_view text) {
  const soe::ParsedMailbox parsed = soe::ParseMailbox(text);
  std::string written;
  for (const soe::MailMessage& message : parsed.messages) written += message.Encode();
  const soe::ParsedMailbox again = soe::ParseMailbox(written);
  Require(!again.lastIncomplete, "written messages are whole");
  Require(again.messages.size() == parsed.messages.size(), "no message comes or goes");
  for (size_t i = 0; i < again.messages.size(); ++i) {
    Require(again.messages[i].lines == parsed.messages[i].lines, "a message reads back the same");
  }
}

void CheckJournal(std::span<const uint8_t> bytes) {
  soe::ChangeSet changes;
  if (!soe::DecodeJournal(bytes, changes)) return;
  for (const auto& e : changes.Entries())
    for (const auto& part : e.file) Require(part != "..", "a journal names no way out");
  soe::ChangeSet again;
  Require(soe::DecodeJournal(soe::EncodeJournal(changes), again), "a journal re-encodes");
  Require(again.Entries().size() == changes.Entries().size(), "no entry comes or goes");
  for (size_t i = 0; i < again.Entries().size(); ++i) {
    const auto &a = again.Entries()[i], &b = changes.Entries()[i];
    Require(a.kind == b.kind && a.number == b.number && a.file == b.file && a.bytes == b.bytes &&
                a.lengthBefore == b.lengthBefore && a.length == b.length &&
                a.checksum == b.checksum,
            "an entry reads back the same");
  }
}

// The bytes closed with their own checksum, as a whole journal is.
std::vector<uint8_t> Sealed(std::span<const uint8_t> body) {
  std::vector<uint8_t> sealed(body.begin(), body.end());
  const uint32_t checksum = soe::ChecksumOf(body);
  for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<uint8_t>(checksum >> (8 * i)));
  return sealed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckPlayerRecord(rest);
  } else if (data[0] % 4 == 3) {
    CheckJournal(rest);
  } else if (data[0] % 8 == 5) {
    CheckJournal(Sealed(rest));
  } else {
    CheckMailbox(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  }
  return 0;
}
