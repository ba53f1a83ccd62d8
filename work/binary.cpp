#include "binary.h"

namespace quentravolis {

}  // namespace quentravolis
