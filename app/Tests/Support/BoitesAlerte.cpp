/*
 * Checks a message box on screen against a scheme's desktop palette and against the room its
 * informative text needs, and saves the box as an image; the checks return readable faults instead
 * of failing on their own.
 */
#include "BoitesAlerte.h"

#include "Alertes.h"
#include "Captures.h"
#include "PaletteBureau.h"

#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Ilvaren::Tests {

QString fautesDeBoite(const QMessageBox &boite, Schema schema)
{
    QStringList fautes;
    const QPalette attendue = paletteBureau(schema);
    // Each of four roles is compared colour by colour, and each mismatch adds a fault that names
    // the role's enum value and both colours.
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button,
                                           QPalette::ButtonText}) {
        if (boite.palette().color(role) != attendue.color(role))
            fautes.append(u"role %1: %2 instead of %3"_s.arg(int(role))
                              .arg(boite.palette().color(role).name(), attendue.color(role).name()));
    }
    // Found by the object name that QMessageBox gives its informative label.
    const auto *const informatif = boite.findChild<const QLabel *>(u"qt_msgbox_informativelabel"_s);
    if (!informatif) {
        fautes.append(u"no informative text"_s);
    } else {
        // The label's width is held against what largeurTexte asks for its text under
        // AlertesSysteme::largeurMaximale.
        const int voulue = largeurTexte(informatif->fontMetrics(), informatif->text(), AlertesSysteme::largeurMaximale);
        if (informatif->width() < voulue)
            fautes.append(u"informative text %1 px wide, its lines ask for %2"_s.arg(informatif->width()).arg(voulue));
        // Every line shows whole: no text is cut under the buttons.
        if (informatif->height() < informatif->heightForWidth(informatif->width()))
            fautes.append(u"informative text cut: %1 px high of %2"_s.arg(informatif->height())
                              .arg(informatif->heightForWidth(informatif->width())));
    }
    return fautes.join(u"; "_s);
}

bool capturerBoite(QMessageBox &boite, const QString &zone, const QString &nom)
{
    // grab() renders the box as it is drawn; the PNG format follows from the name's suffix, and
    // the result is whether the save succeeded.
    return boite.grab().toImage().save(dossierCaptures(zone) + u'/' + nom + u".png"_s);
}

} // namespace Ilvaren::Tests
