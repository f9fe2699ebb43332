// SPDX-License-Identifier: MIT
#include "tools/export/run_export.h"

#include <getopt.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "basics/translation.h"
#include "calendar/gregorian.h"
#include "diarix_version.h"
#include "storage/year_reader.h"
#include "tools/common/argument_vector.h"
#include "tools/export/export_formats.h"
#include "tools/export/output_file.h"

namespace diarix_export {
namespace {

namespace fs = std::filesystem;

// Turns one command line into one export. ParseArguments fills Options, FindSources turns the
// names or the diary folder into Sources, and ExportYears reads them one after another and hands
// their days to a DayWriter. The first two return -1 to go on or an exit status that ends the run
// before a year is read. Without --output the bytes go straight to `out`; with it, the same
// ExportYears writes into an OutputFile, which RunExport commits only when no source was
// unreadable.
constexpr const char* kUsage = basics::TrNoop(
    "Usage: diarix-export [--format csv|markdown|json] [--output FILE]\n"
    "                     [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--year YYYY]\n"
    "                     [YEAR | FILE]...\n"
    "\n"
    "Writes the entries of diary year files in an open format (UTF-8).\n"
    "Without YEAR or FILE: every year file in the diary folder (or those the\n"
    "--from/--to range touches). A YEAR names the file of that year in the diary\n"
    "folder; so does a name like 1990.BAK that is no file here. A FILE is read as\n"
    "the year --year gives, else the four-digit year its name begins with.\n"
    "\n"
    "  -f, --format FMT   csv (default), markdown or json\n"
    "  -o, --output FILE  write there instead of standard output (never into the\n"
    "                     diary folder, never onto a year file)\n"
    "      --from DATE    first day to export\n"
    "      --to DATE      last day to export\n"
    "      --year YYYY    the year of every FILE named\n"
    "  -h, --help         this text\n"
    "      --version      the version\n"
    "\n"
    "Exit status: 0 when every file was read whole, 1 when a file was damaged or\n"
    "missing (its readable part is still exported) or the output failed, 2 for a\n"
    "wrong command line.\n");

// A file and the year to read it as. The year sets the dates and the expected size, and with
// --year it need not agree with the file's name.
struct Source {
  fs::path path;
  int year = 0;
};

struct Options {
  Format format = Format::kCsv;
  std::optional<fs::path> output;
  // This lies before any real date and the default of `to` after any day of a four-digit year, so
  // an end that was not given needs no case of its own.
  Date from{0, 0, 0};
  Date to{9999, 12, 31};
  // Set by either end of the range; it lets FindSources pass over whole years of the diary folder.
  bool range_given = false;
  std::optional<int> year;
  std::vector<std::string> names;
};

// YYYY-MM-DD of a day that exists.
std::optional<Date> ParseIsoDate(std::string_view text) {
  // The length comes first: it makes the fixed positions 0 to 9 below valid to read.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
  }
  // For "1990-03-05", number(0, 4) gives 1990, number(5, 2) gives 3 and number(8, 2) gives 5. The
  // digits were checked above, so the subtraction stays within 0 to 9.
  const auto number = [&](std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const Date date{number(0, 4), number(5, 2), number(8, 2)};
  if (date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
  // The month has to be known good before DaysInMonth is asked. 1990-02-29 ends here, as that
  // February has 28 days.
  if (date.day > calendar::DaysInMonth(date.year, date.month)) return std::nullopt;
  return date;
}

// Returns the status for a wrong command line, so callers can report and leave in one statement.
int Fail(std::ostream& err, const std::string& message) {
  err << "diarix-export: " << message << "\n"
      << basics::Fill(basics::Tr("Try '{1} --help'.\n"), {"diarix-export"});
  return 2;
}

// Parses the command line into `options`; -1 to go on, otherwise the exit status.
int ParseArguments(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   Options& options) {
  // Options without a short form start at 256, beyond any character, so they cannot clash with
  // 'f', 'o' or 'h', nor with the '?' and ':' getopt_long returns for errors.
  enum { kFrom = 256, kTo, kYear, kVersion };
  static const option kOptions[] = {
      {"format", required_argument, nullptr, 'f'}, {"output", required_argument, nullptr, 'o'},
      {"from", required_argument, nullptr, kFrom}, {"to", required_argument, nullptr, kTo},
      {"year", required_argument, nullptr, kYear}, {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion}, {nullptr, 0, nullptr, 0}};
  tools::ArgumentVector command_line("diarix-export", arguments);
  char** const argv = command_line.argv();
  const int argc = command_line.argc();

  optind = 0;  // a fresh scan for every run, as tests run it more than once
  opterr = 0;  // the messages are worded here
  for (;;) {
    // The leading ':' in the option string makes a missing argument come back as ':' instead of
    // '?'. Both reach the default case, where Refusal words the message.
    const int c = getopt_long(argc, argv, ":f:o:h", kOptions, nullptr);
    if (c == -1) break;
    const std::string_view value = optarg ? optarg : "";
    switch (c) {
      case 'h':
        out << basics::Tr(kUsage);
        return 0;
      case kVersion:
        out << "diarix-export (diarix) " << diarix::kVersion << "\n";
        return 0;
      case 'f':
        if (value == "csv") {
          options.format = Format::kCsv;
        } else if (value == "markdown" || value == "md") {
          options.format = Format::kMarkdown;
        } else if (value == "json") {
          options.format = Format::kJson;
        } else {
          return Fail(err, basics::Tr("--format takes csv, markdown or json"));
        }
        break;
      case 'o':
        if (value.empty()) return Fail(err, basics::Tr("--output takes a file name"));
        // A lone "-" is accepted but stores no file name; a run without one writes to standard
        // output.
        if (value != "-") options.output = fs::path(value);
        break;
      case kFrom:
      case kTo: {
        const auto date = ParseIsoDate(value);
        const char* name = c == kFrom ? "--from" : "--to";
        if (!date)
          return Fail(err, basics::Fill(basics::Tr("{1} takes a date YYYY-MM-DD"), {name}));
        (c == kFrom ? options.from : options.to) = *date;
        options.range_given = true;
        break;
      }
      case kYear: {
        // YearOfFileName looks only at the last part of a path, so without the length test
        // "old/1990" would pass as a year.
        const auto year = value.size() == 4 ? YearOfFileName(std::string(value)) : std::nullopt;
        if (!year) return Fail(err, basics::Tr("--year takes a four-digit year from 1583"));
        options.year = year;
        break;
      }
      default:
        return Fail(err, command_line.Refusal(c));
    }
  }
  // getopt_long has stepped over the options and their arguments; what remains from optind on are
  // the years and files.
  for (int i = optind; i < argc; ++i) options.names.emplace_back(argv[i]);
  // Checked after the whole line is parsed, so --to may come before --from. Equal dates are
  // allowed and export a single day.
  if (options.to < options.from) {
    return Fail(err,
                basics::Fill(basics::Tr("the range is reversed: --from {1} lies after --to {2}"),
                             {IsoDate(options.from), IsoDate(options.to)}));
  }
  return -1;
}

// The files the names stand for, or the diary folder's year files without names; -1 to go on,
// otherwise the exit status.
int FindSources(const Options& options, const fs::path& folder, std::ostream& err,
                std::vector<Source>& sources) {
  for (const std::string& name : options.names) {
    const fs::path as_path(name);
    std::error_code error;
    // A link whose target is gone still counts as here, because symlink_status sees the link
    // itself. A folder does not count, so one called 1990 in the working folder does not hide the
    // diary's year file.
    const bool here =
        fs::exists(fs::symlink_status(as_path, error)) && !fs::is_directory(as_path, error);
    // True for a name without a folder part: "1990.BAK" is bare, "./1990.BAK" is not. Only bare
    // names are looked up in the diary folder.
    const bool bare = as_path.filename() == as_path;
    if (here) {
      // For a file that exists, --year wins over the year in its name.
      const auto year = options.year ? options.year : LeadingYearOfFileName(as_path);
      if (!year) {
        return Fail(err, basics::Fill(basics::Tr("{1} does not begin with a four-digit year: "
                                                 "give --year"),
                                      {name}));
      }
      sources.push_back({as_path, *year});
    } else if (const auto year = options.year && !YearOfFileName(as_path)
                                     ? options.year
                                     : LeadingYearOfFileName(as_path);
               year && bare) {
      // A name that is exactly a year keeps its own year even with --year: given --year 1985, a
      // bare "1990" is still read as 1990, while "old.bak" is read as 1985.
      sources.push_back({folder / name, *year});
    } else if (const auto named_year = options.year ? options.year : LeadingYearOfFileName(as_path);
               named_year && !bare) {
      sources.push_back({as_path, *named_year});  // a missing file: reported when read, status 1
    } else {
      return Fail(err, basics::Fill(basics::Tr("{1}: no such year file"), {name}));
    }
  }
  if (options.names.empty()) {
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
      // Only names of exactly four digits count here, so copies such as 1990.BAK are left out of
      // an export without names.
      const auto year = YearOfFileName(item.path());
      if (!year) continue;
      // Compares years only: with --from 1990-12-31 the file of 1990 stays in, and ReadYear's
      // range drops its earlier days.
      if (options.range_given && (*year < options.from.year || *year > options.to.year)) continue;
      sources.push_back({item.path(), *year});
    }
    // A directory is listed in no set order. Files named on the command line keep the order given
    // there.
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.year < b.year; });
  }
  return -1;
}

// Reads each year and writes its days before the next is read. Returns 1 when a file was
// missing or damaged, else 0; `unread` tells whether a file could not be read at all.
int ExportYears(const Options& options, const std::vector<Source>& sources, std::ostream& out,
                std::ostream& err, bool& unread) {
  int status = 0;
  unread = false;
  // Constructed before the first read and finished after the last, so an export in which no day is
  // found still has the format's beginning and end.
  DayWriter writer(out, options.format);
  YearReader reader;
  for (const Source& source : sources) {
    const YearContents& contents = reader.Read(source.path, source.year, options.from, options.to);
    const std::string name = source.path.string();
    if (!contents.error.empty()) {
      // TRANSLATORS: {1} is a file, {2} what is wrong with it ("cannot be opened: ...").
      err << basics::Fill(basics::Tr("diarix-export: {1} {2}"), {name, contents.error}) << "\n";
      status = 1;
      unread = true;
      // An unreadable file gives no days, but the remaining years are still read and each problem
      // gets its own message.
      continue;
    }
    if (contents.damaged_at_record) {
      const int record = *contents.damaged_at_record;
      err << basics::Fill(basics::Tr("diarix-export: {1} is damaged: it ends in record {2} (day "
                                     "{3} of the year, line {4}); the part before it is "
                                     "exported"),
                          {name, std::to_string(record), std::to_string(record / 14 + 1),
                           std::to_string(record % 14 + 1)})
          << "\n";
      status = 1;
    }
    if (contents.too_long) {
      err << basics::Fill(
                 basics::Tr("diarix-export: {1} is damaged: it is longer than a year "
                            "file of {2}; only its first {3} bytes are exported"),
                 {name, std::to_string(source.year), std::to_string(YearFileBytes(source.year))})
          << "\n";
      status = 1;
    }
    // Damaged years come here too: their messages change the status, not what is written.
    for (const Day& day : contents.days) writer.Write(day);
  }
  writer.Finish();
  return status;
}

}  // namespace

int RunExport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              const fs::path& diary_folder) {
  Options options;
  // Zero also ends the run: --help and --version have then done all there is to do.
  if (const int status = ParseArguments(arguments, out, err, options); status >= 0) return status;
  std::vector<Source> sources;
  if (const int status = FindSources(options, diary_folder, err, sources); status >= 0)
    return status;

  if (!options.output) {
    bool unread = false;
    const int status = ExportYears(options, sources, out, err, unread);
    // Without the flush, a failure to write the last buffered bytes would not yet show in the
    // stream's state.
    out.flush();
    if (!out) {
      err << basics::Tr("diarix-export: writing the export failed") << "\n";
      return 1;
    }
    return status;
  }

  std::vector<fs::path> inputs;
  // The sources are passed on so that the export cannot replace a file it is read from.
  for (const Source& source : sources) inputs.push_back(source.path);
  const fs::path& target = *options.output;
  // Asked before the temporary file is created and before a year is read, so a refusal leaves
  // nothing behind.
  if (const std::string refusal = RefuseOutputTarget(target, diary_folder, inputs);
      !refusal.empty()) {
    // TRANSLATORS: {2} says what the file is or where it lies ("lies in the diary folder").
    return Fail(err, basics::Fill(basics::Tr("refusing to write the export to {1}: it {2}"),
                                  {target.string(), refusal}));
  }
  // Each return below that comes before a successful Commit destroys this object and with it the
  // temporary file.
  OutputFile file;
  if (const std::string error = file.Open(target); !error.empty()) {
    err << basics::Fill(basics::Tr("diarix-export: {1} {2}"), {target.string(), error}) << "\n";
    return 1;
  }
  bool unread = false;
  const int status = ExportYears(options, sources, file.Stream(), err, unread);
  // An export without a year that could not be read is no replacement for the file there: the
  // temporary file goes and the earlier export stays. A damaged year still gives its readable
  // part.
  if (unread) {
    err << basics::Fill(basics::Tr("diarix-export: {1} was not written; it stays as it was"),
                        {target.string()})
        << "\n";
    return 1;
  }
  if (const std::string error = file.Commit(); !error.empty()) {
    err << basics::Fill(basics::Tr("diarix-export: {1} {2}"), {target.string(), error}) << "\n";
    return 1;
  }
  // May still be 1 although the file is in place, when a year was damaged and only its readable
  // part was exported.
  return status;
}

}  // namespace diarix_export
