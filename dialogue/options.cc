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
  kLabelOption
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
    "               [--label NAME] [--html FILE [--title TEXT]]\n"
    "       biaschk --plan FIELDS [-o FILE] [-q] [--csv FILE] [--curve FILE]\n"
    "               [--html FILE [--title TEXT]]\n"
    "       biaschk -t FILE --plan [--label NAME] [-o FILE] [-q] [--csv FILE]\n"
    "               [--html FILE [--title TEXT]]\n";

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
    "  -h, --help         show this help and end\n"
    "      --version      show the version and end\n"
    "\n"
    "A FILE of -o, --csv, --curve or --html may be -, standard output, which\n"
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

const char kVersion[] = "biaschk " BIASCHK_VERSION "\n";

// One line of complaint on standard error, then the usage line.
int UsageError(const char* what, const char* subject, const char* after = "") {
  ErrorMessage({what, subject, after});
  StreamText(kStandardErrorStream, kUsage);
  return kStatusUsage;
}

// Whether value is the option of one of kLongOptions that takes no value.
bool TakesNoValue(int value) {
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

}  // namespace

int ParseOptions(int argc, char** argv, RunOptions* options) {
  *options = RunOptions();
  bool help = false;
  bool version = false;
  int modes = 0;
  // The options given so far that take one value, and the first one given
  // twice (0: none).
  std::vector<int> given;
  int twice = 0;
  bool labelled = false;

  opterr = 0;  // the messages below, not the library's
  optind = 0;  // a fresh scan, also when a harness parses more than once
  for (int c; (c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1;) {
    if (twice == 0 && TakesOneValue(c)) {
      if (std::find(given.begin(), given.end(), c) != given.end()) twice = c;
      given.push_back(c);
    }
    switch (c) {
      case 'b':
        options->batchFile = optarg;
        ++modes;
        break;
      case 'k':
        options->keyboard = true;
        ++modes;
        break;
      case 't':
        options->tableFile = optarg;
        ++modes;
        break;
      case kLabelOption:
        if (labelled) return UsageError("give --label only once", "");
        labelled = true;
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
      case 'h':
        help = true;
        break;
      case kVersionOption:
        version = true;
        break;
      case kConvergedOption:
        options->converged = true;
        break;
      case kBoundsOption:
        options->bounds = true;
        break;
      case kPlanOption: {
        if (options->plan) return UsageError("give --plan only once", "");
        options->plan = true;
        // Its fields are the next argument, unless that is an option (a
        // table's plans, -t FILE --plan, have none).
        const char* fields = optarg;
        if (fields == nullptr && optind < argc && argv[optind][0] != '-') {
          fields = argv[optind++];
        }
        if (fields == nullptr) break;
        options->planFields = true;
        const std::string fault = ReadPlanFields(fields, &options->planSettings);
        if (!fault.empty()) {
          ErrorMessage({fault.c_str()});
          return kStatusUsage;
        }
        break;
      }
      case kCurveOption:
        options->curveFile = optarg;
        break;
      case ':':
        // MinGW-w64's getopt_long answers a value given to an option that
        // takes none (--help=x) as it answers a missing one: the "=" tells.
        if (optind > 0 && std::strncmp(argv[optind - 1], "--", 2) == 0 &&
            std::strchr(argv[optind - 1], '=') != nullptr) {
          return UsageError("this option takes no value: ", argv[optind - 1]);
        }
        if (optopt == kTitleOption) return UsageError("option --title needs its text", "");
        if (optopt == kLabelOption) return UsageError("option --label needs a column name", "");
        return UsageError("option ", NameOf(optopt), " needs a file name");
      default:
        // An option the program knows, given a value it takes none of
        // (--help=x), or one it does not know at all.
        if (TakesNoValue(optopt)) {
          return UsageError("this option takes no value: ", argv[optind - 1]);
        }
        if (optopt != 0) {
          const char shortOption[] = {'-', static_cast<char>(optopt), '\0'};
          return UsageError("unknown option: ", shortOption);
        }
        return UsageError("unknown option: ", argv[optind - 1]);
    }
  }
  if (optind < argc) return UsageError("unexpected argument: ", argv[optind]);
  if (modes > 1 && options->tableFile != nullptr) {
    return UsageError("give only one of -b, -k and -t, once", "");
  }
  if (modes > 1) {
    return UsageError("give only one of -b and -k, once", "");
  }
  if (labelled && options->tableFile == nullptr) return UsageError("give --label with -t", "");
  if (labelled && options->labelColumn[std::strspn(options->labelColumn, " \t")] == '\0') {
    return UsageError("give --label a column name", "");
  }
  if (twice != 0) return UsageError("give ", OptionName(twice).c_str(), " only once");
  const bool batch = options->batchFile != nullptr;
  const bool table = options->tableFile != nullptr;
  if (options->plan && (options->batchFile != nullptr || options->keyboard || options->strict ||
                        options->converged || options->bounds)) {
    return UsageError(
        "give --plan without -b, -k, --strict, --converged "
        "and --bounds",
        "");
  }
  if (options->plan && options->planFields == table) {
    return UsageError(table ? "give --plan its fields or -t FILE, not both"
                            : "option --plan needs its fields (ns=N,ds=N,ratio=R) "
                              "or -t FILE",
                      "");
  }
  if (options->curveFile != nullptr && !options->planFields) {
    return UsageError("give --curve with --plan and its fields", "");
  }
  if (options->outputFile != nullptr && modes == 0 && !options->plan) {
    return UsageError("give -o (--output) with -b, -k, -t or --plan", "");
  }
  // The page is of a run's tests or plans, which the dialogue's own files
  // do not settle before it starts.
  if (options->htmlFile != nullptr && modes == 0 && !options->plan) {
    return UsageError("give --html with -b, -k, -t or --plan", "");
  }
  if (options->htmlTitle != nullptr && options->htmlFile == nullptr) {
    return UsageError("give --title with --html", "");
  }
  if (options->strict && !batch && !options->keyboard) {
    return UsageError("give --strict with -b or -k", "");
  }
  // Quiet, a run at prompts would wait for answers that nothing asks for.
  const bool quietForm = batch || table || options->plan;
  if (options->quiet && !quietForm) {
    return UsageError("give -q (--quiet) only with -b, -t or --plan", "");
  }
  // A named output "-" is standard output, which then holds nothing else:
  // the console is quiet, and no other output may be "-" too.
  struct Named {
    const char* name;
    const char* option;
  };
  const Named kNamed[] = {{options->outputFile, "-o"},
                          {options->csvFile, "--csv"},
                          {options->curveFile, "--curve"},
                          {options->htmlFile, "--html"}};
  int onStandardOutput = 0;
  for (const Named& named : kNamed) {
    if (!IsStandardOutput(named.name)) continue;
    if (++onStandardOutput > 1) return UsageError("give - (standard output) to one file only", "");
    if (!quietForm) {
      return UsageError("give ", named.option,
                        " - (which implies --quiet) only with -b, -t or --plan");
    }
  }
  if (onStandardOutput > 0) options->quiet = true;
  if (help) {
    StreamText(kStandardOutputStream, kUsage);
    StreamText(kStandardOutputStream, kHelp);
    return kStatusNormal;
  }
  if (version) {
    StreamText(kStandardOutputStream, kVersion);
    return kStatusNormal;
  }
  return -1;
}
