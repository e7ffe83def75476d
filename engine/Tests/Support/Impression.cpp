/*
 * Turns engine values into the text QTest prints when a comparison fails. Each overload builds a
 * QString and hands it to QTest::toString, which returns the heap array QTest frees after
 * printing.
 */
#include "Impression.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

QString texte(const ResultatAction &resultat)
{
    // A result prints as its case's name followed by its text in parentheses, as in name(text).
    return nom(resultat.cas()) + u'(' + resultat.texte() + u')';
}

QString noms(const QList<AppDuMac> &apps)
{
    QStringList resultat;
    for (const AppDuMac &app : apps)
        resultat.append(app.nom());
    // An empty list prints as [].
    return u'[' + resultat.join(u", "_s) + u']';
}

QString texte(const PlanMiseAJourGenerale &plan)
{
    return u"homebrew "_s + noms(plan.homebrew) + u", microsoft "_s + noms(plan.microsoft) + u", store "_s
        + noms(plan.store) + u", uneParUne "_s + noms(plan.uneParUne) + u", sansOutil "_s + noms(plan.sansOutil)
        + u", ouvertes "_s + noms(plan.ouvertes);
}

} // namespace

char *toString(const ResultatAction &resultat)
{
    return QTest::toString(texte(resultat));
}

char *toString(const ResultatDate &resultat)
{
    return QTest::toString(texte(resultat.resultat) + u" le "_s + resultat.date.toString(Qt::ISODateWithMs));
}

char *toString(const Etat &etat)
{
    // qstrdup copies the encoded state, so QTest can free it like the other overloads' strings.
    return qstrdup(encoderEtat(etat).constData());
}

char *toString(const AppDuMac &app)
{
    return QTest::toString(app.nom() + u" ("_s + app.chemin() + u", "_s + nom(app.famille()) + u' '
                           + app.version() + u'/' + app.build() + u')');
}

char *toString(const PlanMiseAJourGenerale &plan)
{
    return QTest::toString(texte(plan));
}

char *toString(const IssueToutMettreAJour &issue)
{
    QString resultat = nom(issue.cas());
    // The plan is shown only when the issue carries one.
    if (issue.plan())
        resultat += u'(' + texte(*issue.plan()) + u')';
    return QTest::toString(resultat);
}

char *toString(const AnnonceMiseAJour &annonce)
{
    QString resultat = nom(annonce.cas());
    // The application and its displayed version appear only when the announcement names one, and
    // the bracketed list of new versions only when it is not empty.
    if (annonce.app())
        resultat += u' ' + annonce.app()->nom() + u' ' + annonce.affichage();
    QStringList nouveautes;
    for (const Nouveaute &nouveaute : annonce.nouveautes())
        nouveautes.append(nouveaute.app.nom() + u' ' + nouveaute.proposee.version);
    if (!nouveautes.isEmpty())
        resultat += u" ["_s + nouveautes.join(u", "_s) + u']';
    return QTest::toString(resultat);
}

} // namespace Tessolin
