#pragma once

#include "Actions/LanceurCommande.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Tessolin {

// The Homebrew tool, behind an interface so that tests can put a fake in its place.
class ExecuteurBrew
{
public:
    virtual ~ExecuteurBrew() = default;

    virtual bool disponible() const = 0;
    virtual QCoro::Task<SortieCommande> lancer(QStringList arguments) = 0;
};

// Microsoft AutoUpdate's command-line tool, behind an interface for the same reason.
class ExecuteurMicrosoft
{
public:
    virtual ~ExecuteurMicrosoft() = default;

    virtual bool disponible() const = 0;
    virtual QCoro::Task<SortieCommande> installer(QString id) = 0;
    // The Microsoft AutoUpdate application, which is opened while a Microsoft application runs.
    virtual QString autoUpdate() const = 0;
};

class BrewReel : public ExecuteurBrew
{
public:
    static constexpr double delaiMax = 600;

    // Where the tool may be, in order of preference.
    QStringList chemins{QStringLiteral("/opt/homebrew/bin/brew"), QStringLiteral("/usr/local/bin/brew")};
    // Stops the runs before their time limit once asked; none by default.
    std::shared_ptr<const Interruption> interruption;

    // The first of `chemins` that is an executable file, looked up at every call.
    std::optional<QString> chemin() const;

    bool disponible() const override;
    QCoro::Task<SortieCommande> lancer(QStringList arguments) override;

    // The tool's environment made from `parent`: no automatic update of Homebrew itself, no
    // hints, no questions, a fixed search path, and no graphical password helper.
    static QHash<QString, QString> environnement(QHash<QString, QString> parent);
};

class MicrosoftReel : public ExecuteurMicrosoft
{
public:
    static constexpr double delaiMax = 1800;
    static constexpr QStringView autoUpdateParDefaut =
        u"/Library/Application Support/Microsoft/MAU2.0/Microsoft AutoUpdate.app";

    explicit MicrosoftReel(QString autoUpdate = autoUpdateParDefaut.toString());

    // Stops the runs before their time limit once asked; none by default.
    std::shared_ptr<const Interruption> interruption;

    // The command-line tool inside `autoUpdate()`.
    QString msupdate() const;

    bool disponible() const override;
    QCoro::Task<SortieCommande> installer(QString id) override;
    QString autoUpdate() const override { return m_autoUpdate; }

    // The tool's environment made from `parent`: everything but the graphical password helper.
    static QHash<QString, QString> environnement(QHash<QString, QString> parent);

private:
    QString m_autoUpdate;
};

} // namespace Tessolin
