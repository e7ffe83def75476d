#pragma once

#include <QString>
#include <QUrl>

namespace Tessolin {

// Where the outside services live. Whoever makes a store may point them elsewhere
// (tests point them at loopback servers); the engine reads them from nowhere else.
struct Hotes {
    // Origins (scheme, host, optional port) of the services the engine downloads from.
    QUrl rechercheAppStore{QStringLiteral("https://itunes.apple.com")};
    QUrl catalogueCasks{QStringLiteral("https://formulae.brew.sh")};
    QUrl fluxMicrosoft{QStringLiteral("https://officecdnmac.microsoft.com")};
    // Host names that go into addresses built by the engine.
    QString webAppStore{QStringLiteral("apps.apple.com")};
    QString webGitHub{QStringLiteral("github.com")};

    bool operator==(const Hotes &) const = default;

    // The cask catalogue's address: the one download with the larger size cap.
    QUrl urlCatalogue() const
    {
        QUrl url = catalogueCasks;
        url.setPath(QStringLiteral("/api/cask.json"));
        return url;
    }
};

} // namespace Tessolin
