// biaschk: tests whether a supplier's reported defect rate is biased
// downward, against a customer's inspection of the same product.
#include "dialogue/driver.h"

int main() {
  int status = RunBiasChk();
  FinishRun();
  return status;
}
