// A path's name without its folder, the same on both sides: '/' and '\\'
// separate folders and a leading letter with ':' is a drive.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"

namespace {

struct PathCase {
  const char* path;
  const char* name;
};

const PathCase kPathCases[] = {
    {"", ""},
    {"tests.inp", "tests.inp"},
    {"runs/tests.inp", "tests.inp"},
    {"/home/qa/runs/tests.inp", "tests.inp"},
    {"runs\\tests.inp", "tests.inp"},
    {"C:\\runs\\tests.inp", "tests.inp"},
    {"c:tests.inp", "tests.inp"},
    {"C:", ""},
    {"runs/", ""},
    {"a\\b/c\\d", "d"},
    {"1:tests.inp", "1:tests.inp"},  // no drive: a digit
    {"ab:tests.inp", "ab:tests.inp"},  // no drive: two letters
    {"C", "C"},
};

TEST(WithoutFolder, TakesFoldersAndDriveAway) {
  for (const PathCase& c : kPathCases) {
    const char* name = WithoutFolder(c.path);
    EXPECT_STREQ(c.name, name) << c.path;
    // The name is the path's own tail, not a copy.
    EXPECT_EQ(c.path + std::strlen(c.path) - std::strlen(c.name), name) << c.path;
  }
}

}  // namespace
