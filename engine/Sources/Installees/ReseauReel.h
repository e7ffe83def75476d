#pragma once

#include "Installees/ReseauVaviVaVid.h"
#include "Plateforme/Hotes.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

class QIODevice;

namespace Tessolin {

// Collects a body under a size cap, through one fixed buffer, into a result reserved to the
// announced length. Fed piece by piece as the body arrives.
class LectureBornee
{
public:
    static constexpr qsizetype tailleTampon = 65536;

    // `annonce` is the announced length, -1 when unknown.
    LectureBornee(qint64 annonce, qint64 limite);

    // True once the announced length or the bytes counted so far pass the cap; nothing more is read then.
    bool depassee() const noexcept { return m_depassee; }

    // Reads everything the device holds now. False once the cap is passed.
    bool lireDepuis(QIODevice &source);
    // The same for bytes already in memory.
    bool ajouter(QByteArrayView octets);

    // The bytes read, once the body has ended.
    QByteArray terminer();

    const QByteArray &resultatPartiel() const noexcept [[clang::lifetimebound]] { return m_resultat; }

private:
    bool compter(qint64 n);
    void viderSiPlein();

    qint64 m_limite;
    qint64 m_compte = 0;
    bool m_depassee = false;
    QByteArray m_resultat;
    QByteArray m_tampon;
    qsizetype m_rempli = 0;
};

// The engine's one client of the outside world: a plain GET, identified by `agent`, with a size cap.
class ReseauReel : public ReseauVaviVaVid
{
public:
    static constexpr qint64 limiteCatalogue = 100'663'296;
    static constexpr qint64 limiteOrdinaire = 8'388'608;
    static constexpr std::chrono::milliseconds delaiInactiviteParDefaut{15'000};
    // The idle time-out alone lets a server that drips a byte now and then hold a request for ever.
    static constexpr std::chrono::milliseconds echeanceOrdinaireParDefaut{120'000};
    static constexpr std::chrono::milliseconds echeanceCatalogueParDefaut{600'000};

    explicit ReseauReel(QString agent, QUrl urlCatalogue = Hotes{}.urlCatalogue());

    QString agent;
    QUrl urlCatalogue;
    // How long a request may go without a byte.
    std::chrono::milliseconds delaiInactivite = delaiInactiviteParDefaut;
    std::chrono::milliseconds echeanceOrdinaire = echeanceOrdinaireParDefaut;
    std::chrono::milliseconds echeanceCatalogue = echeanceCatalogueParDefaut;

    // Refused at once under a test run.
    QCoro::Task<QByteArray> donnees(QUrl url) override;

    // The transport itself, whatever the run.
    QCoro::Task<QByteArray> telecharger(QUrl url) const;
};

} // namespace Tessolin
