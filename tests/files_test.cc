// File names from answers: the base-name rule and the first word of an
// answer, as the batch and output file prompts use them.
#include <gtest/gtest.h>

#include <cstring>

#include "dialogue/files.h"
#include "dialogue/parameter_entry.h"

namespace {

struct BaseCase {
  const char* candidate;
  const char* base;
};

const BaseCase kBaseCases[] = {
    {"data.txt", "data"},
    {"averylongname", "averylon"},
    {"a b", "a"},
    {".x", "biaschk"},
    {"report.txt", "report"},
    {"", "biaschk"},
    {" x", "biaschk"},
    {"abcdefgh", "abcdefgh"},
    {"abcdefghi", "abcdefgh"},
    {"abcdefghi.txt", "abcdefgh"},
    {"abc.def.ghi", "abc"},
    {"BIASCHK", "BIASCHK"},
    {"Test1", "Test1"},
    {"C:\\dir\\file", "C:\\dir\\f"},  // a directory part counts toward the 8
};

TEST(BaseName, CutsAtDotOrBlankAndKeepsEight) {
  for (const BaseCase& c : kBaseCases) {
    char base[kFileNameSize] = "garbage";
    BaseName(c.candidate, base);
    EXPECT_STREQ(base, c.base) << '"' << c.candidate << '"';

    char name[kFileNameSize + 8] = {};
    std::strncpy(name, c.candidate, sizeof name - 1);
    BaseName(name, name);  // in place, as for a name that keeps its default
    EXPECT_STREQ(name, c.base) << '"' << c.candidate << "\" in place";
  }
}

struct AnswerCase {
  const char* answer;  // the LineBuffer
  const char* name;  // the name before: the prompt's default
  const char* result;
};

const AnswerCase kAnswerCases[] = {
    {"Test1\n", "biaschk", "Test1"},
    {"data.txt\n", "biaschk", "data"},
    {"averylongname\n", "biaschk", "averylon"},
    {"averylongnam", "biaschk", "averylon"},  // the 12 characters one read takes
    {"a b\n", "biaschk", "a"},
    {".x\n", "biaschk", "biaschk"},
    {"report.txt\n", "Test1", "report"},
    {".txt\n", "Test1", "biaschk"},
    {"  \n", "Test1", "biaschk"},  // a blank first, and no word
    {"\t\n", "Test1", "biaschk"},
    {"  results\n", "biaschk", "results"},
    {"\tname\tmore\n", "biaschk", "name"},
    {"BIASCHK\n", "biaschk", "BIASCHK"},
    {"\n", "Test1", "Test1"},  // no answer: the default stands
    {"", "Test1", "Test1"},
    {"\r", "Test1", "Test1"},
    {"\n", "biaschk", "biaschk"},
};

TEST(NameFromAnswer, FirstWordOrTheDefault) {
  for (const AnswerCase& c : kAnswerCases) {
    std::strcpy(LineBuffer, c.answer);
    char name[kFileNameSize];
    std::strcpy(name, c.name);
    NameFromAnswer(name);
    EXPECT_STREQ(name, c.result) << '"' << c.answer << "\" with [" << c.name << "]";
  }
}

}  // namespace
