// The module's shared library, loaded with dlopen, with its three C exports resolved.
#pragma once

#include <string>

namespace vorna::host {

class ModuleLibrary {
public:
    using DBSyncFunction = void (*)(void*, void*, void*);
    using OpenScreenFunction = void (*)(void*, bool);
    using LibExitFunction = void (*)();

    // Throws std::runtime_error naming the file and the missing piece.
    explicit ModuleLibrary(const std::string& path);
    ~ModuleLibrary(); // unloads the library
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    DBSyncFunction dbSync() const { return dbSync_; }
    OpenScreenFunction openScreen() const { return openScreen_; } // Ex_F_ParametrosIBS_CBS_IS
    LibExitFunction libExit() const { return libExit_; }

private:
    void* handle_ = nullptr;
    DBSyncFunction dbSync_ = nullptr;
    OpenScreenFunction openScreen_ = nullptr;
    LibExitFunction libExit_ = nullptr;
};

// The module (by its SONAME, libparametros_ibs_cbs_is.so.N) in the folder of the running
// executable, as in the build folder; else in the installed plug-in folder relative to it.
std::string defaultModulePath();

} // namespace vorna::host
