/*
 * Carries out one /L, /E or /W command line and writes plain lines to the output stream.
 * RunEditorCommand picks the branch by the first argument; a helper that cannot go on throws
 * Refused, which is caught there alone and becomes one line on the error stream and status 2. A
 * typed name passes through KeyFor to become a PlayerKey before a record is shown, changed or
 * retired, and text from the player records passes through Shown before it is printed.
 */
#include "maint/editor_command.h"

#include <algorithm>
#include <charconv>
#include <iomanip>
#include <variant>

#include "maint/player_editor.h"
#include "maint/who_is_playing.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace soe {

namespace {

// A refusal: one line on standard error, and nothing written.
struct Refused {
  // Holds the reason alone; RunEditorCommand puts "soemaint: " before it and the line end after
  // it.
  std::string line;
};

// Text from the player file as the sysop's UTF-8 terminal shows it: every
// byte a glyph, so that a caller's name can hold no terminal control.
std::string Shown(std::string_view cp437) { return Cp437ToUtf8(cp437); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Joined from the table itself, so the refusal of an unknown field lists what EditableFields()
// holds, in its order.
std::string FieldNames() {
  std::string names;
  for (const EditableField& field : EditableFields()) {
    if (!names.empty()) names += ", ";
    names += field.name;
  }
  return names;
}

// "#12": player number 12, whatever its alias holds.
std::optional<int16_t> NumberOf(std::string_view typed) {
  // '#' and one to five characters, enough for 32767. Whatever fails here or below is taken as an
  // alias instead, not refused.
  if (typed.size() < 2 || typed.size() > 6 || typed.front() != '#') return std::nullopt;
  int number = 0;
  const char* end = typed.data() + typed.size();
  const auto [ptr, err] = std::from_chars(typed.data() + 1, end, number);
  // from_chars stops at the first character that is no digit, so "#12a" is caught by ptr != end;
  // "#-5" and "#0" fail the lower bound and "#32768" the upper one, which keeps the cast below
  // exact.
  if (err != std::errc() || ptr != end || number < 1 || number > 32767) return std::nullopt;
  return static_cast<int16_t>(number);
}

// An alias as typed in UTF-8 names the player whose CP437 alias shows so;
// "#<number>" names a player by number.
PlayerKey KeyFor(const MaintContext& context, const std::string& typed) {
  // A number wins over any alias and needs no reading of the list here; the alias in the key stays
  // empty.
  if (const auto number = NumberOf(typed)) return {std::string(), number};
  for (const PlayerEntry& entry : ListPlayers(context)) {
    // Both sides are normalized before they are compared, and the first match in list order wins.
    // The key takes the alias in the file's own bytes, not as typed, along with the number.
    if (NormalizedName(Shown(entry.record.Alias)) == NormalizedName(typed))
      return {entry.record.Alias, entry.record.PlayerNumber};
  }
  // No match is not refused here: the typed text goes on without a number, and the caller's own
  // lookup decides.
  return {typed, std::nullopt};
}

// An empty result is an answer, not a refusal: it is printed on the output stream and the status
// stays 0.
void PrintList(const MaintContext& context, const std::string& find, std::ostream& out) {
  const std::vector<PlayerEntry> players = ListPlayers(context, find);
  if (players.empty()) {
    out << (find.empty() ? "No players.\n" : "No player matches " + Quoted(find) + ".\n");
    return;
  }
  out << "  No.  Alias               Level  Experience        Gold  Health  Dead\n";
  for (const PlayerEntry& p : players) {
    const PlayerRecord& r = p.record;
    // One glyph per byte of the alias: padded by its bytes, not by UTF-8's.
    const size_t width = std::min<size_t>(r.Alias.size(), 18);
    // width is at most 18, so the unsigned subtraction cannot wrap: an alias of 5 bytes gets 13
    // blanks, one of 20 bytes none. setw holds for one item only and is given again for each
    // column.
    out << std::setw(5) << r.PlayerNumber << "  " << Shown(r.Alias) << std::string(18 - width, ' ')
        << std::setw(7) << r.Level << std::setw(12) << r.Experience << std::setw(12) << r.Gold
        << std::setw(8) << r.Health << "  " << Shown({&r.Dead, 1})
        << (p.inGame ? "     in the game" : "") << '\n';
  }
}

// The value is padded only when a note follows it. std::left stays set on the stream, so
// std::right is put back for the columns printed later.
void PrintLine(std::ostream& out, std::string_view label, const std::string& value,
               const std::string& note = {}) {
  out << "  " << std::left << std::setw(14) << label << std::setw(note.empty() ? 0 : 14) << value
      << std::right << note << '\n';
}

void PrintRecord(const PlayerEntry& p, std::ostream& out) {
  const PlayerRecord& r = p.record;
  out << Shown(r.Alias) << ", player " << r.PlayerNumber << " (record " << p.recordNumber
      << " of player.dat)\n";
  PrintLine(out, "user name", Shown(r.UserName));
  PrintLine(out, "in the game", p.inGame ? "yes" : "no");
  PrintLine(out, "last played", Shown(r.LastPlayed));
  // Only the editable fields are passed a note, their limits; the lines after them are for reading
  // alone.
  for (const EditableField& field : EditableFields())
    PrintLine(out, field.name, Shown(FieldValueText(field, r)), FieldLimitsText(field));
  PrintLine(out, "weapon", Shown(r.Weapon) + ", grade " + std::to_string(r.WeaponGrade));
  PrintLine(out, "armor", Shown(r.Armor) + ", grade " + std::to_string(r.ArmorGrade));
  PrintLine(out, "gear bonus", std::to_string(r.GearBonus));
  PrintLine(out, "online flag", Shown({&r.Online, 1}));
  PrintLine(out, "days absent", std::to_string(r.DaysAbsent));
}

// Gives back the whole list or throws at the first bad argument, so a caller never holds half of
// it. The order typed is kept, repeated fields included.
std::vector<FieldChange> ParseChanges(const std::vector<std::string>& args, size_t first) {
  std::vector<FieldChange> changes;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Split at the first '=': "a=b=c" is field "a" with the value "b=c", which ParseFieldValue
    // then judges.
    const size_t equals = arg.find('=');
    if (equals == std::string::npos)
      throw Refused{Quoted(arg) +
                    ": not field=value (an alias with blanks goes in quotes); nothing was changed"};
    const EditableField* field = FindEditableField(arg.substr(0, equals));
    if (!field)
      throw Refused{Quoted(arg.substr(0, equals)) + ": no such field (the fields are " +
                    FieldNames() + "); nothing was changed"};
    const auto value = ParseFieldValue(*field, arg.substr(equals + 1));
    // A string in the result is the reason for refusing the value; otherwise it holds the number.
    if (const auto* why = std::get_if<std::string>(&value))
      throw Refused{std::string(field->name) + " " + *why + "; nothing was changed"};
    changes.push_back({field, std::get<int32_t>(value)});
  }
  return changes;
}

// Call this before using the records in a result. A player not found is named as typed, one in the
// game by the alias of the record found.
void CheckOutcome(const EditResult& result, const std::string& typed) {
  if (result.status == EditStatus::kNotFound)
    throw Refused{"no player named " + Quoted(typed) + "; nothing was changed"};
  if (result.status == EditStatus::kInGame)
    throw Refused{Shown(result.before.Alias) + " is in the game now; nothing was changed"};
}

void Change(const MaintContext& context, const std::string& typed,
            const std::vector<FieldChange>& changes, std::ostream& out) {
  const EditResult result = ChangePlayer(context, KeyFor(context, typed), changes);
  CheckOutcome(result, typed);
  out << Shown(result.after.Alias) << ":";
  const char* separator = " ";
  for (const EditableField& field : EditableFields()) {
    // The report compares the records before and after the change, not the request, so a field set
    // to the value it already had is left out.
    const std::string was = Shown(FieldValueText(field, result.before));
    const std::string now = Shown(FieldValueText(field, result.after));
    if (was == now) continue;
    out << separator << field.name << ' ' << was << " -> " << now;
    separator = ", ";
  }
  // The separator is still the first blank only when no field was printed.
  if (*separator == ' ') out << " nothing to change";
  out << '\n';
}

void RetireOne(const MaintContext& context, const std::string& typed, std::ostream& out) {
  const EditResult result = RetirePlayer(context, KeyFor(context, typed));
  CheckOutcome(result, typed);
  out << Shown(result.before.Alias) << " (player " << result.before.PlayerNumber
      << ") retired, the mailbox deleted; "
      << (result.keptAsDeleted ? "the record stays as DELETED while someone is online\n"
                               : "the record is gone from player.dat\n");
}

void Edit(const std::vector<std::string>& args, const MaintContext& context, std::ostream& out) {
  if (args.size() < 2 || TrimTrailingBlanks(args[1]).empty())
    throw Refused{"/E needs a player's alias: soemaint /E <alias> [field=value ...|retire]"};
  if (args.size() == 2) {
    const auto entry = FindPlayerEntry(context, KeyFor(context, args[1]));
    if (!entry)
      throw Refused{"no player named " + Quoted(args[1]) + " (soemaint /L " + Quoted(args[1]) +
                    " lists those whose names hold it)"};
    PrintRecord(*entry, out);
    return;
  }
  // "retire" counts only as the sole word after the alias; with more arguments it goes to
  // ParseChanges and is refused for having no '='.
  if (args.size() == 3 && AsciiUpper(args[2]) == "RETIRE") {
    RetireOne(context, args[1], out);
    return;
  }
  // Every value is checked before the file is touched: one bad value and
  // nothing is written.
  Change(context, args[1], ParseChanges(args, 2), out);
}

void PrintWho(const MaintContext& context, std::ostream& out) {
  const std::vector<PlayingNow> playing = WhoIsPlaying(context);
  if (playing.empty()) {
    out << "Nobody is in the game.\n";
    return;
  }
  out << "Node  Player\n";
  for (const PlayingNow& p : playing) {
    // Node and alias may each be missing; the player number is always there to print.
    out << std::setw(4) << (p.node ? std::to_string(*p.node) : "?") << "  "
        << (p.alias ? Shown(*p.alias) : "(not in player.dat)") << " (player " << p.playerNumber
        << ")\n";
  }
}

}  // namespace

bool IsEditorCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const std::string first = AsciiUpper(args.front());
  return first == "/L" || first == "/E" || first == "/W";
}

// Call it only with arguments that IsEditorCommandLine accepted: args must not be empty, and
// whatever is neither /E nor /L runs as /W. Exceptions other than Refused pass through to the
// caller.
int RunEditorCommand(const std::vector<std::string>& args, const MaintContext& context,
                     std::ostream& out, std::ostream& err) {
  try {
    const std::string command = AsciiUpper(args.front());
    if (command == "/E") {
      Edit(args, context, out);
    } else if (command == "/L") {
      if (args.size() > 2) throw Refused{"/L takes at most one text to find (quote blanks)"};
      PrintList(context, args.size() == 2 ? args[1] : std::string(), out);
    } else {
      if (args.size() > 1) throw Refused{"/W takes no arguments"};
      PrintWho(context, out);
    }
    out.flush();
    return 0;
  } catch (const Refused& refused) {
    err << "soemaint: " << refused.line << '\n';
    return kRefusedStatus;
  }
}

}  // namespace soe
