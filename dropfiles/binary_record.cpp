#include "dropfiles/binary_record.h"

#include <algorithm>

#include "dropfiles/conversions.h"

namespace soe {

namespace {

uint32_t GetLittleEndian(RecordView record, size_t offset, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    value |= static_cast<uint32_t>(GetByte(record, offset + i)) << (8 * i);
  }
  return value;
}

void PutLittleEndian(RecordBytes record, size_t offset, size_t width, uint32_t value) {
  for (size_t i = 0; i < width; ++i) {
    if (offset + i < record.size()) record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

}  // namespace

uint8_t GetByte(RecordView record, size_t offset) {
  return offset < record.size() ? record[offset] : 0;
}

int16_t GetInt16(RecordView record, size_t offset) {
  return static_cast<int16_t>(GetLittleEndian(record, offset, 2));
}

int32_t GetInt32(RecordView record, size_t offset) {
  return static_cast<int32_t>(GetLittleEndian(record, offset, 4));
}

std::string GetText(RecordView record, size_t offset, size_t length) {
  if (offset >= record.size()) return {};
  const size_t count = std::min(length, record.size() - offset);
  return std::string(record.begin() + static_cast<std::ptrdiff_t>(offset),
                     record.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

void PutByte(RecordBytes record, size_t offset, long long value) {
  PutLittleEndian(record, offset, 1, ClampTo<uint8_t>(value));
}

void PutInt16(RecordBytes record, size_t offset, long long value) {
  PutLittleEndian(record, offset, 2, static_cast<uint16_t>(ClampTo<int16_t>(value)));
}

void PutInt32(RecordBytes record, size_t offset, long long value) {
  PutLittleEndian(record, offset, 4, static_cast<uint32_t>(ClampTo<int32_t>(value)));
}

void PutLow16(RecordBytes record, size_t offset, long long value) {
  PutLittleEndian(record, offset, 2, static_cast<uint16_t>(value & 0xFFFF));
}

void PutText(RecordBytes record, size_t offset, size_t length, std::string_view text) {
  for (size_t i = 0; i < length; ++i) {
    PutLittleEndian(record, offset + i, 1, i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
  }
}

}  // namespace soe
