// SPDX-License-Identifier: MIT
#include "tools/export/export_formats.h"

#include <cstdio>

#include "basics/code_page_437.h"
#include "basics/number_conversions.h"
#include "calendar/date_header.h"

namespace diarix_export {
namespace {

std::string Utf8(const std::string& cp437) {
  return basics::Cp437ToUtf8(cp437);
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string MarkdownCell(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '|' || c == '\\' || c == '*' || c == '_' || c == '`') out += '\\';
    out += c;
  }
  return out;
}

std::string Header(const Day& day) {
  return calendar::BuildDateHeader(day.date.year, day.date.month, day.date.day, day.weekday);
}

}  // namespace

std::string FormatValue(double value) {
  return basics::FormatFixed(value, 1, 2, 255);
}

std::string IsoDate(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

namespace {

// Appends a CSV field, quoted when it holds a comma, a quote, a line end or blanks at its ends.
void AppendCsvField(std::string& out, const std::string& utf8) {
  bool quote = !utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' ');
  for (const char c : utf8) quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quote) {
    out += utf8;
    return;
  }
  out += '"';
  for (const char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The day's rows in one piece, so the stream is called once per day.
void WriteCsvDay(std::ostream& out, const Day& day) {
  const std::string date = IsoDate(day.date);
  std::string rows;
  for (const auto& entry : day.entries) {
    rows += date;
    rows += ',';
    rows += std::to_string(entry.line);
    rows += ',';
    AppendCsvField(rows, Utf8(entry.text));
    rows += ',';
    AppendCsvField(rows, Utf8(entry.amount));
    rows += ',';
    if (entry.readable) rows += FormatValue(entry.value);
    rows += !entry.readable && !entry.amount.empty() ? ",1\r\n" : ",0\r\n";
  }
  out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
}

void WriteMarkdownDay(std::ostream& out, const Day& day, bool first) {
  if (!first) out << '\n';
  out << "## " << Utf8(Header(day)) << "\n\n";
  out << "| Zeile | Text | Betrag |\n|---:|---|---:|\n";
  for (const auto& entry : day.entries) {
    out << "| " << entry.line << " | " << MarkdownCell(Utf8(entry.text)) << " | "
        << (entry.amount.empty() ? "" : FormatValue(entry.value)) << " |\n";
  }
  out << "\n**Summe: " << FormatValue(day.total) << "**\n";
}

void WriteJsonDay(std::ostream& out, const Day& day, bool first) {
  out << (first ? "\n" : ",\n") << "  {\"date\": \"" << IsoDate(day.date)
      << "\", \"header\": " << JsonString(Utf8(Header(day))) << ", \"lines\": [";
  for (std::size_t i = 0; i < day.entries.size(); ++i) {
    const auto& entry = day.entries[i];
    out << (i ? ", " : "") << "{\"line\": " << entry.line
        << ", \"text\": " << JsonString(Utf8(entry.text))
        << ", \"amount\": " << JsonString(Utf8(entry.amount))
        << ", \"value\": " << FormatValue(entry.value)
        << ", \"unreadable\": " << (!entry.readable && !entry.amount.empty() ? "true" : "false")
        << "}";
  }
  out << "], \"total\": " << FormatValue(day.total) << "}";
}

void WriteAll(std::ostream& out, Format format, const std::vector<Day>& days) {
  DayWriter writer(out, format);
  for (const auto& day : days) writer.Write(day);
  writer.Finish();
}

}  // namespace

DayWriter::DayWriter(std::ostream& out, Format format) : out_(out), format_(format) {
  if (format_ == Format::kCsv) out_ << "date,line,text,amount,value,unreadable\r\n";
  if (format_ == Format::kJson) out_ << "[";
}

void DayWriter::Write(const Day& day) {
  switch (format_) {
    case Format::kCsv:
      WriteCsvDay(out_, day);
      break;
    case Format::kMarkdown:
      WriteMarkdownDay(out_, day, first_);
      break;
    case Format::kJson:
      WriteJsonDay(out_, day, first_);
      break;
  }
  first_ = false;
}

void DayWriter::Finish() {
  if (format_ == Format::kJson) out_ << (first_ ? "]\n" : "\n]\n");
}

void WriteCsv(std::ostream& out, const std::vector<Day>& days) {
  WriteAll(out, Format::kCsv, days);
}

void WriteMarkdown(std::ostream& out, const std::vector<Day>& days) {
  WriteAll(out, Format::kMarkdown, days);
}

void WriteJson(std::ostream& out, const std::vector<Day>& days) {
  WriteAll(out, Format::kJson, days);
}

}  // namespace diarix_export
