/*
 * Forwards libzip calls through a table of function pointers that is filled from the shared
 * library at run time. The first call that needs the table opens the library and looks up the
 * symbols, and the outcome, good or bad, then holds for the rest of the process. Opening an
 * archive and the error functions have an answer of their own when the table is missing. The
 * archive and entry functions use the table unchecked, so they may be called only after a
 * successful open or load.
 */
#include "database/xlsx_zip_library.h"

#include <dlfcn.h>

#include <mutex>

namespace velmora::xlsxzip {

namespace {

// decltype takes each signature from zip.h without evaluating the function, so no link-time
// reference to libzip arises. The leading :: matters: inside this namespace the plain names would
// find the wrappers instead.
struct Functions {
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_name_locate) nameLocate = nullptr;
    decltype(&::zip_stat_init) statInit = nullptr;
    decltype(&::zip_stat_index) statIndex = nullptr;
    decltype(&::zip_get_error) getError = nullptr;
    decltype(&::zip_fopen_index) fopenIndex = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_file_get_error) fileGetError = nullptr;
    decltype(&::zip_error_init_with_code) errorInitWithCode = nullptr;
    decltype(&::zip_error_fini) errorFini = nullptr;
    decltype(&::zip_error_code_zip) errorCodeZip = nullptr;
    decltype(&::zip_error_code_system) errorCodeSystem = nullptr;
    decltype(&::zip_error_strerror) errorStrerror = nullptr;
    decltype(&::zip_error_system_type) errorSystemType = nullptr;
};

// F is deduced from the table's member, so the cast always matches the type the call will use.
// False for a missing symbol ends the && chain in functions().
template <typename F> bool resolve(void *library, const char *name, F &function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// libzip's functions once loaded, or null when it cannot be loaded.  The
// library stays loaded for the process's life.
const Functions *functions()
{
    // Threads that arrive during the first call wait in call_once, so loaded and ok can be read
    // afterwards without a lock.
    static std::once_flag once;
    static Functions loaded;
    static bool ok = false;
    std::call_once(once, [] {
        // RTLD_NOW resolves libzip's own undefined functions here, so a gap shows as a null handle
        // and not in a later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries
        // loaded afterwards.
        void *library = dlopen(VELMORA_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        // A normal return completes call_once, so a failed load is not tried again.
        if (!library)
            return;
        // Filled aside and copied only when complete: one missing symbol leaves ok false and
        // callers get null, never a partial table.
        Functions f;
        ok = resolve(library, "zip_open", f.open) && resolve(library, "zip_discard", f.discard) &&
             resolve(library, "zip_name_locate", f.nameLocate) && resolve(library, "zip_stat_init", f.statInit) &&
             resolve(library, "zip_stat_index", f.statIndex) && resolve(library, "zip_get_error", f.getError) &&
             resolve(library, "zip_fopen_index", f.fopenIndex) && resolve(library, "zip_fclose", f.fclose) &&
             resolve(library, "zip_fread", f.fread) && resolve(library, "zip_file_get_error", f.fileGetError) &&
             resolve(library, "zip_error_init_with_code", f.errorInitWithCode) &&
             resolve(library, "zip_error_fini", f.errorFini) &&
             resolve(library, "zip_error_code_zip", f.errorCodeZip) &&
             resolve(library, "zip_error_code_system", f.errorCodeSystem) &&
             resolve(library, "zip_error_strerror", f.errorStrerror) &&
             resolve(library, "zip_error_system_type", f.errorSystemType);
        if (ok)
            loaded = f;
    });
    return ok ? &loaded : nullptr;
}

// The one thing that can go wrong before libzip is there.
constexpr const char *kNotLoaded = "libzip (" VELMORA_LIBZIP_SONAME ") could not be loaded";

} // namespace

bool load() { return functions() != nullptr; }

zip_t *zip_open(const char *path, int flags, int *errorp)
{
    if (const Functions *f = functions())
        return f->open(path, flags, errorp);
    // errorp may be null, when the caller wants no code.
    if (errorp)
        *errorp = ZIP_ER_INTERNAL;
    return nullptr;
}

// The functions below take an archive or an entry, which only a loaded
// libzip hands out.
void zip_discard(zip_t *archive) { functions()->discard(archive); }
zip_int64_t zip_name_locate(zip_t *archive, const char *name, zip_flags_t flags)
{
    return functions()->nameLocate(archive, name, flags);
}
// Takes no archive or entry that would prove libzip is loaded, so the caller's order of calls must
// ensure it.
void zip_stat_init(zip_stat_t *st) { functions()->statInit(st); }
int zip_stat_index(zip_t *archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t *st)
{
    return functions()->statIndex(archive, index, flags, st);
}
zip_error_t *zip_get_error(zip_t *archive) { return functions()->getError(archive); }
zip_file_t *zip_fopen_index(zip_t *archive, zip_uint64_t index, zip_flags_t flags)
{
    return functions()->fopenIndex(archive, index, flags);
}
int zip_fclose(zip_file_t *file) { return functions()->fclose(file); }
zip_int64_t zip_fread(zip_file_t *file, void *buf, zip_uint64_t length)
{
    return functions()->fread(file, buf, length);
}
zip_error_t *zip_file_get_error(zip_file_t *file) { return functions()->fileGetError(file); }

// An error is described by libzip when it is there, and as "not loaded"
// otherwise.
void zip_error_init_with_code(zip_error_t *error, int code)
{
    if (const Functions *f = functions()) {
        f->errorInitWithCode(error, code);
        return;
    }
    // Sets the public fields by hand. str stays null because nothing is allocated, which is why
    // zip_error_fini has nothing to release without libzip.
    error->zip_err = code;
    error->sys_err = 0;
    error->str = nullptr;
}

void zip_error_fini(zip_error_t *error)
{
    if (const Functions *f = functions())
        f->errorFini(error);
}

int zip_error_code_zip(const zip_error_t *error)
{
    const Functions *f = functions();
    return f ? f->errorCodeZip(error) : error->zip_err;
}

int zip_error_code_system(const zip_error_t *error)
{
    const Functions *f = functions();
    return f ? f->errorCodeSystem(error) : error->sys_err;
}

const char *zip_error_strerror(zip_error_t *error)
{
    const Functions *f = functions();
    return f ? f->errorStrerror(error) : kNotLoaded;
}

int zip_error_system_type(const zip_error_t *error)
{
    const Functions *f = functions();
    return f ? f->errorSystemType(error) : ZIP_ET_NONE;
}

} // namespace velmora::xlsxzip
