// The engine in a process of its own that is not a test run: nothing here links the test
// support, so the platform's side effects are real. tst_moteurhorstest starts it with one
// command and a home, a search path and tools of its own making, and looks at what it did.
//
//   ouvrir <adresse>                      the workspace's opener
//   activer <pid> <paquet> <identifiant>  bringing a running application forward, as the actions do
//   preference <domaine> <cle>            another application's preference set to true
//   brew <outil> <argument>...            the package tool, found at <outil>
//   microsoft <autoUpdate> <id>           the Microsoft updater inside <autoUpdate>
//   reseau <adresse>                      the network client

#include "Actions/ActionsMiseAJour.h"
#include "Actions/Executeurs.h"
#include "Actions/ReglageSparkle.h"
#include "Installees/ReseauReel.h"
#include "Plateforme/Environnement.h"
#include "Plateforme/EspaceDeTravail.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

void ecrire(const QString &ligne)
{
    std::fputs((ligne + u'\n').toUtf8().constData(), stdout);
}

void ecrireSortie(bool disponible, const SortieCommande &sortie)
{
    ecrire(u"disponible "_s + (disponible ? u"1"_s : u"0"_s));
    ecrire(u"code "_s + QString::number(sortie.code));
    std::fputs(sortie.texte.toUtf8().constData(), stdout);
}

int executer(const QStringList &arguments)
{
    const QString commande = arguments.value(0);
    if (commande == u"ouvrir" && arguments.size() == 2) {
        Plateforme::ouvrir(arguments.at(1));
        ecrire(u"appelsOuvrir "_s + QString::number(Plateforme::appelsOuvrir()));
        return 0;
    }
    if (commande == u"activer" && arguments.size() == 4) {
        const ActionsMiseAJour actions;
        actions.mettreDevant(Plateforme::AppEnCours{arguments.at(1).toLongLong(), arguments.at(2), arguments.at(3)});
        ecrire(u"appelsActiver "_s + QString::number(Plateforme::appelsActiver()));
        return 0;
    }
    if (commande == u"preference" && arguments.size() == 3) {
        StockageCFPreferences().ecrire(arguments.at(2), QVariant(true), arguments.at(1));
        return 0;
    }
    if (commande == u"brew" && arguments.size() >= 2) {
        BrewReel brew;
        brew.chemins = {arguments.at(1)};
        const bool disponible = brew.disponible();
        ecrireSortie(disponible, QCoro::waitFor(brew.lancer(arguments.mid(2))));
        return 0;
    }
    if (commande == u"microsoft" && arguments.size() == 3) {
        MicrosoftReel microsoft(arguments.at(1));
        const bool disponible = microsoft.disponible();
        ecrireSortie(disponible, QCoro::waitFor(microsoft.installer(arguments.at(2))));
        return 0;
    }
    if (commande == u"reseau" && arguments.size() == 2) {
        ReseauReel reseau(u"Sonde"_s);
        try {
            const QByteArray corps = QCoro::waitFor(reseau.donnees(QUrl(arguments.at(1))));
            ecrire(u"corps "_s + QString::fromUtf8(corps));
        } catch (const ErreurReseau &erreur) {
            ecrire(u"erreur "_s + QString::number(static_cast<int>(erreur.cas())));
        }
        return 0;
    }
    std::fputs("sonde_moteur : commande inconnue\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Whatever the command, a test run would make it a no-op: say so rather than pass for one.
    if (Plateforme::sousTest()) {
        std::fputs("sonde_moteur : marquée comme test\n", stderr);
        return 3;
    }
    return executer(QCoreApplication::arguments().mid(1));
}
