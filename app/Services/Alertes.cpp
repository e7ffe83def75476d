/*
 * Shows alerts as desktop message boxes and lets coroutines await their answer.
 * AlertesSysteme::presenter builds an application-modal box and keeps a weak pointer to it, so
 * repeindre() can recolour the boxes still open. It sends the chosen button's rank through a
 * queued call, so the rank never arrives before presenter() returns. demander() wraps presenter()
 * in an awaiter that resumes with that rank.
 */
#include "Alertes.h"

#include "BarreDesTaches.h"
#include "PremierPlan.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <coroutine>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// Counts the boxes shown by every AlertesSysteme of the process, for appelsAuSysteme().
int appels = 0;

// Posting to the application object defers the answer to the event loop.
void plusTard(std::function<void(int)> reponse, int rang)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reponse = std::move(reponse), rang] { reponse(rang); }, Qt::QueuedConnection);
}

} // namespace

Alertes::~Alertes() = default;

int largeurTexte(const QFontMetrics &metriques, const QString &texte, int maximum)
{
    int largeur = 0;
    for (const QStringView ligne : QStringView(texte).split(u'\n'))
        largeur = std::max(largeur, metriques.horizontalAdvance(ligne.toString()));
    // An empty text gives 0 rather than the two-pixel margin. Otherwise, for example, a widest
    // line of 300 with a maximum of 560 gives 302, and a negative maximum counts as 0.
    if (largeur == 0)
        return 0;
    // Rounding of the advances must not wrap the last word of the widest line.
    return std::clamp(largeur + 2, 0, std::max(0, maximum));
}

AlertesSysteme::AlertesSysteme(ModeLancement mode, std::function<bool()> horsBarreDesTaches,
                               std::function<QPalette()> palette)
    : m_mode(mode)
    , m_horsBarreDesTaches(std::move(horsBarreDesTaches))
    , m_palette(std::move(palette))
{
}

QPalette AlertesSysteme::palette() const
{
    return m_palette ? m_palette() : QApplication::palette();
}

void AlertesSysteme::repeindre()
{
    m_ouvertes.removeIf([](const QPointer<QMessageBox> &boite) { return boite.isNull(); });
    const QPalette couleurs = palette();
    for (const QPointer<QMessageBox> &boite : std::as_const(m_ouvertes))
        boite->setPalette(couleurs);
}

int AlertesSysteme::appelsAuSysteme()
{
    return appels;
}

void AlertesSysteme::presenter(const Alerte &alerte, std::function<void(int)> reponse)
{
    // An alert without buttons offers nothing to choose. Like every alert of a run that asks
    // nothing, it answers -1, later.
    if (!m_mode.interrogeLUtilisateur() || alerte.boutons.isEmpty()) {
        plusTard(std::move(reponse), -1);
        return;
    }
    ++appels;
    auto *const boite = new QMessageBox;
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->setPalette(palette());
    m_ouvertes.removeIf([](const QPointer<QMessageBox> &ouverte) { return ouverte.isNull(); });
    m_ouvertes.append(boite);
    boite->setWindowTitle(u"Ilvaren"_s);
    boite->setIcon(QMessageBox::Warning);
    // Names of applications come from their bundles: never markup.
    boite->setTextFormat(Qt::PlainText);
    boite->setText(alerte.message);
    boite->setInformativeText(alerte.informatif);
    if (auto *const informatif = boite->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s)) {
        informatif->setTextFormat(Qt::PlainText);
        // The box would otherwise take the width of its message alone and break a longer
        // informative text every few words.
        const QScreen *const ecran = QGuiApplication::primaryScreen();
        // On a screen whose available width is 720 pixels the cap is 480, two thirds of it; with
        // no screen it is largeurMaximale.
        const int maximum = ecran ? std::min(largeurMaximale, ecran->availableGeometry().width() * 2 / 3)
                                  : largeurMaximale;
        informatif->setMinimumWidth(largeurTexte(informatif->fontMetrics(), alerte.informatif, maximum));
    }
    QList<QAbstractButton *> boutons;
    for (qsizetype rang = 0; rang < alerte.boutons.size(); ++rang) {
        const bool premier = rang == 0;
        // Only the first button accepts. The last becomes the Escape button below, so Escape
        // answers with the last rank.
        QPushButton *const bouton =
            boite->addButton(alerte.boutons.at(rang), premier ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        boutons.append(bouton);
        if (premier)
            boite->setDefaultButton(bouton);
    }
    boite->setEscapeButton(boutons.constLast());

    // Answered once: by a button, or unanswered when the box goes without one.
    auto restante = std::make_shared<std::function<void(int)>>(std::move(reponse));
    // The callback is emptied on its first use, so whichever of finished or destroyed comes first
    // answers and the other does nothing.
    const auto repondre = [restante](int rang) {
        if (*restante)
            plusTard(std::exchange(*restante, {}), rang);
    };
    QObject::connect(boite, &QDialog::finished, boite, [boite, boutons, repondre] {
        repondre(static_cast<int>(boutons.indexOf(boite->clickedButton())));
    });
    QObject::connect(boite, &QObject::destroyed, [repondre] { repondre(-1); });

    boite->setWindowModality(Qt::ApplicationModal);
    // Creates the native window now, so windowHandle() is not null for the task-bar hint set
    // before show().
    boite->winId();
    BarreDesTaches::suivre(*boite->windowHandle(), m_horsBarreDesTaches && m_horsBarreDesTaches());
    boite->show();
    PremierPlan::activer(boite->windowHandle(), m_mode);
}

QCoro::Task<int> demander(std::shared_ptr<Alertes> alertes, Alerte alerte)
{
    struct Attente {
        Alertes &alertes;
        const Alerte &alerte;
        int reponse = -1;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> suite)
        {
            // The awaiter and the alert it refers to live in the suspended coroutine's frame until
            // resume, so the captured this stays valid.
            alertes.presenter(alerte, [this, suite](int rang) {
                reponse = rang;
                suite.resume();
            });
        }
        int await_resume() const noexcept { return reponse; }
    };
    co_return co_await Attente{*alertes, alerte};
}

} // namespace Ilvaren
