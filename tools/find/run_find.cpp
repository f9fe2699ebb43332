// SPDX-License-Identifier: MIT
#include "tools/find/run_find.h"

#include <getopt.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "basics/code_page_437.h"
#include "basics/translation.h"
#include "diarix_version.h"
#include "storage/year_reader.h"
#include "tools/common/argument_vector.h"
#include "tools/export/export_formats.h"
#include "tools/find/found_lines.h"

namespace diarix_find {
namespace {

namespace fs = std::filesystem;

// The command line becomes Options, the folder becomes a list of year files sorted by year, and
// the files then go one at a time through one YearReader, which narrows them by date and words.
// What it hands back is narrowed again here: the day against --on-this-day, each line through
// LineFound. A match is counted, turned into a text line, or gathered with the others of its day
// for the export's DayWriter. A file that fails is reported and passed over, and only the exit
// status remembers it. Messages go to `err`, so `out` holds nothing but results.
constexpr const char* kUsage = basics::TrNoop(
    "Usage: diarix-find [OPTIONS] WORDS...\n"
    "\n"
    "Finds the lines of the diary's year files whose text holds every WORD, in date\n"
    "order: capitals and small letters alike (also Ä/ä, Ö/ö, Ü/ü), ß matching ß and\n"
    "ss. One line a match: the date, the line number, the text and the amount as the\n"
    "diary shows them, separated by tabs (UTF-8). Year files are read, never written.\n"
    "\n"
    "      --folder DIR         the year files of DIR, not those of the diary\n"
    "      --from DAY           from DAY on (24.12.1990 or 1990-12-24)\n"
    "      --to DAY             up to DAY\n"
    "      --amount MIN..MAX    only lines with an amount from MIN to MAX (either end\n"
    "                           may be left out: 100.., ..-5); no WORDS needed\n"
    "      --on-this-day[=TT.MM]  only today's day and month (or TT.MM) of every\n"
    "                           year; 29.02 is 28.02 in a common year\n"
    "      --format csv|json    the lines found as diarix-export writes them\n"
    "  -c, --count              only the number of lines found\n"
    "  -h, --help               this text\n"
    "      --version            the version\n"
    "\n"
    "Exit status: 0 when a line was found, 1 when none was, 2 for a wrong command\n"
    "line or a year file or folder that could not be read.\n");

enum class Output { kLines, kCsv, kJson };

// The defaults for `from` and `to` enclose every four-digit year, so later code compares against
// them without asking whether --from or --to was given.
struct Options {
  fs::path folder;
  storage::Date from{0, 0, 0};
  storage::Date to{9999, 12, 31};
  Wanted wanted;
  Output output = Output::kLines;
  bool count = false;
};

// Returns the status, so that a caller can report and leave in one statement. `message` arrives
// already translated and filled.
int Fail(std::ostream& err, const std::string& message) {
  err << "diarix-find: " << message << "\n"
      << basics::Fill(basics::Tr("Try '{1} --help'.\n"), {"diarix-find"});
  return 2;
}

// Parses the command line into `options`; -1 to go on, otherwise the exit status.
int ParseArguments(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   calendar::CalendarDay today, Options& options) {
  // The codes start above any character value, so a long option cannot be mistaken for 'c', 'h' or
  // the ':' and '?' that getopt_long returns for errors.
  enum { kFolder = 256, kFrom, kTo, kAmount, kOnThisDay, kFormat, kVersion };
  static const option kOptions[] = {{"folder", required_argument, nullptr, kFolder},
                                    {"from", required_argument, nullptr, kFrom},
                                    {"to", required_argument, nullptr, kTo},
                                    {"amount", required_argument, nullptr, kAmount},
                                    {"on-this-day", optional_argument, nullptr, kOnThisDay},
                                    {"format", required_argument, nullptr, kFormat},
                                    {"count", no_argument, nullptr, 'c'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};
  tools::ArgumentVector command_line("diarix-find", arguments);
  char** const argv = command_line.argv();
  const int argc = command_line.argc();

  // Zero rather than one: glibc then also resets its hidden state, such as its place within a
  // group of short options.
  optind = 0;  // a fresh scan for every run, as tests run it more than once
  opterr = 0;  // the messages are worded here
  for (;;) {
    // The leading colon makes a missing value come back as ':' instead of '?'. Both end in the
    // default branch, where Refusal words the message by that code.
    const int c = getopt_long(argc, argv, ":ch", kOptions, nullptr);
    if (c == -1) break;
    // An absent value and an empty one look alike in `value`; --on-this-day has to tell them apart
    // and therefore tests optarg itself.
    const std::string_view value = optarg ? optarg : "";
    switch (c) {
      // Help and version end the run at once, so the order counts: "--help --format xml" prints
      // the help, while "--format xml --help" fails with 2.
      case 'h':
        out << basics::Tr(kUsage);
        return 0;
      case kVersion:
        out << "diarix-find (diarix) " << diarix::kVersion << "\n";
        return 0;
      case 'c':
        options.count = true;
        break;
      case kFolder:
        if (value.empty()) return Fail(err, basics::Tr("--folder takes a folder"));
        options.folder = fs::path(value);
        break;
      case kFrom:
      case kTo: {
        // Both ends share this parse, and `c` picks the field to set. A repeated option overwrites
        // the earlier one.
        const auto day = calendar::ParseDayText(value);
        const char* name = c == kFrom ? "--from" : "--to";
        if (!day)
          return Fail(err, basics::Fill(basics::Tr("{1} takes an existing day from 1980 to 2100, "
                                                   "as 24.12.1990 or 1990-12-24, not '{2}'"),
                                        {name, value}));
        (c == kFrom ? options.from : options.to) = {day->year, day->month, day->day};
        break;
      }
      case kAmount:
        // Stored before it is tested: a failed parse leaves the optional empty and ends the run,
        // so past this point a set amount is one that parsed.
        options.wanted.amount = ParseAmountRange(value);
        if (!options.wanted.amount)
          return Fail(err, basics::Fill(basics::Tr("--amount takes MIN..MAX (either may be left "
                                                   "out, MIN not above MAX), not '{1}'"),
                                        {value}));
        break;
      case kOnThisDay:
        // getopt_long takes an optional value only when it is joined by '='. "--on-this-day=24.12"
        // sets the day, but "--on-this-day 24.12" means today and leaves 24.12 as a word to find.
        if (optarg == nullptr) {
          options.wanted.on_this_day = DayOfYear{today.day, today.month};
        } else if (!(options.wanted.on_this_day = ParseDayOfYear(value))) {
          return Fail(err, basics::Fill(basics::Tr("--on-this-day takes a day and month as "
                                                   "24.12, not '{1}'"),
                                        {value}));
        }
        break;
      case kFormat:
        if (value == "csv") {
          options.output = Output::kCsv;
        } else if (value == "json") {
          options.output = Output::kJson;
        } else {
          return Fail(err, basics::Tr("--format takes csv or json"));
        }
        break;
      default:
        return Fail(err, command_line.Refusal(c));
    }
  }
  std::vector<std::string> words;
  for (int i = optind; i < argc; ++i) {
    const std::string_view given = argv[i];
    words.push_back(basics::Utf8ToCp437(given));
    // A character that code page 437 lacks (or broken UTF-8) was dropped: no text holds the word.
    const auto characters = std::count_if(given.begin(), given.end(), [](char c) {
      // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). "Käse" has five bytes,
      // one of them a continuation byte, so it counts as 4.
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    // Code page 437 uses one byte a character, so the sizes agree when nothing was dropped. "Käse"
    // gives 4 and 4; "5€" counts 2 characters but converts to 1 byte, as the code page has no euro
    // sign.
    if (words.back().size() != static_cast<std::size_t>(characters)) {
      err << basics::Fill(basics::Tr("diarix-find: '{1}' has a character the year files cannot "
                                     "hold: no line holds it"),
                          {given})
          << "\n";
      // This does not end the run: the folder and files are still gone through, so a read failure
      // still gives 2, and --count still prints its number.
      options.wanted.unfindable = true;
    }
  }
  // Left unset without words, which later hands the reader a null pointer instead of an empty
  // search.
  if (!words.empty()) options.wanted.words.emplace(words);
  // --from and --to only narrow a search, so they do not suffice by themselves.
  if (!options.wanted.words && !options.wanted.amount && !options.wanted.on_this_day)
    return Fail(err, basics::Tr("nothing to find: give WORDS, --amount or --on-this-day"));
  // Tested after the loop because the two options may come in either order. Equal ends pass and
  // search a single day.
  if (options.to < options.from)
    return Fail(err, basics::Tr("the range is reversed: --from lies after --to"));
  return -1;
}

struct YearFile {
  fs::path path;
  int year = 0;
};

// The year files of the folder in year order: names of four digits, so backups (1990.BAK) and
// other files are left out as the export leaves them out.
std::optional<std::vector<YearFile>> ListYearFiles(const Options& options, std::ostream& err) {
  std::vector<YearFile> files;
  std::error_code error;
  fs::directory_iterator items(options.folder, error);
  if (error) {
    err << basics::Fill(basics::Tr("diarix-find: {1} cannot be read: {2}"),
                        {options.folder.string(), error.message()})
        << "\n";
    return std::nullopt;
  }
  for (const auto& item : items) {
    const auto year = storage::YearOfFileName(item.path());
    // Whole years are sorted out by name, before a file is opened. From 24.12.1990 to 05.01.1991
    // both 1990 and 1991 stay; the reader gets the exact dates for the days within them.
    if (!year || *year < options.from.year || *year > options.to.year) continue;
    files.push_back({item.path(), *year});
  }
  // A directory is listed in no particular order, and the output's date order rests on this sort.
  std::sort(files.begin(), files.end(),
            [](const YearFile& a, const YearFile& b) { return a.year < b.year; });
  return files;
}

// Says what is wrong with a file whose readable part was searched; false when it could not be
// read at all.
bool ReportFile(const YearFile& file, const storage::YearContents& contents, std::ostream& err) {
  const std::string name = file.path.string();
  if (!contents.error.empty()) {
    // TRANSLATORS: {1} is a file, {2} what is wrong with it ("cannot be opened: ...").
    err << basics::Fill(basics::Tr("diarix-find: {1} {2}"), {name, contents.error}) << "\n";
    return false;
  }
  if (contents.damaged_at_record) {
    const int record = *contents.damaged_at_record;
    err << basics::Fill(
               basics::Tr("diarix-find: {1} is damaged: it ends in record {2} (day {3} "
                          "of the year, line {4}); the part before it is searched"),
               {name, std::to_string(record), std::to_string(record / storage::kLinesPerDay + 1),
                std::to_string(record % storage::kLinesPerDay + 1)})
        << "\n";
  }
  // Not an alternative to the damage above: a file with both marks gets both messages.
  if (contents.too_long) {
    err << basics::Fill(
               basics::Tr("diarix-find: {1} is damaged: it is longer than a year file "
                          "of {2}; only its first {3} bytes are searched"),
               {name, std::to_string(file.year), std::to_string(storage::YearFileBytes(file.year))})
        << "\n";
  }
  // Damage alone still counts as read, so it does not turn the exit status into 2.
  return true;
}

// A line found, as the default output shows it: 24.12.1990, line, text, amount.
void AppendLine(std::string& out, const storage::Date& date, const storage::Entry& entry) {
  // Pads to two digits: 5 becomes "05", 24 stays "24". Hundreds would be cut off, which days and
  // months never reach.
  const auto two = [&out](int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
  };
  two(date.day);
  out += '.';
  two(date.month);
  out += '.';
  out += std::to_string(date.year);
  out += '\t';
  out += std::to_string(entry.line);
  out += '\t';
  out += basics::Cp437ToUtf8(entry.text);
  // Written even when the amount is empty, so that the amount keeps its column.
  out += '\t';
  out += ShownAmount(entry);
  out += '\n';
}

}  // namespace

int RunFind(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const fs::path& diary_folder, calendar::CalendarDay today) {
  Options options;
  // Set before parsing, so that --folder can replace it.
  options.folder = diary_folder;
  if (const int status = ParseArguments(arguments, out, err, today, options); status >= 0)
    return status;
  const auto files = ListYearFiles(options, err);
  if (!files) return 2;

  // Stays empty for plain lines and for --count, which thereby wins over --format. The loop below
  // asks only whether there is a writer.
  std::optional<diarix_export::DayWriter> writer;
  if (!options.count && options.output != Output::kLines)
    writer.emplace(out, options.output == Output::kCsv ? diarix_export::Format::kCsv
                                                       : diarix_export::Format::kJson);
  bool all_read = true;
  long found = 0;
  std::string lines;
  storage::Day kept;  // the lines found of one day, for the export's formats
  storage::YearReader reader;
  for (const YearFile& file : *files) {
    // `contents` is used up within this turn of the loop; nothing taken from it is needed once the
    // next Read begins.
    const storage::YearContents& contents =
        reader.Read(file.path, file.year, options.from, options.to,
                    options.wanted.words ? &*options.wanted.words : nullptr);
    if (!ReportFile(file, contents, err)) {
      // The remaining files are still searched and their matches shown, but the run will end with
      // 2.
      all_read = false;
      continue;
    }
    for (const storage::Day& day : contents.days) {
      // LineFound sees an entry without its date, so the day has to be tested here, once for all
      // its lines.
      if (options.wanted.on_this_day && !IsOnDay(day.date, *options.wanted.on_this_day)) continue;
      kept.entries.clear();
      for (const storage::Entry& entry : day.entries) {
        if (!LineFound(options.wanted, entry)) continue;
        ++found;
        // Counting needs no text, so neither `lines` nor `kept` is filled.
        if (options.count) continue;
        if (writer) {
          kept.entries.push_back(entry);
        } else {
          AppendLine(lines, day.date, entry);
        }
      }
      if (writer && !kept.entries.empty()) {
        kept.date = day.date;
        kept.weekday = day.weekday;
        // The total is summed anew over the lines found: with amounts 10, 20 and 30 of which 10
        // and 30 match, it is 40. A day without a match is not written.
        kept.total = 0;
        for (const storage::Entry& entry : kept.entries) kept.total += entry.value;
        writer->Write(kept);
      }
    }
    // Written after each file, so the buffer holds the lines of one year at most. With a writer or
    // --count it is empty.
    out << lines;
    lines.clear();
  }
  // Called even when no day was written, and only after the last file.
  if (writer) writer->Finish();
  if (options.count) out << found << "\n";
  // Flushing first brings out a failure that buffered output would hide until after the status was
  // chosen.
  out.flush();
  if (!out) {
    err << basics::Tr("diarix-find: writing the lines found failed") << "\n";
    return 2;
  }
  // A file that failed outranks the matches: 2 is returned even when lines were found elsewhere.
  if (!all_read) return 2;
  return found > 0 ? 0 : 1;
}

}  // namespace diarix_find
