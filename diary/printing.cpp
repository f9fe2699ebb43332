// SPDX-License-Identifier: MIT
// Printing the current day (F3) and the whole month (Alt+F3) on the PCL printer at LPT1. Both
// print from the MonthBook in memory and draw nothing but the error flash. Each printed line goes
// to the port in one write, its line end included; the first failed write ends the command. A job
// that reached the port in full is then ended, which hands it on to a print command when the
// console has one; a failure there shows like a failed write.

#include <string>
#include <string_view>

#include "basics/number_conversions.h"
#include "diary/diary.h"

namespace diary {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// PCL: primary font pitch 1 character per inch and height 72 points, i.e. a very large font for
// the heading, then ten blanks before the date.
constexpr std::string_view kHeadingPrefix =
    "\x1b"
    "(s1H "
    "\x1b"
    "(s72V"
    "          ";
// PCL printer reset: back to the default font for the lines of the day.
constexpr std::string_view kReset =
    "\x1b"
    "E";
constexpr std::size_t kDayRuleLength = 79;
constexpr std::size_t kMonthRuleLength = 80;
constexpr std::size_t kTextField = 63;
constexpr std::string_view kAmountGap = "     ";
constexpr std::string_view kPrinterError = "DRUCKER ?";

// One print job: sends whole lines to the printer port until one fails; after that nothing more
// goes out.
class PrinterLines {
 public:
  PrinterLines(console::DiaryConsole& console, bool port_open)
      : console_(console), port_open_(port_open) {
    if (port_open_) console_.BeginPrintJob();
  }

  // False once a write has failed (this one or an earlier one).
  bool Send(std::string_view line) {
    if (failed_) return false;
    std::string bytes(line);
    bytes += kLineEnd;
    // A port that would not open fails like a write to a channel that is not open.
    const basics::IoResult result =
        port_open_ ? console_.WritePrinter(bytes) : basics::IoResult::kFileNotOpen;
    failed_ = result != basics::IoResult::kOk;
    return !failed_;
  }
  bool Failed() const { return failed_; }
  // The job is complete: ended in full unless a write failed.
  void Finish() {
    if (failed_) return;
    failed_ = console_.EndPrintJob() != basics::IoResult::kOk;
  }

 private:
  console::DiaryConsole& console_;
  bool port_open_;
  bool failed_ = false;
};

std::string Heading(std::string_view date_header) {
  std::string line(kHeadingPrefix);
  line += date_header;
  return line;
}

// The text in a field of 63 (at least one blank after a full text), five blanks, then the amount
// in 8 places with 2 decimals, or nothing when it reads as 0: an empty, a zero and an unreadable
// amount all print no amount.
std::string PrintLine(const storage::DiaryLine& line) {
  std::string out(line.text.view());
  out.append(kTextField - line.text.size(), ' ');
  out += kAmountGap;
  const double value = basics::ParseReal(line.amount).value;
  if (value != 0) out += basics::FormatFixed(value, 8, 2, 10);
  return out;
}

// The day print takes every line of the day, the month print only those in use.
enum class EmptyLines { kPrint, kLeaveOut };

// One day under `header`: the heading, a rule, the lines (the printer reset just before line 2,
// also when line 1 or 2 is left out) and the rule again.
void SendDay(PrinterLines& printer, const storage::MonthBook& book, int day,
             std::string_view header, std::size_t rule_length, EmptyLines empty_lines) {
  const std::string rule(rule_length, '-');
  printer.Send(Heading(header));
  printer.Send(rule);
  for (int i = 1; i <= storage::kLinesPerDay; ++i) {
    if (i == 2) printer.Send(kReset);
    const auto& line = book.Line(day, i);
    if (empty_lines == EmptyLines::kPrint || line.InUse()) printer.Send(PrintLine(line));
  }
  printer.Send(rule);
}

}  // namespace

// A port that could not be opened at start-up (the printer off, a spooler's named pipe not read
// yet) is opened again for each print, as a PC's LPT1 was there whenever a print began.
bool Diary::PrinterPortOpen() {
  if (!session_.printer_open) session_.printer_open = con().OpenPrinter() == basics::IoResult::kOk;
  return session_.printer_open;
}

void Diary::PrintDay() {
  PrinterLines printer(con(), PrinterPortOpen());
  printer.Send("");
  SendDay(printer, held_.Book(), BookDay(), HeaderOf(working_day_), kDayRuleLength,
          EmptyLines::kPrint);
  printer.Finish();

  if (printer.Failed()) ErrorFlash(kPrinterError);
}

void Diary::PrintMonth() {
  // The month held, every day under its own header.
  const int month = working_day_.month;
  const int year = working_day_.year;
  const int last = LastDayOfMonth(month, year);

  PrinterLines printer(con(), PrinterPortOpen());
  for (int d = 1; d <= last && !printer.Failed(); ++d) {
    const WorkingDay day = MakeWorkingDay(d, month, year).value_or(working_day_);
    SendDay(printer, held_.Book(), d, HeaderOf(day), kMonthRuleLength, EmptyLines::kLeaveOut);
    printer.Send("");
    if (day.weekday == 0) {  // after a Sunday
      printer.Send("");
      printer.Send("");
    }
  }
  printer.Finish();
  if (printer.Failed()) ErrorFlash(kPrinterError);
}

}  // namespace diary
