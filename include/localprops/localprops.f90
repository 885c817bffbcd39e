! Fortran interface to liblocalprops: one bind(C) interface per export.
!
! Compile this source with the host's own compiler (module files belong to a
! compiler and its version) and link the library. The kinds are the
! library's: reals real(c_double); counts, selectors, call modes, STATUS and
! the work-array integers integer(c_int64_t); the unit-conversion flags and the
! 4-byte logicals integer(c_int32_t). A character argument's length is passed
! explicitly, as integer(c_size_t) by value after all other arguments (the
! hidden length of the library's calling convention). The reserved and unused
! arguments are pointers the library never reads: pass c_null_ptr.
!
! Every export of the library has its interface here; a test compares this
! file with the export table, so a new export needs its line here too.
module localprops
  use, intrinsic :: iso_c_binding, only: c_char, c_double, c_int32_t, c_int64_t, c_ptr, c_size_t
  implicit none
  private :: c_char, c_double, c_int32_t, c_int64_t, c_ptr, c_size_t

  ! The host's initialisation block, as QDInitialize reads it.
  type, bind(C) :: lp_initialization_block
    integer(c_int64_t) :: version = 0   ! low 32 bits: 1, 2 or 3
    type(c_ptr) :: print_handler        ! a C++ print handler, or c_null_ptr
    type(c_ptr) :: options_handler      ! a C++ options handler, or c_null_ptr
    integer(c_int64_t) :: host_word = 0 ! versions 2 and 3 only
  end type lp_initialization_block

  ! ---- the shapes that several exports share ---------------------------------

  abstract interface

    ! Single-phase procedures over a stream of NC components; W holds at least two
    ! reals per call site.
    subroutine lp_single_phase_procedure(T, P, Z, NC, SETNO, STATUS, STREAM, W, UNUSED, ICALL) &
        bind(C)
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: P
      real(c_double), intent(in) :: Z(*)
      integer(c_int64_t), intent(in) :: NC
      real(c_double), intent(inout) :: SETNO
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_int64_t), intent(in) :: STREAM
      real(c_double), intent(inout) :: W(*)
      type(c_ptr), value :: UNUSED
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine lp_single_phase_procedure

    ! Free-water procedures: the host's water component alone.
    subroutine lp_free_water_procedure(T, P, SETNO, STATUS, STREAM, W, UNUSED, ICALL) bind(C)
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: P
      real(c_double), intent(inout) :: SETNO
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_int64_t), intent(in) :: STREAM
      real(c_double), intent(inout) :: W(*)
      type(c_ptr), value :: UNUSED
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine lp_free_water_procedure

    ! Evaluation procedures of T alone.
    subroutine lp_evaluation_t(T, SETID, VALUE, STATUS, RESERVED1, DERIV, NDERIV, RESERVED2, ICALL) &
        bind(C)
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: SETID
      real(c_double), intent(inout) :: VALUE
      integer(c_int64_t), intent(inout) :: STATUS
      type(c_ptr), value :: RESERVED1
      real(c_double), intent(inout) :: DERIV(*)
      integer(c_int64_t), intent(in) :: NDERIV
      type(c_ptr), value :: RESERVED2
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine lp_evaluation_t

    ! Evaluation procedures of T and P.
    subroutine lp_evaluation_tp(T, P, SETID, VALUE, STATUS, RESERVED1, DERIV, NDERIV, &
        RESERVED2, ICALL) &
        bind(C)
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: P
      real(c_double), intent(in) :: SETID
      real(c_double), intent(inout) :: VALUE
      integer(c_int64_t), intent(inout) :: STATUS
      type(c_ptr), value :: RESERVED1
      real(c_double), intent(inout) :: DERIV(*)
      integer(c_int64_t), intent(in) :: NDERIV
      type(c_ptr), value :: RESERVED2
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine lp_evaluation_tp

    ! Evaluation procedures of the vapour at T, P and composition Y.
    subroutine lp_evaluation_vapour(T, P, Y, N, SETID, VALUE, STATUS, RESERVED1, DERIV, NDERIV, &
        RESERVED2, ICALL) &
        bind(C)
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: P
      real(c_double), intent(in) :: Y(*)
      integer(c_int64_t), intent(in) :: N
      real(c_double), intent(in) :: SETID
      real(c_double), intent(inout) :: VALUE
      integer(c_int64_t), intent(inout) :: STATUS
      type(c_ptr), value :: RESERVED1
      real(c_double), intent(inout) :: DERIV(*)
      integer(c_int64_t), intent(in) :: NDERIV
      type(c_ptr), value :: RESERVED2
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine lp_evaluation_vapour

    ! A value converted between a unit set and SI.
    function lp_unit_conversion(VALUE, IDRCT, IUOM) bind(C)
      import :: c_double, c_int32_t
      real(c_double) :: lp_unit_conversion
      real(c_double), intent(in) :: VALUE
      integer(c_int32_t), intent(in) :: IDRCT
      integer(c_int32_t), intent(in) :: IUOM
    end function lp_unit_conversion

    ! A constant of a unit set.
    function lp_unit_constant(IUOM) bind(C)
      import :: c_double, c_int32_t
      real(c_double) :: lp_unit_constant
      integer(c_int32_t), intent(in) :: IUOM
    end function lp_unit_constant

  end interface

  ! ---- parameter procedures --------------------------------------------------
  ! ICALL 1 creates a set, 2 releases every set, anything else refits the set
  ! named by W(2). T in degrees Celsius, P in bar; STATUS 4 means failure.

  ! Liquid and vapour properties and entropies.
  procedure(lp_single_phase_procedure), bind(C, name="GPLLPR") :: GPLLPR
  procedure(lp_single_phase_procedure), bind(C, name="GPLVPR") :: GPLVPR
  procedure(lp_single_phase_procedure), bind(C, name="GPLLSP") :: GPLLSP
  procedure(lp_single_phase_procedure), bind(C, name="GPLVSP") :: GPLVSP
  ! Free-water properties and entropy.
  procedure(lp_free_water_procedure), bind(C, name="GPLWPR") :: GPLWPR
  procedure(lp_free_water_procedure), bind(C, name="GPLWSP") :: GPLWSP

  ! ---- evaluation procedures --------------------------------------------------
  ! ICALL 0 value, 3 derivatives, 4 both. DERIV is NDERIV by the number of
  ! inputs (an array of N inputs takes N columns), column by column.

  ! Free water's K-value over the liquid, enthalpy, mass density, entropy.
  procedure(lp_evaluation_t), bind(C, name="GPPKLW") :: GPPKLW
  procedure(lp_evaluation_t), bind(C, name="GPPWEX") :: GPPWEX
  procedure(lp_evaluation_t), bind(C, name="GPPWDX") :: GPPWDX
  procedure(lp_evaluation_t), bind(C, name="GPPWSX") :: GPPWSX
  ! Free water's vapour-liquid K-value; the vapour's molar density.
  procedure(lp_evaluation_tp), bind(C, name="GPP0KW") :: GPP0KW
  procedure(lp_evaluation_tp), bind(C, name="GPPVMX") :: GPPVMX
  ! The vapour's molar enthalpy and entropy.
  procedure(lp_evaluation_vapour), bind(C, name="GPPVEX") :: GPPVEX
  procedure(lp_evaluation_vapour), bind(C, name="GPPVSX") :: GPPVSX

  ! ---- unit conversions ---------------------------------------------------------
  ! IUOM 1 metric, 2 English; IDRCT 1 host set to SI, 2 SI to host set.

  ! Factors (GPTEMP: offsets, SI unit K).
  procedure(lp_unit_conversion), bind(C, name="GPAREA") :: GPAREA
  procedure(lp_unit_conversion), bind(C, name="GPCP") :: GPCP
  procedure(lp_unit_conversion), bind(C, name="GPHFLO") :: GPHFLO
  procedure(lp_unit_conversion), bind(C, name="GPHTC") :: GPHTC
  procedure(lp_unit_conversion), bind(C, name="GPLEN") :: GPLEN
  procedure(lp_unit_conversion), bind(C, name="GPMASS") :: GPMASS
  procedure(lp_unit_conversion), bind(C, name="GPMFLO") :: GPMFLO
  procedure(lp_unit_conversion), bind(C, name="GPMHOL") :: GPMHOL
  procedure(lp_unit_conversion), bind(C, name="GPMRHO") :: GPMRHO
  procedure(lp_unit_conversion), bind(C, name="GPPRES") :: GPPRES
  procedure(lp_unit_conversion), bind(C, name="GPQHOL") :: GPQHOL
  procedure(lp_unit_conversion), bind(C, name="GPRHO") :: GPRHO
  procedure(lp_unit_conversion), bind(C, name="GPSPH") :: GPSPH
  procedure(lp_unit_conversion), bind(C, name="GPSPS") :: GPSPS
  procedure(lp_unit_conversion), bind(C, name="GPCON") :: GPCON
  procedure(lp_unit_conversion), bind(C, name="GPVOL") :: GPVOL
  procedure(lp_unit_conversion), bind(C, name="GPVISC") :: GPVISC
  procedure(lp_unit_conversion), bind(C, name="GPTEMP") :: GPTEMP
  ! GPGASR: the gas constant (8.31433 metric, 1.98584 English); GPTOFF: the
  ! offset from the unit set's temperature scale to its absolute scale.
  procedure(lp_unit_constant), bind(C, name="GPGASR") :: GPGASR
  procedure(lp_unit_constant), bind(C, name="GPTOFF") :: GPTOFF

  interface

    ! ---- start-up entries (C convention: pointers by value, integer results) --

    ! Accepts the host's initialisation block (C_LOC of an lp_initialization_block,
    ! or of three or four 8-byte words): 1, or 0 for a null block or an unknown version.
    function QDInitialize(BLOCK) bind(C, name="QDInitialize")
      import :: c_int64_t, c_ptr
      integer(c_int64_t) :: QDInitialize
      type(c_ptr), value :: BLOCK
    end function QDInitialize

    ! The library's copy of the block (C_F_POINTER it to an lp_initialization_block).
    function GetDLLInitializationData() bind(C, name="GetDLLInitializationData")
      import :: c_ptr
      type(c_ptr) :: GetDLLInitializationData
    end function GetDLLInitializationData

    ! Registers a fallback options handler (a C++ object; C_NULL_PTR for none).
    ! 1 when no options handler had been set before, 0 otherwise.
    function RegisterDummyOptionsHandler(HANDLER) bind(C, name="RegisterDummyOptionsHandler")
      import :: c_int64_t, c_ptr
      integer(c_int64_t) :: RegisterDummyOptionsHandler
      type(c_ptr), value :: HANDLER
    end function RegisterDummyOptionsHandler

    ! ---- workspace allocator ------------------------------------------------------

    ! One block of 25*N reals in the host's work array; I1..I23 the 1-based indices
    ! of 23 vectors of N reals in it. MODE 2 releases the block, any other MODE
    ! allocates, grows or locates it. All 0 when no block can be had.
    subroutine GPLAWS(N, I1, I2, I3, I4, I5, I6, I7, I8, I9, I10, I11, I12, I13, I14, I15, I16, &
        I17, I18, I19, I20, I21, I22, I23, MODE) &
        bind(C, name="GPLAWS")
      import :: c_int64_t
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(inout) :: I1
      integer(c_int64_t), intent(inout) :: I2
      integer(c_int64_t), intent(inout) :: I3
      integer(c_int64_t), intent(inout) :: I4
      integer(c_int64_t), intent(inout) :: I5
      integer(c_int64_t), intent(inout) :: I6
      integer(c_int64_t), intent(inout) :: I7
      integer(c_int64_t), intent(inout) :: I8
      integer(c_int64_t), intent(inout) :: I9
      integer(c_int64_t), intent(inout) :: I10
      integer(c_int64_t), intent(inout) :: I11
      integer(c_int64_t), intent(inout) :: I12
      integer(c_int64_t), intent(inout) :: I13
      integer(c_int64_t), intent(inout) :: I14
      integer(c_int64_t), intent(inout) :: I15
      integer(c_int64_t), intent(inout) :: I16
      integer(c_int64_t), intent(inout) :: I17
      integer(c_int64_t), intent(inout) :: I18
      integer(c_int64_t), intent(inout) :: I19
      integer(c_int64_t), intent(inout) :: I20
      integer(c_int64_t), intent(inout) :: I21
      integer(c_int64_t), intent(inout) :: I22
      integer(c_int64_t), intent(inout) :: I23
      integer(c_int64_t), intent(in) :: MODE
    end subroutine GPLAWS

    ! ---- parameter procedures and electrolyte helpers ---------------------------

    ! Vapour-liquid flash parameters; W holds five reals per call site.
    subroutine GPL2PF(T, P, X, NX, Y, NY, LF, K, NK, H_LIQUID, H_VAPOUR, RHO_LIQUID, &
        RHO_VAPOUR, MW_LIQUID, MW_VAPOUR, RELAXATION, SETNO, STATUS, STREAM, W, UNUSED, ICALL) &
        bind(C, name="GPL2PF")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(inout) :: P
      real(c_double), intent(inout) :: X(*)
      integer(c_int64_t), intent(in) :: NX
      real(c_double), intent(inout) :: Y(*)
      integer(c_int64_t), intent(in) :: NY
      real(c_double), intent(in) :: LF
      real(c_double), intent(inout) :: K(*)
      integer(c_int64_t), intent(in) :: NK
      real(c_double), intent(inout) :: H_LIQUID
      real(c_double), intent(inout) :: H_VAPOUR
      real(c_double), intent(inout) :: RHO_LIQUID
      real(c_double), intent(inout) :: RHO_VAPOUR
      real(c_double), intent(inout) :: MW_LIQUID
      real(c_double), intent(inout) :: MW_VAPOUR
      integer(c_int64_t), intent(in) :: RELAXATION
      real(c_double), intent(inout) :: SETNO
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_int64_t), intent(in) :: STREAM
      real(c_double), intent(inout) :: W(*)
      type(c_ptr), value :: UNUSED
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPL2PF

    ! Vapour-liquid flash with free water; W holds two reals per call site.
    ! Y may list fewer or more components than X (NY); UNUSED10 and UNUSED26 are
    ! never read (pass c_null_ptr).
    subroutine GPL2PW(T, P, X, NX, Y, NY, LF1, FW, K1, UNUSED10, KW, H_LIQUID, H_WATER, &
        H_VAPOUR, RHO_LIQUID, RHO_WATER, RHOM_LIQUID, RHOM_WATER, RHOM_VAPOUR, MW_LIQUID, &
        MW_VAPOUR, SETNO, STATUS, STREAM, W, UNUSED26, ICALL) bind(C, name="GPL2PW")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(inout) :: P
      real(c_double), intent(inout) :: X(*)
      integer(c_int64_t), intent(in) :: NX
      real(c_double), intent(inout) :: Y(*)
      integer(c_int64_t), intent(in) :: NY
      real(c_double), intent(in) :: LF1
      real(c_double), intent(in) :: FW
      real(c_double), intent(inout) :: K1(*)
      type(c_ptr), value :: UNUSED10
      real(c_double), intent(inout) :: KW(*)
      real(c_double), intent(inout) :: H_LIQUID
      real(c_double), intent(inout) :: H_WATER
      real(c_double), intent(inout) :: H_VAPOUR
      real(c_double), intent(inout) :: RHO_LIQUID
      real(c_double), intent(inout) :: RHO_WATER
      real(c_double), intent(inout) :: RHOM_LIQUID
      real(c_double), intent(inout) :: RHOM_WATER
      real(c_double), intent(inout) :: RHOM_VAPOUR
      real(c_double), intent(inout) :: MW_LIQUID
      real(c_double), intent(inout) :: MW_VAPOUR
      real(c_double), intent(inout) :: SETNO
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_int64_t), intent(in) :: STREAM
      real(c_double), intent(inout) :: W(*)
      type(c_ptr), value :: UNUSED26
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPL2PW

    ! Vapour-liquid-liquid flash; W holds twenty reals.  NK1, NK2 and UNUSED33
    ! are never read (pass c_null_ptr for UNUSED33).
    subroutine GPL3PF(T, P, X1, NX1, X2, NX2, Y, NY, BETA1, BETA2, K1, NK1, K2, NK2, H1, H2, &
        HV, RHO1, RHO2, RHOM1, RHOM2, RHOMV, MW1, MW2, MWV, RELAXATION, SETNO, ABSENT1, &
        ABSENT2, STATUS, STREAM, W, UNUSED33, ICALL) bind(C, name="GPL3PF")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(inout) :: P
      real(c_double), intent(inout) :: X1(*)
      integer(c_int64_t), intent(in) :: NX1
      real(c_double), intent(inout) :: X2(*)
      integer(c_int64_t), intent(in) :: NX2
      real(c_double), intent(inout) :: Y(*)
      integer(c_int64_t), intent(in) :: NY
      real(c_double), intent(inout) :: BETA1
      real(c_double), intent(inout) :: BETA2
      real(c_double), intent(inout) :: K1(*)
      integer(c_int64_t), intent(in) :: NK1
      real(c_double), intent(inout) :: K2(*)
      integer(c_int64_t), intent(in) :: NK2
      real(c_double), intent(inout) :: H1
      real(c_double), intent(inout) :: H2
      real(c_double), intent(inout) :: HV
      real(c_double), intent(inout) :: RHO1
      real(c_double), intent(inout) :: RHO2
      real(c_double), intent(inout) :: RHOM1
      real(c_double), intent(inout) :: RHOM2
      real(c_double), intent(inout) :: RHOMV
      real(c_double), intent(inout) :: MW1
      real(c_double), intent(inout) :: MW2
      real(c_double), intent(inout) :: MWV
      integer(c_int64_t), intent(in) :: RELAXATION
      real(c_double), intent(inout) :: SETNO
      real(c_double), intent(inout) :: ABSENT1
      real(c_double), intent(inout) :: ABSENT2
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_int64_t), intent(in) :: STREAM
      real(c_double), intent(inout) :: W(*)
      type(c_ptr), value :: UNUSED33
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPL3PF

    ! GPL3PF with the liquids told apart by density (METHOD "Density") or by
    ! the NKEYS key components named in KEYS (KEYS_LEN characters each).
    subroutine GPL3PFKC(T, P, X1, NX1, X2, NX2, Y, NY, BETA1, BETA2, K1, NK1, K2, NK2, H1, H2, &
        HV, RHO1, RHO2, RHOM1, RHOM2, RHOMV, MW1, MW2, MWV, RELAXATION, METHOD, KEYS, NKEYS, &
        SETNO, ABSENT1, ABSENT2, STATUS, STREAM, W, UNUSED36, ICALL, METHOD_LEN, KEYS_LEN) &
        bind(C, name="GPL3PFKC")
      import :: c_char, c_double, c_int64_t, c_ptr, c_size_t
      real(c_double), intent(in) :: T
      real(c_double), intent(inout) :: P
      real(c_double), intent(inout) :: X1(*)
      integer(c_int64_t), intent(in) :: NX1
      real(c_double), intent(inout) :: X2(*)
      integer(c_int64_t), intent(in) :: NX2
      real(c_double), intent(inout) :: Y(*)
      integer(c_int64_t), intent(in) :: NY
      real(c_double), intent(inout) :: BETA1
      real(c_double), intent(inout) :: BETA2
      real(c_double), intent(inout) :: K1(*)
      integer(c_int64_t), intent(in) :: NK1
      real(c_double), intent(inout) :: K2(*)
      integer(c_int64_t), intent(in) :: NK2
      real(c_double), intent(inout) :: H1
      real(c_double), intent(inout) :: H2
      real(c_double), intent(inout) :: HV
      real(c_double), intent(inout) :: RHO1
      real(c_double), intent(inout) :: RHO2
      real(c_double), intent(inout) :: RHOM1
      real(c_double), intent(inout) :: RHOM2
      real(c_double), intent(inout) :: RHOMV
      real(c_double), intent(inout) :: MW1
      real(c_double), intent(inout) :: MW2
      real(c_double), intent(inout) :: MWV
      integer(c_int64_t), intent(in) :: RELAXATION
      character(kind=c_char), intent(in) :: METHOD(*)
      character(kind=c_char), intent(in) :: KEYS(*)
      integer(c_int64_t), intent(in) :: NKEYS
      real(c_double), intent(inout) :: SETNO
      real(c_double), intent(inout) :: ABSENT1
      real(c_double), intent(inout) :: ABSENT2
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_int64_t), intent(in) :: STREAM
      real(c_double), intent(inout) :: W(*)
      type(c_ptr), value :: UNUSED36
      integer(c_int64_t), intent(in) :: ICALL
      integer(c_size_t), value :: METHOD_LEN
      integer(c_size_t), value :: KEYS_LEN
    end subroutine GPL3PFKC

    ! Liquid-liquid equilibrium without vapour; W holds seventeen reals.
    ! UNUSED20, UNUSED21 and UNUSED25 are never read (pass c_null_ptr).
    subroutine GPLLLE(T, P, X1, NX1, X2, NX2, BETA1, BETA2, KLL, NK, H1, H2, RHO1, RHO2, &
        RHOM1, RHOM2, MW1, MW2, SETNO, UNUSED20, UNUSED21, STATUS, STREAM, W, UNUSED25, ICALL) &
        bind(C, name="GPLLLE")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: P
      real(c_double), intent(inout) :: X1(*)
      integer(c_int64_t), intent(in) :: NX1
      real(c_double), intent(inout) :: X2(*)
      integer(c_int64_t), intent(in) :: NX2
      real(c_double), intent(inout) :: BETA1
      real(c_double), intent(inout) :: BETA2
      real(c_double), intent(inout) :: KLL(*)
      integer(c_int64_t), intent(in) :: NK
      real(c_double), intent(inout) :: H1
      real(c_double), intent(inout) :: H2
      real(c_double), intent(inout) :: RHO1
      real(c_double), intent(inout) :: RHO2
      real(c_double), intent(inout) :: RHOM1
      real(c_double), intent(inout) :: RHOM2
      real(c_double), intent(inout) :: MW1
      real(c_double), intent(inout) :: MW2
      real(c_double), intent(inout) :: SETNO
      type(c_ptr), value :: UNUSED20
      type(c_ptr), value :: UNUSED21
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_int64_t), intent(in) :: STREAM
      real(c_double), intent(inout) :: W(*)
      type(c_ptr), value :: UNUSED25
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPLLLE

    ! GPLLLE with the liquids told apart by density (METHOD "Density") or by
    ! the NKEYS key components named in KEYS; UNUSED10 and UNUSED28 are never read.
    subroutine GPLLLEKC(T, P, X1, NX1, X2, NX2, BETA1, BETA2, KLL, UNUSED10, H1, H2, RHO1, &
        RHO2, RHOM1, RHOM2, MW1, MW2, METHOD, KEYS, NKEYS, SETNO, ABSENT1, ABSENT2, STATUS, &
        STREAM, W, UNUSED28, ICALL, METHOD_LEN, KEYS_LEN) bind(C, name="GPLLLEKC")
      import :: c_char, c_double, c_int64_t, c_ptr, c_size_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: P
      real(c_double), intent(inout) :: X1(*)
      integer(c_int64_t), intent(in) :: NX1
      real(c_double), intent(inout) :: X2(*)
      integer(c_int64_t), intent(in) :: NX2
      real(c_double), intent(inout) :: BETA1
      real(c_double), intent(inout) :: BETA2
      real(c_double), intent(inout) :: KLL(*)
      type(c_ptr), value :: UNUSED10
      real(c_double), intent(inout) :: H1
      real(c_double), intent(inout) :: H2
      real(c_double), intent(inout) :: RHO1
      real(c_double), intent(inout) :: RHO2
      real(c_double), intent(inout) :: RHOM1
      real(c_double), intent(inout) :: RHOM2
      real(c_double), intent(inout) :: MW1
      real(c_double), intent(inout) :: MW2
      character(kind=c_char), intent(in) :: METHOD(*)
      character(kind=c_char), intent(in) :: KEYS(*)
      integer(c_int64_t), intent(in) :: NKEYS
      real(c_double), intent(inout) :: SETNO
      real(c_double), intent(inout) :: ABSENT1
      real(c_double), intent(inout) :: ABSENT2
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_int64_t), intent(in) :: STREAM
      real(c_double), intent(inout) :: W(*)
      type(c_ptr), value :: UNUSED28
      integer(c_int64_t), intent(in) :: ICALL
      integer(c_size_t), value :: METHOD_LEN
      integer(c_size_t), value :: KEYS_LEN
    end subroutine GPLLLEKC

    ! Organic liquid / free-water equilibrium without vapour; W holds two reals.
    ! FW is the free-water fraction; UNUSED19 is never read (pass c_null_ptr).
    subroutine GPLLWE(T, P, X, NX, LF1, FW, KLW, H_LIQUID, H_WATER, RHO_LIQUID, RHO_WATER, &
        RHOM_LIQUID, RHOM_WATER, MW_LIQUID, SETNO, STATUS, STREAM, W, UNUSED19, ICALL) &
        bind(C, name="GPLLWE")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: P
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: NX
      real(c_double), intent(in) :: LF1
      real(c_double), intent(in) :: FW
      real(c_double), intent(inout) :: KLW(*)
      real(c_double), intent(inout) :: H_LIQUID
      real(c_double), intent(inout) :: H_WATER
      real(c_double), intent(inout) :: RHO_LIQUID
      real(c_double), intent(inout) :: RHO_WATER
      real(c_double), intent(inout) :: RHOM_LIQUID
      real(c_double), intent(inout) :: RHOM_WATER
      real(c_double), intent(inout) :: MW_LIQUID
      real(c_double), intent(inout) :: SETNO
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_int64_t), intent(in) :: STREAM
      real(c_double), intent(inout) :: W(*)
      type(c_ptr), value :: UNUSED19
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPLLWE

    ! FULL(1..N) from REDUCED(1..M) at positions POS(1..M) when MAPPED (a 4-byte
    ! logical, true when bit 0 is set); a plain copy of N values otherwise.
    subroutine SACHMVRY(MAPPED, N, M, POS, REDUCED, FULL) bind(C, name="SACHMVRY")
      import :: c_double, c_int32_t, c_int64_t
      integer(c_int32_t), intent(in) :: MAPPED
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: M
      integer(c_int64_t), intent(in) :: POS(*)
      real(c_double), intent(in) :: REDUCED(*)
      real(c_double), intent(inout) :: FULL(*)
    end subroutine SACHMVRY

    ! Reduces X and the component numbers to the components the rigorous
    ! routines take; MAPPED tells whether any was left out. XR, COMPONENTSR and
    ! POS need room for N entries.
    subroutine SACHMBPX(N, X, COMPONENTS, RECORD, M, XR, COMPONENTSR, POS, MAPPED) &
        bind(C, name="SACHMBPX")
      import :: c_double, c_int32_t, c_int64_t
      integer(c_int64_t), intent(in) :: N
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: COMPONENTS(*)
      integer(c_int64_t), intent(inout) :: RECORD(*)
      integer(c_int64_t), intent(inout) :: M
      real(c_double), intent(inout) :: XR(*)
      integer(c_int64_t), intent(inout) :: COMPONENTSR(*)
      integer(c_int64_t), intent(inout) :: POS(*)
      integer(c_int32_t), intent(inout) :: MAPPED
    end subroutine SACHMBPX

    ! ---- evaluation procedures --------------------------------------------------

    ! Vapour-liquid K-values of N components over liquid L.
    subroutine GPP0KX(T, P, SETID, L, K, N, STATUS, RESERVED1, DERIV, NDERIV, RESERVED2, ICALL) &
        bind(C, name="GPP0KX")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: P
      real(c_double), intent(in) :: SETID
      integer(c_int64_t), intent(in) :: L
      real(c_double), intent(inout) :: K(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(inout) :: STATUS
      type(c_ptr), value :: RESERVED1
      real(c_double), intent(inout) :: DERIV(*)
      integer(c_int64_t), intent(in) :: NDERIV
      type(c_ptr), value :: RESERVED2
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPP0KX

    ! Liquid-liquid distribution ratios of N components.
    subroutine GPPKLL(T, SETID, K, N, STATUS, RESERVED1, DERIV, NDERIV, RESERVED2, ICALL) &
        bind(C, name="GPPKLL")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: SETID
      real(c_double), intent(inout) :: K(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(inout) :: STATUS
      type(c_ptr), value :: RESERVED1
      real(c_double), intent(inout) :: DERIV(*)
      integer(c_int64_t), intent(in) :: NDERIV
      type(c_ptr), value :: RESERVED2
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPPKLL

    ! Molar enthalpy of liquid L.
    subroutine GPPLEX(T, X, N, SETID, L, H, STATUS, RESERVED1, DERIV, NDERIV, RESERVED2, ICALL) &
        bind(C, name="GPPLEX")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      real(c_double), intent(in) :: SETID
      integer(c_int64_t), intent(in) :: L
      real(c_double), intent(inout) :: H
      integer(c_int64_t), intent(inout) :: STATUS
      type(c_ptr), value :: RESERVED1
      real(c_double), intent(inout) :: DERIV(*)
      integer(c_int64_t), intent(in) :: NDERIV
      type(c_ptr), value :: RESERVED2
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPPLEX

    ! Mass density of liquid L.
    subroutine GPPLDX(T, SETID, L, RHO, STATUS, RESERVED1, DERIV, NDERIV, RESERVED2, ICALL) &
        bind(C, name="GPPLDX")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: SETID
      integer(c_int64_t), intent(in) :: L
      real(c_double), intent(inout) :: RHO
      integer(c_int64_t), intent(inout) :: STATUS
      type(c_ptr), value :: RESERVED1
      real(c_double), intent(inout) :: DERIV(*)
      integer(c_int64_t), intent(in) :: NDERIV
      type(c_ptr), value :: RESERVED2
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPPLDX

    ! Molar entropy of the liquid.
    subroutine GPPLSX(T, X, N, SETID, S, STATUS, RESERVED1, DERIV, NDERIV, RESERVED2, ICALL) &
        bind(C, name="GPPLSX")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      real(c_double), intent(in) :: SETID
      real(c_double), intent(inout) :: S
      integer(c_int64_t), intent(inout) :: STATUS
      type(c_ptr), value :: RESERVED1
      real(c_double), intent(inout) :: DERIV(*)
      integer(c_int64_t), intent(in) :: NDERIV
      type(c_ptr), value :: RESERVED2
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPPLSX

    ! Mixture molar weight; the part of X that does not sum to one counts
    ! with a molar weight of 75.
    subroutine GPP0WX(X, N, SETID, MW, STATUS, RESERVED1, DERIV, NDERIV, RESERVED2, ICALL) &
        bind(C, name="GPP0WX")
      import :: c_double, c_int64_t, c_ptr
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      real(c_double), intent(in) :: SETID
      real(c_double), intent(inout) :: MW
      integer(c_int64_t), intent(inout) :: STATUS
      type(c_ptr), value :: RESERVED1
      real(c_double), intent(inout) :: DERIV(*)
      integer(c_int64_t), intent(in) :: NDERIV
      type(c_ptr), value :: RESERVED2
      integer(c_int64_t), intent(in) :: ICALL
    end subroutine GPP0WX

    ! ---- unit conversions ---------------------------------------------------------

    ! Reports a bad flag pair for the caller NAME; pass LEN(NAME) as NAME_LEN.
    subroutine GPCERR(NAME, IUOM, IDRCT, NAME_LEN) bind(C, name="GPCERR")
      import :: c_char, c_int32_t, c_size_t
      character(kind=c_char), intent(in) :: NAME(*)
      integer(c_int32_t), intent(in) :: IUOM
      integer(c_int32_t), intent(in) :: IDRCT
      integer(c_size_t), value :: NAME_LEN
    end subroutine GPCERR

  end interface

end module localprops
