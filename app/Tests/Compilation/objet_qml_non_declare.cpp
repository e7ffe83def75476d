// Must not compile: a screen reads an object of a class that nobody has to give its engine, so it
// would only be found missing when the screen is first shown.

#include "ObjetsQml.h"

#include <QObject>

class Horloge : public QObject
{
};

QObject *horloge(const QQmlEngine *moteur)
{
    return &Ilvaren::ObjetsQml::de<Horloge>(moteur);
}
