// biaschk: tests whether a supplier's reported defect rate is biased
// downward, against a customer's inspection of the same product.
#include "dialogue/driver.h"
#include "dialogue/options.h"

int main(int argc, char** argv) {
  RunOptions options;
  int status = ParseOptions(argc, argv, &options);
  if (status >= 0) return status;
  status = RunBiasChk(options);
  FinishRun();
  return status;
}
