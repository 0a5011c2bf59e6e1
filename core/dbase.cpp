#include "core/dbase.h"

namespace apx {

Dbase dbase;

} // namespace apx
