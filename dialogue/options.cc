// The command line, read with getopt_long (glibc, the BSDs and MinGW-w64 all
// have it). Its messages are the program's own, the same on every platform,
// rather than the C library's.
#include "dialogue/options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogue/planfields.h"
#include "platform/platform.h"
#include "text/textio.h"

namespace {

// The long options without a short form get values outside the characters.
enum : int {
  kCsvOption = 256,
  kVersionOption,
  kConvergedOption,
  kBoundsOption,
  kStrictOption,
  kPlanOption,
  kCurveOption,
  kHtmlOption,
  kTitleOption,
  kLabelOption,
  kHistoryOption,
  kByOption,
  kSummaryOption
};

const option kLongOptions[] = {
    {"batch", required_argument, nullptr, 'b'},
    {"keyboard", no_argument, nullptr, 'k'},
    {"tests", required_argument, nullptr, 't'},
    {"label", required_argument, nullptr, kLabelOption},
    {"output", required_argument, nullptr, 'o'},
    {"strict", no_argument, nullptr, kStrictOption},
    {"quiet", no_argument, nullptr, 'q'},
    {"csv", required_argument, nullptr, kCsvOption},
    {"converged", no_argument, nullptr, kConvergedOption},
    {"bounds", no_argument, nullptr, kBoundsOption},
    {"plan", optional_argument, nullptr, kPlanOption},
    {"curve", required_argument, nullptr, kCurveOption},
    {"html", required_argument, nullptr, kHtmlOption},
    {"title", required_argument, nullptr, kTitleOption},
    {"history", no_argument, nullptr, kHistoryOption},
    {"by", required_argument, nullptr, kByOption},
    {"summary", required_argument, nullptr, kSummaryOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing file name an answer of its own.
const char kShortOptions[] = ":b:kt:o:qh";

// The usage lines end every complaint about a command line, and scripts may
// match their first two: those keep the options they have always named, and
// the lines after them name the rest. The help tells what each one does.
const char kUsage[] =
    "usage: biaschk [-k | -b FILE | -t FILE] [-o FILE] [--strict] [-q]\n"
    "               [--csv FILE] [--converged] [--bounds] [-h] [--version]\n"
    "               [--label NAME] [--html FILE [--title TEXT]] [--summary FILE]\n"
    "       biaschk --plan FIELDS [-o FILE] [-q] [--csv FILE] [--curve FILE]\n"
    "               [--html FILE [--title TEXT]]\n"
    "       biaschk -t FILE --plan [--label NAME] [-o FILE] [-q] [--csv FILE]\n"
    "               [--html FILE [--title TEXT]]\n"
    "       biaschk -t FILE --history [--by NAME] [--label NAME] [-o FILE] [-q]\n"
    "               [--csv FILE] [--html FILE [--title TEXT]]\n";

const char kHelp[] =
    "Tests whether the defect rate a supplier reports is biased downward, by\n"
    "holding it against a customer's inspection of the same product. Without\n"
    "options it asks for the K (keyboard) or B (batch file) key.\n"
    "\n"
    "  -k, --keyboard     keyboard mode without the key: the answers come from\n"
    "                     standard input\n"
    "  -b, --batch FILE   batch mode without the key and the batch file prompt:\n"
    "                     the answers come from FILE\n"
    "  -t, --tests FILE   the tests from FILE, a CSV table with a header row\n"
    "                     naming ns, nc, ds, dc and, if wanted, label (any\n"
    "                     order and letter case; other columns are ignored),\n"
    "                     then one row a test, all checked before the run:\n"
    "                       ns,nc,ds,dc,label\n"
    "                       120,10,0,2,Lot 7731\n"
    "                     Each fault is a line FILE:LINE: column NAME: what\n"
    "                     is wrong (the text found); then status 2\n"
    "      --label NAME   with -t: the table's column that labels each row\n"
    "                     (default label), in the CSV's label column\n"
    "  -o, --output FILE  the output file, named in full (with -b, -k, -t or\n"
    "                     --plan; a -t run's default is the table's name with\n"
    "                     .out, a plan has none)\n"
    "      --strict       with -b or -k (answers piped): check every answer\n"
    "                     as the read rule will take it before the run; each\n"
    "                     one taken otherwise is a line FILE:LINE; status 2\n"
    "  -q, --quiet        nothing on standard output (with -b, -t or --plan)\n"
    "      --csv FILE     also write every test's figures to FILE, as CSV, with\n"
    "                     a table's label in the label column (column 30);\n"
    "                     --csv - writes them to standard output:\n"
    "                       biaschk -t lots.csv --csv - | cut -d, -f1-4,9\n"
    "      --converged    print the threshold table from the quantiles carried\n"
    "                     to convergence instead of the fixed-budget search\n"
    "      --bounds       after the threshold table, print the ratio of the\n"
    "                     customer's defect rate to the supplier's and its lower\n"
    "                     confidence bounds at 90, 95 and 99 %\n"
    "      --plan ns=N,ds=N,ratio=R[,power=P][,max_nc=N]\n"
    "                     how many to inspect: for the supplier's ns and ds and\n"
    "                     a customer rate R times theirs (or rate=R itself),\n"
    "                     the smallest nc at which each criterion (action: H109\n"
    "                     in ACTION; warning: H109 in WARNING or ACTION; exact:\n"
    "                     EXACT level at most 0.05) is met with chance P (0.8),\n"
    "                     the nc from which it holds, the limit level, and the\n"
    "                     most power up to max_nc (1000000) when never reached.\n"
    "                     With -o FILE the report is also written there; with\n"
    "                     --csv FILE one row of answers; a bad field is one line\n"
    "                     biaschk: --plan: FIELD: what is wrong; then status 2.\n"
    "                     -t FILE --plan: a plan a row of the table, columns ns,\n"
    "                     ds, ratio or rate, and power, max_nc, label if wanted\n"
    "      --curve FILE   with --plan and its fields: d* and power of each\n"
    "                     criterion at every nc, as CSV (at most 200000 rows:\n"
    "                     beyond, stretches with their lowest and highest power)\n"
    "      --html FILE    also write the report as one HTML page (with -b, -k,\n"
    "                     -t or --plan): the tests' table, an overview chart of\n"
    "                     their H109 levels and each test's levels against\n"
    "                     ns/nc (or each plan's power against nc), written at\n"
    "                     the end of the run\n"
    "      --title TEXT   with --html: a title for the page, shown in its\n"
    "                     heading and in the browser's tab\n"
    "      --history      with -t: each supplier's lots pooled in one exact\n"
    "                     test of a common ratio of the rates: the pooled\n"
    "                     EXACT and mid-p levels, the ratio and its lower\n"
    "                     bounds, a block each on standard output and in -o\n"
    "                     FILE, a row each in --csv FILE, a section each\n"
    "                     with a chart of its lots in --html FILE\n"
    "      --by NAME      with --history: the table's column of the suppliers\n"
    "                     (default supplier; without one, one history)\n"
    "      --summary FILE with -b, -k or -t: after the run's last text, the\n"
    "                     batch's figures (the ACTIONs chance alone would give,\n"
    "                     the tests that stand at a false discovery rate of 5\n"
    "                     and 10 %); and FILE, a CSV row a test with its chances\n"
    "                     and its q-value\n"
    "  -h, --help         show this help and end\n"
    "      --version      show the version and end\n"
    "\n"
    "A FILE of -o, --csv, --curve, --html or --summary may be -, standard output, which\n"
    "implies --quiet (so with -b, -t or --plan); only one of them may be -.\n"
    "\n"
    "Exit status: 0 normal end, everything written whole; 1 the break key ended\n"
    "the run with Esc, a break came with no terminal to answer, or no key could\n"
    "be read; 2 a bad command line, a file named on it that cannot be read or\n"
    "written (then no file is made or changed), or a table or (--strict)\n"
    "answers that fail their checks; 3 the run ended, but a write failed, the\n"
    "output file fell back, or the input ended within a test (which is not\n"
    "reported); 128+N the signal N (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,\n"
    "SIGALRM) ended it, the output file written out first.\n";

// The version macro has to expand to a string literal, because it is joined to its neighbours at
// compile time.
const char kVersion[] = "biaschk " BIASCHK_VERSION "\n";

// One line of complaint on standard error, then the usage line.
int UsageError(const char* what, const char* subject, const char* after = "") {
  ErrorMessage({what, subject, after});
  StreamText(kStandardErrorStream, kUsage);
  // Handing back the status lets ParseOptions complain and leave in a single return statement.
  return kStatusUsage;
}

// Whether value is the option of one of kLongOptions that takes no value.
bool TakesNoValue(int value) {
  // A null name ends the walk, so the closing row's value 0 is never compared. An optopt of 0,
  // which stands for an unknown long option, therefore matches nothing.
  for (const option* known = kLongOptions; known->name != nullptr; ++known) {
    if (known->val == value && known->has_arg == no_argument) return true;
  }
  return false;
}

const char* NameOf(int option) {
  switch (option) {
    case 'b':
      return "-b (--batch)";
    case 't':
      return "-t (--tests)";
    case 'o':
      return "-o (--output)";
    case kCsvOption:
      return "--csv";
    case kPlanOption:
      return "--plan";
    case kCurveOption:
      return "--curve";
    case kHtmlOption:
      return "--html";
    case kSummaryOption:
      return "--summary";
    default:
      return "";
  }
}

// An option's name as a complaint gives it: "-o (--output)" for one with
// a short form, "--csv" for one without.
std::string OptionName(int value) {
  if (*NameOf(value) != '\0') return NameOf(value);
  for (const option* known = kLongOptions; known->name != nullptr; ++known) {
    if (known->val != value) continue;
    if (value < 256) return std::string{'-', static_cast<char>(value)} + " (--" + known->name + ")";
    return std::string("--") + known->name;
  }
  return std::string();
}

// Whether an option takes a value that a second one would silently replace:
// every one with a value but the modes' (-b, -t), which their own rule
// takes once.
bool TakesOneValue(int value) {
  if (value == 'b' || value == 't') return false;
  for (const option* known = kLongOptions; known->name != nullptr; ++known) {
    if (known->val == value && known->has_arg == required_argument) return true;
  }
  return false;
}

bool IsStandardOutput(const char* name) {
  return name != nullptr && std::strcmp(name, kStandardOutputName) == 0;
}

// What the command line gave, read whole: the options, and what the rules of
// their combinations look at besides.
struct GivenOptions {
  RunOptions* options;
  int modes = 0;  // -b, -k and -t, counted each time given
  bool labelled = false;  // --label
  std::string twice;  // the name of the first option of one value given twice
  bool help = false;
  bool version = false;
};

// A missing value (the leading ':' of kShortOptions): an option that needs
// a file name, a text or a column name, or one given a value it takes none
// of.
int MissingValue(char** argv) {
  // MinGW-w64's getopt_long answers a value given to an option that takes
  // none (--help=x) as it answers a missing one: the "=" tells.
  if (optind > 0 && std::strncmp(argv[optind - 1], "--", 2) == 0 &&
      std::strchr(argv[optind - 1], '=') != nullptr) {
    return UsageError("this option takes no value: ", argv[optind - 1]);
  }
  if (optopt == kTitleOption) return UsageError("option --title needs its text", "");
  if (optopt == kLabelOption) return UsageError("option --label needs a column name", "");
  if (optopt == kByOption) return UsageError("option --by needs a column name", "");
  return UsageError("option ", NameOf(optopt), " needs a file name");
}

// An option the program knows, given a value it takes none of (--help=x),
// or one it does not know at all.
int UnknownOption(char** argv) {
  if (TakesNoValue(optopt)) return UsageError("this option takes no value: ", argv[optind - 1]);
  if (optopt != 0) {
    const char shortOption[] = {'-', static_cast<char>(optopt), '\0'};
    return UsageError("unknown option: ", shortOption);
  }
  return UsageError("unknown option: ", argv[optind - 1]);
}

// --plan, and its fields when it has them: -1, or the exit status once its
// complaint is written (a field at fault is a line of its own, without the
// usage).
int ReadPlan(int argc, char** argv, RunOptions* options) {
  if (options->plan) return UsageError("give --plan only once", "");
  options->plan = true;
  // Its fields are the next argument, unless that is an option (a table's
  // plans, -t FILE --plan, have none).
  const char* fields = optarg;
  if (fields == nullptr && optind < argc && argv[optind][0] != '-') fields = argv[optind++];
  if (fields == nullptr) return -1;
  options->planFields = true;
  const std::string fault = ReadPlanFields(fields, &options->planSettings);
  if (fault.empty()) return -1;
  ErrorMessage({fault.c_str()});
  return kStatusUsage;
}

// One option, as getopt_long answered it, read into given: -1, or the exit
// status once its complaint is written.
int ReadOption(int c, int argc, char** argv, GivenOptions* given) {
  RunOptions* options = given->options;
  switch (c) {
    case 'b':
      options->batchFile = optarg;
      break;
    case 'k':
      options->keyboard = true;
      break;
    case 't':
      options->tableFile = optarg;
      break;
    case kLabelOption:
      if (given->labelled) return UsageError("give --label only once", "");
      given->labelled = true;
      options->labelColumn = optarg;
      break;
    case 'o':
      options->outputFile = optarg;
      break;
    case kStrictOption:
      options->strict = true;
      break;
    case 'q':
      options->quiet = true;
      break;
    case kCsvOption:
      options->csvFile = optarg;
      break;
    case kHtmlOption:
      options->htmlFile = optarg;
      break;
    case kTitleOption:
      options->htmlTitle = optarg;
      break;
    case kHistoryOption:
      options->history = true;
      break;
    case kByOption:
      options->byColumn = optarg;
      break;
    case 'h':
      given->help = true;
      break;
    case kVersionOption:
      given->version = true;
      break;
    case kConvergedOption:
      options->converged = true;
      break;
    case kBoundsOption:
      options->bounds = true;
      break;
    case kPlanOption:
      return ReadPlan(argc, argv, options);
    case kCurveOption:
      options->curveFile = optarg;
      break;
    case kSummaryOption:
      options->summaryFile = optarg;
      break;
    case ':':
      return MissingValue(argv);
    default:
      return UnknownOption(argv);
  }
  return -1;
}

// Reads the command line into given, each option as it comes, to the first
// that is at fault: -1, or the exit status once its complaint is written.
int ReadOptions(int argc, char** argv, GivenOptions* given) {
  // The options given so far that take one value.
  std::vector<int> taken;
  opterr = 0;  // the messages below, not the library's
  optind = 0;  // a fresh scan, also when a harness parses more than once
  for (int c; (c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1;) {
    if (given->twice.empty() && TakesOneValue(c)) {
      if (std::find(taken.begin(), taken.end(), c) != taken.end()) given->twice = OptionName(c);
      taken.push_back(c);
    }
    if (c == 'b' || c == 'k' || c == 't') ++given->modes;
    const int status = ReadOption(c, argc, argv, given);
    if (status >= 0) return status;
  }
  if (optind < argc) return UsageError("unexpected argument: ", argv[optind]);
  return -1;
}

// The named outputs that may be "-", standard output, in the order their
// rule looks at them, with the option that names each.
struct NamedOutput {
  const char* RunOptions::*name;
  const char* option;
};
const NamedOutput kNamedOutputs[] = {{&RunOptions::outputFile, "-o"},
                                     {&RunOptions::csvFile, "--csv"},
                                     {&RunOptions::curveFile, "--curve"},
                                     {&RunOptions::htmlFile, "--html"},
                                     {&RunOptions::summaryFile, "--summary"}};

// How many of them are "-", and the option of the first that is.
int OnStandardOutput(const RunOptions& options, const char** first = nullptr) {
  int count = 0;
  for (const NamedOutput& named : kNamedOutputs) {
    if (!IsStandardOutput(options.*(named.name))) continue;
    if (count++ == 0 && first != nullptr) *first = named.option;
  }
  return count;
}

// The forms of a run that can be quiet: at prompts, a quiet run would wait
// for answers that nothing asks for.
bool QuietForm(const RunOptions& o) {
  return o.batchFile != nullptr || o.tableFile != nullptr || o.plan;
}

// A rule of which options go together: when broken holds of what was
// given, the complaint is what, subject (when there is one) and after.
struct CombinationRule {
  bool (*broken)(const GivenOptions& given);
  const char* what;
  const char* (*subject)(const GivenOptions& given);
  const char* after;
};

// The rules in the order they are looked at: the first broken one is told.
// The page is of a run's tests or plans, which the dialogue's own files do
// not settle before it starts. A named output "-" is standard output, which
// then holds nothing else: the console is quiet, and no other output may
// be "-" too.
const CombinationRule kCombinationRules[] = {
    {[](const GivenOptions& g) { return g.modes > 1 && g.options->tableFile != nullptr; },
     "give only one of -b, -k and -t, once", nullptr, ""},
    {[](const GivenOptions& g) { return g.modes > 1; }, "give only one of -b and -k, once", nullptr,
     ""},
    {[](const GivenOptions& g) { return g.labelled && g.options->tableFile == nullptr; },
     "give --label with -t", nullptr, ""},
    {[](const GivenOptions& g) {
       const char* column = g.options->labelColumn;
       return g.labelled && column[std::strspn(column, " \t")] == '\0';
     },
     "give --label a column name", nullptr, ""},
    {[](const GivenOptions& g) { return !g.twice.empty(); }, "give ",
     [](const GivenOptions& g) { return g.twice.c_str(); }, " only once"},
    {[](const GivenOptions& g) {
       const RunOptions& o = *g.options;
       return o.plan &&
              (o.batchFile != nullptr || o.keyboard || o.strict || o.converged || o.bounds);
     },
     "give --plan without -b, -k, --strict, --converged and --bounds", nullptr, ""},
    {[](const GivenOptions& g) {
       const RunOptions& o = *g.options;
       return o.history &&
              (o.batchFile != nullptr || o.keyboard || o.plan || o.converged || o.bounds);
     },
     "give --history without -b, -k, --plan, --converged and --bounds", nullptr, ""},
    {[](const GivenOptions& g) { return g.options->history && g.options->tableFile == nullptr; },
     "give --history with -t", nullptr, ""},
    {[](const GivenOptions& g) { return g.options->byColumn != nullptr && !g.options->history; },
     "give --by with --history", nullptr, ""},
    {[](const GivenOptions& g) {
       const char* column = g.options->byColumn;
       return column != nullptr && column[std::strspn(column, " \t")] == '\0';
     },
     "give --by a column name", nullptr, ""},
    {[](const GivenOptions& g) {
       return g.options->plan && g.options->planFields && g.options->tableFile != nullptr;
     },
     "give --plan its fields or -t FILE, not both", nullptr, ""},
    {[](const GivenOptions& g) {
       return g.options->plan && !g.options->planFields && g.options->tableFile == nullptr;
     },
     "option --plan needs its fields (ns=N,ds=N,ratio=R) or -t FILE", nullptr, ""},
    {[](const GivenOptions& g) {
       return g.options->curveFile != nullptr && !g.options->planFields;
     },
     "give --curve with --plan and its fields", nullptr, ""},
    {[](const GivenOptions& g) {
       return g.options->outputFile != nullptr && g.modes == 0 && !g.options->plan;
     },
     "give -o (--output) with -b, -k, -t or --plan", nullptr, ""},
    {[](const GivenOptions& g) {
       return g.options->htmlFile != nullptr && g.modes == 0 && !g.options->plan;
     },
     "give --html with -b, -k, -t or --plan", nullptr, ""},
    {[](const GivenOptions& g) {
       return g.options->summaryFile != nullptr &&
              (g.modes == 0 || g.options->plan || g.options->history);
     },
     "give --summary with -b, -k or -t, without --plan and --history", nullptr, ""},
    {[](const GivenOptions& g) {
       return g.options->htmlTitle != nullptr && g.options->htmlFile == nullptr;
     },
     "give --title with --html", nullptr, ""},
    {[](const GivenOptions& g) {
       return g.options->strict && g.options->batchFile == nullptr && !g.options->keyboard;
     },
     "give --strict with -b or -k", nullptr, ""},
    {[](const GivenOptions& g) { return g.options->quiet && !QuietForm(*g.options); },
     "give -q (--quiet) only with -b, -t or --plan", nullptr, ""},
    {[](const GivenOptions& g) {
       return OnStandardOutput(*g.options) > 0 && !QuietForm(*g.options);
     },
     "give ",
     [](const GivenOptions& g) {
       const char* first = "";
       OnStandardOutput(*g.options, &first);
       return first;
     },
     " - (which implies --quiet) only with -b, -t or --plan"},
    {[](const GivenOptions& g) { return OnStandardOutput(*g.options) > 1; },
     "give - (standard output) to one file only", nullptr, ""},
};

// The first rule that what was given breaks, told: its exit status; -1
// when none is broken.
int CheckCombinations(const GivenOptions& given) {
  for (const CombinationRule& rule : kCombinationRules) {
    if (!rule.broken(given)) continue;
    return UsageError(rule.what, rule.subject != nullptr ? rule.subject(given) : "", rule.after);
  }
  return -1;
}

}  // namespace

int ParseOptions(int argc, char** argv, RunOptions* options) {
  *options = RunOptions();
  GivenOptions given;
  given.options = options;
  int status = ReadOptions(argc, argv, &given);
  if (status < 0) status = CheckCombinations(given);
  if (status >= 0) return status;
  if (OnStandardOutput(*options) > 0) options->quiet = true;
  if (given.help) {
    StreamText(kStandardOutputStream, kUsage);
    StreamText(kStandardOutputStream, kHelp);
    return kStatusNormal;
  }
  if (given.version) {
    StreamText(kStandardOutputStream, kVersion);
    return kStatusNormal;
  }
  return -1;
}
