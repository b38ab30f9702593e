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

// A long option's name at text: a lower-case letter, then letters and
// hyphens; "" when none starts there.
std::string LongName(const std::string& text, std::size_t at) {
  std::size_t end = at;
  if (end < text.size() && text[end] >= 'a' && text[end] <= 'z') {
    while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) ++end;
  }
  return text.substr(at, end - at);
}

bool Starts(const std::string& text, std::size_t at, const char* with) {
  return text.compare(at, std::string(with).size(), with) == 0;
}

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A line's option, its short letter ("" for none) and its long name, or
// false when the line names none; one reader for each of the three forms.
using OptionLine = bool (*)(const std::string& line, std::string* letter, std::string* name);

// "  -k, --keyboard ..." and "      --csv FILE ..."
bool HelpLine(const std::string& line, std::string* letter, std::string* name) {
  std::size_t at;
  if (Starts(line, 0, "  -") && line.size() > 3 && IsWordCharacter(line[3]) &&
      Starts(line, 4, ", --")) {
    *letter = line.substr(3, 1);
    at = 8;
  } else if (Starts(line, 0, "      --")) {
    letter->clear();
    at = 8;
  } else {
    return false;
  }
  *name = LongName(line, at);
  return !name->empty();
}

// "| `-b FILE`, `--batch FILE` | ..." and "| `--strict` | ..."
bool ReadmeLine(const std::string& line, std::string* letter, std::string* name) {
  if (!Starts(line, 0, "| `")) return false;
  std::size_t at = 3;
  letter->clear();
  if (line.size() > 4 && line[3] == '-' && IsWordCharacter(line[4])) {
    const std::size_t close = line.find('`', 4);
    if (close == std::string::npos || !Starts(line, close, "`, `")) return false;
    *letter = line.substr(4, 1);
    at = close + 4;
  }
  if (!Starts(line, at, "--")) return false;
  *name = LongName(line, at + 2);
  const std::size_t close = line.find('`', at);
  return !name->empty() && close != std::string::npos && Starts(line, close, "` |");
}

// ".BI \-b " file" "\fR, \fP\-\-batch " file"" and ".B \-\-strict"
bool ManualLine(const std::string& line, std::string* letter, std::string* name) {
  std::size_t at;
  if (Starts(line, 0, ".B ")) {
    at = 3;
  } else if (Starts(line, 0, ".BI ") || Starts(line, 0, ".BR ")) {
    at = 4;
  } else {
    return false;
  }
  letter->clear();
  if (Starts(line, at, "\\-\\-")) {
    *name = LongName(line, at + 4);
    return !name->empty();
  }
  if (!Starts(line, at, "\\-") || line.size() < at + 4 || !IsWordCharacter(line[at + 2]) ||
      (line[at + 3] != ' ' && line[at + 3] != '"')) {
    return false;
  }
  const std::size_t last = line.rfind("\\-\\-");
  if (last == std::string::npos || last < at + 3) return false;
  *letter = line.substr(at + 2, 1);
  *name = LongName(line, last + 4);
  return !name->empty();
}

// The options a text names, each as its short form ("" for none) by its long
// name, from the lines that name one.
std::map<std::string, std::string> OptionsIn(const std::string& text, OptionLine read) {
  std::map<std::string, std::string> options;
  std::istringstream lines(text);
  std::string line, letter, name;
  while (std::getline(lines, line)) {
    if (read(line, &letter, &name)) options[name] = letter;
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

  const auto inHelp = OptionsIn(help, HelpLine);
  const auto inReadme = OptionsIn(readme, ReadmeLine);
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
  const auto inManual = OptionsIn(items, ManualLine);
  EXPECT_GE(inHelp.size(), 16u);
  EXPECT_EQ(inHelp, inReadme) << "the help against the README's table of options";
  EXPECT_EQ(inHelp, inManual) << "the help against the manual page's OPTIONS";
}

}  // namespace
