// Reading one aircraft.cfg or sim.cfg file into livery records: its [fltsim.N]
// numbering, its model code, and its sections; the IVAO variant shares much of it.
#pragma once
#include "liveries/livery_data.h"
#include "liveries/section_keys.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

// The scan task of one configuration file; it gives the task's slot back on every way out.
std::list<LiveryData> lf_searchLiveriesinFile(int32_t folderNumber, const std::filesystem::path& path);

// The number text of a [fltsim.N] header, "10000" for a header without a valid number, else empty.
std::string lf_fltsimNumberText(std::string_view line);
// Whether the sections are numbered 0, 1, 2, ... and may be read; faults go to the reports.
bool lf_checkFltsimNumbers(const std::vector<std::string_view>& lines, const std::filesystem::path& path);
// The accepted code of the file's atc_model= line, or empty.
std::string lf_modelCodeOfFile(const std::filesystem::path& path, const std::vector<std::string_view>& lines);
// A known type code as it is, a code with a fix as its fix, else empty (and reported).
std::string lf_acceptModelCode(const std::string& code, const std::filesystem::path& path);
void lf_addInvalidModelCode(const std::string& code, const std::filesystem::path& path);

// The folder whose names the file's sections use.
std::filesystem::path lf_folderOfFile(const std::filesystem::path& path);
// Cuts the lines into [fltsim.N] sections (header first) and hands each to finish.
void lf_splitSections(SectionKind kind, const std::vector<std::string_view>& lines,
                      const std::function<void(std::vector<std::string>&)>& finish);

} // namespace apx
