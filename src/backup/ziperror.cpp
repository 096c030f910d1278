/*
 * Turns libzip errors, given as a code or held by an open archive, into QString texts.
 */
#include "backup/ziperror.h"

namespace Quilor::Internal {

QString ZipErrorText(int zipError)
{
    zip_error_t error;
    zip_error_init_with_code(&error, zipError);
    // Copied before zip_error_fini, which frees the text's buffer.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString ZipErrorText(zip_t *archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

} // namespace Quilor::Internal
