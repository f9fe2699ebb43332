// SPDX-License-Identifier: MIT
#include "basics/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <string>

namespace {

using basics::ChildOptions;
using basics::ChildResult;
using basics::RunChild;
using namespace std::chrono_literals;

// The shell's printf adds no newline, so both streams must match to the byte. A nonzero status
// still counts as kExited: only Succeeded() turns false.
TEST(ChildProcess, CollectsBothStreamsAndTheExitStatus) {
  const ChildResult result = RunChild({"sh", "-c", "printf out; printf err >&2; exit 3"});
  EXPECT_EQ(result.end, ChildResult::End::kExited);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_FALSE(result.Succeeded());
  EXPECT_EQ(result.output, "out");
  EXPECT_EQ(result.errors, "err");
}

// The variable to drop is set in the test's own process, where a child would inherit it. The
// closing cat ends at once, adding nothing, only if its input is empty.
TEST(ChildProcess, GetsItsFolderAndEnvironmentAndNoInput) {
  ASSERT_EQ(::setenv("DIARIX_CHILD_DROPPED", "here", 1), 0);
  ChildOptions options;
  options.working_folder = "/";
  options.set_environment = {{"DIARIX_CHILD_SET", "set"}, {"HOME", "/nowhere"}};
  options.unset_environment = {"DIARIX_CHILD_DROPPED"};
  // ${NAME-unset} prints "unset" only when the variable is missing, not when it is merely empty.
  const ChildResult result = RunChild(
      {"sh", "-c", "pwd; echo \"$DIARIX_CHILD_SET ${DIARIX_CHILD_DROPPED-unset} $HOME\"; cat"},
      options);
  ::unsetenv("DIARIX_CHILD_DROPPED");
  // Checked after unsetenv, since a failed ASSERT returns at once and would leave the variable set
  // for later tests.
  ASSERT_TRUE(result.Succeeded()) << result.errors;
  EXPECT_EQ(result.output, "/\nset unset /nowhere\n");
}

// The limit ends the child and whatever it started: the grandchild holding the pipe would
// otherwise keep the wait going.
TEST(ChildProcess, ARunOverItsLimitIsStoppedWithItsGroup) {
  for (const bool own_session : {false, true}) {
    ChildOptions options;
    options.time_limit = 200ms;
    options.own_session = own_session;
    // "never" would show only if the shell outlived its foreground sleep.
    const ChildResult result = RunChild({"sh", "-c", "sleep 60 & sleep 60; echo never"}, options);
    EXPECT_EQ(result.end, ChildResult::End::kTimedOut);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.Describe(options.time_limit), "still running after 0.2 s, stopped");
  }
}

TEST(ChildProcess, SaysWhyItDidNotRunOrWasKilled) {
  const ChildResult missing = RunChild({"diarix-no-such-program"});
  EXPECT_EQ(missing.end, ChildResult::End::kNotStarted);
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // reason after it open.
  EXPECT_EQ(missing.Describe(0ms).rfind("cannot start: ", 0), 0u);
  // Filled in by hand, so the wording for whole seconds is tested without a ten-second wait.
  ChildResult late;
  late.end = ChildResult::End::kTimedOut;
  EXPECT_EQ(late.Describe(10s), "still running after 10 s, stopped");
  // $$ is the shell's own process id, so the child itself dies of the signal instead of exiting
  // with a status.
  const ChildResult killed = RunChild({"sh", "-c", "kill -TERM $$"});
  EXPECT_EQ(killed.end, ChildResult::End::kKilledBySignal);
  EXPECT_EQ(killed.signal, SIGTERM);
}

TEST(ChildProcess, FindsAProgramOnThePath) {
  // The folder differs between systems, so only an absolute path and its last name are checked.
  const auto sh = basics::FindProgram("sh");
  EXPECT_TRUE(sh.is_absolute()) << sh;
  EXPECT_EQ(sh.filename(), "sh");
  EXPECT_TRUE(basics::FindProgram("diarix-no-such-program").empty());
}

}  // namespace
