#pragma once

#include "Actions/ReglageSparkle.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace Tessolin::Tests {

// Other applications' preferences, in memory: answers from its table and remembers every read
// and write.
class StockageFactice final : public StockageReglages
{
public:
    struct Ecriture {
        QString cle;
        std::optional<QVariant> valeur;
        QString domaine;
        bool operator==(const Ecriture &) const = default;
    };

    QHash<QPair<QString, QString>, QVariant> valeurs; // (domain, key) -> value
    QList<Ecriture> ecritures;
    mutable QStringList lectures;
    // Called before each read, off the main thread: a test may hold the read there.
    std::function<void()> avantLecture;

    std::optional<QVariant> lire(const QString &cle, const QString &domaine) const override;
    void ecrire(const QString &cle, const std::optional<QVariant> &valeur, const QString &domaine) override;
};

} // namespace Tessolin::Tests
