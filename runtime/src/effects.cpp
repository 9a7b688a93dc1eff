// The effects section and the effects operations.
#include "effects.hpp"

namespace sk::effects {

void reset() {}

}  // namespace sk::effects
