// The folder words of the airport files and the keys of the airport parking files, each defined
// once for the readers, the writers and the code that places the files.
#pragma once

namespace apx {

inline constexpr const char* airportsWord = "airports";
inline constexpr const char* learnedWord = "learned";
inline constexpr const char* stockWord = "stock";
inline constexpr const char* orbxWord = "ORBX";
inline constexpr const char* thirdpartyWord = "thirdparty";
// The folder the add-on airport scan fills for offline learning.
inline constexpr const char* offlineLearningWord = "TBLO";

// Parameter names of a parking file.
inline constexpr const char* keyQfReal = "Qf_real";
inline constexpr const char* keyQfSoft = "Qf_soft";
inline constexpr const char* keyTrafficWeek = "RT_traffic_week";
inline constexpr const char* keyNumParkpos = "num_parkpos";
inline constexpr const char* keyAltitude = "altitude";
inline constexpr const char* keyHandmade = "handmade";
inline constexpr const char* keyPublisher = "publisher";
inline constexpr const char* keyAirportName = "airport_name";
// Options of towing vehicles are not read.
inline constexpr const char* towingCallsignPrefix = "TOW ";
// Between a callsign and its second callsign.
inline constexpr char callsignSeparator = ':';

} // namespace apx
