/*
 * Copies libzip's message for an error code or an archive into a QString, before zip_error_fini
 * can free the text.
 */
#include "backup/ziperror.h"

namespace Quilor::Internal {

QString ZipErrorText(int zipError)
{
    zip_error_t error;
    Zip().error_init_with_code(&error, zipError);
    const QString text = QString::fromUtf8(Zip().error_strerror(&error));
    Zip().error_fini(&error);
    return text;
}

QString ZipErrorText(zip_t *archive)
{
    return QString::fromUtf8(Zip().error_strerror(Zip().get_error(archive)));
}

} // namespace Quilor::Internal
