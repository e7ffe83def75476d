/*
 * Builds a network error whose message is the detail, converted to UTF-8.
 */
#include "Installees/ReseauVaviVaVid.h"

namespace Tessolin {

ErreurReseau::ErreurReseau(Cas cas, const QString &detail)
    : std::runtime_error(detail.toStdString())
    , m_cas(cas)
{
}

} // namespace Tessolin
