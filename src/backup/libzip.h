#pragma once

#include <QString>

#include <zip.h>

namespace Quilor::Internal {

// The libzip calls the backup and the restore make, taken from the library when the first of
// them runs: until then neither the window nor the command line maps libzip and the crypto
// library it pulls in.
struct LibZip
{
    decltype(&::zip_open) open;
    decltype(&::zip_close) close;
    decltype(&::zip_discard) discard;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_get_name) get_name;
    decltype(&::zip_get_error) get_error;
    decltype(&::zip_error_init_with_code) error_init_with_code;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_source_file) source_file;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_register_progress_callback_with_state) register_progress_callback_with_state;
    decltype(&::zip_file_get_external_attributes) file_get_external_attributes;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_file_strerror) file_strerror;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_compression_method_supported) compression_method_supported;
};

// Loads the library once; null when it cannot be loaded, with the reason in `error`.
const LibZip *LoadLibZip(QString *error);

// The loaded library: only after LoadLibZip has succeeded.
const LibZip &Zip();

} // namespace Quilor::Internal
