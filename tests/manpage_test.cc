// The manual page must format without a single warning: groff with all
// warnings on and output discarded (groff -man -ww -z), skipped where groff
// is not installed; and it names the options the help and the README name.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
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

// The file at path, whole; "" when it cannot be read.
std::string ReadWhole(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, n);
    std::fclose(file);
  }
  return text;
}

// The options a text names, each as its short form ("" for none) by its long
// name, from the lines that match pattern: group 1 the short letter (may be
// unmatched), group 2 the long name.
std::map<std::string, std::string> OptionsIn(const std::string& text, const std::regex& pattern) {
  std::map<std::string, std::string> options;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, pattern)) options[m[2].str()] = m[1].str();
  }
  return options;
}

// The help, the README's table of options and the manual page's OPTIONS name
// the same options, each with the same short form, so that none of the three
// can gain an option the others lack.
TEST(ManPage, TheHelpTheReadmeAndThePageNameTheSameOptions) {
  const std::string page = ManPage();
  ASSERT_FALSE(page.empty()) << "cannot place the manual page from " << __FILE__;
  const std::string root = page.substr(0, page.size() - std::string("/man/biaschk.1").size());
  const std::string readme = ReadWhole(root + "/README.md");
  ASSERT_FALSE(readme.empty()) << root << "/README.md";
  std::string manual = ReadWhole(page);
  const std::string::size_type from = manual.find("\n.SH OPTIONS\n");
  ASSERT_NE(std::string::npos, from) << "the manual page has no OPTIONS";
  manual = manual.substr(from, manual.find("\n.SH ", from + 1) - from);

  std::string help;
  FILE* pipe = popen(BIASCHK_EXECUTABLE " --help", "r");
  ASSERT_NE(pipe, nullptr);
  char chunk[512];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) help.append(chunk, n);
  ASSERT_EQ(0, pclose(pipe)) << help;

  // "  -k, --keyboard ..." and "      --csv FILE ..."
  const auto inHelp = OptionsIn(help, std::regex("^ {2}(?:-(\\w), | {4})--([a-z][a-z-]*)"));
  // "| `-b FILE`, `--batch FILE` | ..." and "| `--strict` | ..."
  const auto inReadme =
      OptionsIn(readme, std::regex("^\\| (?:`-(\\w)[^`]*`, )?`--([a-z][a-z-]*)[^`]*` \\|"));
  // The line after each .TP of OPTIONS that names a long option:
  //   .BI \-b " file" "\fR, \fP\-\-batch " file"
  //   .B \-\-strict
  std::string items;
  std::istringstream lines(manual);
  std::string line, before;
  while (std::getline(lines, line)) {
    if (before == ".TP") items += line + "\n";
    before = line;
  }
  const auto inManual =
      OptionsIn(items, std::regex("^\\.B[IR]? (?:\\\\-(\\w)[ \"].*)?\\\\-\\\\-([a-z][a-z-]*)"));
  EXPECT_GE(inHelp.size(), 16u);
  EXPECT_EQ(inHelp, inReadme) << "the help against the README's table of options";
  EXPECT_EQ(inHelp, inManual) << "the help against the manual page's OPTIONS";
}

}  // namespace
