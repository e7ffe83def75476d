#!/usr/bin/python3
"""What a screen reader gets from one running copy of the application, over the accessibility bus.

    lecteur.py arbre PID                      the copy's tree as JSON on standard output
    lecteur.py agir PID ROLE NOM ACTION [ROLE_FENETRE NOM_FENETRE]
                                              performs the action named ACTION ("Press", "Toggle"...),
                                              on a node of that window only when one is named
    lecteur.py valeur PID ROLE NOM VALEUR     sets the node's value (a number)
    lecteur.py choisir PID ROLE NOM           selects the node in its parent's selection

A node is found by its role name ("push button", "check box"...) and its name, exactly; the first
in reading order wins. Exit status: 0 done, 2 no such application or node, 3 the copy refused.
"""

import json
import sys

import pyatspi

# A copy with a large table must not make one reading endless.
PROFONDEUR = 40


def etats(noeud):
    try:
        return sorted(pyatspi.stateToString(e) for e in noeud.getState().getStates())
    except Exception:
        return []


def actions(noeud):
    try:
        action = noeud.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def valeur(noeud):
    try:
        return noeud.queryValue().currentValue
    except NotImplementedError:
        return None


def texte(noeud):
    try:
        t = noeud.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def cadre(noeud):
    try:
        e = noeud.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        return None


def decrire(noeud, profondeur=0):
    enfants = []
    if profondeur < PROFONDEUR:
        for i in range(noeud.childCount):
            enfant = noeud.getChildAtIndex(i)
            if enfant is not None:
                enfants.append(decrire(enfant, profondeur + 1))
    return {
        "role": noeud.getRoleName(),
        "nom": noeud.name or "",
        "description": noeud.description or "",
        "etats": etats(noeud),
        "actions": actions(noeud),
        "valeur": valeur(noeud),
        "texte": texte(noeud),
        "cadre": cadre(noeud),
        "enfants": enfants,
    }


def application(pid):
    bureau = pyatspi.Registry.getDesktop(0)
    for i in range(bureau.childCount):
        app = bureau.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def chercher(noeud, role, nom, profondeur=0):
    if noeud.getRoleName() == role and (noeud.name or "") == nom:
        return noeud
    if profondeur >= PROFONDEUR:
        return None
    for i in range(noeud.childCount):
        enfant = noeud.getChildAtIndex(i)
        if enfant is not None:
            trouve = chercher(enfant, role, nom, profondeur + 1)
            if trouve is not None:
                return trouve
    return None


def principal(arguments):
    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 64
    commande, pid = arguments[0], int(arguments[1])
    app = application(pid)
    if app is None:
        print(json.dumps({"erreur": "application absente"}))
        return 2
    if commande == "arbre":
        print(json.dumps(decrire(app), ensure_ascii=False))
        return 0
    if len(arguments) < 4:
        return 64
    racine = app
    if commande == "agir" and len(arguments) >= 7:
        # An alert's button may bear the name of a button of the window behind it.
        racine = None
        for i in range(app.childCount):
            fenetre = app.getChildAtIndex(i)
            if fenetre is not None and fenetre.getRoleName() == arguments[5] and (fenetre.name or "") == arguments[6]:
                racine = fenetre
        if racine is None:
            print(json.dumps({"erreur": "fenetre absente"}))
            return 2
    noeud = chercher(racine, arguments[2], arguments[3])
    if noeud is None:
        print(json.dumps({"erreur": "noeud absent"}))
        return 2
    if commande == "agir":
        action = noeud.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == arguments[4]:
                return 0 if action.doAction(i) else 3
        print(json.dumps({"erreur": "action absente", "actions": actions(noeud)}))
        return 2
    if commande == "valeur":
        noeud.queryValue().currentValue = float(arguments[4])
        return 0
    if commande == "choisir":
        parent = noeud.parent
        return 0 if parent.querySelection().selectChild(noeud.getIndexInParent()) else 3
    return 64


if __name__ == "__main__":
    sys.exit(principal(sys.argv[1:]))
