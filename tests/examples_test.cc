// The example batch files in examples/: each one, run by the program, must
// give exactly the output file committed beside it. They are what a new user
// runs first and what the manual page points to, so a change of a single
// printed digit or line end shows here.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

// The examples, by base name: NAME.inp runs with the keys "b" and NAME, and
// its output file is NAME.out.
const char* const kExamples[] = {"results", "spread", "defaults"};

// The source tree's examples folder, found from this file's own path.
std::string ExamplesFolder() {
  std::string here = __FILE__;
  std::string::size_type at = here.rfind("/tests/");
  if (at == std::string::npos) return "";
  return here.substr(0, at) + "/examples";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Runs the program in folder as a batch job: a session of its own, so no
// controlling terminal, keys and answers from the file keys, console output
// discarded. lanes, when given, is the run's BIASCHK_LANES. Returns the exit
// status, or -1 when it did not exit normally.
int RunBatch(const std::string& folder, const std::string& keys, const char* csv = nullptr,
             const char* batch = nullptr, const char* lanes = nullptr) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setsid();
    if (lanes != nullptr && setenv("BIASCHK_LANES", lanes, 1) != 0) _exit(126);
    // An example takes well under a second; a run that hangs ends here.
    alarm(60);
    if (chdir(folder.c_str()) != 0) _exit(126);
    int in = open(keys.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    if (csv != nullptr) {
      execl(BIASCHK_EXECUTABLE, "biaschk", "-b", batch, "--csv", csv, static_cast<char*>(nullptr));
    }
    execl(BIASCHK_EXECUTABLE, "biaschk", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class Example : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/biaschk-example-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_P(Example, GivesItsCommittedOutputFile) {
  const std::string examples = ExamplesFolder();
  ASSERT_FALSE(examples.empty()) << "cannot place the examples from " << __FILE__;
  const std::string name = GetParam();
  const std::string input = ReadFile(examples + "/" + name + ".inp");
  const std::string expected = ReadFile(examples + "/" + name + ".out");
  ASSERT_FALSE(input.empty()) << examples << "/" << name << ".inp";
  ASSERT_FALSE(expected.empty()) << examples << "/" << name << ".out";

  WriteFile(folder_ + "/" + name + ".inp", input);
  WriteFile(folder_ + "/keys", "b\n" + name + "\n");
  ASSERT_EQ(0, RunBatch(folder_, folder_ + "/keys"));

  const std::string got = ReadFile(folder_ + "/" + name + ".out");
  EXPECT_TRUE(got == expected) << name << ".out differs from the committed one; the run gave:\n"
                               << got;
}

// The same output file whatever lanes the threshold searches run in: each
// width this machine has (a wider one asked for runs as the widest there
// is), and 1, the serial search.
TEST_P(Example, GivesItsCommittedOutputFileInEveryLaneWidth) {
  const std::string examples = ExamplesFolder();
  const std::string name = GetParam();
  const std::string expected = ReadFile(examples + "/" + name + ".out");
  ASSERT_FALSE(expected.empty()) << examples << "/" << name << ".out";
  WriteFile(folder_ + "/" + name + ".inp", ReadFile(examples + "/" + name + ".inp"));
  WriteFile(folder_ + "/keys", "b\n" + name + "\n");
  for (const char* lanes : {"1", "2", "4", "8"}) {
    ASSERT_EQ(RunBatch(folder_, folder_ + "/keys", nullptr, nullptr, lanes), 0) << lanes;
    EXPECT_TRUE(ReadFile(folder_ + "/" + name + ".out") == expected)
        << name << ".out differs from the committed one in " << lanes << " lanes";
  }
}

// Their CSV files too, committed beside them: every figure to its last
// digit, the converged thresholds among them (those of the committed files
// lie within a relative 2e-8 of mpmath's quantiles at 50 digits).
TEST_P(Example, GivesItsCommittedCsv) {
  const std::string examples = ExamplesFolder();
  const std::string name = GetParam();
  const std::string expected = ReadFile(examples + "/" + name + ".csv");
  ASSERT_FALSE(expected.empty()) << examples << "/" << name << ".csv";
  WriteFile(folder_ + "/" + name + ".inp", ReadFile(examples + "/" + name + ".inp"));
  WriteFile(folder_ + "/keys", "");
  const std::string batch = name + ".inp";
  const std::string csv = name + ".csv";
  ASSERT_EQ(0, RunBatch(folder_, folder_ + "/keys", csv.c_str(), batch.c_str()));
  EXPECT_TRUE(ReadFile(folder_ + "/" + csv) == expected)
      << csv << " differs from the committed one";
}

// The README shows the header and the first two rows of spread.csv.
TEST(Examples, TheReadmeShowsTheCsvOfSpread) {
  const std::string examples = ExamplesFolder();
  const std::string readme = ReadFile(examples + "/../README.md");
  std::istringstream csv(ReadFile(examples + "/spread.csv"));
  std::string shown;
  for (int i = 0; i < 3; ++i) {
    std::string line;
    std::getline(csv, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    shown += line + "\n";
  }
  EXPECT_NE(std::string::npos, readme.find("```\n" + shown + "```\n")) << shown;
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// Every batch file in examples/ is one of the above and has its output file
// beside it, so that none goes unchecked.
TEST(Examples, EveryBatchFileIsCheckedAndHasItsOutput) {
  const std::string examples = ExamplesFolder();
  DIR* dir = opendir(examples.c_str());
  ASSERT_NE(dir, nullptr) << examples;
  std::set<std::string> files;
  while (dirent* entry = readdir(dir)) files.insert(entry->d_name);
  closedir(dir);

  const std::set<std::string> listed(std::begin(kExamples), std::end(kExamples));
  for (const std::string& file : files) {
    const std::string::size_type dot = file.rfind(".inp");
    if (dot == std::string::npos || dot + 4 != file.size()) continue;
    const std::string name = file.substr(0, dot);
    EXPECT_EQ(1u, listed.count(name)) << file << " is not in kExamples";
    EXPECT_EQ(1u, files.count(name + ".out")) << file << " has no " << name << ".out";
    EXPECT_EQ(1u, files.count(name + ".csv")) << file << " has no " << name << ".csv";
  }
  for (const std::string& name : listed) {
    EXPECT_EQ(1u, files.count(name + ".inp")) << name << ".inp is missing";
  }
}

}  // namespace
