// Input that cannot end a test ends the run: a NUL byte (which no text
// holds, and of which /dev/zero has no end) ends the input as Ctrl-Z does,
// told once with its line, and a whole-input read is bounded. Each run is
// held to a file-size and memory limit, so that an input that did not end
// could neither fill the disk nor the memory before its deadline.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

using namespace std::string_literals;

const char kNulLine[] = ": a NUL byte, which no text holds: the input ends there\n";
const char kNoTest[] = "biaschk: the input ended before the first test: no test was run\n";

struct EndCase {
  const char* label;
  std::vector<std::string> args;
  std::string batch;  // t.inp, when not empty
  const char* standardInput;  // a file, "" for the pipe (sent nothing)
  ExitStatus status;
  std::string errors;
};

TEST(InputTest, ANulByteEndsTheInput) {
  const std::string kTestLines = "r\n120\n10\n0\n2\n";
  const EndCase kCases[] = {
      {"-b /dev/zero",
       {"-b", "/dev/zero"},
       "",
       "",
       ExitStatus::Exited(0),
       std::string("biaschk: /dev/zero:1") + kNulLine + kNoTest},
      {"-b /dev/zero --strict",
       {"-b", "/dev/zero", "--strict"},
       "",
       "",
       ExitStatus::Exited(2),
       std::string("biaschk: /dev/zero:1") + kNulLine +
           "biaschk: /dev/zero:1: ns: the input ends within a test, whose remaining counts "
           "would repeat the last answer (end of input)\n"},
      {"-k from /dev/zero",
       {"-k"},
       "",
       "/dev/zero",
       ExitStatus::Exited(0),
       std::string("biaschk: standard input:1") + kNulLine + kNoTest},
      {"-k --strict from /dev/zero",
       {"-k", "--strict"},
       "",
       "/dev/zero",
       ExitStatus::Exited(2),
       std::string("biaschk: standard input:1") + kNulLine +
           "biaschk: standard input:1: ns: the input ends within a test, whose remaining "
           "counts would repeat the last answer (end of input)\n"},
      {"the key from /dev/zero",
       {},
       "",
       "/dev/zero",
       ExitStatus::Exited(1),
       std::string("biaschk: standard input:1") + kNulLine +
           "biaschk: no key to read: there is no terminal and standard input has ended\n"},
      {"a NUL within a test",
       {"-b", "t.inp"},
       "r\n120\n10\n\0rest\n"s,
       "",
       ExitStatus::Exited(3),
       std::string("biaschk: t.inp:4") + kNulLine +
           "biaschk: the input ended within test 1, at its ds answer: the test is not "
           "reported\n"},
      {"a NUL after a test",
       {"-b", "t.inp"},
       kTestLines + "y\0"
                    "240\n"s,
       "",
       ExitStatus::Exited(0),
       std::string("biaschk: t.inp:6") + kNulLine},
      {"a NUL after a test, --strict",
       {"-b", "t.inp", "--strict"},
       kTestLines + "\0"
                    "240\n"s,
       "",
       ExitStatus::Exited(0),
       std::string("biaschk: t.inp:6") + kNulLine},
      {"CR LF lines counted once",
       {"-b", "t.inp"},
       "r\r\n120\r\n\0"s,
       "",
       ExitStatus::Exited(3),
       std::string("biaschk: t.inp:3") + kNulLine +
           "biaschk: the input ended within test 1, at its nc answer: the test is not "
           "reported\n"},
  };
  for (const EndCase& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    run.Child().fileSizeLimit = 1 << 20;
    run.Child().memoryLimit = 256ll << 20;
    if (!c.batch.empty()) run.WriteFile("t.inp", c.batch);
    run.Child().standardInputFile = c.standardInput;
    ASSERT_TRUE(run.Start(c.args));
    run.CloseInput();
    EXPECT_EQ(c.status, run.Finish());
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_LT(run.Output().size(), 4096u);
  }
}

// An input read whole beforehand (--strict) is bounded: one of more than
// 64 MiB is refused before anything else, not taken into memory.
TEST(InputTest, AWholeInputOverItsBoundIsRefused) {
  ProgramRun run(Terminal::kNone);
  run.Child().memoryLimit = 512ll << 20;
  run.WriteFile("big.inp", std::string((64u << 20) + 1, '\n'));
  ASSERT_TRUE(run.Start({"-b", "big.inp", "--strict"}));
  EXPECT_EQ(ExitStatus::Exited(2), run.Finish(4 * kWaitMs));
  EXPECT_EQ("biaschk: big.inp: more than 64 MiB, too much to check whole\n", run.Errors());
  EXPECT_EQ("", run.Output());
  EXPECT_EQ((std::set<std::string>{"big.inp"}), FolderEntries(run.Folder()));
}

// Names and answers from outside reach the console and standard error with
// their controls written out, C1 controls too; the files keep their bytes.
TEST(InputTest, NothingFromTheInputDrivesTheTerminal) {
  struct Case {
    const char* label;
    std::string batchName;  // as on the command line
    std::string firstLine;  // the output name line
    std::vector<std::string> extra;
    std::string shownName;  // the output file's name as the console shows it
    std::string madeName;  // the output file as made, "" for none
    std::string errors;
  };
  const std::string kTests = "120\n10\n0\n2\nn\n";
  // clang-format off
  const Case kCases[] = {
      {"ESC sequences in the name line", "t.inp", "\x1b[2J", {}, "\\x1B[2J.out", "\x1b[2J.out", ""},
      {"a one-byte CSI", "t.inp", "\x9b" "2J", {}, "\\x9B2J.out", "\x9b" "2J.out", ""},
      {"U+009B encoded", "t.inp", "\xc2\x9b" "2J", {}, "\\xC2\\x9B2J.out",
       "\xc2\x9b" "2J.out", ""},
      {"letters stand as they are", "t.inp", "Pr\xc3\xbc" "f", {}, "Pr\xc3\xbc" "f.out",
       "Pr\xc3\xbc" "f.out", ""},
      {"a right-to-left override in the name line", "t.inp", "ab\xe2\x80\xae" "cd", {},
       "ab\\xE2\\x80\\xAEcd.out", "ab\xe2\x80\xae" "cd.out", ""},
      {"a window title in the batch file's name", "\x1b]0;x\x07.inp", "", {},
       "\\x1B]0;x\\x07.out", "\x1b]0;x\x07.out", ""},
      {"--strict's lines", "t.inp", "\x1b" "c12345678", {"--strict"}, "", "",
       "biaschk: t.inp:1: output file name: more than 8 characters or a dot: the output file "
       "would be \\x1Bc123456.out (\\x1Bc12345678)\n"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run(Terminal::kNone);
    run.WriteFile(c.batchName, c.firstLine + "\n" + kTests);
    std::vector<std::string> args = {"-b", c.batchName};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_TRUE(run.Start(args));
    run.Finish();
    EXPECT_EQ(c.errors, run.Errors());
    for (const std::string* text : {&run.Output(), &run.Errors()}) {
      for (unsigned char byte : *text) {
        EXPECT_TRUE(byte >= 0x20 ? byte != 0x7f && (byte < 0x80 || byte > 0x9f)
                                 : byte == '\n' || byte == '\t')
            << "byte " << static_cast<int>(byte);
      }
    }
    for (const std::string* text : {&run.Output(), &run.Errors()}) {
      for (const char* bidi : {"\xe2\x80\xaa", "\xe2\x80\xae", "\xe2\x81\xa6", "\xe2\x81\xa9"}) {
        EXPECT_EQ(std::string::npos, text->find(bidi));
      }
    }
    if (!c.shownName.empty()) {
      EXPECT_NE(std::string::npos, run.Output().find("The BiasChk primary Output file is to be: " +
                                                     c.shownName + "\n"));
    }
    if (!c.madeName.empty()) {
      EXPECT_TRUE(run.FileExists(c.madeName));
    }
  }
  // A name on standard error alike.
  ProgramRun run(Terminal::kNone);
  ASSERT_TRUE(run.Start({"-b",
                         "x\xe2\x81\xa7"
                         "y.inp"}));
  EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
  EXPECT_EQ("biaschk: cannot read batch input file x\\xE2\\x81\\xA7y.inp: no such file or folder\n",
            run.Errors().substr(0, run.Errors().find('\n') + 1));
}

}  // namespace

namespace {

// A batch run without --strict is told, before it starts, of each answer
// that --strict would refuse, and runs byte for byte as it would untold: as
// the same file read while the run goes (a pipe, which is not looked
// through beforehand).
TEST(InputTest, BatchAnswersThatStrictWouldRefuseAreWarnedOf) {
  std::string many = "r\n";
  for (int i = 0; i < 55; ++i) many += i < 54 ? "1o\n1\n0\n0\n\n" : "1o\n1\n0\n0\nn\n";
  struct Case {
    const char* label;
    std::string batch;
    std::string errors;
  };
  const Case kCases[] = {
      {"a typo", "r\n1o\n10\n0\n2\nn\n",
       "biaschk: stdin.inp:2: warning: ns: not a whole number (1o)\n"},
      {"a count above its bound", "r\n120\n10\n200\n2\nn\n",
       "biaschk: stdin.inp:4: warning: ds: above ns = 120 (200)\n"},
      {"more than fifty", many,
       [] {
         std::string lines;
         for (int i = 0; i < 50; ++i) {
           lines += "biaschk: stdin.inp:" + std::to_string(2 + 5 * i) +
                    ": warning: ns: not a whole number (1o)\n";
         }
         return lines + "biaschk: stdin.inp: 5 more warnings not shown\n";
       }()},
      {"nothing to tell", "r\n120\n10\n0\n2\nn\n", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun told(Terminal::kNone);
    told.WriteFile("stdin.inp", c.batch);
    ASSERT_TRUE(told.Start({"-b", "stdin.inp"}));
    EXPECT_EQ(ExitStatus::Exited(0), told.Finish());
    EXPECT_EQ(c.errors, told.Errors());

    ProgramRun piped(Terminal::kNone);
    ASSERT_TRUE(piped.Start({"-b", "/dev/stdin"}));
    piped.SendInput(c.batch);
    piped.CloseInput();
    EXPECT_EQ(ExitStatus::Exited(0), piped.Finish());
    EXPECT_EQ("", piped.Errors());
    std::string console = piped.Output();
    const std::string named = "is to be: /dev/stdin";
    console.replace(console.find(named), named.size(), "is to be: stdin.inp");
    EXPECT_TRUE(console == told.Output()) << "the consoles differ";
    EXPECT_TRUE(piped.ReadFile("r.out") == told.ReadFile("r.out")) << "the output files differ";
  }
}

// A batch file saved with a UTF-8 byte-order mark reads as without one, in
// the run and in its check alike, by -b and named at the prompt.
TEST(InputTest, AByteOrderMarkIsNoText) {
  const std::string kBom = "\xEF\xBB\xBF";
  const std::string kBatch = "sprea\n120\n10\n0\n2\nn\n";
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string keys;  // on standard input without a terminal
  };
  const Case kCases[] = {
      {"-b", {"-b", "t.inp"}, ""},
      {"-b --strict", {"-b", "t.inp", "--strict"}, ""},
      {"named at the prompt", {}, "b\nt\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    std::string outfiles[2];
    for (int marked = 0; marked < 2; ++marked) {
      ProgramRun run(Terminal::kNone);
      run.WriteFile("t.inp", (marked ? kBom : "") + kBatch);
      ASSERT_TRUE(run.Start(c.args));
      run.SendInput(c.keys);
      run.CloseInput();
      EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
      EXPECT_EQ("", run.Errors());
      EXPECT_EQ((std::set<std::string>{"t.inp", "sprea.out"}), FolderEntries(run.Folder()));
      outfiles[marked] = run.ReadFile("sprea.out");
    }
    EXPECT_EQ(outfiles[0], outfiles[1]);
  }
}

}  // namespace
