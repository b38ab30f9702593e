// Texts of the program that the whole-program tests expect, shared by them.
#ifndef BIASCHK_TESTS_PROGRAM_TEXTS_H_
#define BIASCHK_TESTS_PROGRAM_TEXTS_H_

#include <string>

// The banner, and the mode question up to where the key is awaited. A run
// whose mode comes from the command line shows the banner alone.
inline const std::string kBannerLines =
    "\n\n     ***  BiasChk ...using H109 & Exact  ***"
    "\n         Tests for Downward Bias in Reported Defect Rates"
    "\n\n                   BIASCHK.EXE....Version 9101"
    "\n\n                A Quality Assurance Training Tool:"
    "\n         Supplier and customer inspections of one product, compared"
    "\n\n            for a reported defect rate that is too low.\n\n";
inline const std::string kModeQuestion =
    "\tWill Parameter Settings be Input via K = Keyboard ? ...or"
    "\n\t                                     B = Batch File ?"
    "\n\n\tPress the   K   or   B   key now --> ";
inline const std::string kBanner = kBannerLines + kModeQuestion;
inline const std::string kRetry = "\r\tPress either K  or  B  ...Try Again --> ";
inline const std::string kFileStart = "Output file for BiasChk...";

#endif  // BIASCHK_TESTS_PROGRAM_TEXTS_H_
