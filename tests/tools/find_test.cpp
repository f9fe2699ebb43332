// SPDX-License-Identifier: MIT
// diarix-find run whole on a diary folder of its own: which lines it finds and how it shows
// them, its exit status, and the files it passes over or names.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "storage/year_file.h"
#include "tests/support/temporary_folder.h"
#include "tools/find/run_find.h"

namespace {

namespace fs = std::filesystem;

// One diary line to write: where it stands in the year and what it holds. Both strings go to
// FormRecord as they are, so an umlaut in text must be given as its code page 437 byte, not as
// UTF-8.
struct Line {
  int day;
  int month;
  int line;
  const char* text;  // code page 437
  const char* amount;
};

// A YearFile of zefra's size holding `lines`, cut to `size` bytes when given.
void WriteYear(const fs::path& path, int year, const std::vector<Line>& lines,
               std::size_t size = 0) {
  // A record is 70 bytes. Those no Line fills stay zero, and the search passes over them as empty
  // lines.
  std::string bytes(static_cast<std::size_t>(storage::GeneratedRecordCount(year)) * 70, '\0');
  for (const Line& line : lines) {
    const auto record = storage::FormRecord(line.text, line.amount);
    const auto at =
        static_cast<std::size_t>(storage::RecordNumber(line.day, line.month, year, line.line));
    std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at * 70));
  }
  // A size of 0 means the whole year, so this helper cannot write an empty file.
  if (size != 0) bytes.resize(size);
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // search opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets a new folder with the same four years, so a test may add files without changing
// what another finds. Run calls the tool in this process and leaves its output in out_ and err_.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_);
    // Code page 437: 0x81 ü, 0x9A Ü, 0xE1 ß.
    WriteYear(folder_ / "1990", 1990,
              {{1, 1, 1, "Neujahr", ""},
               {5, 5, 2, "     ", "7"},  // a text of blanks
               {6, 6, 14, "", "100"},    // an amount alone
               {24, 12, 3, "Weihnachten bei M\x81ller", "25.50"}});
    // The amount "x" cannot be read: it shows as 0.00, yet no amount range finds it, not even
    // "..0".
    WriteYear(folder_ / "1991", 1991,
              {{28, 2, 1, "Februar Ende", "x"}, {24, 12, 1, "WEIHNACHTEN", "-3"}});
    // A leap year with a line on each of the last two days of February, to tell a search for the
    // 28th from one for the 29th.
    WriteYear(folder_ / "1992", 1992,
              {{28, 2, 1, "Tag davor", ""},
               {29, 2, 2,
                "Schalttag Stra\xe1"
                "e",
                "12.5"}});
    WriteYear(folder_ / "1993", 1993, {{28, 2, 1, "STRASSE", "1000"}});
  }

  // Empties both streams first, so that a test sees the output of its last run alone. Today is
  // fixed as 24 December 2026, which lets --on-this-day without a value find the Christmas Eve
  // lines.
  int Run(const std::vector<std::string>& arguments) {
    out_.str("");
    err_.str("");
    return diarix_find::RunFind(arguments, out_, err_, folder_, {2026, 12, 24});
  }

  // temp_ must stand before folder_: members are initialized in the order they are declared, and
  // folder_ is built from temp_'s path.
  const test_support::TemporaryFolder temp_{"run_find"};
  const fs::path folder_ = temp_.path() / "drive_c" / "diarix";
  std::ostringstream out_;
  std::ostringstream err_;
};

// The lines as diarix-find shows them (UTF-8).
const std::string kMueller = "24.12.1990\t3\tWeihnachten bei Müller\t25.50\n";
const std::string kWeihnachten1991 = "24.12.1991\t1\tWEIHNACHTEN\t-3.00\n";
// A line without an amount still ends in the tab before the empty column.
const std::string kNeujahr = "01.01.1990\t1\tNeujahr\t\n";
const std::string kBlank = "05.05.1990\t2\t     \t7.00\n";
const std::string kAmountAlone = "06.06.1990\t14\t\t100.00\n";
const std::string kFebruarEnde = "28.02.1991\t1\tFebruar Ende\t0.00\n";
const std::string kTagDavor = "28.02.1992\t1\tTag davor\t\n";
const std::string kSchalttag = "29.02.1992\t2\tSchalttag Straße\t12.50\n";
const std::string kStrasse = "28.02.1993\t1\tSTRASSE\t1000.00\n";

TEST_F(FindTest, FindsTheLinesAskedForInDateOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string lines;
  };
  // Both ends of an amount range count: 10..100 takes the 100 and 25,5..25,5 takes 25.50. An empty
  // amount lies in no range, so ".." with "tag" finds Schalttag but not "Tag davor".
  const std::vector<Case> cases = {
      {"one word, any case, across years", {"weihnachten"}, kMueller + kWeihnachten1991},
      {"umlaut in small letters", {"müller"}, kMueller},
      {"umlaut in capitals", {"MÜLLER"}, kMueller},
      {"ss finds ß and SS", {"strasse"}, kSchalttag + kStrasse},
      {"ß finds ß and SS", {"straße"}, kSchalttag + kStrasse},
      {"every word on the line", {"weihnachten", "müller"}, kMueller},
      {"a word with a blank is one word", {"bei müller"}, kMueller},
      {"words on different lines", {"neujahr", "weihnachten"}, ""},
      {"from a day on", {"--from", "01.01.1991", "weihnachten"}, kWeihnachten1991},
      {"up to a day", {"--to", "1991-02-28", "weihnachten"}, kMueller},
      {"amount range", {"--amount", "10..100"}, kAmountAlone + kMueller + kSchalttag},
      {"amount with a comma", {"--amount", "25,5..25,5"}, kMueller},
      {"amount up to", {"--amount", "..0"}, kWeihnachten1991},
      {"amount from", {"--amount", "1000.."}, kStrasse},
      {"any amount, with words", {"--amount", "..", "tag"}, kSchalttag},
      {"a text of blanks", {"--amount", "5..8"}, kBlank},
      {"on this day, today", {"--on-this-day"}, kMueller + kWeihnachten1991},
      {"on 29 February: 28 February in a common year",
       {"--on-this-day=29.02"},
       kFebruarEnde + kSchalttag + kStrasse},
      {"on 28 February of a leap year, with a word", {"--on-this-day=28.2", "tag"}, kTagDavor},
      {"empty lines are never found", {"--on-this-day=1.1"}, kNeujahr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Finding nothing is status 1 without a message; status 2 is kept for errors.
    EXPECT_EQ(Run(c.arguments), c.lines.empty() ? 1 : 0);
    EXPECT_EQ(out_.str(), c.lines);
    EXPECT_EQ(err_.str(), "");
  }
}

TEST_F(FindTest, CountsAndWritesTheExportsFormats) {
  EXPECT_EQ(Run({"--count", "weihnachten"}), 0);
  EXPECT_EQ(out_.str(), "2\n");
  EXPECT_EQ(Run({"-c", "nirgends"}), 1);
  EXPECT_EQ(out_.str(), "0\n");

  EXPECT_EQ(Run({"--format", "csv", "strasse"}), 0);
  // The amount column keeps the text as stored, 12.5, while value has two decimals.
  EXPECT_EQ(out_.str(),
            "date,line,text,amount,value,unreadable\r\n"
            "1992-02-29,2,Schalttag Straße,12.5,12.50,0\r\n"
            "1993-02-28,1,STRASSE,1000,1000.00,0\r\n");
  EXPECT_EQ(Run({"--format=json", "--on-this-day=28.02", "tag"}), 0);
  EXPECT_EQ(out_.str(),
            "[\n  {\"date\": \"1992-02-28\", \"header\": \"Freitag, 28. 2.1992\", \"lines\": "
            "[{\"line\": 1, \"text\": \"Tag davor\", \"amount\": \"\", \"value\": 0.00, "
            "\"unreadable\": false}], \"total\": 0.00}\n]\n");
  // The total is that of the lines found, not of the whole day.
  WriteYear(folder_ / "1994", 1994, {{3, 3, 1, "Brot", "2.5"}, {3, 3, 2, "Milch", "1"}});
  // Only Brot at 2.50 lies in the range. With Milch the day would come to 3.50, so a total of 2.50
  // shows that lines not found are left out of the sum.
  EXPECT_EQ(Run({"--format", "json", "--amount", "2..3"}), 0);
  EXPECT_NE(out_.str().find("\"text\": \"Brot\""), std::string::npos) << out_.str();
  EXPECT_EQ(out_.str().find("Milch"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("\"total\": 2.50}"), std::string::npos) << out_.str();
  // With no line found the JSON is still a complete, empty array.
  EXPECT_EQ(Run({"--format", "json", "nirgends"}), 1);
  EXPECT_EQ(out_.str(), "[]\n");
}

TEST_F(FindTest, AWrongCommandLineIsExitStatus2) {
  // Among these, a date range alone is no search, an amount range needs its two dots and must not
  // run backwards, and --on-this-day takes a day that exists, without a year.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--from", "01.01.1991"},
      {"--format", "xml", "a"},
      {"--amount", "abc"},
      {"--amount", "5"},
      {"--amount", "9..1"},
      {"--on-this-day=31.04"},
      {"--on-this-day=1990-12-24"},
      {"--from", "1979-12-31", "a"},
      {"--from", "02.01.1991", "--to", "01.01.1991", "a"},
      {"--bogus", "a"},
      {"--folder"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments.front());
    EXPECT_EQ(Run(arguments), 2);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str().find("Try 'diarix-find --help'"), std::string::npos) << err_.str();
  }
  EXPECT_EQ(Run({"--help"}), 0);
  // rfind from position 0 can match only at the start, so this checks how the help begins.
  EXPECT_EQ(out_.str().rfind("Usage: diarix-find", 0), 0u);
}

TEST_F(FindTest, AWordWithACharacterTheYearFilesLackFindsNothing) {
  // The euro sign is not in code page 437; a Latin-1 ü is broken UTF-8.
  for (const std::string word : {"€", "m\xfcller", "weihnachten\xf0"}) {
    SCOPED_TRACE(word);
    // Such a word is a search without a match, not a wrong command line, hence 1 and not 2. The
    // last word would find the Christmas lines if its broken byte were merely dropped.
    EXPECT_EQ(Run({word}), 1);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str().find("cannot hold"), std::string::npos) << err_.str();
  }
  // The range alone would find lines; the count of 0 shows that the word still rules them all out.
  EXPECT_EQ(Run({"--count", "€", "--amount", ".."}), 1);
  EXPECT_EQ(out_.str(), "0\n");
}

TEST_F(FindTest, BackupsArePassedOverAndDamagedFilesNamed) {
  // This text and the next contain the word searched for, so only their file names keep them out
  // of the result.
  WriteYear(folder_ / "1994.BAK", 1994, {{1, 1, 1, "Weihnachten im Backup", ""}});
  WriteYear(folder_ / "19945", 1994, {{1, 1, 1, "Weihnachten, kein Jahr", ""}});
  // 1995 ends in the middle of 10 January: what comes before is searched.
  WriteYear(folder_ / "1995", 1995,
            {{2, 1, 1, "Weihnachten vorbei", ""}, {11, 1, 1, "Weihnachten nie gelesen", ""}},
            (9 * 14 + 3) * 70 + 20);
  // The start date leaves out the matches of 1990 and 1991. A damaged file does not change the
  // status: a line was found, so it is 0.
  EXPECT_EQ(Run({"weihnachten", "--from", "01.01.1994"}), 0);
  EXPECT_EQ(out_.str(), "02.01.1995\t1\tWeihnachten vorbei\t\n");
  EXPECT_EQ(err_.str(), "diarix-find: " + (folder_ / "1995").string() +
                            " is damaged: it ends in record 129 (day 10 of the year, line 4); "
                            "the part before it is searched\n");
}

TEST_F(FindTest, AFileOrFolderThatCannotBeReadIsExitStatus2) {
  // A folder by a year's name cannot be read as a year file; the others are still searched.
  fs::create_directories(folder_ / "1996");
  // The unreadable entry makes the status 2 even though lines were found and written.
  EXPECT_EQ(Run({"weihnachten"}), 2);
  EXPECT_EQ(out_.str(), kMueller + kWeihnachten1991);
  EXPECT_EQ(err_.str(), "diarix-find: " + (folder_ / "1996").string() + " is not a regular file\n");

  // --folder takes the place of the folder Run passes in, so none of its lines may appear.
  EXPECT_EQ(Run({"--folder", (temp_.path() / "none").string(), "weihnachten"}), 2);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(err_.str().find("cannot be read"), std::string::npos) << err_.str();
}

}  // namespace
