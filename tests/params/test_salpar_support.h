// Runs the sampler directly on a stand-in stream, as a parameter procedure
// would after describing it.
#pragma once

#include <vector>

#include "params/procedure_frame.h"
#include "params/salpar.h"
#include "test_procedure_frame_support.h"

namespace lptest {

struct SamplerRun {
  int64_t stream = 0;
  std::vector<double> x;  // liquid 1, liquid 2 and vapour alike
  // Passed unchanged as SalparInput::f1.
  double f1 = 1.0;
  std::vector<double> y = {};  // the vapour's own composition, when not empty

  // Describes the stream afresh on each call, builds the input with x for both liquids, and
  // pre-fills every coefficient output with fill. status is passed through to SALPAR, not reset
  // here.
  lp::SampledCoefficients run(lp::PhaseFlags flags, double t_k, double p_pa, int64_t& status,
                              double fill = 0.0) const {
    lp::StreamIndices indices;
    int64_t describe_status = 0;
    // A failed description only records a test failure; the run still goes ahead with whatever
    // indices holds.
    EXPECT_TRUE(lp::describe_stream(&stream, indices, describe_status));
    lp::SalparInput in;
    in.t_k = t_k;
    in.p_pa = p_pa;
    in.flags = flags;
    // The length of x decides how many component numbers are read from the record.
    in.components = indices.component_numbers(static_cast<int64_t>(x.size()));
    in.x1 = x;
    in.x2 = x;
    in.y = y.empty() ? x : y;
    in.f1 = f1;
    in.record = indices.record_ptr();
    in.base_flag = indices.s1();
    // Sized for x.size() components.
    lp::SampledCoefficients out(x.size());
    // fill_all leaves mw alone, so mw holds whatever the constructor gave it until SALPAR writes
    // it.
    fill_all(out, fill);
    lp::SALPAR(in, out, status);
    return out;
  }

  // Every output, in argument order, as one flat list for comparisons.
  static std::vector<double> flatten(const lp::SampledCoefficients& s) {
    std::vector<double> all;
    for (const std::vector<double>* v :
         {&s.hl1_a, &s.hl1_b, &s.hl2_a, &s.hl2_b, &s.hv_c0, &s.hv_c1, &s.hv_c2}) {
      all.insert(all.end(), v->begin(), v->end());
    }
    // Scalars sit between the vector groups to keep argument order, which the "output j" indices
    // in failure messages follow.
    for (double d : {s.vl1_a, s.vl1_b, s.vl2_a, s.vl2_b, s.vv_a, s.vv_b, s.vv_c}) all.push_back(d);
    for (const std::vector<double>* v : {&s.k1_A, &s.k1_B, &s.k1_C, &s.k2_A, &s.k2_B, &s.k2_C,
                                         &s.kll_a, &s.kll_b, &s.sl1_a, &s.sl1_b}) {
      all.insert(all.end(), v->begin(), v->end());
    }
    all.push_back(s.sw_a);
    all.push_back(s.sw_b);
    // mw comes last and is included, unlike in fill_all.
    for (const std::vector<double>* v : {&s.sv_a, &s.sv_b, &s.sv_c, &s.mw}) {
      all.insert(all.end(), v->begin(), v->end());
    }
    return all;
  }

  // Sets each coefficient vector element-wise and each scalar to value, leaving mw as it was.
  static void fill_all(lp::SampledCoefficients& s, double value) {
    for (std::vector<double>* v :
         {&s.hl1_a, &s.hl1_b, &s.hl2_a, &s.hl2_b, &s.hv_c0, &s.hv_c1, &s.hv_c2,
          &s.k1_A,  &s.k1_B,  &s.k1_C,  &s.k2_A,  &s.k2_B,  &s.k2_C,  &s.kll_a,
          &s.kll_b, &s.sl1_a, &s.sl1_b, &s.sv_a,  &s.sv_b,  &s.sv_c}) {
      v->assign(v->size(), value);
    }
    for (double* d :
         {&s.vl1_a, &s.vl1_b, &s.vl2_a, &s.vl2_b, &s.vv_a, &s.vv_b, &s.vv_c, &s.sw_a, &s.sw_b}) {
      *d = value;
    }
  }
};

}  // namespace lptest
