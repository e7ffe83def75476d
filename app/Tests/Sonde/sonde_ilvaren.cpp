// The application's services in a process of their own that is not a test run: nothing here
// links the test support, so what they do on the desktop is real. tst_serviceshorstest starts it with
// one command and a home, a search path, a display and a bus of its own making, and looks at
// what it did.
//
//   ouvrir <adresse>    the desktop's workspace as the links use it
//   quitter <bouton>    the quit confirmation, answered with the button of that text
//   garde <bouton>      the Applications-folder guard, answered the same way
//
// Each builds the services as the application's owner does for this process: with a test
// runner's key in the environment, this is a test run, in which nothing is opened or shown.

#include "Composition.h"
#include "Emplacement.h"
#include "Quitter.h"
#include "TestHost.h"

#include "Plateforme/Environnement.h"
#include "Plateforme/EspaceDeTravail.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

namespace {

void ecrire(const QString &ligne)
{
    std::fputs((ligne + u'\n').toUtf8().constData(), stdout);
}

// Shows the alert through `demander`, writes what it says, chooses the button named `bouton` as
// a user would, and writes the answer once it comes.
int repondre(const std::function<void(std::function<void(bool)>)> &demander, const QString &bouton)
{
    int code = 4;
    demander([&code](bool reponse) {
        ecrire(u"reponse "_s + (reponse ? u"1"_s : u"0"_s));
        code = 0;
        QCoreApplication::quit();
    });
    QMessageBox *boite = nullptr;
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (QWidget *const fenetre : fenetres) {
        if (auto *const candidate = qobject_cast<QMessageBox *>(fenetre); candidate && candidate->isVisible())
            boite = candidate;
    }
    if (!boite) {
        ecrire(u"aucune alerte"_s);
        return 0;
    }
    ecrire(u"message "_s + boite->text());
    ecrire(u"informatif "_s + boite->informativeText());
    QStringList textes;
    QAbstractButton *choisi = nullptr;
    const QList<QAbstractButton *> boutons = boite->buttons();
    for (QAbstractButton *const b : boutons) {
        textes.append(b->text());
        if (b->text() == bouton)
            choisi = b;
    }
    ecrire(u"boutons "_s + textes.join(u'|'));
    if (!choisi)
        return 5;
    QTimer::singleShot(0, choisi, &QAbstractButton::click);
    // An answer that never comes fails here rather than at the test runner's limit.
    QTimer::singleShot(30000, [] { QCoreApplication::exit(4); });
    QCoreApplication::exec();
    return code;
}

int executer(const QStringList &arguments)
{
    // The services as the application's owner makes them for this process.
    Composition maison(Composition::Options::reelles(ModeLancement(TestHost::isActive(), DossierDonnees::aPart())));
    Composition::Communs &services = maison.preparerCommuns();
    const ModeLancement mode = maison.options().mode;
    const QString commande = arguments.value(0);
    if (commande == u"ouvrir" && arguments.size() == 2) {
        const bool ouvert = services.espace.ouvrir(arguments.at(1));
        ecrire(u"ouvert "_s + (ouvert ? u"1"_s : u"0"_s));
        ecrire(u"appelsOuvrir "_s + QString::number(Tessolin::Plateforme::appelsOuvrir()));
        return 0;
    }
    if (commande == u"quitter" && arguments.size() == 2)
        return repondre(
            [&](std::function<void(bool)> reponse) {
                Quitter::demander(mode, services.reglages.language(), *services.alertes, std::move(reponse));
            },
            arguments.at(1));
    if (commande == u"garde" && arguments.size() == 2) {
        const int code = repondre(
            [&](std::function<void(bool)> reponse) {
                Emplacement::demanderReel(mode, services.reglages.language(), *services.alertes,
                                          std::move(reponse));
            },
            arguments.at(1));
        ecrire(u"appels "_s + QString::number(Emplacement::appelsAuSysteme()));
        return code;
    }
    std::fputs("sonde_ilvaren : commande inconnue\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The test support marks a process as a test run, which would make every command a no-op:
    // say so rather than pass for one. A test runner's key in the environment is the caller's
    // choice, and reaches the services through the one test-run answer.
    if (Tessolin::Plateforme::sousTest()) {
        std::fputs("sonde_ilvaren : marquée comme test\n", stderr);
        return 3;
    }
    return executer(QCoreApplication::arguments().mid(1));
}
