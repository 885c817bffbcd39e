// The exponential and K-value kernels written once over a small set of vector
// operations. Included (after simd_kernel.h) by one source per instruction
// set, inside that source's target region, with the operations as `O`.
// Nothing here may be written as a fused or contracted expression: each
// operation stands alone so that every path rounds the same way.
namespace lp::simd::detail {
namespace {

#define LP_SIMD_INLINE __attribute__((always_inline)) inline

template <class O>
LP_SIMD_INLINE typename O::D exp_core(typename O::D x) {
  using D = typename O::D;
  using I = typename O::I;
  D kd = O::add(O::mul(x, O::set1(kInvLn2N)), O::set1(kShift));
  const I ki = O::as_int(kd);
  kd = O::sub(kd, O::set1(kShift));
  const D r = O::add(O::add(x, O::mul(kd, O::set1(kNegLn2HiN))), O::mul(kd, O::set1(kNegLn2LoN)));
  // e^r - 1 = r + r²·p(r), p near-minimax of degree 4 on |r| <= ln2/32
  // (0.2 ulp before rounding).
  D p = O::add(O::set1(kPoly4), O::mul(r, O::set1(kPoly5)));
  p = O::add(O::set1(kPoly3), O::mul(r, p));
  p = O::add(O::set1(kPoly2), O::mul(r, p));
  p = O::add(O::set1(0.5), O::mul(r, p));
  const D q = O::add(r, O::mul(O::mul(r, r), p));
  const I sbits = O::iadd(O::lookup(ki), O::shl48(ki));
  const D scale = O::as_double(sbits);
  return O::add(scale, O::mul(scale, q));
}

// Lanes outside the normal range go through the scalar path one by one; kept
// out of line so that the common case stays in registers.
template <class O>
__attribute__((noinline, cold)) void exp_lanes(const double* x, double* y) {
  for (std::size_t j = 0; j < O::W; ++j) y[j] = exp_one(x[j]);
}

template <class O>
LP_SIMD_INLINE typename O::D exp_vector(typename O::D x) {
  if (O::all_normal(x)) [[likely]]
    return exp_core<O>(x);
  alignas(64) double in[O::W];
  alignas(64) double out[O::W];
  O::store(in, x);
  exp_lanes<O>(in, out);
  return O::load(out);
}

template <class O>
void exp_loop(const double* x, double* y, std::size_t n) {
  std::size_t i = 0;
  for (; i + O::W <= n; i += O::W) O::store(y + i, exp_vector<O>(O::load(x + i)));
  if (i == n) return;
  alignas(64) double in[O::W] = {};
  alignas(64) double out[O::W];
  for (std::size_t j = i; j < n; ++j) in[j - i] = x[j];
  O::store(out, exp_vector<O>(O::load(in)));
  for (std::size_t j = i; j < n; ++j) y[j] = out[j - i];
}

// The loop's scalars, read once: the stores of the loop could otherwise alias
// them and force reloads.
template <class O>
struct KConstants {
  typename O::D inv_t, neg_inv_t2, p, inv_p;
  explicit KConstants(const KValueLoop& loop)
      : inv_t(O::set1(loop.inv_t)),
        neg_inv_t2(O::set1(loop.neg_inv_t2)),
        p(O::set1(loop.p)),
        inv_p(O::set1(loop.inv_p)) {}
};

template <class O, bool kDerivatives>
LP_SIMD_INLINE void k_block(const double* a, const double* b, const double* c,
                            const KConstants<O>& kc, double* k, double* dk_dt, double* dk_dp) {
  using D = typename O::D;
  const D bv = O::load(b);
  const D cv = O::load(c);
  const D x = O::add(O::add(O::load(a), O::mul(bv, kc.inv_t)), O::mul(cv, kc.p));
  const D kv = O::mul(exp_vector<O>(x), kc.inv_p);
  O::store(k, kv);
  if constexpr (kDerivatives) {
    O::store(dk_dt, O::mul(O::mul(bv, kc.neg_inv_t2), kv));
    O::store(dk_dp, O::mul(O::sub(cv, kc.inv_p), kv));
  }
}

template <class O, bool kDerivatives>
void k_loop_of(const KValueLoop& loop) {
  const KConstants<O> kc(loop);
  const double* const a = loop.a;
  const double* const b = loop.b;
  const double* const c = loop.c;
  double* const k = loop.k;
  double* const dk_dt = loop.dk_dt;
  double* const dk_dp = loop.dk_dp;
  const std::size_t n = loop.n;
  std::size_t i = 0;
  for (; i + O::W <= n; i += O::W) {
    k_block<O, kDerivatives>(a + i, b + i, c + i, kc, k + i, dk_dt + i, dk_dp + i);
  }
  if (i == n) return;
  // The tail runs through the same vector code on a zero-padded copy.
  alignas(64) double ta[O::W] = {}, tb[O::W] = {}, tc[O::W] = {};
  alignas(64) double tk[O::W], tdt[O::W], tdp[O::W];
  const std::size_t rest = n - i;
  for (std::size_t j = 0; j < rest; ++j) {
    ta[j] = a[i + j];
    tb[j] = b[i + j];
    tc[j] = c[i + j];
  }
  k_block<O, kDerivatives>(ta, tb, tc, kc, tk, tdt, tdp);
  for (std::size_t j = 0; j < rest; ++j) {
    k[i + j] = tk[j];
    if constexpr (kDerivatives) {
      dk_dt[i + j] = tdt[j];
      dk_dp[i + j] = tdp[j];
    }
  }
}

template <class O>
void k_loop(const KValueLoop& loop) {
  if (loop.dk_dt != nullptr) {
    k_loop_of<O, true>(loop);
  } else {
    k_loop_of<O, false>(loop);
  }
}

}  // namespace
}  // namespace lp::simd::detail
