#include "airports/static_creation.h"

#include "airports/stand_table.h"

namespace apx {

uint32_t parkedAircraftCounter = 0;

void gf_createNextStaticParked()
{
    if (!parkAirport.parkingQueue.empty())
        parkAirport.parkingQueue.pop_back();
}

std::string lf_parkedName(const ParkingItem& item, uint32_t)
{
    return item.callsign + "*";
}

} // namespace apx
