// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "diarix_version.h"
#include "storage/year_file.h"
#include "tests/support/temporary_folder.h"
#include "tools/export/run_export.h"

namespace {

namespace fs = std::filesystem;

// Runs the export command in-process on small year files and checks its exit status, both output
// streams and what is left on disk. The fixture builds a diary folder with two years and a second
// folder outside it for outputs and odd inputs. Run hands the diary folder to the command, which
// reads every year there when no file is named and looks up bare names in it. The tests go from
// command-line forms to refused outputs, replacement of an earlier export, unusual inputs and
// backups.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RunExportTest : public ::testing::Test {
 protected:
  // 1990 has two entries and 1991 one, so a date range, a single year and a full export each give
  // a different result. Tests that add files must allow for these two being there.
  void SetUp() override {
    fs::create_directories(folder_);
    fs::create_directories(elsewhere_);
    WriteYear(folder_ / "1990", 1990, {{2, 1, "Brot", "2.5"}, {15, 3, "Maerz", "1"}});
    WriteYear(folder_ / "1991", 1991, {{1, 1, "Neujahr", ""}});
  }

  struct Line {
    int day;
    int month;
    const char* text;
    const char* amount;
  };
  // A YearFile of zefra's size with `lines` on line 1 of their days.
  static void WriteYear(const fs::path& path, int year, const std::vector<Line>& lines) {
    // The file is built in full, with 70 zero bytes for each record: 1990 has 5138 records, which
    // makes 359660 bytes. The command compares files with this size, so a shorter file would count
    // as damaged or as no year.
    std::string bytes(static_cast<std::size_t>(storage::GeneratedRecordCount(year)) * 70, '\0');
    for (const Line& line : lines) {
      const auto record = storage::FormRecord(line.text, line.amount);
      const auto at =
          static_cast<std::size_t>(storage::RecordNumber(line.day, line.month, year, 1));
      // `at` counts records, not bytes, hence the factor of 70 here.
      std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at * 70));
    }
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Clears both streams so that each check sees one run only, then passes the test's diary folder,
  // which keeps the command away from a real one.
  int Run(const std::vector<std::string>& arguments) {
    out_.str("");
    err_.str("");
    return diarix_export::RunExport(arguments, out_, err_, folder_);
  }
  // Must stay the first member: the paths below are built from it in order of declaration.
  const test_support::TemporaryFolder temp_{"run_export"};
  const fs::path root_ = temp_.path();
  const fs::path folder_ = root_ / "drive_c" / "diarix";
  const fs::path elsewhere_ = root_ / "elsewhere";
  std::ostringstream out_;
  std::ostringstream err_;
};

// Rows end in CR LF, and the header is written even when no entry follows.
const std::string kCsvHeader = "date,line,text,amount,value,unreadable\r\n";

TEST_F(RunExportTest, CommandLines) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;  // the whole standard output, when `exact`, else a part of it
    bool exact;
    std::string err;  // a part of standard error ("" : none at all)
  };
  // The amount column keeps what was typed and the value column gives it with two decimals: "1"
  // becomes 1.00 and "2.5" becomes 2.50. Without an amount, as for Neujahr, both stay empty.
  const std::string march = kCsvHeader + "1990-03-15,1,Maerz,1,1.00,0\r\n";
  const std::string all = kCsvHeader +
                          "1990-01-02,1,Brot,2.5,2.50,0\r\n"
                          "1990-03-15,1,Maerz,1,1.00,0\r\n"
                          "1991-01-01,1,Neujahr,,,0\r\n";
  // Status 2 means the request was refused before any output; status 1 means the export ran but a
  // year could not be read, so 1989 still yields the header. Help wins over a later unknown
  // option. After "--" even "--bogus" is a file name, so the complaint is about a missing year
  // file. 1990-02-29 has the right form but is no date, as 1990 is not a leap year.
  const Case cases[] = {
      {{}, 0, all, true, ""},
      {{"--from=1990-03-01", "--to=1990-03-31"}, 0, march, true, ""},
      {{"--from", "1990-03-01", "--to", "1990-12-31"}, 0, march, true, ""},
      {{"1990", "--format", "json"}, 0, "\"header\": \"Dienstag, 2. 1.1990\"", false, ""},
      {{"-f", "md", "1991"}, 0, "## Dienstag, 1. 1.1991", false, ""},
      {{"--help"}, 0, "Usage: diarix-export", false, ""},
      {{"-h", "--bogus"}, 0, "--year YYYY", false, ""},
      {{"--version"},
       0,
       std::string("diarix-export (diarix) ") + diarix::kVersion + "\n",
       true,
       ""},
      {{"--from=1990-04-01", "--to=1990-03-01"}, 2, "", true, "the range is reversed"},
      {{"--from=1990-02-29"}, 2, "", true, "--from takes a date YYYY-MM-DD"},
      {{"--to", "1990-3-1"}, 2, "", true, "--to takes a date"},
      {{"--format=xml"}, 2, "", true, "--format takes csv, markdown or json"},
      {{"--bogus"}, 2, "", true, "unknown option '--bogus'\nTry 'diarix-export --help'."},
      {{"-x"}, 2, "", true, "unknown option '-x'"},
      {{"--output"}, 2, "", true, "option '--output' takes a value"},
      {{"--year=90", "x"}, 2, "", true, "--year takes a four-digit year"},
      {{"--", "--bogus"}, 2, "", true, "--bogus: no such year file"},
      {{"1989"}, 1, kCsvHeader, true, "1989 cannot be opened"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(Run(c.arguments), c.status);
    if (c.exact) {
      EXPECT_EQ(out_.str(), c.out);
    } else {
      EXPECT_NE(out_.str().find(c.out), std::string::npos) << out_.str();
    }
    // An empty expectation needs its own branch, because searching for an empty string succeeds in
    // any text.
    if (c.err.empty()) {
      EXPECT_EQ(err_.str(), "");
    } else {
      EXPECT_NE(err_.str().find(c.err), std::string::npos) << err_.str();
    }
  }
}

TEST_F(RunExportTest, OutputNeverLandsInTheDiaryFolderNorOnAYearFile) {
  // A file of a year's size under an innocent name, a symlink, a device, an input named as the
  // output, and the diary folder reached through a symlinked folder.
  WriteYear(elsewhere_ / "copy.csv", 1990, {});
  std::ofstream(elsewhere_ / "old.csv") << "old";
  // The link points to an existing file outside the diary, so the refusal comes from its being a
  // link. The check of old.csv at the end shows that nothing was written through it.
  fs::create_symlink(elsewhere_ / "old.csv", elsewhere_ / "link.csv");
  std::ofstream(elsewhere_ / "notes") << "not a year";
  // The path root_/diary/export.csv does not contain the diary folder's name, so comparing path
  // strings would miss it; the link must be resolved first.
  fs::create_directory_symlink(folder_, root_ / "diary");
  fs::create_directory(folder_ / "sub");
  const std::string year_1990 = FileText(folder_ / "1990");
  struct Case {
    std::vector<std::string> arguments;
    const char* reason;
  };
  // Each output breaks a different rule. The file elsewhere/1990 does not exist, so its name alone
  // is enough for a refusal, while copy.csv is caught by its size. The last case needs --year
  // because "notes" gives no year, and without it the run would end on that complaint instead.
  const Case cases[] = {
      {{"-o", (folder_ / "1991").string()}, "lies in the diary folder"},
      {{"--output=" + (folder_ / "export.csv").string()}, "lies in the diary folder"},
      {{"-o", (folder_ / "sub" / "export.csv").string()}, "lies in the diary folder"},
      {{"-o", (root_ / "diary" / "export.csv").string()}, "lies in the diary folder"},
      {{"-o", (elsewhere_ / "1990").string()}, "is named like a year file"},
      {{"-o", (elsewhere_ / "copy.csv").string()}, "has the size of a year file"},
      {{"-o", (elsewhere_ / "link.csv").string()}, "is a symbolic link"},
      {{"-o", "/dev/null"}, "is not a regular file"},
      {{"--year", "1990", "-o", (elsewhere_ / "notes").string(), (elsewhere_ / "notes").string()},
       "is one of the files read"},
  };
  // Both listings are taken after the setup and compared after each run, so a new export or a
  // forgotten temporary file shows up at the case that left it.
  const std::vector<std::string> folder_before = test_support::NamesIn(folder_);
  const std::vector<std::string> elsewhere_before = test_support::NamesIn(elsewhere_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[c.arguments.size() - 1]);
    EXPECT_EQ(Run(c.arguments), 2);
    EXPECT_NE(err_.str().find(std::string("refusing to write the export to ")), std::string::npos);
    EXPECT_NE(err_.str().find(c.reason), std::string::npos) << err_.str();
    EXPECT_EQ(test_support::NamesIn(folder_), folder_before);
    EXPECT_EQ(test_support::NamesIn(elsewhere_), elsewhere_before);
  }
  // The listings compare names only; these last checks look at the files that a wrong write would
  // have changed.
  EXPECT_EQ(FileText(folder_ / "1990"), year_1990);
  EXPECT_EQ(FileText(elsewhere_ / "old.csv"), "old");
  EXPECT_EQ(fs::file_size(elsewhere_ / "copy.csv"), fs::file_size(folder_ / "1990"));
}

TEST_F(RunExportTest, OutputReplacesItsFileWholeWithOwnerOnlyAccess) {
  // Given an earlier export with a second name: the new export takes the name, the earlier file
  // keeps its bytes under the other name, as nothing is written into it.
  const fs::path target = elsewhere_ / "march.csv";
  std::ofstream(target) << "earlier export";
  // Both names share one file, so writing into it in place would change kept.csv as well. Only a
  // new file put under the target's name leaves the old bytes readable there.
  fs::create_hard_link(target, elsewhere_ / "kept.csv");
  ASSERT_EQ(Run({"--from=1990-03-01", "--to=1990-03-31", "-o", target.string()}), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(FileText(target), kCsvHeader + "1990-03-15,1,Maerz,1,1.00,0\r\n");
  EXPECT_EQ(FileText(elsewhere_ / "kept.csv"), "earlier export");
  // The mask keeps the nine access bits for owner, group and others, and the comparison demands
  // exactly 0600.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(test_support::NamesIn(elsewhere_), (std::vector<std::string>{"kept.csv", "march.csv"}));

  // "-o -" is standard output.
  ASSERT_EQ(Run({"-o", "-", "1991"}), 0);
  EXPECT_EQ(out_.str(), kCsvHeader + "1991-01-01,1,Neujahr,,,0\r\n");
}

TEST_F(RunExportTest, AYearThatCannotBeReadLeavesTheEarlierExport) {
  const fs::path target = elsewhere_ / "all.csv";
  std::ofstream(target) << "earlier export";
  // The name begins with 1991, so the year is known and the refusal is about the kind of file. It
  // comes after the readable 1990, so the export fails when part of its output may already exist.
  ASSERT_EQ(::mkfifo((elsewhere_ / "1991.fifo").c_str(), 0600), 0);
  EXPECT_EQ(Run({"-o", target.string(), (folder_ / "1990").string(),
                 (elsewhere_ / "1991.fifo").string()}),
            1);
  EXPECT_NE(err_.str().find("1991.fifo is not a regular file"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("all.csv was not written"), std::string::npos) << err_.str();
  // An incomplete export must not replace a complete one, so the target changes only when all
  // years were read.
  EXPECT_EQ(FileText(target), "earlier export");
  EXPECT_EQ(test_support::NamesIn(elsewhere_),
            (std::vector<std::string>{"1991.fifo", "all.csv"}));  // no temporary file left
}

TEST_F(RunExportTest, OnlyRegularFilesAreReadAndNoMoreThanAYear) {
  // Opening a FIFO for reading normally waits for a writer, so a command that opened it that way
  // would hang this test.
  ASSERT_EQ(::mkfifo((elsewhere_ / "1990.fifo").c_str(), 0600), 0);  // nobody writes to it
  // 20 GB, sparse: one year of it holds an entry, the rest is never read.
  const fs::path huge = elsewhere_ / "1990.huge";
  WriteYear(huge, 1990, {{2, 1, "Brot", "2.5"}});
  // 20 << 30 is 21474836480 bytes. Growing the file leaves a hole after the first year, so it
  // takes almost no disk space, but reading it whole would take very long.
  fs::resize_file(huge, std::uintmax_t{20} << 30);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  };
  const std::string bread = kCsvHeader + "1990-01-02,1,Brot,2.5,2.50,0\r\n";
  // The two special files yield the header alone. The huge one still gives its entry from the
  // first 5138 x 70 = 359660 bytes, yet the status is 1, so a caller learns that the input was
  // damaged.
  const Case cases[] = {
      {{(elsewhere_ / "1990.fifo").string()}, 1, kCsvHeader, "1990.fifo is not a regular file"},
      {{"--year=1990", "/dev/zero"}, 1, kCsvHeader, "/dev/zero is not a regular file"},
      {{huge.string()},
       1,
       bread,
       "1990.huge is damaged: it is longer than a year file of 1990; only its first 359660 bytes "
       "are exported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(Run(c.arguments), c.status);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_NE(err_.str().find(c.err), std::string::npos) << err_.str();
  }
}

TEST_F(RunExportTest, BackupsAndOtherNamesTakeTheirYearFromTheNameOrYear) {
  WriteYear(folder_ / "1990.BAK.2", 1990, {{3, 1, "Gesichert", "4"}});
  // 29 February exists only if the file is read as a leap year, so the expected row also proves
  // that --year decided how records map to dates.
  WriteYear(elsewhere_ / "copy", 1992, {{29, 2, "Schalttag", ""}});
  const std::string kept = kCsvHeader + "1990-01-03,1,Gesichert,4,4.00,0\r\n";
  EXPECT_EQ(Run({"1990.BAK.2"}), 0) << err_.str();  // found in the diary folder
  EXPECT_EQ(out_.str(), kept);
  EXPECT_EQ(Run({(folder_ / "1990.BAK.2").string()}), 0);
  EXPECT_EQ(out_.str(), kept);
  EXPECT_EQ(Run({"--year", "1992", (elsewhere_ / "copy").string()}), 0);
  EXPECT_EQ(out_.str(), kCsvHeader + "1992-02-29,1,Schalttag,,,0\r\n");
  // The same file without --year is a usage error, as a year guessed from nothing would put
  // entries on wrong dates.
  EXPECT_EQ(Run({(elsewhere_ / "copy").string()}), 2);
  EXPECT_NE(err_.str().find("does not begin with a four-digit year: give --year"),
            std::string::npos);
  // Without names, backups stay out of the export.
  EXPECT_EQ(Run({"--to=1990-12-31"}), 0);
  EXPECT_EQ(out_.str().find("Gesichert"), std::string::npos);
}

}  // namespace
