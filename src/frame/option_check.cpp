// Whether the host solves the flowsheet in a way the local models support:
// procedure tearing on, direct tear update, and not the one integrator that
// cannot tear.
#include "frame/option_check.h"

#include <array>
#include <string_view>

#include "frame/message.h"
#include "localprops/host_services.h"

namespace lp {
namespace {

constexpr int64_t kProcedureTearing = 30;
constexpr int64_t kTearUpdateMethod = 38;
constexpr int64_t kIntegrator = 37;
constexpr int64_t kIntegratorVariant = 18;

constexpr int64_t kTearingOff = 0;
constexpr int64_t kTearingUnsupported = 3;
constexpr int64_t kDirectUpdate = 1;
constexpr int64_t kGearIntegrator = 5;
constexpr int64_t kGearWithoutTearing = 4;

constexpr int64_t kAllowed = -1;
constexpr int64_t kRefused = 0;

constexpr std::string_view kTearingMessage =
    "Error - To use local properties, you must set Procedure Tearing \\nto a value of either "
    "\"update\" or \"start\"";
constexpr std::string_view kUpdateMessage =
    "Error - To use local properties, you must use the tear \\nupdate method \"direct\"";
constexpr std::string_view kIntegratorMessage =
    "Error - You cannot use the Gear (11.1) integrator with local properties because \\nit "
    "does not support"
    " tearing, please select another integration method";
static_assert(kTearingMessage.size() == 106);
static_assert(kUpdateMessage.size() == 79);
static_assert(kIntegratorMessage.size() == 151);

// The host's answer, as the host's interface has it: integer, real, flag and
// a 10-character text. Local to each request: nothing reads an earlier
// answer, and evaluation procedures called on several threads at once must
// not see each other's.
struct OptionAnswer {
  int64_t integer = 0;
  double real = 0.0;
  int64_t flag = 0;
  std::array<char, 10> text{};
};

int64_t request_integer(int64_t option) {
  OptionAnswer answer;
  AH_RQST(&option, &answer.integer, &answer.real, &answer.flag, answer.text.data(),
          answer.text.size());
  return answer.integer;
}

int64_t refuse(std::string_view message) {
  print_message(-1, message);
  return kRefused;
}

}  // namespace

int64_t CheckLocalPropertyOptions() {
  const int64_t tearing = request_integer(kProcedureTearing);
  if (tearing == kTearingOff || tearing == kTearingUnsupported) return refuse(kTearingMessage);
  if (request_integer(kTearUpdateMethod) != kDirectUpdate) return refuse(kUpdateMessage);
  if (request_integer(kIntegrator) != kGearIntegrator) return kAllowed;
  if (request_integer(kIntegratorVariant) != kGearWithoutTearing) return kAllowed;
  return refuse(kIntegratorMessage);
}

}  // namespace lp
