#pragma once

#include <QString>

#include <functional>

class QMessageBox;

namespace Ilvaren::Alerte {

struct Textes {
    QString message;
    QString informatif;
    QString premier;
    QString second;

    bool operator==(const Textes &) const = default;
};

// A warning alert with two buttons, modal for the application, shown without waiting: no
// event loop runs inside the caller. `reponse` is told once whether the first button was
// chosen. With `echapPourSecond` Escape chooses the second button; otherwise Escape and the
// window's close button do nothing. The alert deletes itself once answered.
QMessageBox *ouvrir(const Textes &textes, bool echapPourSecond, std::function<void(bool premier)> reponse);

} // namespace Ilvaren::Alerte
