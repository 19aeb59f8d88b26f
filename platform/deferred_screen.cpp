/*
 * Records drawing calls in a list and replays them in order on the real screen when Apply runs.
 * Text is kept in one shared byte buffer, and a change refers to its part by offset and length.
 * Reaching past either pending limit applies everything at once, which bounds the memory held.
 * Since cursor, colour and window affect later writes, the order of the list must be kept.
 */
#include "platform/deferred_screen.h"

namespace soe {

void DeferredScreen::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  // Bytes written one piece after another are one change.
  if (!changes_.empty() && changes_.back().kind == Kind::kWrite &&
      changes_.back().offset + changes_.back().length == bytes_.size()) {
    // Write("ab") then Write("cd") leaves one change with offset 0 and length 4. A cursor move
    // between them would make the second a change of its own, with offset 2 and length 2.
    bytes_.append(bytes);
    changes_.back().length += bytes.size();
    // This path bypasses Keep, so it checks the byte limit itself. The number of changes has not
    // grown.
    if (bytes_.size() > kMaxPendingBytes) Apply();
    return;
  }
  // An offset rather than a view, because a later append may move the buffer. It must be taken
  // before the append.
  const size_t offset = bytes_.size();
  bytes_.append(bytes);
  Keep(Change{.kind = Kind::kWrite, .offset = offset, .length = bytes.size()});
}

void DeferredScreen::PutGlyph(unsigned char ch) { Keep(Change{.kind = Kind::kGlyph, .first = ch}); }

void DeferredScreen::SetCursor(int row, int col) {
  Keep(Change{.kind = Kind::kCursor, .first = row, .second = col});
}

void DeferredScreen::SetCursorVisible(bool visible) {
  Keep(Change{.kind = Kind::kCursorVisible, .first = visible ? 1 : 0});
}

void DeferredScreen::SetWindow(int top, int bottom) {
  Keep(Change{.kind = Kind::kWindow, .first = top, .second = bottom});
}

void DeferredScreen::SetAttribute(Attribute attr) {
  // The blank only fills the cell; the replay reads just the attribute.
  Keep(Change{.kind = Kind::kAttribute, .cell = Cell{' ', attr}});
}

void DeferredScreen::Clear(Attribute attr) {
  Keep(Change{.kind = Kind::kClear, .cell = Cell{' ', attr}});
}

void DeferredScreen::ClearWindow(Attribute attr) {
  Keep(Change{.kind = Kind::kClearWindow, .cell = Cell{' ', attr}});
}

void DeferredScreen::PutText(int row, int col, std::string_view text, Attribute attr) {
  const size_t offset = bytes_.size();
  bytes_.append(text);
  Keep(Change{.kind = Kind::kText,
              .first = row,
              .second = col,
              .cell = Cell{' ', attr},
              .offset = offset,
              .length = text.size()});
}

void DeferredScreen::PutCell(int row, int col, Cell cell) {
  Keep(Change{.kind = Kind::kCell, .first = row, .second = col, .cell = cell});
}

void DeferredScreen::Keep(const Change& change) {
  changes_.push_back(change);
  // Checked after the change is added, so the newest one is applied with the rest and none is left
  // behind.
  if (bytes_.size() > kMaxPendingBytes || changes_.size() > kMaxPendingChanges) Apply();
}

// Const although it empties the buffers: callers with a const object can bring the real screen up
// to date.
void DeferredScreen::Apply() const {
  if (changes_.empty()) return;
  const std::string_view bytes = bytes_;
  for (const Change& change : changes_) ApplyOne(change, bytes);
  // Both are emptied together, since the offsets mean nothing without their bytes. The next write
  // starts again at offset 0.
  changes_.clear();
  bytes_.clear();  // the capacity stays for the next screen
}

// `first` and `second` change meaning with the kind: row and column, top and bottom, a glyph byte,
// or 1 and 0 for visibility. A new kind needs its case here to match how it was recorded.
void DeferredScreen::ApplyOne(const Change& change, std::string_view bytes) const {
  switch (change.kind) {
    case Kind::kWrite:
      screen_.Write(bytes.substr(change.offset, change.length));
      break;
    case Kind::kGlyph:
      screen_.PutGlyph(static_cast<unsigned char>(change.first));
      break;
    case Kind::kCursor:
      screen_.SetCursor(change.first, change.second);
      break;
    case Kind::kCursorVisible:
      screen_.SetCursorVisible(change.first != 0);
      break;
    case Kind::kWindow:
      screen_.SetWindow(change.first, change.second);
      break;
    case Kind::kAttribute:
      screen_.SetAttribute(change.cell.attr);
      break;
    case Kind::kClear:
      screen_.Clear(change.cell.attr);
      break;
    case Kind::kClearWindow:
      screen_.ClearWindow(change.cell.attr);
      break;
    case Kind::kText:
      screen_.PutText(change.first, change.second, bytes.substr(change.offset, change.length),
                      change.cell.attr);
      break;
    case Kind::kCell:
      screen_.PutCell(change.first, change.second, change.cell);
      break;
  }
}

}  // namespace soe
