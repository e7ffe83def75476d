# The application's floors depend one way only: Services on the engine alone, Kit on Services
# and the engine, each screen module (Ecrans/<area>) on Kit, Services, the engine and the rows'
# module Lignes, and Lancement, which makes them all, on anything. Headers are included by bare
# name, so each name must belong to one folder. Run as a test:
#   cmake -DAPP=<app> -DMOTEUR=<engine/Sources> -P couches.cmake
cmake_minimum_required(VERSION 3.25)

set(moteur "Plateforme;Installees;Actions;Store")
file(GLOB entetes_moteur RELATIVE "${MOTEUR}" "${MOTEUR}/*.h")

file(GLOB ecrans RELATIVE "${APP}/Ecrans" "${APP}/Ecrans/*")
list(FILTER ecrans EXCLUDE REGEX "\\.")
set(etages Services Kit Lancement)
foreach(ecran ${ecrans})
  list(APPEND etages "Ecrans/${ecran}")
endforeach()

set(permis_Services "Services")
set(permis_Kit "Services;Kit")
set(permis_Lancement "${etages}")
foreach(ecran ${ecrans})
  set(permis_Ecrans/${ecran} "Services;Kit;Ecrans/Lignes;Ecrans/${ecran}")
endforeach()

# Which floor each of the application's headers belongs to.
set(fautes "")
foreach(etage ${etages})
  file(GLOB entetes RELATIVE "${APP}/${etage}" "${APP}/${etage}/*.h")
  foreach(entete ${entetes})
    if(DEFINED etage_de_${entete})
      list(APPEND fautes "${entete} is in both ${etage_de_${entete}} and ${etage}")
    endif()
    set(etage_de_${entete} "${etage}")
  endforeach()
endforeach()

foreach(etage ${etages})
  file(GLOB fichiers "${APP}/${etage}/*.h" "${APP}/${etage}/*.cpp")
  foreach(fichier ${fichiers})
    file(STRINGS "${fichier}" inclusions REGEX "^#include \"")
    foreach(inclusion ${inclusions})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" chemin "${inclusion}")
      string(REGEX REPLACE "/.*" "" tete "${chemin}")
      # What moc generates, next to its source.
      if(chemin MATCHES "^moc_|\\.moc$")
        continue()
      endif()
      if(NOT chemin STREQUAL tete)
        # A path: only the engine's layers are included that way.
        if(tete IN_LIST moteur)
          continue()
        endif()
        set(cible "")
      elseif(chemin IN_LIST entetes_moteur)
        continue()
      else()
        set(cible "${etage_de_${chemin}}")
      endif()
      if(NOT cible OR NOT cible IN_LIST permis_${etage})
        file(RELATIVE_PATH relatif "${APP}" "${fichier}")
        if(NOT cible)
          set(cible "unknown")
        endif()
        list(APPEND fautes "${relatif}: ${inclusion} (${cible})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(fautes)
  list(JOIN fautes "\n  " texte)
  message(FATAL_ERROR "An include goes up the application's floors:\n  ${texte}")
endif()
