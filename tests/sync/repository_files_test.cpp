// SPDX-License-Identifier: MIT
#include "tools/sync/repository_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basics/child_process.h"

namespace {

using diarix_sync::CommitSubject;

// Checks the commit subject built from changed paths, and the merge driver's command line, which
// goes through a real shell to see how it is split into words.
TEST(RepositoryFiles, CommitSubjectsNameTheYearsChanged) {
  struct Case {
    std::vector<std::string> paths;
    const char* subject;
  };
  // Years come out sorted whatever the order of the paths; 19901, 199 and abcd are not four
  // digits, so they count as settings.
  const Case cases[] = {
      {{"1990"}, "diarix: 1990 from vm"},
      {{"1991", ".gitignore", "1990"}, "diarix: 1990, 1991 from vm"},
      {{".gitattributes", ".gitignore"}, "diarix: settings from vm"},
      {{"19901", "199", "abcd"}, "diarix: settings from vm"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommitSubject(c.paths, "vm"), c.subject);
}

// git runs the driver's command line with the shell: a path with blanks or quotes must reach
// the program as one word.
TEST(RepositoryFiles, TheDriverCommandKeepsItsPathOneWord) {
  for (const std::string program :
       {"/usr/bin/diarix-merge", "/home/o'neil/my tools/diarix-merge"}) {
    const std::string command = diarix_sync::DriverCommand(program);
    EXPECT_TRUE(command.ends_with(" %O %A %B %P")) << command;
    // The four placeholders with their leading blanks, 4 x 3 = 12 characters, come off, which
    // leaves the program's path.
    const std::string words = command.substr(0, command.size() - 12);
    const auto run = basics::RunChild({"sh", "-c", "printf '%s\\n' " + words});
    EXPECT_EQ(run.output, program + "\n") << command;
  }
  EXPECT_EQ(diarix_sync::DriverCommand("/usr/bin/diarix-merge"),
            "/usr/bin/diarix-merge %O %A %B %P");
}

}  // namespace
