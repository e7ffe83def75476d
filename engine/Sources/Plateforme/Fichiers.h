#pragma once

#include "Plateforme/Memoire.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Tessolin::Plateforme {

inline constexpr qint64 tailleMaxPropriete = 8 * 1024 * 1024;

enum class Liens { suivre, refuser };

// Reads a whole file written by a stranger: only a regular file (checked on the open
// descriptor, so a FIFO or a device never blocks), opened without blocking, and only up to
// `tailleMax` bytes. Anything else is nothing.
std::optional<QByteArray> lireFichierBorne(const QString &chemin, qint64 tailleMax,
                                           Liens liens = Liens::suivre);

// A file's bytes in a Bloc, for a large file read once.
struct OctetsEnBloc {
    Bloc bloc;
    qsizetype taille = 0;

    QByteArrayView vue() const noexcept { return {bloc.donnees(), taille}; }
};

// The same reading as lireFichierBorne, into a Bloc.
std::optional<OctetsEnBloc> lireFichierEnBloc(const QString &chemin, qint64 tailleMax,
                                              Liens liens = Liens::suivre);

// Whether something exists at the path (a dangling link counts as nothing, as with stat).
bool existe(const QString &chemin);

// Whether the path is a regular file that this process may execute.
bool estExecutable(const QString &chemin);

} // namespace Tessolin::Plateforme
