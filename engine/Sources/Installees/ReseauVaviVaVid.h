#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace Tessolin {

// The one error the engine throws. Its callers turn it into a value (a source's `erreur`).
class ErreurReseau : public std::runtime_error
{
public:
    enum class Cas {
        dataNotAllowed,
        badServerResponse,
        dataLengthExceedsMaximum,
        transport,
    };

    ErreurReseau(Cas cas, const QString &detail);

    Cas cas() const noexcept { return m_cas; }

private:
    Cas m_cas;
};

// Fetches the body of one address. Throws ErreurReseau on any failure.
class ReseauVaviVaVid
{
public:
    virtual ~ReseauVaviVaVid() = default;
    virtual QCoro::Task<QByteArray> donnees(QUrl url) = 0;
};

} // namespace Tessolin
