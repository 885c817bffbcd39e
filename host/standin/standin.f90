! Fortran interface to the stand-in host's C set-up entry (standin/setup.h).
module localprops_standin
  use, intrinsic :: iso_c_binding, only: c_char, c_int64_t, c_size_t
  implicit none
  private :: c_char, c_int64_t, c_size_t

  integer(c_int64_t), parameter :: standin_peng_robinson = 1, standin_ideal = 2

  interface
    ! A stream over the NCOMP components named in NAMES (each field LEN(NAMES)
    ! characters: pass LEN(NAMES) as NAME_LEN) with property method METHOD.
    ! STATUS becomes 4 on failure, with a message; STREAM is the descriptor a
    ! parameter procedure takes.
    subroutine STANDIN_MAKE_STREAM(NAMES, NCOMP, METHOD, STREAM, STATUS, NAME_LEN) &
        bind(C, name="STANDIN_MAKE_STREAM")
      import :: c_char, c_int64_t, c_size_t
      character(kind=c_char), intent(in) :: NAMES(*)
      integer(c_int64_t), intent(in) :: NCOMP
      integer(c_int64_t), intent(in) :: METHOD
      integer(c_int64_t), intent(inout) :: STREAM
      integer(c_int64_t), intent(inout) :: STATUS
      integer(c_size_t), value :: NAME_LEN
    end subroutine STANDIN_MAKE_STREAM
  end interface

end module localprops_standin
