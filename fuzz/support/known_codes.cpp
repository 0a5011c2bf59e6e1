/*
 * Replaces the database's type and airline tables with short fixed lists, so codes from an earlier
 * fill do not remain.
 */
#include "fuzz/support/known_codes.h"

#include "core/dbase.h"

namespace apx::fuzz {

void useKnownCodes()
{
    dbase.dbKnownTypes = {"A319", "A320", "A321", "A333", "A388", "AT76", "B350", "B738", "B739",
                          "B744", "B77W", "C172", "CRJ9", "DH8D", "E190"};
    dbase.dbIcaoAirlines = {"AAL", "AFR", "BAW", "CLH", "DAL", "DLH", "EZY", "HOP", "KLC",
                            "KLM", "RYR", "UAL", "PVT", "ZZZ"};
}

} // namespace apx::fuzz
