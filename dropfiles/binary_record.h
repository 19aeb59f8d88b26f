#pragma once
// Fields of the PCBoard family's fixed binary records, over the
// little-endian codec of platform/little_endian.h. Reads past the end of a
// record give blanks or 0; writes never grow the record, and a value that
// does not fit its field is clamped to the field's range (a level of -1
// must not become 255).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace soe {

using RecordView = std::span<const uint8_t>;
using RecordBytes = std::span<uint8_t>;

uint8_t GetByte(RecordView record, size_t offset);
int16_t GetInt16(RecordView record, size_t offset);
int32_t GetInt32(RecordView record, size_t offset);
// `length` bytes as characters; missing bytes are left out.
std::string GetText(RecordView record, size_t offset, size_t length);

void PutByte(RecordBytes record, size_t offset, long long value);
void PutInt16(RecordBytes record, size_t offset, long long value);
void PutInt32(RecordBytes record, size_t offset, long long value);
// The low 16 bits, for fields that are unsigned counters (day numbers).
void PutLow16(RecordBytes record, size_t offset, long long value);
// Filled from the left, padded with blanks, cut when longer.
void PutText(RecordBytes record, size_t offset, size_t length, std::string_view text);

}  // namespace soe
