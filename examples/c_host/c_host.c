/*
 * A host written in C taking the typical road through the stand-in host:
 * a two-phase stream from component names, GPL2PF fits the vapour-liquid
 * model, and the solver's evaluation procedures GPP0KX, GPPLEX and GPPVEX give
 * values and analytic derivatives from the set.
 *
 * It checks what the library promises: the evaluation procedures give back
 * the values GPL2PF returned at the fit point, and every analytic derivative
 * agrees with central differences of the values. It prints every result as
 * "<label> <value>" lines, so that two builds (Linux and Windows) can be
 * compared number by number, and exits non-zero when a check fails.
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/frame.h"
#include "standin/setup.h"

#define NC 6

static int failures = 0;

static void check(int ok, const char* what, int index) {
  if (!ok) {
    ++failures;
    printf("c_host: FAILED: %s (%d)\n", what, index);
  }
}

static int close_to(double a, double b, double relative, double absolute) {
  return fabs(a - b) <= relative * fabs(b) + absolute;
}

static void print_values(const char* label, const double* v, int n) {
  for (int i = 0; i < n; ++i) printf("%s(%d) %.17g\n", label, i + 1, v[i]);
}

/* The evaluation procedures as the solver calls them. */
static int64_t k_values(double setno, double t, double p, double* k, double* deriv) {
  const int64_t liquid = 1, n = NC, nderiv = NC, both = 4;
  int64_t status = 0;
  GPP0KX(&t, &p, &setno, &liquid, k, &n, &status, NULL, deriv, &nderiv, NULL, &both);
  return status;
}

static int64_t liquid_enthalpy(double setno, double t, const double* x, double* h, double* deriv) {
  const int64_t liquid = 1, n = NC, nderiv = 1, both = 4;
  int64_t status = 0;
  GPPLEX(&t, x, &n, &setno, &liquid, h, &status, NULL, deriv, &nderiv, NULL, &both);
  return status;
}

static int64_t vapour_enthalpy(double setno, double t, double p, const double* y, double* h,
                               double* deriv) {
  const int64_t n = NC, nderiv = 1, both = 4;
  int64_t status = 0;
  GPPVEX(&t, &p, y, &n, &setno, h, &status, NULL, deriv, &nderiv, NULL, &both);
  return status;
}

int main(void) {
  /* The host's start-up: version 1, no handlers (messages go to stdout). */
  const LPInitializationBlock block = {1, NULL, NULL, 0};
  check(QDInitialize(&block) == 1, "QDInitialize accepts the block", 0);

  /* The default stream: six hydrocarbons, Peng-Robinson, fields of 8. */
  static const char names[] = "METHANE ETHANE  PROPANE N-BUTANEN-HEXANEN-DECANE";
  const int64_t nc = NC, method = 1;
  int64_t stream = 0, status = 0;
  STANDIN_MAKE_STREAM(names, &nc, &method, &stream, &status, 8);
  check(status == 0 && stream != 0, "STANDIN_MAKE_STREAM makes the stream", (int)status);

  /* GPL2PF, ICALL = 1: fit at 30 C and 25 bar. */
  const double t = 30.0;
  double p = 25.0;
  double x[NC] = {0.08, 0.06, 0.08, 0.10, 0.22, 0.46};
  double y[NC] = {0.70, 0.12, 0.09, 0.05, 0.03, 0.01};
  const double lf = 0.5;
  double k[NC], h_liquid = 0, h_vapour = 0, rho_liquid = 0, rho_vapour = 0;
  double mw_liquid = 0, mw_vapour = 0, setno = 0, w[5] = {0, 0, 0, 0, 0};
  const int64_t relaxation = 0, create = 1;
  int64_t nk = NC;
  status = 0;
  GPL2PF(&t, &p, x, &nc, y, &nc, &lf, k, &nk, &h_liquid, &h_vapour, &rho_liquid, &rho_vapour,
         &mw_liquid, &mw_vapour, &relaxation, &setno, &status, &stream, w, NULL, &create);
  check(status == 1 || status == 2, "GPL2PF fits the stream", (int)status);
  check(setno == 1.0 && w[1] == 1.0, "GPL2PF creates set 1", 0);
  printf("setno %.17g\n", setno);
  print_values("K", k, NC);
  printf("h_liquid %.17g\nh_vapour %.17g\n", h_liquid, h_vapour);
  printf("rho_liquid %.17g\nrho_vapour %.17g\n", rho_liquid, rho_vapour);
  printf("mw_liquid %.17g\nmw_vapour %.17g\n", mw_liquid, mw_vapour);
  for (int i = 0; i < NC; ++i) check(k[i] > 0 && isfinite(k[i]), "K is positive", i + 1);
  check(k[0] > 1.0 && k[NC - 1] < 1.0, "methane goes to the vapour, decane stays liquid", 0);

  /* GPP0KX: columns T, P, SETID, L of NC rows each. */
  double ke[NC], dk[4 * NC];
  check(k_values(setno, t, p, ke, dk) == 0, "GPP0KX succeeds", 0);
  print_values("dK/dT", dk, NC);
  print_values("dK/dP", dk + NC, NC);
  const double dt = 1e-3, dp = 1e-4;
  double up[NC], down[NC], scratch[4 * NC];
  k_values(setno, t + dt, p, up, scratch);
  k_values(setno, t - dt, p, down, scratch);
  for (int i = 0; i < NC; ++i) {
    check(ke[i] == k[i], "GPP0KX gives GPL2PF's K-values to the bit", i + 1);
    check(close_to(dk[i], (up[i] - down[i]) / (2 * dt), 1e-6, 1e-12), "dK/dT", i + 1);
    check(dk[2 * NC + i] == 0.0 && dk[3 * NC + i] == 0.0, "SETID and L columns are zero", i + 1);
  }
  k_values(setno, t, p + dp, up, scratch);
  k_values(setno, t, p - dp, down, scratch);
  for (int i = 0; i < NC; ++i)
    check(close_to(dk[NC + i], (up[i] - down[i]) / (2 * dp), 1e-6, 1e-12), "dK/dP", i + 1);

  /* GPPLEX: columns T, X(1..NC), SETID, L. */
  double hl, dhl[NC + 3], hu, hd, d1[NC + 3];
  check(liquid_enthalpy(setno, t, x, &hl, dhl) == 0, "GPPLEX succeeds", 0);
  printf("H_L %.17g\n", hl);
  print_values("dH_L", dhl, NC + 1);
  check(close_to(hl, h_liquid, 1e-13, 0), "GPPLEX gives GPL2PF's liquid enthalpy", 0);
  liquid_enthalpy(setno, t + dt, x, &hu, d1);
  liquid_enthalpy(setno, t - dt, x, &hd, d1);
  check(close_to(dhl[0], (hu - hd) / (2 * dt), 1e-6, 1e-12), "dH_L/dT", 0);
  for (int i = 0; i < NC; ++i) {
    const double dx = 1e-6, xi = x[i];
    x[i] = xi + dx;
    liquid_enthalpy(setno, t, x, &hu, d1);
    x[i] = xi - dx;
    liquid_enthalpy(setno, t, x, &hd, d1);
    x[i] = xi;
    check(close_to(dhl[1 + i], (hu - hd) / (2 * dx), 1e-6, 1e-9), "dH_L/dx", i + 1);
  }

  /* GPPVEX: columns T, P, Y(1..NC), SETID. */
  double hv, dhv[NC + 3];
  check(vapour_enthalpy(setno, t, p, y, &hv, dhv) == 0, "GPPVEX succeeds", 0);
  printf("H_V %.17g\n", hv);
  print_values("dH_V", dhv, NC + 2);
  check(close_to(hv, h_vapour, 1e-13, 0), "GPPVEX gives GPL2PF's vapour enthalpy", 0);
  vapour_enthalpy(setno, t + dt, p, y, &hu, d1);
  vapour_enthalpy(setno, t - dt, p, y, &hd, d1);
  check(close_to(dhv[0], (hu - hd) / (2 * dt), 1e-6, 1e-12), "dH_V/dT", 0);
  vapour_enthalpy(setno, t, p + dp, y, &hu, d1);
  vapour_enthalpy(setno, t, p - dp, y, &hd, d1);
  check(close_to(dhv[1], (hu - hd) / (2 * dp), 1e-6, 1e-12), "dH_V/dP", 0);
  for (int i = 0; i < NC; ++i) {
    const double dy = 1e-6, yi = y[i];
    y[i] = yi + dy;
    vapour_enthalpy(setno, t, p, y, &hu, d1);
    y[i] = yi - dy;
    vapour_enthalpy(setno, t, p, y, &hd, d1);
    y[i] = yi;
    check(close_to(dhv[2 + i], (hu - hd) / (2 * dy), 1e-6, 1e-9), "dH_V/dy", i + 1);
  }

  /* ICALL = 2 releases every set. */
  const int64_t release = 2;
  status = 0;
  GPL2PF(&t, &p, x, &nc, y, &nc, &lf, k, &nk, &h_liquid, &h_vapour, &rho_liquid, &rho_vapour,
         &mw_liquid, &mw_vapour, &relaxation, &setno, &status, &stream, w, NULL, &release);
  check(status != 4, "GPL2PF releases the sets", (int)status);

  printf("c_host: %s\n", failures == 0 ? "typical road passed" : "FAILED");
  return failures == 0 ? 0 : 1;
}
