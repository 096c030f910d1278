#pragma once

#include <QString>

#include "backup/libzip.h"

namespace Quilor::Internal {

// libzip's text for an error code; call it right after the failing call, since it takes the
// system error from errno.
QString ZipErrorText(int zipError);
// The last error of an open archive.
QString ZipErrorText(zip_t *archive);

} // namespace Quilor::Internal
