// Where the program keeps its files: its data folder (parameters.xml, the flight plans) in the
// user's roaming application data, and the fixed names of folders and files relative to the
// working folder.
#pragma once
#include <filesystem>

namespace apx {

// The roaming application-data folder; empty when the system names none.
std::filesystem::path gf_appDataFolder();

// Apronix_P3D in the application-data folder (relative to the working folder when there is
// none), and parameters.xml in it. Built before the entry runs.
extern const std::filesystem::path& dataFolder;
extern const std::filesystem::path& parametersFilePath;

// Builds dataFolder and parametersFilePath again from the present environment. Only for a
// process that changes its environment before any thread uses them (tests do).
void gf_locateDataFolder();

// Relative to the working folder.
extern const std::filesystem::path input;          // "input": downloads and the user's input files
extern const std::filesystem::path outputFolder;   // "output": the reports
extern const std::filesystem::path infoFolder;     // "info", below output
extern const std::filesystem::path errorsFolder;   // "errors", below output
extern const std::filesystem::path docsFolder;     // "docs": required at start-up
extern const std::filesystem::path archiveFolder;  // "archive", below the airports folder
extern const std::filesystem::path versionJsonFile; // "version.json": the downloaded version file
extern const std::filesystem::path installerFile;  // "install_new_version.exe": a new version's installer

} // namespace apx
