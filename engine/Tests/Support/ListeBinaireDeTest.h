#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace Tessolin::Tests {

// Builds a binary property list object by object, so that a test can write what no writer
// produces: objects shared or chained at will, cycles, texts holding NUL, UIDs, 128-bit integers.
class ListeBinaireDeTest
{
public:
    explicit ListeBinaireDeTest(int tailleReference = 4)
        : m_tailleReference(tailleReference)
    {
    }

    // An object's bytes, marker included; containers come from tableau and dictionnaire.
    quint64 ajouter(QByteArray objet);
    // An index whose object is given later, for references that point forward.
    quint64 reserver();
    void definir(quint64 index, QByteArray objet);

    QByteArray tableau(const QList<quint64> &elements) const;
    QByteArray dictionnaire(const QList<std::pair<quint64, quint64>> &entrees) const;

    QByteArray assembler(quint64 racine) const;

    static QByteArray texte(QByteArrayView ascii);

private:
    QByteArray references(const QList<quint64> &indices) const;

    int m_tailleReference;
    QList<QByteArray> m_objets;
};

// The root dictionary of a binary document, key by key, each value in a form that keeps its
// kind and its exact bytes (a container as its kind and its elements' forms, in order). Read
// with its own small reader, not the engine's. Nothing when the document cannot be read so.
std::optional<QMap<QString, QByteArray>> entreesBrutes(const QByteArray &document);

} // namespace Tessolin::Tests
