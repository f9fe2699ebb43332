// SPDX-License-Identifier: MIT
#include "generator/zefra.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "basics/code_page_437.h"
#include "basics/io_result.h"
#include "basics/number_conversions.h"
#include "basics/pascal_string.h"
#include "basics/translation.h"
#include "storage/drives.h"
#include "storage/folder_lock.h"
#include "storage/new_year_file.h"
#include "storage/year_file.h"

namespace generator {
namespace {

using basics::IoResult;
using console::TextConsole;
using YearText = basics::PascalString<4>;

constexpr int kRefuseHz = 200;
constexpr int kRefuseMs = 100;
constexpr int kDoneHz = 650;
constexpr int kDoneMs = 500;
constexpr int kBeforeWritingMs = 500;
constexpr int kClosingMessageMs = 2000;

constexpr int kEntryColumn = 49;  // the drive letter and the first J of the year
constexpr int kDriveRow = 14;
constexpr int kYearRow = 16;
constexpr int kMessageColumn = 20;
constexpr int kMessageRow = 12;

// The run-time error's text when a diary holds the folder.
constexpr const char* kDiaryOpenMeaning = basics::TrNoop("Diary is open, the year stays as it is");
constexpr const char* kZefraRunningMeaning =
    basics::TrNoop("Another zefra is at work, the year stays as it is");

// The name another zefra's process has in the folder lock.
constexpr std::string_view kZefraName = "zefra";

// 1 January of an earlier year lies before the calendar reform: its days cannot be counted.
constexpr long kFirstCountableYear = 1583;

void Beep(TextConsole& console, int frequency_hz, int duration_ms) {
  console.SoundOn(frequency_hz);
  console.Pause(duration_ms);
  console.SoundOff();
}

void WriteLineAt(TextConsole& console, int column, int row, std::string_view text) {
  console.MoveTextCursor(column, row);
  console.WriteText(text);
  console.WriteLineEnd();
}

// In the text colour the program started with.
void DrawDialogue(TextConsole& console) {
  const std::string rule(51, '-');
  WriteLineAt(console, 16, 6, rule);
  WriteLineAt(console, 16, 8, rule);
  WriteLineAt(console, 20, 11, "Diskettenspeicherbedarf    : 357.7 KByte.");
  WriteLineAt(console, 20, 14, "Ziellaufwerk   A, B, C ... :");
  WriteLineAt(console, 20, 16, "Dateijahr                  : JJJJ");
}

// The dialogue and the drive letter; the dialogue is drawn anew after every key that is not a
// letter.
char AskDriveLetter(TextConsole& console) {
  for (;;) {
    console.ClearText();
    DrawDialogue(console);
    console.MoveTextCursor(kEntryColumn, kDriveRow);
    std::uint8_t key = console.ReadKey();
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    if (key >= 'A' && key <= 'Z') {
      const char letter = static_cast<char>(key);
      WriteLineAt(console, kEntryColumn, kDriveRow, std::string_view(&letter, 1));
      return letter;
    }
    Beep(console, kRefuseHz, kRefuseMs);
    console.ClearText();
  }
}

// The amount characters without the blank.
bool IsYearKey(std::uint8_t key) {
  return key == ',' || key == '-' || key == '.' || (key >= '0' && key <= '9');
}

// The year text: four accepted keys, each written over its placeholder J in cyan.
YearText ReadYearText(TextConsole& console) {
  YearText text;
  console.MoveTextCursor(kEntryColumn, kYearRow);
  for (int i = 1; i <= 4; ++i) {
    std::uint8_t key = 0;
    do {
      key = console.ReadKey();
    } while (!IsYearKey(key));
    const char typed = static_cast<char>(key);
    console.SetTextColor(console::kTextBlack);
    console.MoveTextCursor(48 + i, kYearRow);
    console.WriteText("J");
    console.SetTextColor(console::kTextCyan);
    console.MoveTextCursor(48 + i, kYearRow);
    console.WriteText(std::string_view(&typed, 1));
    text.Append(typed);
  }
  return text;
}

struct Year {
  YearText text;
  int value = 0;
};

// The year text and its value, asked again while the year is one whose days cannot be counted
// (before 1583, which takes in every text with ',' or '.', "0000" and the negative ones): such a
// year is refused with a beep and the placeholders come back.
// `refused` holds the last refused year text until a year is taken.
Year AskYear(TextConsole& console, std::string& refused) {
  for (;;) {
    Year year;
    year.text = ReadYearText(console);
    const auto parsed = basics::ParseInteger(year.text.view());
    if (parsed.value >= kFirstCountableYear) {
      year.value = static_cast<int>(parsed.value);
      if (storage::YearFileDays(year.value) > 0) {
        refused.clear();
        return year;
      }
    }
    refused = std::string(year.text.view());
    Beep(console, kRefuseHz, kRefuseMs);
    console.SetTextColor(console::kTextLightGrey);
    console.MoveTextCursor(kEntryColumn, kYearRow);
    console.WriteText("JJJJ");
  }
}

// The one line a failed file operation leaves, below the "Bitte warten" line: a message in the
// user's language, in the screen's code page.
int ReportRuntimeError(TextConsole& console, IoResult result, std::string_view meaning,
                       std::string_view file_name) {
  const std::string line =
      basics::Fill(basics::Tr("Runtime error {1}: {2} ({3})"),
                   {std::to_string(basics::DosNumber(result)), meaning, file_name});
  console.WriteText(basics::Utf8ToCp437(line));
  console.WriteLineEnd();
  return basics::DosNumber(result);
}

int ReportRuntimeError(TextConsole& console, IoResult result, std::string_view file_name) {
  return ReportRuntimeError(console, result, basics::IoResultMeaning(result), file_name);
}

// True unless the file is a YearFile of `year` whose lines are all empty: a file that cannot be
// read whole, or is not of the year's size, may hold anything and counts as holding entries.
bool HoldsEntries(storage::FileSystem& files, const std::filesystem::path& path, int year) {
  const int expected = storage::GeneratedRecordCount(year);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size != static_cast<std::uintmax_t>(expected) * storage::kRecordSize) return true;
  std::unique_ptr<storage::RecordFile> file;
  if (files.OpenExisting(path, storage::kRecordSize, file) != basics::IoResult::kOk) return true;
  storage::LineRecord record{};
  for (int i = 0; i < expected; ++i) {
    if (file->Read(record) != basics::IoResult::kOk) return true;
    const storage::RecordContents contents = storage::SplitRecord(record);
    if (!contents.text.empty() || !contents.amount.empty()) return true;
  }
  return false;
}

// Keeps the file at `path` under the first free name of <name>.BAK, <name>.BAK.2, ... as a second
// name of the same file: the year's name stays on the old file until the new one replaces it.
// `backup` is the name it took.
IoResult KeepBackup(storage::FileSystem& files, const std::filesystem::path& path,
                    std::filesystem::path& backup) {
  constexpr int kMostBackups = 9999;
  for (int number = 1; number <= kMostBackups; ++number) {
    backup = path;
    backup += number == 1 ? std::string(".BAK") : ".BAK." + std::to_string(number);
    const IoResult result = files.Link(path, backup);
    if (result != basics::IoResult::kFileExists) return result;
  }
  return basics::IoResult::kFileExists;
}

// After a replacement that failed: while the backup is still a second name of the year's file,
// the diary would change it with every save, so it goes again; the year keeps its name and
// bytes. Once the new file holds the year's name the backup is the old file's only name.
void DropBackupOfLiveFile(storage::FileSystem& files, const std::filesystem::path& path,
                          const std::filesystem::path& backup) {
  std::error_code error;
  if (std::filesystem::equivalent(path, backup, error) && !error &&
      files.Remove(backup) == IoResult::kOk)
    files.SyncFolder(path.parent_path());
}

int Run(TextConsole& console, storage::FileSystem& files,
        const std::filesystem::path& drives_folder, std::string& refused) {
  const char drive = AskDriveLetter(console);
  const Year year = AskYear(console, refused);
  const std::string file_name = std::string(1, drive) + ":" + year.text.str();

  console.Pause(kBeforeWritingMs);
  console.ClearText();
  WriteLineAt(console, kMessageColumn, kMessageRow, "Datei wird generiert;  -  Bitte warten !");

  // zefra lives in C:\diarix, so drive C's current folder is \diarix, every other drive's its root.
  std::filesystem::path folder = storage::DriveFolder(drives_folder, drive);
  if (drive == 'C') {
    folder = storage::DiaryFolder(drives_folder);
    if (const IoResult result = storage::EnsureDiaryFolder(drives_folder);
        result != IoResult::kOk) {
      return ReportRuntimeError(console, result, file_name);
    }
  }
  // A diary at work in the folder would go on saving its months into the new empty file.
  const storage::FolderLock lock(folder);
  if (!lock.Held()) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      return ReportRuntimeError(console, basics::IoResult::kPathNotFound, file_name);
    }
    if (!lock.HeldElsewhere()) {
      return ReportRuntimeError(
          console, basics::IoResultFromErrno(lock.Error(), basics::IoResult::kAccessDenied),
          file_name);
    }
    // Another zefra at work on the folder is no diary.
    return ReportRuntimeError(
        console, basics::IoResult::kAccessDenied,
        basics::Tr(lock.HolderName() == kZefraName ? kZefraRunningMeaning : kDiaryOpenMeaning),
        file_name);
  }
  const std::filesystem::path path = folder / year.text.str();
  std::filesystem::path backup;
  if (files.Exists(path) && HoldsEntries(files, path, year.value)) {
    if (const IoResult result = KeepBackup(files, path, backup); result != IoResult::kOk) {
      return ReportRuntimeError(console, result, file_name);
    }
  }
  if (const IoResult result =
          storage::WriteNewYearFile(files, path, year.value, storage::ExistingYearFile::kReplace);
      result != IoResult::kOk) {
    if (!backup.empty()) DropBackupOfLiveFile(files, path, backup);
    return ReportRuntimeError(console, result, file_name);
  }

  Beep(console, kDoneHz, kDoneMs);
  console.ClearText();
  WriteLineAt(console, kMessageColumn, kMessageRow,
              "Datei fuer das Jahr " + file_name + " ist fertig erstellt.");
  console.Pause(kClosingMessageMs);
  console.ClearText();
  return 0;
}

}  // namespace

int RunZefra(TextConsole& console, storage::FileSystem& files,
             const std::filesystem::path& drives_folder, std::string* refused_year) {
  std::string refused;
  try {
    return Run(console, files, drives_folder, refused);
  } catch (const console::QuitRequested&) {
    if (!refused.empty()) {
      if (refused_year != nullptr) *refused_year = refused;
      return kExitRefusedYear;
    }
    return kExitBreak;  // Ctrl+Break: what was written so far stays
  }
}

}  // namespace generator
