! A host written in Fortran taking the typical road through the stand-in
! host: a two-phase stream from component names, GPL2PF fits the
! vapour-liquid model, and GPP0KX, GPPLEX and GPPVEX give values and analytic
! derivatives from the set. It checks that the evaluation procedures give
! back what GPL2PF returned at the fit point and that every analytic
! derivative agrees with central differences; it stops with a non-zero code
! when a check fails.
program fortran_host
  use, intrinsic :: iso_c_binding, only: c_double, c_int32_t, c_int64_t, c_loc, c_null_ptr, &
                                         c_size_t
  use localprops
  use localprops_standin
  implicit none

  integer, parameter :: nc = 6
  integer(c_int64_t), parameter :: n = nc, liquid = 1, both = 4, one = 1
  real(c_double), parameter :: dt = 1.0e-3_c_double, dp = 1.0e-4_c_double, dx = 1.0e-6_c_double
  character(len=8), parameter :: names(nc) = [character(len=8) :: 'METHANE', 'ETHANE', &
                                              'PROPANE', 'N-BUTANE', 'N-HEXANE', 'N-DECANE']
  type(lp_initialization_block), target :: block
  integer(c_int64_t) :: stream, status, nk
  integer(c_int64_t), parameter :: create = 1, release = 2, relaxation = 0
  real(c_double) :: t, p, lf, setno, w(5)
  real(c_double) :: x(nc), y(nc), k(nc), ke(nc), up(nc), down(nc), dk(nc, 4), scratch(nc, 4)
  real(c_double) :: h_liquid, h_vapour, rho_liquid, rho_vapour, mw_liquid, mw_vapour
  real(c_double) :: hl, hv, hu, hd, dhl(nc + 3), dhv(nc + 3), d1(nc + 3), saved
  integer :: i, failures
  integer(c_int32_t), parameter :: metric = 1, to_si = 1

  failures = 0

  ! Start-up: version 1, no handlers; the block lives as long as the program.
  block%version = 1
  block%print_handler = c_null_ptr
  block%options_handler = c_null_ptr
  call check(QDInitialize(c_loc(block)) == 1, 'QDInitialize accepts the block')
  call check(abs(GPTEMP(25.0_c_double, to_si, metric) - 298.15_c_double) < 1.0e-12_c_double, &
             'GPTEMP converts 25 C to kelvin')

  stream = 0
  status = 0
  call STANDIN_MAKE_STREAM(names, n, standin_peng_robinson, stream, status, &
                           int(len(names), c_size_t))
  call check(status == 0 .and. stream /= 0, 'STANDIN_MAKE_STREAM makes the stream')

  t = 30.0_c_double
  p = 25.0_c_double
  x = [0.08_c_double, 0.06_c_double, 0.08_c_double, 0.10_c_double, 0.22_c_double, 0.46_c_double]
  y = [0.70_c_double, 0.12_c_double, 0.09_c_double, 0.05_c_double, 0.03_c_double, 0.01_c_double]
  lf = 0.5_c_double
  w = 0
  setno = 0
  nk = n
  call GPL2PF(t, p, x, n, y, n, lf, k, nk, h_liquid, h_vapour, rho_liquid, rho_vapour, &
              mw_liquid, mw_vapour, relaxation, setno, status, stream, w, c_null_ptr, create)
  call check(status == 1 .or. status == 2, 'GPL2PF fits the stream')
  call check(setno == 1.0_c_double .and. w(2) == 1.0_c_double, 'GPL2PF creates set 1')
  call check(k(1) > 1.0_c_double .and. k(nc) < 1.0_c_double, &
             'methane goes to the vapour, decane stays liquid')
  write (*, '(a, es25.17)') 'h_liquid', h_liquid
  write (*, '(a, es25.17)') 'h_vapour', h_vapour
  do i = 1, nc
    write (*, '(a, i0, a, es25.17)') 'K(', i, ')', k(i)
  end do

  ! GPP0KX: columns T, P, SETID, L.
  status = 0
  call GPP0KX(t, p, setno, liquid, ke, n, status, c_null_ptr, dk, n, c_null_ptr, both)
  call check(status == 0, 'GPP0KX succeeds')
  call check(all(ke == k), "GPP0KX gives GPL2PF's K-values to the bit")
  call check(all(dk(:, 3) == 0) .and. all(dk(:, 4) == 0), 'SETID and L columns are zero')
  call GPP0KX(t + dt, p, setno, liquid, up, n, status, c_null_ptr, scratch, n, c_null_ptr, both)
  call GPP0KX(t - dt, p, setno, liquid, down, n, status, c_null_ptr, scratch, n, c_null_ptr, both)
  call check(all(close_to(dk(:, 1), (up - down) / (2 * dt), 1.0e-6_c_double, 1.0e-12_c_double)), &
             'dK/dT agrees with central differences')
  call GPP0KX(t, p + dp, setno, liquid, up, n, status, c_null_ptr, scratch, n, c_null_ptr, both)
  call GPP0KX(t, p - dp, setno, liquid, down, n, status, c_null_ptr, scratch, n, c_null_ptr, both)
  call check(all(close_to(dk(:, 2), (up - down) / (2 * dp), 1.0e-6_c_double, 1.0e-12_c_double)), &
             'dK/dP agrees with central differences')

  ! GPPLEX: columns T, X(1..N), SETID, L.
  call GPPLEX(t, x, n, setno, liquid, hl, status, c_null_ptr, dhl, one, c_null_ptr, both)
  call check(status == 0, 'GPPLEX succeeds')
  call check(all(close_to([hl], [h_liquid], 1.0e-13_c_double, 0.0_c_double)), &
             "GPPLEX gives GPL2PF's liquid enthalpy")
  call GPPLEX(t + dt, x, n, setno, liquid, hu, status, c_null_ptr, d1, one, c_null_ptr, both)
  call GPPLEX(t - dt, x, n, setno, liquid, hd, status, c_null_ptr, d1, one, c_null_ptr, both)
  call check(all(close_to([dhl(1)], [(hu - hd) / (2 * dt)], 1.0e-6_c_double, 1.0e-12_c_double)), &
             'dH_L/dT agrees with central differences')
  do i = 1, nc
    saved = x(i)
    x(i) = saved + dx
    call GPPLEX(t, x, n, setno, liquid, hu, status, c_null_ptr, d1, one, c_null_ptr, both)
    x(i) = saved - dx
    call GPPLEX(t, x, n, setno, liquid, hd, status, c_null_ptr, d1, one, c_null_ptr, both)
    x(i) = saved
    call check(all(close_to([dhl(1 + i)], [(hu - hd) / (2 * dx)], 1.0e-6_c_double, &
                            1.0e-9_c_double)), 'dH_L/dx agrees with central differences')
  end do

  ! GPPVEX: columns T, P, Y(1..N), SETID.
  call GPPVEX(t, p, y, n, setno, hv, status, c_null_ptr, dhv, one, c_null_ptr, both)
  call check(status == 0, 'GPPVEX succeeds')
  call check(all(close_to([hv], [h_vapour], 1.0e-13_c_double, 0.0_c_double)), &
             "GPPVEX gives GPL2PF's vapour enthalpy")
  call GPPVEX(t + dt, p, y, n, setno, hu, status, c_null_ptr, d1, one, c_null_ptr, both)
  call GPPVEX(t - dt, p, y, n, setno, hd, status, c_null_ptr, d1, one, c_null_ptr, both)
  call check(all(close_to([dhv(1)], [(hu - hd) / (2 * dt)], 1.0e-6_c_double, 1.0e-12_c_double)), &
             'dH_V/dT agrees with central differences')
  call GPPVEX(t, p + dp, y, n, setno, hu, status, c_null_ptr, d1, one, c_null_ptr, both)
  call GPPVEX(t, p - dp, y, n, setno, hd, status, c_null_ptr, d1, one, c_null_ptr, both)
  call check(all(close_to([dhv(2)], [(hu - hd) / (2 * dp)], 1.0e-6_c_double, 1.0e-12_c_double)), &
             'dH_V/dP agrees with central differences')
  do i = 1, nc
    saved = y(i)
    y(i) = saved + dx
    call GPPVEX(t, p, y, n, setno, hu, status, c_null_ptr, d1, one, c_null_ptr, both)
    y(i) = saved - dx
    call GPPVEX(t, p, y, n, setno, hd, status, c_null_ptr, d1, one, c_null_ptr, both)
    y(i) = saved
    call check(all(close_to([dhv(2 + i)], [(hu - hd) / (2 * dx)], 1.0e-6_c_double, &
                            1.0e-9_c_double)), 'dH_V/dy agrees with central differences')
  end do

  ! ICALL 2 releases every set.
  status = 0
  call GPL2PF(t, p, x, n, y, n, lf, k, nk, h_liquid, h_vapour, rho_liquid, rho_vapour, &
              mw_liquid, mw_vapour, relaxation, setno, status, stream, w, c_null_ptr, release)
  call check(status /= 4, 'GPL2PF releases the sets')

  if (failures /= 0) then
    write (*, '(a, i0, a)') 'fortran_host: ', failures, ' checks FAILED'
    error stop 1
  end if
  write (*, '(a)') 'fortran_host: typical road passed'

contains

  subroutine check(ok, what)
    logical, intent(in) :: ok
    character(len=*), intent(in) :: what
    if (.not. ok) then
      failures = failures + 1
      write (*, '(2a)') 'fortran_host: FAILED: ', what
    end if
  end subroutine check

  elemental logical function close_to(a, b, relative, absolute)
    real(c_double), intent(in) :: a, b, relative, absolute
    close_to = abs(a - b) <= relative * abs(b) + absolute
  end function close_to

end program fortran_host
