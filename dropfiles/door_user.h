#pragma once
// The caller and the call, read from the BBS's drop file and written back
// to it at the end. One per session, owned by the session object.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dropfiles/text_drop_file.h"

namespace soe {

// Drop-file type codes.
namespace dropfile {
inline constexpr int kNone = 0;
inline constexpr int kPcboardSys = 1;
inline constexpr int kUsersSys = 2;
inline constexpr int kDoorSys = 3;
inline constexpr int kCallinfoBbs = 4;
inline constexpr int kDorinfoDef = 6;
inline constexpr int kSfdoorsDat = 7;
inline constexpr int kUserinfoDat = 8;
inline constexpr int kGtuserBbs = 9;
inline constexpr int kTribbsSys = 10;
inline constexpr int kDoor32Sys = 11;

// PCBOARD.SYS and USERS.SYS: the formats that carry the sysop flag.
inline constexpr bool IsPcboardFamily(int type) { return type == kPcboardSys || type == kUsersSys; }
}  // namespace dropfile

// What the reader saw, held so that the write-back can give back every
// line or byte the door does not interpret, unchanged, to the files that
// were actually read.
struct DropFileImage {
  std::filesystem::path path;       // the drop file as found at start-up
  TextDropFile text;                // text formats: the lines as read
  std::vector<uint8_t> pcboardSys;  // both PCBoard formats: the 128-byte record
  std::filesystem::path pcboardSysPath;
  std::vector<uint8_t> userRecord;  // both PCBoard formats: the 400-byte record
  std::filesystem::path userFilePath;
  std::vector<uint8_t> usersSys;  // USERS.SYS: the 258- or 285-byte record
};

// Flags are bool here; the -1/0, 1/0, "Y"/"N" or "TRUE"/"FALSE" each drop
// file holds exist only in its reader and writer.
struct DoorUser {
  // Read by the framework or the game.
  std::string userName;
  std::string firstName;
  int32_t securityLevel = 0;
  int16_t minutesLeft = 0;
  int16_t timesOn = 0;
  std::string lastDateOn;
  std::string logonTime;
  int16_t logonMinute = 0;
  int16_t minutesUsed = 0;
  int32_t uploads = 0;
  int32_t downloads = 0;
  int16_t comPort = 0;
  std::string connectSpeed;
  bool localMode = false;  // no caller on the line
  int16_t nodeNumber = 0;
  bool errorCorrected = false;
  bool colorOn = false;
  bool ansiOn = false;        // ANSI control sequences may be sent
  bool localDisplay = false;  // the session is mirrored on the local screen
  bool printerOn = false;
  bool pageBell = false;
  bool callerAlarm = false;
  std::string sysopFlagText;
  int16_t dropFileType = dropfile::kNone;

  // Kept only to be written back.
  std::string lastName;
  std::string aliasName;
  std::string location;
  std::string comPortName;
  std::string portSpeed;
  std::string password;  // never logged or shown
  std::string homePhone;
  std::string dataPhone;
  std::string birthDate;
  int16_t userRecordNumber = 0;
  std::string expirationDate;
  std::string expertMode;
  std::string protocol;
  int16_t pageLength = 0;
  std::string userComment;
  std::string conferencesJoined;
  std::string currentConference;
  int32_t downloadKToday = 0;
  int32_t downloadKLimit = 0;
  int32_t uploadKTotal = 0;
  int32_t downloadKTotal = 0;
  int32_t filesLimitDaily = 0;
  int32_t filesToday = 0;
  int32_t messagesLeft = 0;
  int16_t doorsOpened = 0;
  int16_t defaultColor = 0;
  int16_t timeCredits = 0;
  int16_t dataBits = 0;
  int16_t timeAllowed = 0;
  int16_t elapsedMinutes = 0;
  std::string lastScanDate;
  std::string lastCallTime;
  std::string eventTime;
  std::string mainDirPath;
  std::string genDirPath;
  std::string dropSysopName;
  std::string ansiSupportText;
  std::string networkText;
  std::string speedText;
  std::string baudLine;
  std::string graphicsText;
  std::string secondsLeftText;
  std::string nodeChatText;
  std::string languageExt;
  int32_t downloadBytesAllowed = 0;
  int32_t logonSeconds = 0;

  // DOOR32.SYS: the link the BBS handed over.
  int16_t door32CommType = 0;
  int32_t door32Handle = -1;

  DropFileImage image;
};

// The node configuration file's values.
struct NodeConfig {
  std::string dropFilePath;      // upper-cased, placeholders replaced: picks the reader
  std::string dropFileOpenPath;  // as written, placeholders replaced: opened
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string sysopName;
  // Lines 5 and 6, present only when the file had them (GTUSER.BBS).
  bool hasPortLine = false;
  int16_t portLine = 0;
  bool hasNodeLine = false;
  int16_t nodeLine = 0;
};

}  // namespace soe
