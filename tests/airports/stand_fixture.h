// A park airport on the equator at 0/0 whose stands lie given metres east of it (a minute of
// longitude is a nautical mile there), aircraft of a given half span, and option helpers.
#pragma once
#include "airports/stand_table.h"
#include "core/parameter_catalogue.h"
#include "tests/airports/airport_fixture.h"
#include "traffic/aircraft.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace apx::test {

// 1852 m is one nautical mile, hence one minute or 1/60 degree. The factor holds only on the
// equator, which is why latitude is fixed at 0.
inline LatLon metresEast(double metres)
{
    return {0.0, metres / metresPerNm / 60.0};
}

// Slots count half hours from midnight, 0 to 47: {20, 23} stands for 10:00 and 11:30.
inline HoursBitset halfHours(std::initializer_list<int> list)
{
    HoursBitset hours;
    for (int slot : list)
        hours.set(static_cast<size_t>(slot));
    return hours;
}

// Airline and type equal those set by aircraft(), so by default only the registration tells
// whether an option belongs to that very aircraft. The sequence is not 0, since 0 marks an option
// as left out.
inline StandOption use(const std::string& registration, int32_t day, HoursBitset hours, bool learned = true,
                       bool soft = false)
{
    StandOption option;
    option.airline = "BAW";
    option.type = "A320";
    option.registration = registration;
    option.hours = hours;
    option.day = day;
    option.learned = learned;
    option.soft = soft;
    option.sequence = 1;
    return option;
}

// Tests fill this by position, so the order of the fields matters: in {"PAD", 10, 10, {}, false,
// false, true} the last value is heli. Lengths are in metres.
struct StandDraft {
    std::string id;
    double metresEast = 0.0;
    double radiusMetres = 20.0;
    std::vector<StandOption> options = {};
    bool cargo = false;
    bool ramp = false;
    bool heli = false;
};

class StandFixture : public AirportFixture {
protected:
    void SetUp() override
    {
        AirportFixture::SetUp();
        parkAirport.airport.icao = "EGLL";
        parkAirport.airport.latitude = 0.0;
        parkAirport.airport.longitude = 0.0;
        parkAirport.standUpdateCount = 0;
        RANDOM.value = false;
    }

    // The stands in order, numbered 1..N, options numbered in order within each stand.
    void standsAre(std::initializer_list<StandDraft> drafts)
    {
        parkAirport.stands.clear();
        for (const StandDraft& draft : drafts) {
            // Elements of an initializer list are const, so the options are copied before they get
            // their sequence numbers.
            std::vector<StandOption> options = draft.options;
            int32_t sequence = 0;
            for (StandOption& option : options)
                option.sequence = ++sequence;
            parkAirport.stands.emplace_back(draft.id, std::move(options), metresEast(draft.metresEast), 0.0,
                                            draft.radiusMetres, draft.cargo, draft.ramp, draft.heli);
        }
        lf_numberStands();
        parkAirport.standsLoaded = true;
    }

    // The reference points into parkAirport.stands and is valid only until the stands are laid out
    // again. An unknown id throws, which fails the test instead of checking some other stand.
    Stand& stand(const std::string& id)
    {
        for (Stand& s : parkAirport.stands)
            if (s.id == id)
                return s;
        throw std::out_of_range("no stand " + id);
    }

    static Aircraft aircraft(double halfSpanMetres, const std::string& registration = "G-EUPT",
                             const std::string& callsignKey = "BAW123")
    {
        Aircraft result;
        result.airline = "BAW";
        result.type = "A320";
        result.callsignKey = callsignKey;
        result.registration = registration;
        result.category = Large;
        result.halfSpan = halfSpanMetres * nmPerMetre;
        // The same id for each aircraft made here. Usage records are keyed by it, so a test that
        // needs a second aircraft must change it.
        result.hexId = 40001;
        return result;
    }
};

} // namespace apx::test
