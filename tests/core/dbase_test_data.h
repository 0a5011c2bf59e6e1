// Reference database texts for the dbase tests: written readable, stored scrambled.
#pragma once
#include "core/dbase_writer.h"

#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

namespace apx::test {

// Every required section, each with one small list.
inline const std::string requiredSections = R"(
<aircrafts><aircraft types="A320,B744,C172,CL60,EC35,F16" /></aircrafts>
<high_performance><hpf types="F16" /></high_performance>
<heavy><hvy types="B744" /></heavy>
<large><lar types="A320" /></large>
<buzjet><bzj types="CL60" /></buzjet>
<rotorcraft><rot types="EC35" /></rotorcraft>
<cargo_types><cargo_type types="B744" /></cargo_types>
<ICAO_airlines><ICAO codes="DLH,BAW" /></ICAO_airlines>
<cargo_operators><ICAO codes="FDX" /></cargo_operators>
<simaddonsP3D><simaddonP3D arpts="KBFI" /></simaddonsP3D>
)";

// The stored form of a readable database text; raw is appended as it stands.
inline std::string storedDatabase(const std::string& readable, const std::string& raw = "")
{
    pugi::xml_document document;
    if (!document.load_string(readable.c_str()))
        throw std::invalid_argument("readable database text is not XML");
    gf_scrambleDbaseDocument(document);
    std::ostringstream text;
    document.save(text);
    return text.str() + raw;
}

} // namespace apx::test
