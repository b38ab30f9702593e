// The command line read by ParseOptions, called directly: what each option
// sets, what each complaint says, and the combinations that are refused or
// allowed. The whole-program tests show the runs these lead to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/driver.h"
#include "dialogue/options.h"
#include "tests/captured_streams.h"
#include "tests/program_texts.h"

namespace {

const std::string& kUsage = kUsageText;

struct Parsed {
  int status;
  RunOptions options;
  std::string out, err;
};

// Parses "biaschk" and arguments, with standard output and error caught.
// The texts stay in place for what the options point to.
Parsed Parse(const std::vector<std::string>& arguments, std::vector<std::string>* texts) {
  *texts = arguments;
  texts->insert(texts->begin(), "biaschk");
  std::vector<char*> argv;
  for (std::string& text : *texts) argv.push_back(&text[0]);
  argv.push_back(nullptr);
  Parsed parsed;
  CapturedStreams streams;
  EXPECT_TRUE(streams.Start());
  parsed.status = ParseOptions(static_cast<int>(argv.size() - 1), argv.data(), &parsed.options);
  streams.Stop();
  parsed.out = streams.out;
  parsed.err = streams.err;
  return parsed;
}

std::string Text(const char* text) { return text == nullptr ? "(none)" : text; }

// The options of a run that goes ahead, in one line that a case can name.
std::string Summary(const RunOptions& o) {
  std::string s;
  if (o.keyboard) s += " keyboard";
  if (o.batchFile != nullptr) s += " batch=" + Text(o.batchFile);
  if (o.tableFile != nullptr) s += " table=" + Text(o.tableFile);
  if (o.outputFile != nullptr) s += " output=" + Text(o.outputFile);
  if (o.strict) s += " strict";
  if (o.quiet) s += " quiet";
  if (o.csvFile != nullptr) s += " csv=" + Text(o.csvFile);
  if (o.converged) s += " converged";
  if (o.bounds) s += " bounds";
  if (o.plan) s += o.planFields ? " plan=fields" : " plan=table";
  if (o.curveFile != nullptr) s += " curve=" + Text(o.curveFile);
  if (o.htmlFile != nullptr) s += " html=" + Text(o.htmlFile);
  if (o.htmlTitle != nullptr) s += " title=" + Text(o.htmlTitle);
  return s.empty() ? s : s.substr(1);
}

struct RunCase {
  std::vector<std::string> arguments;
  const char* options;  // Summary of what was read
};

// Command lines of runs that go ahead (ParseOptions gives -1, writes
// nothing), each option in its short and long forms, a value attached or
// apart.
const RunCase kRunCases[] = {
    {{}, ""},
    {{"-k"}, "keyboard"},
    {{"--keyboard"}, "keyboard"},
    {{"-b", "lots.inp"}, "batch=lots.inp"},
    {{"-blots.inp"}, "batch=lots.inp"},
    {{"--batch", "lots.inp"}, "batch=lots.inp"},
    {{"--batch=lots.inp"}, "batch=lots.inp"},
    {{"-t", "lots.csv"}, "table=lots.csv"},
    {{"--tests=lots.csv"}, "table=lots.csv"},
    {{"-b", "a.inp", "-o", "my report.txt"}, "batch=a.inp output=my report.txt"},
    {{"-k", "--output=r.out"}, "keyboard output=r.out"},
    {{"-t", "lots.csv", "-o", "r"}, "table=lots.csv output=r"},
    {{"-b", "a.inp", "--strict"}, "batch=a.inp strict"},
    {{"--strict", "-k"}, "keyboard strict"},  // the order does not matter
    {{"-b", "a.inp", "-q"}, "batch=a.inp quiet"},
    {{"-t", "lots.csv", "--quiet"}, "table=lots.csv quiet"},
    {{"--csv", "r.csv"}, "csv=r.csv"},  // the dialogue's own run, with the key
    {{"--csv=r.csv", "-k"}, "keyboard csv=r.csv"},
    // A named output "-" is standard output, and the console is then quiet.
    {{"-b", "a.inp", "--csv", "-"}, "batch=a.inp quiet csv=-"},
    {{"-t", "lots.csv", "--csv", "-"}, "table=lots.csv quiet csv=-"},
    {{"-b", "a.inp", "-o", "-"}, "batch=a.inp output=- quiet"},
    {{"-t", "lots.csv", "--output=-"}, "table=lots.csv output=- quiet"},
    {{"-b", "a.inp", "--html", "-"}, "batch=a.inp quiet html=-"},
    {{"-t", "lots.csv", "--html=-", "-q"}, "table=lots.csv quiet html=-"},
    {{"--plan", "ns=100,ds=2,ratio=3", "-o", "-"}, "output=- quiet plan=fields"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--curve", "-", "--csv", "p.csv"},
     "quiet csv=p.csv plan=fields curve=-"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--html", "-"}, "quiet plan=fields html=-"},
    {{"-t", "plans.csv", "--plan", "-o", "-", "--html", "p.html"},
     "table=plans.csv output=- quiet plan=table html=p.html"},
    {{"--plan", "ns=100,ds=2,ratio=3", "-q"}, "quiet plan=fields"},
    {{"-b", "a.inp", "-o", "./-"}, "batch=a.inp output=./-"},  // a file named -
    {{"--converged"}, "converged"},
    {{"--bounds", "--converged", "-k"}, "keyboard converged bounds"},
    {{"-b", "a.inp", "--html", "p.html"}, "batch=a.inp html=p.html"},
    {{"--html=p.html", "-t", "lots.csv"}, "table=lots.csv html=p.html"},
    {{"-b", "a.inp", "--html", "p.html", "--title", "Lot 7731"},
     "batch=a.inp html=p.html title=Lot 7731"},
    {{"--title=", "-t", "lots.csv", "--html", "p.html"}, "table=lots.csv html=p.html title="},
    {{"-t", "lots.csv", "--html", "p.html", "--title", "--help"},
     "table=lots.csv html=p.html title=--help"},
    {{"--plan", "ns=100,ds=2,ratio=3"}, "plan=fields"},
    {{"--plan=ns=100,ds=2,ratio=3"}, "plan=fields"},
    {{"-t", "plans.csv", "--plan"}, "table=plans.csv plan=table"},
    {{"--plan", "-t", "plans.csv"}, "table=plans.csv plan=table"},  // an option is no fields
    {{"--plan", "ns=100,ds=2,ratio=3", "--curve", "c.csv"}, "plan=fields curve=c.csv"},
    {{"--plan", "ns=100,ds=2,ratio=3", "-o", "p.out", "--csv", "-", "-q", "--html", "p.html"},
     "output=p.out quiet csv=- plan=fields html=p.html"},
    {{"-t", "plans.csv", "--plan", "--csv", "-"}, "table=plans.csv quiet csv=- plan=table"},
    {{"-b", "--", "--"}, "batch=--"},  // a file name that looks like an option
};

TEST(ParseOptions, RunsThatGoAhead) {
  for (const RunCase& c : kRunCases) {
    std::string line;
    for (const std::string& a : c.arguments) line += " " + a;
    SCOPED_TRACE("biaschk" + line);
    std::vector<std::string> texts;
    const Parsed p = Parse(c.arguments, &texts);
    EXPECT_EQ(-1, p.status);
    EXPECT_EQ(c.options, Summary(p.options));
    EXPECT_EQ("", p.out);
    EXPECT_EQ("", p.err);
  }
}

// The fields of --plan, and their defaults where they are not given.
TEST(ParseOptions, PlanFieldsAreRead) {
  std::vector<std::string> texts;
  Parsed p = Parse({"--plan", "ns=5000,ds=10,ratio=3"}, &texts);
  ASSERT_EQ(-1, p.status);
  EXPECT_EQ(5000, p.options.planSettings.ns);
  EXPECT_EQ(10, p.options.planSettings.ds);
  EXPECT_TRUE(p.options.planSettings.byRatio);
  EXPECT_EQ(3.0, p.options.planSettings.ratio);
  EXPECT_EQ(0.8, p.options.planSettings.power);
  EXPECT_EQ(1000000, p.options.planSettings.maxNc);

  p = Parse({"--plan=ns=200,ds=0,rate=0.05,power=0.9,max_nc=5000"}, &texts);
  ASSERT_EQ(-1, p.status);
  EXPECT_EQ(200, p.options.planSettings.ns);
  EXPECT_EQ(0, p.options.planSettings.ds);
  EXPECT_FALSE(p.options.planSettings.byRatio);
  EXPECT_EQ(0.05, p.options.planSettings.rate);
  EXPECT_EQ(0.9, p.options.planSettings.power);
  EXPECT_EQ(5000, p.options.planSettings.maxNc);
}

// A fresh parse forgets the one before it.
TEST(ParseOptions, EachParseStartsAfresh) {
  std::vector<std::string> texts;
  Parsed p = Parse({"-b", "a.inp", "--strict", "-q", "--csv", "-", "--converged"}, &texts);
  ASSERT_EQ(-1, p.status);
  std::vector<std::string> again;
  p = Parse({}, &again);
  EXPECT_EQ(-1, p.status);
  EXPECT_EQ("", Summary(p.options));
}

struct RefusedCase {
  std::vector<std::string> arguments;
  const char* line;  // the complaint, after "biaschk: "; the usage follows
};

const RefusedCase kRefusedCases[] = {
    // Options the program does not know, and values where none is taken.
    {{"-x"}, "unknown option: -x"},
    {{"-k", "-Z", "-b"}, "unknown option: -Z"},  // the first fault is told
    {{"--frobnicate"}, "unknown option: --frobnicate"},
    // A file name missing at the end of the line.
    {{"-b"}, "option -b (--batch) needs a file name"},
    {{"--batch"}, "option -b (--batch) needs a file name"},
    {{"-t"}, "option -t (--tests) needs a file name"},
    {{"-k", "-o"}, "option -o (--output) needs a file name"},
    {{"--csv"}, "option --csv needs a file name"},
    {{"--html"}, "option --html needs a file name"},
    {{"--curve"}, "option --curve needs a file name"},
    {{"-b", "a", "--html", "p.html", "--title"}, "option --title needs its text"},
    // Words that are no option.
    {{"lots.inp"}, "unexpected argument: lots.inp"},
    {{"-k", "more", "words"}, "unexpected argument: more"},
    {{"-b", "a.inp", "--", "-k"}, "unexpected argument: -k"},
    // One mode, each option once.
    {{"-k", "-b", "a.inp"}, "give only one of -b and -k, once"},
    {{"-k", "-k"}, "give only one of -b and -k, once"},
    {{"-b", "a", "-b", "b"}, "give only one of -b and -k, once"},
    {{"-t", "t.csv", "-k"}, "give only one of -b, -k and -t, once"},
    {{"-b", "a", "-t", "t.csv"}, "give only one of -b, -k and -t, once"},
    {{"-t", "a.csv", "-t", "b.csv"}, "give only one of -b, -k and -t, once"},
    {{"--csv", "a", "--csv", "b"}, "give --csv only once"},
    {{"-b", "a", "-o", "x", "--output", "y"}, "give -o (--output) only once"},
    {{"-b", "a", "--html", "x", "--html", "x"}, "give --html only once"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--curve", "a", "--curve", "b"}, "give --curve only once"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--curve=a", "--curve=a"}, "give --curve only once"},
    {{"-b", "a", "-o", "-", "-o", "-"}, "give -o (--output) only once"},
    {{"-b", "a", "--csv", "-", "--csv", "x"}, "give --csv only once"},
    // The first option given twice is told.
    {{"-b", "a", "--html", "x", "--csv", "y", "--csv", "z", "--html", "w"}, "give --csv only once"},
    {{"-b", "a", "--html", "x", "--title", "a", "--title", "a"}, "give --title only once"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--plan", "ns=100,ds=2,ratio=3"}, "give --plan only once"},
    // --plan and what it goes with.
    {{"--plan", "ns=100,ds=2,ratio=3", "-b", "a"},
     "give --plan without -b, -k, --strict, --converged and --bounds"},
    {{"-k", "--plan", "ns=100,ds=2,ratio=3"},
     "give --plan without -b, -k, --strict, --converged and --bounds"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--converged"},
     "give --plan without -b, -k, --strict, --converged and --bounds"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--bounds"},
     "give --plan without -b, -k, --strict, --converged and --bounds"},
    {{"-t", "p.csv", "--plan", "--strict"},
     "give --plan without -b, -k, --strict, --converged and --bounds"},
    {{"--plan"}, "option --plan needs its fields (ns=N,ds=N,ratio=R) or -t FILE"},
    {{"--plan", "-q"}, "option --plan needs its fields (ns=N,ds=N,ratio=R) or -t FILE"},
    {{"-t", "p.csv", "--plan", "ns=100,ds=2,ratio=3"},
     "give --plan its fields or -t FILE, not both"},
    {{"--curve", "c.csv"}, "give --curve with --plan and its fields"},
    {{"-t", "p.csv", "--plan", "--curve", "c.csv"}, "give --curve with --plan and its fields"},
    // Options that need a mode chosen beforehand.
    {{"-o", "r.out"}, "give -o (--output) with -b, -k, -t or --plan"},
    {{"--html", "p.html"}, "give --html with -b, -k, -t or --plan"},
    {{"-b", "a", "--title", "Lot 1"}, "give --title with --html"},
    {{"--strict"}, "give --strict with -b or -k"},
    {{"-t", "t.csv", "--strict"}, "give --strict with -b or -k"},
    {{"-q"}, "give -q (--quiet) only with -b, -t or --plan"},
    {{"-k", "--quiet"}, "give -q (--quiet) only with -b, -t or --plan"},
    // Standard output for one file, and only where the console can be quiet.
    {{"--csv", "-"}, "give --csv - (which implies --quiet) only with -b, -t or --plan"},
    {{"-k", "--csv", "-"}, "give --csv - (which implies --quiet) only with -b, -t or --plan"},
    {{"-k", "-o", "-"}, "give -o - (which implies --quiet) only with -b, -t or --plan"},
    {{"-k", "--html", "-"}, "give --html - (which implies --quiet) only with -b, -t or --plan"},
    {{"-b", "a", "-o", "-", "--csv", "-"}, "give - (standard output) to one file only"},
    {{"-t", "t.csv", "--html", "-", "--csv", "-"}, "give - (standard output) to one file only"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--curve", "-", "--html", "-"},
     "give - (standard output) to one file only"},
    {{"-t", "p.csv", "--plan", "-o", "-", "--html", "-"},
     "give - (standard output) to one file only"},
    // A fault is told even beside -h and --version, which then show nothing.
    {{"-h", "-x"}, "unknown option: -x"},
    {{"--version", "-k", "-b", "a"}, "give only one of -b and -k, once"},
    {{"-h", "--strict"}, "give --strict with -b or -k"},
};

void ExpectRefused(const RefusedCase& c) {
  std::string line;
  for (const std::string& a : c.arguments) line += " " + a;
  SCOPED_TRACE("biaschk" + line);
  std::vector<std::string> texts;
  const Parsed p = Parse(c.arguments, &texts);
  EXPECT_EQ(kStatusUsage, p.status);
  EXPECT_EQ("biaschk: " + std::string(c.line) + "\n" + kUsage, p.err);
  EXPECT_EQ("", p.out);
}

TEST(ParseOptions, RefusedCommandLines) {
  for (const RefusedCase& c : kRefusedCases) ExpectRefused(c);
}

// Command lines that break two rules at once: the one looked at first is
// told. Reading stops at the first option at fault; the rules of which
// options go together come after, in one order.
const RefusedCase kPrecedenceCases[] = {
    // An option at fault, before what the options read before it break.
    {{"-k", "-b", "a", "lots.inp"}, "unexpected argument: lots.inp"},
    {{"-k", "-k", "--label", "a", "--label", "b"}, "give --label only once"},
    {{"-t", "t", "--label", "a", "--label", "b", "--bogus"}, "give --label only once"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--plan", "-x"}, "give --plan only once"},
    // Each rule before the next.
    {{"-k", "-b", "a", "--label", "L"}, "give only one of -b and -k, once"},
    {{"-b", "a", "--label", " "}, "give --label with -t"},
    {{"-o", "a", "-o", "b", "--label", "x"}, "give --label with -t"},
    {{"-t", "t", "--label", " ", "-o", "a", "-o", "b"}, "give --label a column name"},
    {{"--plan", "ns=100,ds=2,ratio=3", "--strict", "--csv", "a", "--csv", "b"},
     "give --csv only once"},
    {{"--title", "T", "-t", "t", "--html", "x", "--title", "U"}, "give --title only once"},
    {{"-t", "p", "--plan", "ns=100,ds=2,ratio=3", "--strict"},
     "give --plan without -b, -k, --strict, --converged and --bounds"},
    {{"--plan", "--curve", "c.csv"},
     "option --plan needs its fields (ns=N,ds=N,ratio=R) or -t FILE"},
    {{"--curve", "c.csv", "-o", "r"}, "give --curve with --plan and its fields"},
    {{"-o", "r", "--html", "p"}, "give -o (--output) with -b, -k, -t or --plan"},
    {{"--html", "p", "--strict"}, "give --html with -b, -k, -t or --plan"},
    {{"-t", "t", "--title", "T", "--strict"}, "give --title with --html"},
    {{"--strict", "-q"}, "give --strict with -b or -k"},
    {{"-q", "--csv", "-"}, "give -q (--quiet) only with -b, -t or --plan"},
    {{"-k", "-o", "-", "--csv", "-"},
     "give -o - (which implies --quiet) only with -b, -t or --plan"},
    // The first of -o, --csv, --curve and --html that is -, in that order.
    {{"-k", "--html", "-", "--csv", "-"},
     "give --csv - (which implies --quiet) only with -b, -t or --plan"},
};

TEST(ParseOptions, FirstFaultIsTold) {
  for (const RefusedCase& c : kPrecedenceCases) ExpectRefused(c);
}

// A long option that takes no value, given one (MinGW-w64's getopt_long
// answers these as it answers a missing file name).
const RefusedCase kValuesGivenToOptionsWithout[] = {
    {{"--help=yes"}, "this option takes no value: --help=yes"},
    {{"--version=1"}, "this option takes no value: --version=1"},
    {{"--keyboard=1"}, "this option takes no value: --keyboard=1"},
    {{"--strict=on", "-b", "a"}, "this option takes no value: --strict=on"},
    {{"--quiet=1"}, "this option takes no value: --quiet=1"},
    {{"--converged=1"}, "this option takes no value: --converged=1"},
    {{"--bounds=1"}, "this option takes no value: --bounds=1"},
};

TEST(ParseOptions, ValueGivenToAnOptionWithout) {
  for (const RefusedCase& c : kValuesGivenToOptionsWithout) ExpectRefused(c);
}

// A plan field at fault is its own line, without the usage.
TEST(ParseOptions, BadPlanFieldIsOneLine) {
  const std::vector<std::string> kLines[] = {
      {"--plan", "ns=0,ds=0,ratio=2"},
      {"--plan=ns=100,ds=2,ratio=3,colour=red"},
      {"--plan", "ns=100,ds=200,ratio=3"},
  };
  for (const std::vector<std::string>& arguments : kLines) {
    SCOPED_TRACE(arguments.back());
    std::vector<std::string> texts;
    const Parsed p = Parse(arguments, &texts);
    EXPECT_EQ(kStatusUsage, p.status);
    EXPECT_EQ(0u, p.err.rfind("biaschk: --plan: ", 0)) << p.err;
    EXPECT_EQ(p.err.size() - 1, p.err.find('\n')) << p.err;
    EXPECT_EQ("", p.out);
  }
}

// -h shows the usage and then the help on standard output, --version one
// line; both end the program normally, with any other options that are good.
TEST(ParseOptions, HelpAndVersion) {
  struct Case {
    std::vector<std::string> arguments;
    bool help;
  };
  const Case kCases[] = {
      {{"-h"}, true},
      {{"--help"}, true},
      {{"-b", "a", "-h"}, true},
      {{"--version"}, false},
      {{"-k", "--version"}, false},
      {{"--version", "--help"}, true},  // the help first
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.back());
    std::vector<std::string> texts;
    const Parsed p = Parse(c.arguments, &texts);
    EXPECT_EQ(kStatusNormal, p.status);
    EXPECT_EQ("", p.err);
    if (c.help) {
      EXPECT_EQ(0u, p.out.rfind(kUsage, 0)) << p.out;
      EXPECT_NE(std::string::npos, p.out.find("\nExit status: 0 normal end")) << p.out;
    } else {
      EXPECT_EQ(0u, p.out.rfind("biaschk ", 0)) << p.out;
      EXPECT_EQ(p.out.size() - 1, p.out.find('\n')) << p.out;
    }
  }
}

}  // namespace
