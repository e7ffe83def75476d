// The Release executable's windows as the desktop sees them: what task bars, pagers and title
// bars read of them on an X server, and how a Wayland compositor (sway, headless) lays out the
// status item's panel. Each case runs in a process of its own, with its own display, bus and
// home (see CMakeLists.txt).

#include "Bureau.h"
#include "ObservateurBarre.h"
#include "SupportTests.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <optional>

using namespace Qt::StringLiterals;
using namespace Ilvaren::Tests::Bureau;
using namespace std::chrono_literals;

namespace {

// One property of an X window as xprop prints it, at most its first bytes.
QString proprieteX(const QString &id, const QString &nom)
{
    return commande(u"xprop"_s, {u"-id"_s, id, u"-len"_s, u"64"_s, nom});
}

// The class of WM_CLASS (its second string), which desktops match with StartupWMClass.
QString classeX(const QString &id)
{
    static const QRegularExpression forme(uR"re(^WM_CLASS\(STRING\) = "[^"]*", "([^"]*)"$)re"_s);
    return forme.match(proprieteX(id, u"WM_CLASS"_s)).captured(1);
}

// The icons of a window's _NET_WM_ICON: each its width, its height and its ARGB pixels.
QList<QImage> iconesX(const QString &id)
{
    const QString texte = commande(
        u"xprop"_s, {u"-id"_s, id, u"-notype"_s, u"-f"_s, u"_NET_WM_ICON"_s, u"32c"_s, u"_NET_WM_ICON"_s});
    const qsizetype egal = texte.indexOf(u'=');
    if (egal < 0)
        return {};
    const QStringList nombres = texte.mid(egal + 1).split(u',');
    QList<QImage> icones;
    qsizetype i = 0;
    while (i + 2 <= nombres.size()) {
        const int largeur = nombres.at(i).trimmed().toInt();
        const int hauteur = nombres.at(i + 1).trimmed().toInt();
        i += 2;
        if (largeur <= 0 || hauteur <= 0 || largeur > 1024 || hauteur > 1024
            || i + qsizetype(largeur) * hauteur > nombres.size())
            break;
        QImage image(largeur, hauteur, QImage::Format_ARGB32);
        for (int y = 0; y < hauteur; ++y) {
            for (int x = 0; x < largeur; ++x)
                image.setPixel(x, y, nombres.at(i++).trimmed().toUInt());
        }
        icones.append(image);
    }
    return icones;
}

// How far an icon lies from the application's own, drawn at its size: the mean difference of
// its channels, from 0 to 255.
double ecartIcone(const QImage &icone)
{
    QImage attendue(icone.size(), QImage::Format_ARGB32_Premultiplied);
    attendue.fill(Qt::transparent);
    {
        QPainter peintre(&attendue);
        QSvgRenderer(QFINDTESTDATA("../Ressources/com.oranthe.ilvaren.svg")).render(&peintre);
    }
    attendue = attendue.convertToFormat(QImage::Format_ARGB32);
    double somme = 0;
    for (int y = 0; y < icone.height(); ++y) {
        for (int x = 0; x < icone.width(); ++x) {
            const QRgb a = icone.pixel(x, y);
            const QRgb b = attendue.pixel(x, y);
            somme += std::abs(qAlpha(a) - qAlpha(b)) + std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
        }
    }
    return somme / (4.0 * icone.width() * icone.height());
}

// A key of the desktop entry that `make install` installs.
QString cleEntreeConstruite(const QString &cle)
{
    QFile entree(dossierConstruction() + u"/app/com.oranthe.ilvaren.desktop"_s);
    if (!entree.open(QIODevice::ReadOnly))
        return {};
    const QStringList lignes = QString::fromUtf8(entree.readAll()).split(u'\n');
    for (const QString &ligne : lignes) {
        if (ligne.startsWith(cle + u'='))
            return ligne.mid(cle.size() + 1);
    }
    return {};
}

// What task bars, pagers and title bars read of a window: out of task bars and pagers, or in
// both; our icon; the class the desktop entry names. On a failure, `quoi` says which window it
// was, and what `ilvaren` had said by then is shown.
void verifierFenetreX(const Fenetre &fenetre, const char *quoi, bool horsBarre, Copie &ilvaren)
{
    // Read as a task bar reads it once the window has settled: the window manager and the
    // application set the state in steps after the window is mapped.
    QString etat;
    const auto regle = [&] {
        etat = proprieteX(fenetre.id, u"_NET_WM_STATE"_s);
        return etat.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s) == horsBarre
            && etat.contains(u"_NET_WM_STATE_SKIP_PAGER"_s) == horsBarre;
    };
    if (!QTest::qWaitFor(regle, 5000)) {
        // Whole, where a failure's message would be cut: the window as X has it now, and all the
        // windows of the display.
        qWarning("%s %s\n%s\n%s\n%s\n%s", quoi, qPrintable(fenetre.id), ilvaren.raconter().constData(),
                 qPrintable(commande(u"xprop"_s, {u"-id"_s, fenetre.id, u"-len"_s, u"64"_s})),
                 qPrintable(commande(u"xwininfo"_s, {u"-id"_s, fenetre.id, u"-all"_s})),
                 qPrintable(commande(u"xwininfo"_s, {u"-root"_s, u"-tree"_s})));
    }
    QVERIFY2(etat.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s) == horsBarre, qPrintable(etat));
    QVERIFY2(etat.contains(u"_NET_WM_STATE_SKIP_PAGER"_s) == horsBarre, qPrintable(etat));
    // Ours, not one that the window manager draws for a window without any.
    const QList<QImage> icones = iconesX(fenetre.id);
    QVERIFY2(!icones.isEmpty(), qPrintable(proprieteX(fenetre.id, u"_NET_WM_ICON"_s)));
    const QImage &grande = *std::ranges::max_element(icones, {}, [](const QImage &i) { return i.width(); });
    QVERIFY2(grande.width() >= 32, qPrintable(QString::number(grande.width())));
    QVERIFY2(ecartIcone(grande) < 8, qPrintable(QString::number(ecartIcone(grande))));
    const QString classe = classeX(fenetre.id);
    QVERIFY2(!classe.isEmpty(), qPrintable(proprieteX(fenetre.id, u"WM_CLASS"_s)));
    QCOMPARE(classe, cleEntreeConstruite(u"StartupWMClass"_s));
}

// sway on no screen and no input device, as a user of its own: it refuses to run as root, which
// the smoke cases are in their namespace. Its Wayland socket and the address of its IPC socket
// come from its own start-up command, once it is ready.
class Sway
{
public:
    bool demarrer()
    {
        if (!m_dossier.isValid())
            return false;
        const QString pret = m_dossier.filePath(u"pret"_s);
        const QString configuration = m_dossier.filePath(u"config"_s);
        QFile fichier(configuration);
        if (!fichier.open(QIODevice::WriteOnly))
            return false;
        fichier.write("output HEADLESS-1 resolution 1280x1024\n"
                      "xwayland disable\n"
                      "exec sh -c 'printf \"%s\\n%s\\n\" \"$WAYLAND_DISPLAY\" \"$SWAYSOCK\" > \""
                      + QFile::encodeName(pret) + ".tmp\" && mv \"" + QFile::encodeName(pret) + ".tmp\" \""
                      + QFile::encodeName(pret) + "\"'\n");
        fichier.close();

        QProcessEnvironment environnement;
        for (const char *variable : {"HOME", "PATH", "XDG_RUNTIME_DIR"})
            environnement.insert(QString::fromLatin1(variable), qEnvironmentVariable(variable));
        environnement.insert(u"WLR_BACKENDS"_s, u"headless"_s);
        environnement.insert(u"WLR_LIBINPUT_NO_DEVICES"_s, u"1"_s);
        environnement.insert(u"WLR_RENDERER"_s, u"pixman"_s);
        m_processus.setProcessEnvironment(environnement);
        m_processus.setProcessChannelMode(QProcess::MergedChannels);
        m_processus.start(u"unshare"_s, {u"--user"_s, u"--map-user=1000"_s, u"--map-group=1000"_s, u"sway"_s,
                                         u"-c"_s, configuration});
        if (!m_processus.waitForStarted(10000)
            || !QTest::qWaitFor([&] { return QFile::exists(pret) || m_processus.state() != QProcess::Running; },
                                20000)
            || !QFile::exists(pret))
            return false;
        QFile lu(pret);
        if (!lu.open(QIODevice::ReadOnly))
            return false;
        const QStringList lignes = QString::fromUtf8(lu.readAll()).split(u'\n');
        m_affichage = lignes.value(0);
        m_ipc = lignes.value(1);
        return !m_affichage.isEmpty() && !m_ipc.isEmpty();
    }

    ~Sway()
    {
        if (m_processus.state() != QProcess::NotRunning) {
            m_processus.terminate();
            m_processus.waitForFinished(5000);
        }
    }

    const QString &affichage() const noexcept [[clang::lifetimebound]] { return m_affichage; }

    // Its tree of outputs, workspaces and windows.
    QJsonObject arbre() const
    {
        return QJsonDocument::fromJson(commande(u"swaymsg"_s, {u"-s"_s, m_ipc, u"-r"_s, u"-t"_s, u"get_tree"_s}).toUtf8())
            .object();
    }

    QByteArray raconter()
    {
        return m_processus.readAll();
    }

private:
    QTemporaryDir m_dossier;
    QProcess m_processus;
    QString m_affichage;
    QString m_ipc;
};

struct NoeudSway {
    QJsonObject noeud;
    bool flottant = false;
};

// The window of `application` in sway's tree, and whether it floats.
std::optional<NoeudSway> noeudDe(const QJsonObject &noeud, const QString &application, bool flottant = false)
{
    if (noeud.value(u"app_id"_s).toString() == application)
        return NoeudSway{noeud, flottant};
    for (const auto &[cle, dessous] : {std::pair{u"nodes"_s, false}, std::pair{u"floating_nodes"_s, true}}) {
        const QJsonArray enfants = noeud.value(cle).toArray();
        for (const QJsonValue &enfant : enfants) {
            if (std::optional<NoeudSway> trouve = noeudDe(enfant.toObject(), application, dessous || flottant))
                return trouve;
        }
    }
    return std::nullopt;
}

} // namespace

class TestFumeeFenetres : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(absenceExecutable().isEmpty(), qPrintable(absenceExecutable()));
    }

    // The build copy, with the Dock setting on or off: its Applications-folder alert, the
    // status item's panel and the main window, as an X desktop's task bar and title bars see
    // them. The panel is never in task bars; the alert only with the Dock setting on.
    void surX_data()
    {
        QTest::addColumn<bool>("dock");
        QTest::newRow("fenetres_xorg_dock") << true;
        QTest::newRow("fenetres_xorg_sansdock") << false;
    }

    void surX()
    {
        QFETCH(bool, dock);
        GestionnaireFenetres gestionnaire;
        QVERIFY(gestionnaire.demarrer());
        Ilvaren::Tests::ObservateurEnFil observateur;
        QVERIFY(observateur.enregistre());
        QVERIFY(!preparerMaison().isEmpty());
        {
            QSettings reglages = reglagesUtilisateur();
            reglages.setValue(u"ilvaren.premierLancementFait"_s, true);
            reglages.setValue(u"ilvaren.dock"_s, dock);
        }

        const QProcessEnvironment environnement = environnementDeBureau(u"en"_s, u"en_GB.UTF-8"_s);
        Copie ilvaren(executableConstruit(), environnement);
        QVERIFY(ilvaren.processus().waitForStarted(10000));

        const auto estAlerte = [](const Fenetre &f) {
            return f.nom == u"Ilvaren" && f.taille.width() != largeurAccueil && f.taille.width() != largeurPrincipale;
        };
        std::optional<Fenetre> alerte = attendreFenetre(estAlerte, 30s);
        // The message box may be mapped once more as it takes its final width and colours: the
        // alert is the window that is still there a moment later.
        for (int essai = 0; alerte && essai < 20; ++essai) {
            QTest::qWait(250);
            const std::optional<Fenetre> encore = attendreFenetre(estAlerte, 5s);
            if (encore && encore->id == alerte->id)
                break;
            alerte = encore;
        }
        if (!alerte)
            QFAIL(ilvaren.raconter().constData());
        verifierFenetreX(*alerte, "alerte", !dock, ilvaren);
        if (QTest::currentTestFailed())
            return;
        // Escape goes on from where it is.
        QVERIFY(taper(alerte->id, u"Escape"_s));
        if (!attendreSansFenetre(estAlerte, 15s))
            QFAIL(ilvaren.raconter().constData());

        QTRY_VERIFY2_WITH_TIMEOUT(!observateur->dernier().isEmpty(), ilvaren.raconter().constData(), 30000);
        const QList<Fenetre> avant = fenetresVisibles();
        QVERIFY(activerElement(observateur->connexion(), observateur->dernier()).isEmpty());
        const std::optional<Fenetre> panneau = attendreNouvelleFenetre(avant, 15s);
        if (!panneau)
            QFAIL(ilvaren.raconter().constData());
        verifierFenetreX(*panneau, "panneau", true, ilvaren);
        if (QTest::currentTestFailed())
            return;

        // Started again, the new copy hands over to the running one, which shows its main window.
        {
            Copie seconde(executableConstruit(), environnement);
            QVERIFY(seconde.processus().waitForFinished(30000));
            QCOMPARE(seconde.processus().exitCode(), 0);
        }
        const std::optional<Fenetre> principale = attendreFenetre(
            [](const Fenetre &f) { return f.nom == u"Ilvaren" && f.taille.width() == largeurPrincipale; }, 30s);
        if (!principale)
            QFAIL(ilvaren.raconter().constData());
        verifierFenetreX(*principale, "fenêtre principale", !dock, ilvaren);
        if (QTest::currentTestFailed())
            return;

        ilvaren.signaler(SIGTERM);
        QVERIFY(ilvaren.processus().waitForFinished(30000));
        QVERIFY2(ilvaren.processus().exitCode() == 0, ilvaren.raconter().constData());
        QVERIFY2(!fautesSurLaSortie().match(ilvaren.sortie()).hasMatch(), qPrintable(ilvaren.sortie()));
    }

    // On a Wayland compositor that tiles its windows, the panel floats at its own size, where the
    // compositor puts it: no client places its windows there.
    void surWayland_data()
    {
        // The application's name on Wayland: its desktop entry's.
        QTest::addColumn<QString>("application");
        QTest::newRow("fenetres_wayland_sway") << u"com.oranthe.ilvaren"_s;
    }

    void surWayland()
    {
        QFETCH(QString, application);
        Sway sway;
        if (!sway.demarrer())
            QFAIL(sway.raconter().constData());
        Ilvaren::Tests::ObservateurEnFil observateur;
        QVERIFY(observateur.enregistre());
        QVERIFY(!preparerMaison().isEmpty());
        reglagesUtilisateur().setValue(u"ilvaren.premierLancementFait"_s, true);
        const QString executable = installer();
        QVERIFY(!executable.isEmpty());

        QProcessEnvironment environnement = environnementDeBureau(u"en"_s, u"en_GB.UTF-8"_s);
        environnement.remove(u"DISPLAY"_s);
        environnement.insert(u"WAYLAND_DISPLAY"_s, sway.affichage());
        environnement.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
        environnement.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
        Copie ilvaren(executable, environnement);
        QVERIFY(ilvaren.processus().waitForStarted(10000));

        QTRY_VERIFY2_WITH_TIMEOUT(!observateur->dernier().isEmpty() || !ilvaren.enVie(), ilvaren.raconter().constData(),
                                  30000);
        QVERIFY2(ilvaren.enVie(), ilvaren.raconter().constData());
        QVERIFY(activerElement(observateur->connexion(), observateur->dernier()).isEmpty());
        std::optional<NoeudSway> panneau;
        QTRY_VERIFY2_WITH_TIMEOUT((panneau = noeudDe(sway.arbre(), application)).has_value(),
                                  ilvaren.raconter().constData(), 15000);
        const QByteArray noeud = QJsonDocument(panneau->noeud).toJson(QJsonDocument::Compact);
        QVERIFY2(panneau->flottant, noeud.constData());
        QCOMPARE(panneau->noeud.value(u"name"_s).toString(), u"Ilvaren"_s);
        QVERIFY2(panneau->noeud.value(u"rect"_s).toObject().value(u"width"_s).toInt() < 1280, noeud.constData());

        ilvaren.signaler(SIGTERM);
        QVERIFY(ilvaren.processus().waitForFinished(30000));
        QVERIFY2(ilvaren.processus().exitCode() == 0, ilvaren.raconter().constData());
        QVERIFY2(!fautesSurLaSortie().match(ilvaren.sortie()).hasMatch(), qPrintable(ilvaren.sortie()));
    }
};

QTEST_MAIN(TestFumeeFenetres)
#include "tst_fumeefenetres.moc"
