/*
 * Fixture applications with long names, versions and results, put into a test store, plus checks
 * that result lines lay out whole. installerAppsLongues writes the apps into the store, with their
 * proposed versions and results, all stamped with one fixed moment. motsCoupesEnFinDeLigne redoes
 * a Text item's wrapping with QTextLayout to find words split across two lines.
 * verifierResultatsEntiers walks every visible result text and pairs it with its tooltip and its
 * symbol. It fails on truncation, clipped height, split words, or a symbol away from the first
 * line.
 */
#include "TextesLongs.h"

#include "Captures.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QTextLayout>
#include <QTextOption>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Tessolin::FamilleApp;
using Tessolin::ResultatAction;
using Tessolin::Tests::DescriptionApp;
using Tessolin::Tests::appDeTest;

namespace Ilvaren::Tests {

QList<AppLongue> appsLongues()
{
    // Five applications of different families. The one managed elsewhere carries no proposed
    // version, and each has a different kind of result.
    return {
        {appDeTest(DescriptionApp{.nom = u"Parallels Desktop for Mac Pro Edition"_s,
                                  .famille = FamilleApp::sparkle,
                                  .version = u"19.4.1"_s,
                                  .build = u"55996"_s,
                                  .flux = u"https://update.parallels.com/desktop/v19/appcast.xml"_s}),
         u"20.1.2"_s,
         ResultatAction::ouvert()},
        {appDeTest(DescriptionApp{.nom = u"Adobe Photoshop Lightroom Classic"_s,
                                  .famille = FamilleApp::gereeAilleurs,
                                  .version = u"13.2"_s,
                                  .gestionnaire = Tessolin::Gestionnaire::creativeCloud}),
         {},
         ResultatAction::ouvert()},
        {appDeTest(DescriptionApp{.nom = u"Adobe Acrobat Reader"_s,
                                  .famille = FamilleApp::homebrew,
                                  .version = u"24.002.20933"_s,
                                  .cask = u"adobe-acrobat-reader"_s}),
         u"24.002.21005"_s,
         ResultatAction::motDePasse(u"brew upgrade --cask --greedy adobe-acrobat-reader"_s)},
        {appDeTest(DescriptionApp{.nom = u"Google Chrome"_s,
                                  .famille = FamilleApp::homebrew,
                                  .version = u"123.0.6312.122 (6312.122)"_s,
                                  .cask = u"google-chrome"_s}),
         u"124.0.6367.61 (6367.61)"_s,
         ResultatAction::echec(u"curl: (22) The requested URL returned error: 404 "
                               "https://dl.google.com/chrome/mac/universal/stable/GGRO/googlechrome.dmg"_s)},
        {appDeTest(DescriptionApp{.nom = u"Visual Studio Code"_s, .famille = FamilleApp::electron, .version = u"1.89.1"_s}),
         u"1.90.0"_s,
         ResultatAction::gestionDesApps()},
    };
}

void installerAppsLongues(Tessolin::Tests::BancStore &banc, const QList<Tessolin::AppDuMac> &autres)
{
    Tessolin::Etat etat = banc.store->etat();
    // One fixed UTC moment for the last check, the proposals and the results, so captured dates
    // are the same on every run.
    const QDateTime quand(QDate(2025, 3, 4), QTime(9, 5), QTimeZone::utc());
    etat.derniereVerification = quand;
    // The `autres` apps come first, and the long ones are appended after them.
    QList<Tessolin::AppDuMac> apps = autres;
    for (const AppLongue &longue : appsLongues()) {
        apps.append(longue.app);
        // An empty proposed version leaves no entry in `proposees` for that path. A non-empty one
        // is stored twice, with no third value.
        if (!longue.nouvelle.isEmpty())
            etat.proposees.insert(longue.app.chemin(), {{longue.nouvelle, longue.nouvelle, std::nullopt}, quand});
        // Every long app gets a result, whether or not it has a proposed version.
        etat.resultats.insert(longue.app.chemin(), {longue.resultat, quand});
    }
    banc.store->setApps(apps);
    banc.store->setEtat(etat);
}

QStringList motsCoupesEnFinDeLigne(const QString &texte, const QFont &police, qreal largeur)
{
    QStringList coupes;
    // As a Text item lays out plain text: line feeds are line separators, design metrics.
    QString lignes = texte;
    lignes.replace(u'\n', QChar::LineSeparator);
    QTextLayout miseEnPage(lignes, police);
    QTextOption option;
    // Breaking inside a word is allowed, as a word longer than the line needs; such words are
    // filtered out further down by their width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    miseEnPage.setTextOption(option);
    const QFontMetricsF mesure(police);
    miseEnPage.beginLayout();
    // Each line gets its width as it is created. The loop ends when createLine returns an invalid
    // line, that is when the whole text is laid out.
    for (QTextLine ligne = miseEnPage.createLine(); ligne.isValid(); ligne = miseEnPage.createLine()) {
        ligne.setLineWidth(largeur);
        const qsizetype fin = ligne.textStart() + ligne.textLength();
        // No cut is counted when the break falls at the text's start or end, or right after a
        // space. Example: in "abc def" broken after "abc ", the line ends on a space and counts
        // nothing. "abcd" split as "ab" | "cd" ends on "b" and does count.
        if (fin <= 0 || fin >= lignes.size() || lignes.at(fin - 1).isSpace())
            continue;
        // Walks back and forward from the break to the nearest spaces to get the whole word. For
        // "xx abcd yy" broken inside "abcd", debutMot stops after "xx " and finMot stops before "
        // yy", giving "abcd".
        qsizetype debutMot = fin;
        while (debutMot > 0 && !lignes.at(debutMot - 1).isSpace())
            --debutMot;
        qsizetype finMot = fin;
        while (finMot < lignes.size() && !lignes.at(finMot).isSpace())
            ++finMot;
        // A word that fits within the line could have moved down whole, so its cut is reported. A
        // wider word could only be broken and is left out.
        const QString mot = lignes.mid(debutMot, finMot - debutMot);
        // Half a pixel for the rounding of the layout's positions.
        if (mesure.horizontalAdvance(mot) <= largeur + 0.5)
            coupes.append(QString(mot).remove(QChar(0x2060)));
    }
    miseEnPage.endLayout();
    return coupes;
}

QStringList motsCoupesEnFinDeLigne(const QQuickItem *texte)
{
    // A wrapMode of 0 means the text never wraps, so no word can be cut; a null item gives the
    // same empty list.
    if (!texte || texte->property("wrapMode").toInt() == 0)
        return {};
    // The layout width is the item's width less both paddings. Example: 200 wide with 8 on each
    // side lays out on 184.
    const qreal largeur = texte->width() - texte->property("leftPadding").toReal()
        - texte->property("rightPadding").toReal();
    return motsCoupesEnFinDeLigne(texte->property("text").toString(), texte->property("font").value<QFont>(), largeur);
}

QObject *bulleDe(const QQuickItem *item)
{
    // Only direct children are searched, and the first QQuickToolTip found is returned.
    for (QObject *const enfant : item->children()) {
        if (enfant->inherits("QQuickToolTip"))
            return enfant;
    }
    return nullptr;
}

void verifierResultatsEntiers(QQuickItem *racine, const QString &quoi)
{
    // Hidden result texts are skipped, so rows that are not on screen never fail the check.
    for (QObject *const objet : trouverTous(racine, u"texteResultat"_s)) {
        auto *const texte = qobject_cast<QQuickItem *>(objet);
        if (!texte || !texte->isVisible())
            continue;
        const QString affiche = texte->property("text").toString();
        // U+2060 characters are removed from the shown text before it is compared with the
        // tooltip's message.
        const QString lu = QString(affiche).remove(QChar(0x2060));
        QObject *const bulle = bulleDe(texte);
        QVERIFY2(bulle, qPrintable(quoi));
        const QString message = bulle->property("texte").toString();
        // The text must start with the message followed by " · ", and have more after it.
        // message.size() + 3 is the message plus the separator, so the date must add at least one
        // character. Example: for the message "Échec", a text of length 9 or more is needed.
        QVERIFY2(lu.startsWith(message + u" · "_s) && lu.size() > message.size() + 3,
                 qPrintable(quoi + u" : "_s + lu + u" / "_s + message));
        QVERIFY2(!texte->property("truncated").toBool(), qPrintable(quoi + u" : "_s + lu));
        // The item must be at least as tall as its laid-out content, with half a pixel of slack
        // for rounding; otherwise its last lines are clipped.
        QVERIFY2(texte->height() >= texte->property("implicitHeight").toReal() - 0.5, qPrintable(quoi + u" : "_s + lu));
        const QStringList coupes = motsCoupesEnFinDeLigne(texte);
        QVERIFY2(coupes.isEmpty(), qPrintable(quoi + u" : "_s + coupes.join(u' ')));
        const auto *const symbole = qobject_cast<QQuickItem *>(trouver(texte->parentItem(), u"symboleResultat"_s));
        QVERIFY2(symbole, qPrintable(quoi));
        // The first line's height is the text's height over its line count, with at least one line
        // so there is no division by zero. Example: 40 high with 2 lines gives 20, whose middle
        // lies 10 below the top.
        const qreal premiereLigne = texte->height() / std::max(1, texte->property("lineCount").toInt());
        // Positive when the symbol's centre lies below the first line's middle. More than one
        // pixel either way fails.
        const qreal ecart = rectDansFenetre(symbole).center().y() - (rectDansFenetre(texte).top() + premiereLigne / 2);
        QVERIFY2(std::abs(ecart) <= 1, qPrintable(quoi + u" : "_s + lu + u" / "_s + QString::number(ecart)));
    }
}

} // namespace Ilvaren::Tests
