// The manual page must format without a single warning: groff with all
// warnings on and output discarded (groff -man -ww -z). Skipped where groff
// is not installed.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

std::string ManPage() {
  std::string here = __FILE__;
  std::string::size_type at = here.rfind("/tests/");
  if (at == std::string::npos) return "";
  return here.substr(0, at) + "/man/biaschk.1";
}

bool HaveGroff() { return std::system("command -v groff >/dev/null 2>&1") == 0; }

TEST(ManPage, FormatsWithoutWarnings) {
  if (!HaveGroff()) GTEST_SKIP() << "groff is not installed";
  const std::string page = ManPage();
  ASSERT_FALSE(page.empty()) << "cannot place the manual page from " << __FILE__;
  ASSERT_EQ(0, access(page.c_str(), R_OK)) << page;

  const std::string command = "groff -man -ww -z '" + page + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char chunk[512];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
  int status = pclose(pipe);

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ("", output);
}

}  // namespace
