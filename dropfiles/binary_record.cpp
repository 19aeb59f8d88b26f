/*
 * Reads and writes single fields of a fixed-size record by passing each call to the little-endian
 * codec, narrowing wide values to the field before they are stored.
 */
#include "dropfiles/binary_record.h"

#include "dropfiles/conversions.h"
#include "platform/little_endian.h"

namespace soe {

uint8_t GetByte(RecordView record, size_t offset) { return le::Byte(record, offset); }

int16_t GetInt16(RecordView record, size_t offset) { return le::Int16(record, offset); }

int32_t GetInt32(RecordView record, size_t offset) { return le::Int32(record, offset); }

std::string GetText(RecordView record, size_t offset, size_t length) {
  return std::string(le::Text(record, offset, length));
}

// Takes a wide value so that the clamp sees it before it is narrowed: 300 is stored as 255 and -1
// as 0.
void PutByte(RecordBytes record, size_t offset, long long value) {
  le::PutByte(record, offset, ClampTo<uint8_t>(value));
}

void PutInt16(RecordBytes record, size_t offset, long long value) {
  le::PutInt16(record, offset, ClampTo<int16_t>(value));
}

void PutInt32(RecordBytes record, size_t offset, long long value) {
  le::PutInt32(record, offset, ClampTo<int32_t>(value));
}

void PutLow16(RecordBytes record, size_t offset, long long value) {
  // Masks instead of clamping: 40000 is stored unchanged, where PutInt16 would store 32767, and
  // 65537 wraps to 1.
  le::PutUnsigned(record, offset, 2, static_cast<uint16_t>(value & 0xFFFF));
}

void PutText(RecordBytes record, size_t offset, size_t length, std::string_view text) {
  le::PutText(record, offset, length, text);
}

}  // namespace soe
