// The exponential, logarithm, K-value and mixture kernels written once over a
// small set of vector operations. Included (after simd_kernel.h) by one source
// per instruction set, inside that source's target region, with the
// operations as `O`.
// Nothing here may be left to the compiler's contraction: every fused
// multiply-add is written as O::fma (one rounding on every path, the portable
// one through std::fma) and every other operation stands alone, so that every
// path rounds the same way.
// A source that includes it more than once (one pass per instruction set)
// names a namespace per pass in LP_SIMD_PASS; otherwise it is anonymous.
#ifndef LP_SIMD_PASS
#define LP_SIMD_PASS
#endif

namespace lp::simd::detail {
namespace LP_SIMD_PASS {

#define LP_SIMD_INLINE __attribute__((always_inline)) inline

// Whole vectors, and the last `count` (< W) lanes of an array.
template <class O>
struct Full {
  typename O::D load(const double* p) const { return O::load(p); }
  void store(double* p, typename O::D v) const { O::store(p, v); }
};
template <class O>
struct Partial {
  std::size_t count;
  typename O::D load(const double* p) const { return O::load_first(p, count); }
  void store(double* p, typename O::D v) const { O::store_first(p, v, count); }
};

// The reduction and the polynomial, shared with the scalar path's special
// cases: x = (k/16)·ln2 + r, e^r - 1 = q. `ki` holds k in its low bits.
template <class O>
struct Reduced {
  typename O::I ki;
  typename O::D q;
};

template <class O>
LP_SIMD_INLINE Reduced<O> reduce(typename O::D x) {
  using D = typename O::D;
  D kd = O::fma(x, O::set1(kInvLn2N), O::set1(kShift));
  const typename O::I ki = O::as_int(kd);
  kd = O::sub(kd, O::set1(kShift));
  // k·ln2/16 leaves x in two exact steps: the high part is short, and the low
  // part's product is rounded only once, into r.
  D r = O::fma(kd, O::set1(kNegLn2HiN), x);
  r = O::fma(kd, O::set1(kNegLn2LoN), r);
  // e^r - 1 = r + r²·p(r), p near-minimax of degree 4 on |r| <= ln2/32
  // (0.2 ulp before rounding).
  D p = O::fma(r, O::set1(kPoly5), O::set1(kPoly4));
  p = O::fma(r, p, O::set1(kPoly3));
  p = O::fma(r, p, O::set1(kPoly2));
  p = O::fma(r, p, O::set1(0.5));
  return {ki, O::fma(O::mul(r, r), p, r)};
}

// `table` is the path's form of kExp2Table, loaded once per loop.
template <class O>
LP_SIMD_INLINE typename O::D exp_core(typename O::D x, const typename O::Table& table) {
  const Reduced<O> red = reduce<O>(x);
  const typename O::D scale = O::as_double(O::iadd(O::lookup(table, red.ki), O::shl48(red.ki)));
  return O::fma(scale, red.q, scale);
}

// Lanes outside the normal range go through the scalar path one by one; kept
// out of line so that the common case stays in registers.
// The argument comes by value, in a register: a reference would make every
// caller keep a copy of x in memory for the rare call.
template <class O>
__attribute__((noinline, cold)) typename O::D exp_lanes(typename O::D x) {
  alignas(64) double lanes[O::W];
  O::store(lanes, x);
  for (auto& lane : lanes) lane = exp_one(lane);
  return O::load(lanes);
}

template <class O>
LP_SIMD_INLINE typename O::D exp_vector(typename O::D x, const typename O::Table& table) {
  if (O::all_normal(x)) [[likely]]
    return exp_core<O>(x, table);
  return exp_lanes<O>(x);
}

template <class O>
void exp_loop(const double* x, double* y, std::size_t n) {
  const typename O::Table table = O::load_table();
  std::size_t i = 0;
  for (; i + O::W <= n; i += O::W) O::store(y + i, exp_vector<O>(O::load(x + i), table));
  if (i == n) return;
  const Partial<O> tail{n - i};
  tail.store(y + i, exp_vector<O>(tail.load(x + i), table));
}

// The log tables in the path's form, loaded once per loop.
template <class O>
struct LogTables {
  typename O::DTable inv_c, head, tail;
  LogTables()
      : inv_c(O::load_dtable(kLogInvC)),
        head(O::load_dtable(kLogCHead)),
        tail(O::load_dtable(kLogCTail)) {}
};

// ln x for positive normal x (simd_kernel.h). `k_bias` is kLogKBias, or
// more by the power of two that scaled a subnormal x into the normal range.
template <class O>
LP_SIMD_INLINE typename O::D log_core(typename O::D x, const LogTables<O>& tables, double k_bias) {
  using D = typename O::D;
  using I = typename O::I;
  const I ix = O::as_int(x);
  const I offset = O::isub(ix, O::iset1(kLogOffset));
  const I index = O::iand(O::template srl<kLogIndexShift>(offset), O::iset1(kLogTableSize - 1));
  const I k_field = O::template srl<52>(O::iadd(offset, O::iset1(kLogExponentBias)));
  const D kd = O::sub(O::as_double(O::ior(k_field, O::iset1(kTwo52Bits))), O::set1(k_bias));
  const D z = O::as_double(O::isub(ix, O::iand(offset, O::iset1(0xfff0000000000000))));
  const D inv_c = O::dlookup(tables.inv_c, index);
  // z/c - 1 = r + r_tail exactly: the product's rounding error is exact in a
  // fused operation, and 1 leaves the rounded product (in [1/2, 2]) exactly.
  const D product = O::mul(z, inv_c);
  const D r_tail = O::fms(z, inv_c, product);
  const D r = O::sub(product, O::set1(1.0));
  // k·ln2_hi + head is exact (both on the grid of 2^-42), and so is the
  // rounding error of adding r, since |r| is below the sum's first term.
  const D w = O::fma(kd, O::set1(kLn2Hi), O::dlookup(tables.head, index));
  const D hi = O::add(w, r);
  const D lo = O::add(O::sub(w, hi), r);
  D tail = O::fma(kd, O::set1(kLn2Lo), O::dlookup(tables.tail, index));
  tail = O::add(O::add(tail, r_tail), lo);
  // The series in pairs (Estrin's scheme): a short chain for small n.
  const D r2 = O::mul(r, r);
  const D r4 = O::mul(r2, r2);
  D pair[5];
  for (int j = 0; j < 5; ++j)
    pair[j] = O::fma(r, O::set1(kLogPoly[2 * j + 1]), O::set1(kLogPoly[2 * j]));
  const D low = O::fma(r2, pair[1], pair[0]);
  const D high = O::fma(r2, pair[3], pair[2]);
  const D p = O::fma(O::mul(r4, r4), pair[4], O::fma(r4, high, low));
  return O::add(hi, O::fma(r2, p, tail));
}

template <class O>
__attribute__((noinline, cold)) typename O::D log_lanes(typename O::D x) {
  alignas(64) double lanes[O::W];
  O::store(lanes, x);
  for (auto& lane : lanes) lane = log_one(lane);
  return O::load(lanes);
}

template <class O>
LP_SIMD_INLINE typename O::D log_vector(typename O::D x, const LogTables<O>& tables) {
  if (O::all_positive_normal(x)) [[likely]]
    return log_core<O>(x, tables, kLogKBias);
  return log_lanes<O>(x);
}

template <class O>
void log_loop(const double* x, double* y, std::size_t n) {
  const LogTables<O> tables;
  std::size_t i = 0;
  for (; i + O::W <= n; i += O::W) O::store(y + i, log_vector<O>(O::load(x + i), tables));
  if (i == n) return;
  const Partial<O> tail{n - i};
  // The missing lanes read as 0, which has no logarithm: 1 in their place.
  const typename O::D v = tail.load(x + i);
  tail.store(y + i, log_vector<O>(O::select(O::gt(v, O::set1(0.0)), v, O::set1(1.0)), tables));
}

// Eight sums of lanes, added in one fixed order.
inline double fold_lanes(const double* lanes) {
  return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) +
         ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

// kSumLanes lanes as kSumLanes / W vectors; element i goes to lane i mod 8.
template <class O>
struct LaneSums {
  static constexpr std::size_t V = kSumLanes / O::W;
  typename O::D v[V];
  LaneSums() {
    for (auto& x : v) x = O::set1(0.0);
  }
  static std::size_t slot(std::size_t i) { return (i / O::W) % V; }
  double fold() const {
    alignas(64) double lanes[kSumLanes];
    for (std::size_t j = 0; j < V; ++j) O::store(lanes + j * O::W, v[j]);
    return fold_lanes(lanes);
  }
};

// Runs `block(access, i)` over whole vectors and the tail.
template <class O, class Block>
LP_SIMD_INLINE void for_blocks(std::size_t n, Block block) {
  std::size_t i = 0;
  for (; i + O::W <= n; i += O::W) block(Full<O>{}, i);
  if (i < n) block(Partial<O>{n - i}, i);
}

template <class O, bool kPressure>
MixtureSums mixture_of(const MixtureLoop& given) {
  using D = typename O::D;
  const MixtureLoop m = given;
  MixtureSums out;
  {
    LaneSums<O> sum;
    for_blocks<O>(m.n, [&](auto access, std::size_t i) {
      const std::size_t j = LaneSums<O>::slot(i);
      sum.v[j] = O::add(sum.v[j], access.load(m.x + i));
    });
    out.sum = sum.fold();
  }
  out.mixture = out.sum > m.small_sum;
  if (!out.mixture) return out;
  const D sum = O::set1(out.sum), cutoff = O::set1(m.cutoff), log_cutoff = O::set1(m.log_cutoff);
  const D neg_r = O::set1(-m.gas_constant), ln_t = O::set1(m.ln_t), ln_p = O::set1(m.ln_p);
  const D one = O::set1(1.0), zero = O::set1(0.0);
  const LogTables<O> tables;
  LaneSums<O> value, t_slope, p_slope;
  for_blocks<O>(m.n, [&](auto access, std::size_t i) {
    const std::size_t j = LaneSums<O>::slot(i);
    const D z = O::div(access.load(m.x + i), sum);
    const auto keep = O::gt(z, cutoff);
    // Fractions at the cut-off never reach the logarithm.
    const D lambda = O::select(keep, log_vector<O>(O::select(keep, z, one), tables), log_cutoff);
    const D a2 = access.load(m.a2 + i);
    D t = O::fma(a2, ln_t, access.load(m.a1 + i));
    if constexpr (kPressure) {
      const D a3 = access.load(m.a3 + i);
      t = O::fma(a3, ln_p, t);
      p_slope.v[j] = O::fma(z, a3, p_slope.v[j]);
    }
    const D u = O::fma(neg_r, lambda, t);
    if (m.u != nullptr) access.store(m.u + i, u);
    value.v[j] = O::add(value.v[j], O::select(keep, O::mul(z, u), zero));
    t_slope.v[j] = O::fma(z, a2, t_slope.v[j]);
  });
  out.value = value.fold();
  out.t_slope = t_slope.fold();
  out.p_slope = p_slope.fold();
  return out;
}

template <class O>
MixtureSums mixture_loop(const MixtureLoop& loop) {
  return loop.a3 != nullptr ? mixture_of<O, true>(loop) : mixture_of<O, false>(loop);
}

// The loop's scalars, read once: the stores of the loop could otherwise alias
// them and force reloads.
template <class O>
struct KConstants {
  typename O::D inv_t, neg_inv_t2, p, inv_p;
  typename O::Table table;
  explicit KConstants(const KValueLoop& loop)
      : inv_t(O::set1(loop.inv_t)),
        neg_inv_t2(O::set1(loop.neg_inv_t2)),
        p(O::set1(loop.p)),
        inv_p(O::set1(loop.inv_p)),
        table(O::load_table()) {}
};

// Elements i.. of the loop's arrays (the derivative arrays only when wanted:
// they may be null otherwise). The fast form computes nothing and returns
// false when a lane leaves the normal range, so that it never calls out of
// line and the loop around it keeps everything in registers; the other form
// takes such lanes through the scalar path.
template <class O, bool kDerivatives, bool kFast, class Access>
LP_SIMD_INLINE bool k_block(Access access, const KValueLoop& loop, std::size_t i,
                            const KConstants<O>& kc) {
  using D = typename O::D;
  const D bv = access.load(loop.b + i);
  const D cv = access.load(loop.c + i);
  const D x = O::fma(cv, kc.p, O::fma(bv, kc.inv_t, access.load(loop.a + i)));
  D e;
  if constexpr (kFast) {
    if (!O::all_normal(x)) [[unlikely]]
      return false;
    e = exp_core<O>(x, kc.table);
  } else {
    e = exp_vector<O>(x, kc.table);
  }
  const D kv = O::mul(e, kc.inv_p);
  if (loop.k != nullptr) access.store(loop.k + i, kv);
  if constexpr (kDerivatives) {
    access.store(loop.dk_dt + i, O::mul(O::mul(bv, kc.neg_inv_t2), kv));
    access.store(loop.dk_dp + i, O::mul(O::sub(cv, kc.inv_p), kv));
    // At most two such columns in practice: those without a loop.
    if (loop.zero_columns > 0) access.store(loop.zero + i, O::set1(0.0));
    if (loop.zero_columns > 1) access.store(loop.zero + loop.zero_stride + i, O::set1(0.0));
    for (std::size_t j = 2; j < loop.zero_columns; ++j)
      access.store(loop.zero + j * loop.zero_stride + i, O::set1(0.0));
  }
  return true;
}

// The loop from element `first` on, with lanes outside the normal range.
template <class O, bool kDerivatives>
__attribute__((noinline, cold)) void k_loop_special(const KValueLoop& given, std::size_t first) {
  const KValueLoop loop = given;
  const KConstants<O> kc(loop);
  std::size_t i = first;
  for (; i + O::W <= loop.n; i += O::W) k_block<O, kDerivatives, false>(Full<O>{}, loop, i, kc);
  if (i < loop.n) k_block<O, kDerivatives, false>(Partial<O>{loop.n - i}, loop, i, kc);
}

template <class O, bool kDerivatives>
void k_loop_of(const KValueLoop& given) {
  // A local copy: the loop's stores cannot alias it, so nothing is reloaded.
  const KValueLoop loop = given;
  const KConstants<O> kc(loop);
  const std::size_t n = loop.n;
  std::size_t i = 0;
  // Two vectors per turn give the out-of-order core two independent chains.
  for (; i + 2 * O::W <= n; i += 2 * O::W) {
    if (!k_block<O, kDerivatives, true>(Full<O>{}, loop, i, kc)) [[unlikely]]
      return k_loop_special<O, kDerivatives>(given, i);
    if (!k_block<O, kDerivatives, true>(Full<O>{}, loop, i + O::W, kc)) [[unlikely]]
      return k_loop_special<O, kDerivatives>(given, i + O::W);
  }
  for (; i + O::W <= n; i += O::W) {
    if (!k_block<O, kDerivatives, true>(Full<O>{}, loop, i, kc)) [[unlikely]]
      return k_loop_special<O, kDerivatives>(given, i);
  }
  // The tail runs through the same vector code with the missing lanes zero.
  if (i < n && !k_block<O, kDerivatives, true>(Partial<O>{n - i}, loop, i, kc)) [[unlikely]]
    return k_loop_special<O, kDerivatives>(given, i);
}

// Blocks of W lanes from the first, the last one partial: the loop of a few
// components, shared by the short case of the long loop and by the small-n
// entry. False as soon as a lane leaves the normal range.
template <class O, bool kDerivatives>
LP_SIMD_INLINE bool k_few_blocks(const KValueLoop& loop, const KConstants<O>& kc) {
  std::size_t i = 0;
  for (; i + O::W <= loop.n; i += O::W) {
    if (!k_block<O, kDerivatives, true>(Full<O>{}, loop, i, kc)) [[unlikely]]
      return false;
  }
  return i == loop.n || k_block<O, kDerivatives, true>(Partial<O>{loop.n - i}, loop, i, kc);
}

// At most two vectors (the streams of a typical flowsheet): few registers, so
// that the call costs little more than the blocks it computes (out of line,
// so that it does not pay for the long loop's registers).
template <class O, bool kDerivatives>
__attribute__((noinline)) void k_short(const KValueLoop& loop) {
  if (!k_few_blocks<O, kDerivatives>(loop, KConstants<O>(loop))) [[unlikely]]
    k_loop_special<O, kDerivatives>(loop, 0);
}

template <class O>
void k_loop(const KValueLoop& loop) {
  if (loop.n <= 2 * O::W) {
    if (loop.dk_dt != nullptr) return k_short<O, true>(loop);
    return k_short<O, false>(loop);
  }
  if (loop.dk_dt != nullptr) {
    k_loop_of<O, true>(loop);
  } else {
    k_loop_of<O, false>(loop);
  }
}

// The small-n entry's loop, its scalars formed as k_value_loop forms them.
inline KValueLoop small_loop(const double* a, std::size_t row_stride, double t_k, double p,
                             double* k, double* dk_dt, std::size_t deriv_stride, std::size_t n,
                             std::size_t zero_columns) {
  const double inv_t = 1.0 / t_k;
  const bool derivatives = dk_dt != nullptr;
  return KValueLoop{a,
                    a + row_stride,
                    a + 2 * row_stride,
                    inv_t,
                    -(inv_t * inv_t),
                    p,
                    1.0 / p,
                    k,
                    dk_dt,
                    derivatives ? dk_dt + deriv_stride : nullptr,
                    n,
                    derivatives ? dk_dt + 2 * deriv_stride : nullptr,
                    zero_columns,
                    deriv_stride};
}

// Arguments as k_small's. False as soon as a lane leaves the normal range.
#define LP_SMALL_ARGS a, row_stride, t_k, p, k, dk_dt, deriv_stride, n, zero_columns

// More than one block: out of line, so that the common single block does not
// pay for the loop's registers.
template <class O, bool kDerivatives>
__attribute__((noinline)) bool k_small_blocks(const double* a, std::size_t row_stride, double t_k,
                                              double p, double* k, double* dk_dt,
                                              std::size_t deriv_stride, std::size_t n,
                                              std::size_t zero_columns) {
  const KValueLoop loop = small_loop(LP_SMALL_ARGS);
  return k_few_blocks<O, kDerivatives>(loop, KConstants<O>(loop));
}

// One block (n <= W): straight-line code with few registers.
template <class O, bool kDerivatives>
LP_SIMD_INLINE bool k_one_block(const double* a, std::size_t row_stride, double t_k, double p,
                                double* k, double* dk_dt, std::size_t deriv_stride, std::size_t n,
                                std::size_t zero_columns) {
  const KValueLoop loop = small_loop(LP_SMALL_ARGS);
  const KConstants<O> kc(loop);
  if (n == O::W) return k_block<O, kDerivatives, true>(Full<O>{}, loop, 0, kc);
  return k_block<O, kDerivatives, true>(Partial<O>{n}, loop, 0, kc);
}

// 1 <= n <= kSmallKValues (simd.h): the call's arguments stay in registers
// and no loop description is built in memory; per element the same
// operations as the long loop. Lanes outside the normal range are left to
// the long loop, which takes them through the scalar path: false then.
template <class O>
bool k_small(const double* a, std::size_t row_stride, double t_k, double p, double* k,
             double* dk_dt, std::size_t deriv_stride, std::size_t n, std::size_t zero_columns) {
  if (n <= O::W) {
    if (dk_dt != nullptr) return k_one_block<O, true>(LP_SMALL_ARGS);
    return k_one_block<O, false>(LP_SMALL_ARGS);
  }
  if (dk_dt != nullptr) return k_small_blocks<O, true>(LP_SMALL_ARGS);
  return k_small_blocks<O, false>(LP_SMALL_ARGS);
}

#undef LP_SMALL_ARGS

}  // namespace LP_SIMD_PASS
}  // namespace lp::simd::detail
