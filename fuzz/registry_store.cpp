// The registry store HKEY_LOCAL_MACHINE.reg, asked for the simulator's install paths as the
// start-up asks.
#include "fuzz/support/fuzz_files.h"
#include "platform/winreg/winreg.h"

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::workFolder();
    fuzz::writeInput(winreg::storePath(winreg::RootKey::HKEY_LOCAL_MACHINE), data, size);
    for (const char* key : {"SOFTWARE\\Lockheed Martin\\Prepar3D v5", "SOFTWARE\\Lockheed Martin\\Prepar3D v6"}) {
        try {
            const winreg::RegKey regKey(winreg::RootKey::HKEY_LOCAL_MACHINE, key,
                                        winreg::KEY_READ | winreg::KEY_WOW64_64KEY);
            static_cast<void>(regKey.GetStringValue("SetupPath"));
        } catch (const winreg::RegException&) {
            // a missing key or value: the simulator is not installed
        }
    }
    return 0;
}
