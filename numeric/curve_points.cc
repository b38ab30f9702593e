// BETAILQUIETPOINTS: BETAILQUIET at the points of a curve, evaluated side by
// side in vector lanes as the lockstep searches' rounds are (betaq_round.cc),
// with the same bits as BETAILQUIET one point after another.
#include "numeric/betaq_round.h"
#include "numeric/numeric.h"

void BETAILQUIETPOINTS(double a, double b, const BetaLogs& logs, const double* xs, double* values,
                       int count, int width) {
  width = BETAQLANESFOR(width);
  Job jobs[kMostJobs];
  PrefactorColumns columns;
  for (int first = 0; first < count; first += kMostJobs) {
    const int last = first + kMostJobs < count ? first + kMostJobs : count;
    int jobCount = 0;
    int slots = 0;
    for (int i = first; i < last; ++i) {
      if (xs[i] < 0 || xs[i] > 1) {
        values[i] = BETAILQUIET(a, b, xs[i], logs);
      } else {
        SetUpJob(a, b, logs, xs[i], i, jobs[jobCount++], columns, slots);
      }
    }
    columns.count = slots;
    RunRound(jobs, jobCount, columns, width);
    // A fraction past ITMAX steps goes on serially, as BETAILQUIET has it.
    for (int j = 0; j < jobCount; ++j) {
      const Job& job = jobs[j];
      values[job.search] =
          job.converged ? ValueAt(job, columns, a, b) : BETAILQUIET(a, b, job.x, logs);
    }
  }
}
