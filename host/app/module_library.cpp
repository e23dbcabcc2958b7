/*
 * Loads the module's shared library with dlopen and resolves its three exported C functions into
 * typed pointers, which the class hands out until the destructor unloads the library.
 * defaultModulePath chooses which file to load, working from the running executable's folder. The
 * constructor checks that the file exists first, so a missing file gets its own message. If any
 * export is missing, it closes the handle again, so an object is never left holding a partly
 * resolved library.
 */
#include "module_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace vorna::host {
namespace {

template <typename Function>
Function resolve(void* handle, const char* name, const std::string& path) {
    // Clears any pending dlerror state before the lookup; a null symbol is then reported by the
    // export's name and the library path.
    dlerror();
    void* symbol = dlsym(handle, name);
    if (!symbol)
        throw std::runtime_error("O módulo " + path + " não exporta " + name);
    return reinterpret_cast<Function>(symbol);
}

} // namespace

ModuleLibrary::ModuleLibrary(const std::string& path) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        throw std::runtime_error("Biblioteca do módulo não encontrada: " + path);
    // RTLD_NOW binds every undefined symbol at load time, so a library with unresolved
    // dependencies fails here rather than on a later call. RTLD_LOCAL keeps its symbols out of the
    // global namespace.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        throw std::runtime_error("Não foi possível carregar a biblioteca do módulo " + path + ": " +
                                 (reason ? reason : "motivo desconhecido"));
    }
    try {
        dbSync_ = resolve<DBSyncFunction>(handle_, "DBSync", path);
        openScreen_ = resolve<OpenScreenFunction>(handle_, "Ex_F_ParametrosIBS_CBS_IS", path);
        libExit_ = resolve<LibExitFunction>(handle_, "LibExit", path);
    } catch (...) {
        dlclose(handle_);
        throw;
    }
}

ModuleLibrary::~ModuleLibrary() {
    if (handle_)
        dlclose(handle_);
}

std::string defaultModulePath() {
    std::error_code error;
    // /proc/self/exe is Linux's link to the running binary; if it cannot be read, the current
    // directory is used.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder =
        error ? std::filesystem::current_path() : executable.parent_path();
    const std::filesystem::path beside = folder / VORNA_MODULE_FILE_NAME;
    const std::filesystem::path installed =
        (folder / VORNA_MODULE_DIR_FROM_BINDIR / VORNA_MODULE_FILE_NAME).lexically_normal();
    std::error_code ignored;
    // The installed path is chosen only when nothing sits beside the executable and the installed
    // file exists. Otherwise the path beside the executable is returned even if missing, so the
    // constructor reports that path.
    if (!std::filesystem::exists(beside, ignored) && std::filesystem::exists(installed, ignored))
        return installed.string();
    return beside.string();
}

} // namespace vorna::host
