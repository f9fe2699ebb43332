// SPDX-License-Identifier: MIT
#include "console/terminal/stream_console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "basics/code_page_437.h"
#include "console/quit_signals.h"
#include "console/speaker/speaker.h"
#include "console/text_grid.h"

namespace console {
namespace {

// Runs the console over two file descriptors, with the grid as a buffer between the text calls and
// the output. Writing text and moving the cursor only change grid_; PutOutChangedRows turns the
// changed rows into lines at a line end, before a clear and in the destructor. Keys bypass the
// grid: ReadKey waits for input and takes one byte. ReadKey and Pause both leave by throwing
// QuitRequested when a quit signal comes.
class StreamConsole final : public TextConsole {
 public:
  StreamConsole(int input_fd, int output_fd, std::unique_ptr<Speaker> speaker)
      : input_fd_(input_fd), output_fd_(output_fd), speaker_(std::move(speaker)) {
    // A reader that went away must not end the program halfway through writing a file.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_sigpipe_);
  }
  ~StreamConsole() override {
    // Must come before SIGPIPE gets its old action back, since this write can still meet a closed
    // pipe.
    PutOutChangedRows();
    if (speaker_) speaker_->Off();
    ::sigaction(SIGPIPE, &previous_sigpipe_, nullptr);
  }
  StreamConsole(const StreamConsole&) = delete;
  StreamConsole& operator=(const StreamConsole&) = delete;

  std::uint8_t ReadKey() override {
    for (;;) {
      if (WaitForInput(signals_, input_fd_, -1) == WaitResult::kQuit) throw QuitRequested{};
      std::uint8_t byte = 0;
      const ssize_t n = ::read(input_fd_, &byte, 1);
      if (n == 1) return byte;
      // An interrupted read, or a non-blocking input with nothing ready, goes back to the wait,
      // which also checks for a quit request. A read of 0 bytes falls through to the throw.
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      throw QuitRequested{};  // end of input, or input that cannot be read any more
    }
  }

  void SoundOn(int frequency_hz) override {
    if (speaker_) speaker_->On(frequency_hz);
  }
  void SoundOff() override {
    if (speaker_) speaker_->Off();
  }
  void Pause(int duration_ms) override { PauseUnlessQuit(signals_, duration_ms); }

  void ClearText() override {
    // Rows not yet put out would be lost with the grid's contents, so they go out first.
    PutOutChangedRows();
    grid_.Clear();
  }
  void MoveTextCursor(int column, int row) override { grid_.MoveCursor(column, row); }
  void WriteText(std::string_view bytes) override { grid_.Write(bytes); }
  void WriteLineEnd() override {
    grid_.LineEnd();
    PutOutChangedRows();
  }
  void SetTextColor(int colour) override { grid_.SetColour(colour); }

 private:
  void PutOutChangedRows() {
    const auto changed = grid_.TakeChangedRows();
    for (int row = 1; row <= TextGrid::kRows; ++row) {
      if (!changed[static_cast<std::size_t>(row - 1)]) continue;
      std::string line = grid_.VisibleRow(row);
      // In a row of blanks find_first_not_of gives npos, so erase empties the line and the row is
      // skipped.
      line.erase(0, line.find_first_not_of(' '));
      if (line.empty()) continue;
      PutOut(basics::Cp437ToUtf8(line) + "\n");
    }
  }

  // What cannot be written (a closed pipe, a full disk) is dropped: the texts are a courtesy,
  // the file is the work.
  void PutOut(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(output_fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      // With SIGPIPE ignored, a closed pipe shows up here as -1.
      if (n <= 0) return;
      // write may take only a part: if 4 of 10 bytes went out, the next pass sends the other 6.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  int input_fd_;
  int output_fd_;
  std::unique_ptr<Speaker> speaker_;
  QuitSignals signals_;
  TextGrid grid_;
  struct sigaction previous_sigpipe_ {};
};

}  // namespace

std::unique_ptr<TextConsole> MakeStreamConsole(int input_fd, int output_fd,
                                               std::unique_ptr<Speaker> speaker) {
  return std::make_unique<StreamConsole>(input_fd, output_fd, std::move(speaker));
}

}  // namespace console
