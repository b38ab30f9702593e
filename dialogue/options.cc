// The command line, read with getopt_long (glibc, the BSDs and MinGW-w64 all
// have it). Its messages are the program's own, the same on every platform,
// rather than the C library's.
#include "dialogue/options.h"

#include <getopt.h>

#include "platform/platform.h"
#include "text/textio.h"

namespace {

// The long options without a short form get values outside the characters.
enum : int { kCsvOption = 256, kVersionOption, kConvergedOption, kBoundsOption };

const option kLongOptions[] = {
    {"batch", required_argument, nullptr, 'b'},
    {"keyboard", no_argument, nullptr, 'k'},
    {"csv", required_argument, nullptr, kCsvOption},
    {"converged", no_argument, nullptr, kConvergedOption},
    {"bounds", no_argument, nullptr, kBoundsOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing file name an answer of its own.
const char kShortOptions[] = ":b:kh";

// The usage line ends every complaint about a command line, and scripts may
// match it: it keeps the options it has always named. The help lists all.
const char kUsage[] =
    "usage: biaschk [-k | -b FILE] [--csv FILE] [--converged] [-h] [--version]\n";

const char kHelp[] =
    "Tests whether the defect rate a supplier reports is biased downward, by\n"
    "holding it against a customer's inspection of the same product. Without\n"
    "options it asks for the K (keyboard) or B (batch file) key.\n"
    "\n"
    "  -k, --keyboard     keyboard mode without the key: the answers come from\n"
    "                     standard input\n"
    "  -b, --batch FILE   batch mode without the key and the batch file prompt:\n"
    "                     the answers come from FILE\n"
    "      --csv FILE     also write every test's figures to FILE, as CSV\n"
    "      --converged    print the threshold table from the quantiles carried\n"
    "                     to convergence instead of the fixed-budget search\n"
    "      --bounds       after the threshold table, print the ratio of the\n"
    "                     customer's defect rate to the supplier's and its lower\n"
    "                     confidence bounds at 90, 95 and 99 %\n"
    "  -h, --help         show this help and end\n"
    "      --version      show the version and end\n"
    "\n"
    "Exit status: 0 normal end, everything written whole; 1 the break key ended\n"
    "the run with Esc, or no key could be read; 2 a bad command line, or a file\n"
    "named on it that cannot be read or written; 3 the run ended, but a write\n"
    "failed, the output file fell back, or the input ended within a test.\n";

const char kVersion[] = "biaschk " BIASCHK_VERSION "\n";

// One line of complaint on standard error, then the usage line.
int UsageError(const char* what, const char* subject, const char* after = "") {
  ErrorMessage({what, subject, after});
  StreamText(kStandardErrorStream, kUsage);
  return kStatusUsage;
}

const char* NameOf(int option) {
  switch (option) {
    case 'b':
      return "-b (--batch)";
    case kCsvOption:
      return "--csv";
    default:
      return "";
  }
}

}  // namespace

int ParseOptions(int argc, char** argv, RunOptions* options) {
  *options = RunOptions();
  bool help = false;
  bool version = false;
  int modes = 0;
  int csvFiles = 0;

  opterr = 0;  // the messages below, not the library's
  optind = 0;  // a fresh scan, also when a harness parses more than once
  for (int c; (c = getopt_long(argc, argv, kShortOptions, kLongOptions,
                               nullptr)) != -1;) {
    switch (c) {
      case 'b':
        options->batchFile = optarg;
        ++modes;
        break;
      case 'k':
        options->keyboard = true;
        ++modes;
        break;
      case kCsvOption:
        options->csvFile = optarg;
        ++csvFiles;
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
      case ':':
        return UsageError("option ", NameOf(optopt), " needs a file name");
      default:
        // An option the program knows, given a value it takes none of
        // (--help=x), or one it does not know at all.
        if (optopt == 'k' || optopt == 'h' || optopt == kVersionOption ||
            optopt == kConvergedOption || optopt == kBoundsOption) {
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
  if (modes > 1) {
    return UsageError("give only one of -b and -k, once", "");
  }
  if (csvFiles > 1) return UsageError("give --csv only once", "");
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
