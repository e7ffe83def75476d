#pragma once

#include "Installees/ReseauVaviVaVid.h"

#include <QList>

#include <optional>

namespace Tessolin::Tests {

// Answers every request with the same bytes, or fails them all; keeps the addresses asked.
class ReseauRepondeur : public ReseauVaviVaVid
{
public:
    std::optional<QByteArray> reponse;
    QList<QUrl> demandes;

    QCoro::Task<QByteArray> donnees(QUrl url) override
    {
        demandes.append(url);
        if (!reponse)
            throw ErreurReseau(ErreurReseau::Cas::transport, QStringLiteral("hors ligne"));
        co_return *reponse;
    }
};

} // namespace Tessolin::Tests
