/*
 * Lays out a complete set of folders for one run under a root folder and describes it as
 * environment variables. The constructor does the file work and leaves the process as it is;
 * environment() can be handed to a child process, while enter() applies the same variables to the
 * current one.
 */
#include "tests/support/sample_run.h"

#include "core/data_folders.h"
#include "core/install_path.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace apx::test {

namespace {

const fs::path sampleFolder = fs::path(APX_SOURCE_DIR) / "sample";

// The test programs and the program's build steps share one build folder.
fs::path builtSampleServer()
{
    // Starts from the running executable's own path, so the result does not depend on the working
    // folder, which a TempDir changes.
    return fs::read_symlink("/proc/self/exe").parent_path() / "sample" / "server";
}

} // namespace

// The root should be fresh: the server copy does not overwrite, so files left there make it throw.
SampleRun::SampleRun(const fs::path& root, bool withDatabase)
    : work(root / "work"), config(root / "config"), server(root / "server"),
      simulator(sampleFolder / "sim" / "Prepar3D v5"), root_(root)
{
    fs::create_directories(work / "docs");
    fs::copy(sampleFolder / "work", work, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(sampleFolder / "server", server, fs::copy_options::recursive);
    if (withDatabase)
        fs::copy_file(builtSampleServer() / "dbase.zip", server / "dbase.zip");
    fs::copy_file(builtSampleServer() / "AIG-regcodes.zip", server / "AIG-regcodes.zip");
    // writeFile also creates the missing config and winreg folders.
    writeFile(config / "winreg" / "HKEY_LOCAL_MACHINE.reg",
              "[SOFTWARE\\Lockheed Martin\\Prepar3D v5]\r\n\"SetupPath\"=\"" + simulator.string() + "\"\r\n");
    // The simulator's add-on registrations, whose packages lie on the D: drive of the sample tree.
    fs::copy(sampleFolder / "sim-config" / "AppData", config, fs::copy_options::recursive);
    fs::copy(sampleFolder / "sim-config" / "ProgramData", root / "programdata", fs::copy_options::recursive);
    fs::create_directories(root / "drives");
    // A link, not a copy: writing below drives/d would change the sample tree itself.
    fs::create_directory_symlink(sampleFolder / "sim", root / "drives" / "d");
    fs::create_directories(root / "runtime");
}

std::map<std::string, std::string> SampleRun::environment() const
{
    return {{"XDG_CONFIG_HOME", config.string()},
            {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
            {"APX_PROGRAMDATA", (root_ / "programdata").string()},
            {"APX_DRIVES", (root_ / "drives").string()},
            {"APX_DOWNLOAD_BASE", "file://" + server.string() + "/"}};
}

void SampleRun::enter() const
{
    // The variables must be set before the two calls below look things up again. They stay set
    // after this object is gone.
    for (const auto& [name, value] : environment())
        ::setenv(name.c_str(), value.c_str(), 1);
    gf_locateDataFolder();
    gf_noteInstalledSimulators();
}

} // namespace apx::test
