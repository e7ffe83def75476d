#pragma once

#include <QStringList>
#include <QStringView>
#include <QTypeInfo>

namespace Tessolin {

namespace CatalogueHomebrew {
struct Acces;
struct Fiche;
} // namespace CatalogueHomebrew

// One cask of the catalogue. A catalogue's casks keep their texts together, in the few large
// blocks of the reading that made them; each entry holds that reading alive.
class EntreeCask
{
public:
    EntreeCask() noexcept = default;
    EntreeCask(QStringView jeton, QStringView version, const QStringList &apps, const QStringList &identifiants);
    EntreeCask(const EntreeCask &autre) noexcept;
    EntreeCask(EntreeCask &&autre) noexcept;
    EntreeCask &operator=(const EntreeCask &autre) noexcept;
    EntreeCask &operator=(EntreeCask &&autre) noexcept;
    ~EntreeCask();

    QString jeton() const;
    QString version() const; // already cleaned
    QStringList apps() const; // bundle file names, "Foo Bar.app"
    QStringList identifiants() const; // bundle identifiers the cask quits on uninstall

    bool operator==(const EntreeCask &autre) const noexcept;

private:
    friend struct CatalogueHomebrew::Acces;
    explicit EntreeCask(const CatalogueHomebrew::Fiche *fiche) noexcept;

    const CatalogueHomebrew::Fiche *m_fiche = nullptr;
};

} // namespace Tessolin

Q_DECLARE_TYPEINFO(Tessolin::EntreeCask, Q_RELOCATABLE_TYPE);
