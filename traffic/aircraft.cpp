#include "traffic/aircraft.h"

namespace apx {

std::string Aircraft::routeText() const
{
    if (origin.empty() && destination.empty())
        return std::string(8, ' ');
    return fmt::format("{:3}->{:3}", origin, destination);
}

std::string Aircraft::keyText() const { return fmt::format("{:8}", callsignKey); }

std::string Aircraft::nameRegTypeText() const
{
    return fmt::format("{} {} {}", keyText(), registration, gf_airlineTypeText(*this));
}

std::string Aircraft::nameRegRouteTypeText() const
{
    return fmt::format("{} {:8} {} {}", keyText(), registration, routeText(), gf_airlineTypeText(*this));
}

} // namespace apx
