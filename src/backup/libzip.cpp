/*
 * Resolves the libzip calls at run time with dlopen and dlsym and hands them out as one table of
 * function pointers. The first use of either public function runs the load, and the result, good
 * or bad, is kept in a static for the rest of the run, so a failed load is not tried again.
 * LoadLibZip checks the outcome and passes on the reason; Zip returns the same table without a
 * check.
 */
#include "backup/libzip.h"

#include <dlfcn.h>

namespace Quilor::Internal {

namespace {

struct Loaded
{
    LibZip calls{};
    QString error;
    bool ok = false;
};

// The type of `into` supplies the signature for the cast. An error text already present is kept,
// so the first failure is the one reported.
template <typename Function>
bool take(void *library, const char *name, Function &into, QString &error)
{
    into = reinterpret_cast<Function>(::dlsym(library, name));
    if (!into && error.isEmpty())
        error = QString::fromLocal8Bit(::dlerror());
    return into != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // Never closed: the calls stay valid for the rest of the run.
    void *library = ::dlopen(QUILOR_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        loaded.error = QString::fromLocal8Bit(::dlerror());
        return loaded;
    }
    LibZip &z = loaded.calls;
    QString &e = loaded.error;
    // The chain stops at the first missing symbol; the pointers after it stay null from `calls{}`,
    // and `ok` is false.
    loaded.ok =
        take(library, "zip_open", z.open, e) && take(library, "zip_close", z.close, e) &&
        take(library, "zip_discard", z.discard, e) &&
        take(library, "zip_get_num_entries", z.get_num_entries, e) &&
        take(library, "zip_get_name", z.get_name, e) &&
        take(library, "zip_get_error", z.get_error, e) &&
        take(library, "zip_error_init_with_code", z.error_init_with_code, e) &&
        take(library, "zip_error_strerror", z.error_strerror, e) &&
        take(library, "zip_error_fini", z.error_fini, e) &&
        take(library, "zip_source_file", z.source_file, e) &&
        take(library, "zip_source_free", z.source_free, e) &&
        take(library, "zip_file_add", z.file_add, e) &&
        take(library, "zip_register_progress_callback_with_state",
             z.register_progress_callback_with_state, e) &&
        take(library, "zip_file_get_external_attributes", z.file_get_external_attributes, e) &&
        take(library, "zip_fopen_index", z.fopen_index, e) &&
        take(library, "zip_fread", z.fread, e) && take(library, "zip_fclose", z.fclose, e) &&
        take(library, "zip_file_strerror", z.file_strerror, e) &&
        take(library, "zip_stat_init", z.stat_init, e) &&
        take(library, "zip_stat_index", z.stat_index, e) &&
        take(library, "zip_compression_method_supported", z.compression_method_supported, e);
    return loaded;
}

const Loaded &library()
{
    // The language runs this initialiser once even when several threads arrive together; the
    // others wait for it.
    static const Loaded loaded = load();
    return loaded;
}

} // namespace

const LibZip *LoadLibZip(QString *error)
{
    const Loaded &loaded = library();
    if (!loaded.ok) {
        if (error)
            *error = QStringLiteral("The ZIP library ") + QStringLiteral(QUILOR_LIBZIP_SONAME) +
                     QStringLiteral(" cannot be loaded: ") + loaded.error;
        return nullptr;
    }
    return &loaded.calls;
}

const LibZip &Zip()
{
    return library().calls;
}

} // namespace Quilor::Internal
