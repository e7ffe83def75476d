/*
 * Gives the test desktop a handler for settings addresses, or takes it away. It writes or deletes
 * a desktop entry that claims the scheme in the applications folder, then has the handler list
 * reread and waits until the list agrees.
 */
#include "GestionnaireReglages.h"

#include "LiensVaviVaVid.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace Ilvaren::Tests {

bool poserGestionnaireReglages(GestionnairesAdresses &gestionnaires, bool present)
{
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString fichier = dossier + u"/ilvaren-essai-reglages.desktop"_s;
    if (present) {
        QFile entree(fichier);
        if (!QDir().mkpath(dossier) || !entree.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        entree.write("[Desktop Entry]\nType=Application\nName=Réglages d'essai\nExec=true %u\n"
                     "MimeType=x-scheme-handler/" + LiensVaviVaVid::schemaReglages.toUtf8() + ";\n");
    } else if (QFile::exists(fichier) && !QFile::remove(fichier)) {
        return false;
    }
    gestionnaires.relire();
    // The reread may take effect later, so this polls reglagesOuvrables for up to ten seconds
    // until it matches `present`, and returns false if it times out.
    return QTest::qWaitFor(
        [&gestionnaires, present] { return LiensVaviVaVid::reglagesOuvrables(gestionnaires) == present; }, 10000);
}

} // namespace Ilvaren::Tests
