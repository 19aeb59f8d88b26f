#pragma once
// A LocalScreen whose changes wait: bytes and direct operations are kept
// in order and applied when anything looks at the screen, or when Apply is
// called. The door queues a whole screen for the caller, sends it, and
// only then pays for interpreting it locally, so the caller does not wait
// for the sysop's copy.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_screen.h"

namespace soe {

class DeferredScreen {
 public:
  // Changes, kept until the screen is looked at (see LocalScreen).
  void Write(std::string_view bytes);
  void PutGlyph(unsigned char ch);
  void SetCursor(int row, int col);
  void SetCursorVisible(bool visible);
  void SetWindow(int top, int bottom);
  void SetAttribute(Attribute attr);
  void Clear(Attribute attr);
  void ClearWindow(Attribute attr);
  void PutText(int row, int col, std::string_view text, Attribute attr);
  void PutCell(int row, int col, Cell cell);

  // Applies every change kept so far.
  void Apply() const;
  bool Pending() const { return !changes_.empty(); }
  // Bytes of writes and texts kept, at most a little over 64 KB.
  size_t PendingBytes() const { return bytes_.size(); }

  // Every look sees all changes made before it.
  const LocalScreen& Settled() const {
    Apply();
    return screen_;
  }
  operator const LocalScreen&() const { return Settled(); }
  int CursorRow() const { return Settled().CursorRow(); }
  int CursorCol() const { return Settled().CursorCol(); }
  bool CursorVisible() const { return Settled().CursorVisible(); }
  int WindowBottom() const { return Settled().WindowBottom(); }
  Attribute CurrentAttribute() const { return Settled().CurrentAttribute(); }
  const Cell& At(int row, int col) const { return Settled().At(row, col); }
  const ScreenCells& Cells() const { return Settled().Cells(); }
  std::string RowText(int row) const { return Settled().RowText(row); }
  uint64_t Generation() const { return Settled().Generation(); }

 private:
  enum class Kind : uint8_t {
    kWrite,
    kGlyph,
    kCursor,
    kCursorVisible,
    kWindow,
    kAttribute,
    kClear,
    kClearWindow,
    kText,
    kCell,
  };
  // One change: its numbers, its cell or attribute, and for bytes or
  // text where they stand in `bytes_`.
  struct Change {
    Kind kind;
    int first = 0;
    int second = 0;
    Cell cell{};
    size_t offset = 0;
    size_t length = 0;
  };
  void Keep(const Change& change);
  void ApplyOne(const Change& change, std::string_view bytes) const;

  // A long display with no wait between is applied as it goes, so what
  // is kept stays small.
  static constexpr size_t kMaxPendingBytes = 64 * 1024;
  static constexpr size_t kMaxPendingChanges = 4096;

  mutable LocalScreen screen_;
  mutable std::vector<Change> changes_;
  mutable std::string bytes_;
};

}  // namespace soe
