// The reference database's type and airline codes that the sample liveries use, for readers
// that accept only known codes.
#pragma once

namespace apx::fuzz {

void useKnownCodes();

} // namespace apx::fuzz
